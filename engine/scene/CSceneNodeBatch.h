// The reference-counted base of the batches a scene draws beside its node tree.
#pragma once

#include "engine/foundation/CCoreRefCount.h"
#include "engine/scene/ISceneNodeBatch.h"

// Holds the state that batches share: id, visibility, render order, flags, a lock mark and the
// instancing mode chosen by Initialize. Render, AdvanceTime and Reset do nothing here and IsEmpty
// answers true, so a batch draws nothing until a derived class overrides them.
class CSceneNodeBatch : public ISceneNodeBatch, public CCoreRefCount {
public:
    enum Mode : int32_t { kNotInitialised = 0, kHardwareInstancing = 1, kShaderInstancing = 2 };

    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }

    // Chooses the instancing mode from the device's vertex-shader version.
    HRESULT Initialize(CScene* scene) override;
    HRESULT Render(CScene*) override { return S_OK; }
    HRESULT AdvanceTime(float) override { return S_OK; }
    void SetId(int32_t id) override { m_id = id; }
    int32_t GetId() override { return m_id; }
    int32_t GetMode() override { return m_mode; }
    void Reset() override {}
    // Update sets the lock mark and Unlock clears it; it is a plain flag that makes no thread
    // wait.
    void Update() override { m_locked = true; }
    void Unlock() override { m_locked = false; }
    bool IsLocked() override { return m_locked; }
    bool IsEmpty() override { return true; }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() override { return m_visible; }
    void SetRenderOrder(int32_t order) override { m_renderOrder = order; }
    int32_t GetRenderOrder() override { return m_renderOrder; }
    void SetFlags(uint32_t flags) override { m_flags = flags; }
    uint32_t GetFlags() override { return m_flags; }

protected:
    // Protected, so outside code cannot delete a batch directly and has to give up its reference
    // through Release.
    ~CSceneNodeBatch() override = default;

    int32_t m_id = -1;
    bool m_locked = false;
    bool m_visible = true;
    int32_t m_renderOrder = 0;
    uint32_t m_flags = 0;
    int32_t m_mode = kNotInitialised;
};
