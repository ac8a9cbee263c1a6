// The interface of a game-object graphic: the model node that draws one kind of map object
// (declared here for the game's callers; the scene builds the graphic).
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"

class CTextureWrapper;

// {7C2F5A31-9D4E-4B1A-8E63-2B0D5F91C4A7}
inline constexpr GUID IID_IGameObjectGraphic = {0x7c2f5a31, 0x9d4e, 0x4b1a, {0x8e, 0x63, 0x2b, 0x0d, 0x5f, 0x91, 0xc4, 0xa7}};

class IGameObjectGraphic : public ICoreUnknown {
public:
    // The texture of a material attribute id (null clears it); the graphic keeps its own
    // reference and releases the one it held.
    virtual void SetTexture(int32_t index, CTextureWrapper* texture) = 0;
    // The offset of the outline copies at full zoom and at no zoom.
    virtual void SetOutlineWidths(float nearWidth, float farWidth) = 0;
};
