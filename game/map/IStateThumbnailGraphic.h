// The interface of a state preview: one state's slab drawn alone into a viewport of its own.
#pragma once

#include "engine/render/ICoreUnknown.h"
#include "platform/d3d9/D3D9Types.h"

class ISceneNode;

// {FA0AE432-AC45-49BF-85BB-CCDD7F29CDA1}
inline constexpr GUID IID_IStateThumbnailGraphic = {0xfa0ae432, 0xac45, 0x49bf, {0x85, 0xbb, 0xcc, 0xdd, 0x7f, 0x29, 0xcd, 0xa1}};

class IStateThumbnailGraphic : public ICoreUnknown {
public:
    virtual void SetViewport(const D3DVIEWPORT9& viewport) = 0;
    // Takes over the caller's reference; releases the source held before.
    virtual void SetSource(ISceneNode* source) = 0;
};
