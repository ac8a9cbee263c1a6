// A batch of instances a scene draws beside its node tree (the interface every batch class
// implements; the scene keeps them in render order).
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"

class CScene;

// {AD737975-2E34-473B-B250-E8ADA38E4711}
inline constexpr GUID IID_ISceneNodeBatch = {0xad737975, 0x2e34, 0x473b, {0xb2, 0x50, 0xe8, 0xad, 0xa3, 0x8e, 0x47, 0x11}};

// Reference-counted. Once a frame, before drawing, the draw manager runs Unlock then Reset on
// every batch of every registered scene; the scene's update calls AdvanceTime, and its batch pass
// calls Update (unless locked) and Render.
class ISceneNodeBatch : public ICoreUnknown {
public:
    virtual HRESULT Initialize(CScene* scene) = 0;
    virtual HRESULT Render(CScene* scene) = 0;
    virtual HRESULT AdvanceTime(float seconds) = 0;
    virtual void SetId(int32_t id) = 0;
    virtual int32_t GetId() = 0;
    virtual int32_t GetMode() = 0;
    virtual void Reset() = 0;
    virtual void Update() = 0;   // fills the instance data and locks the batch
    virtual void Unlock() = 0;
    virtual bool IsLocked() = 0;
    virtual bool IsEmpty() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() = 0;
    virtual void SetRenderOrder(int32_t order) = 0;
    virtual int32_t GetRenderOrder() = 0;
    virtual void SetFlags(uint32_t flags) = 0;
    virtual uint32_t GetFlags() = 0;
};
