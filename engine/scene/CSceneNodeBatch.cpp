// The batch base: identity, flags and the instancing mode.
#include "engine/scene/CSceneNodeBatch.h"

#include "engine/render/CDrawManager.h"

// Answers interface queries for the batch base and picks its instancing mode from the device's
// capabilities.
bool CSceneNodeBatch::QueryInterface(REFIID id, void** out)
{
    if (!out) return false;
    if (id == IID_ISceneNodeBatch || id == IID_ICoreUnknown) {
        *out = static_cast<ISceneNodeBatch*>(this);
        AddRef();
        return true;
    }
    *out = nullptr;
    return false;
}

HRESULT CSceneNodeBatch::Initialize(CScene* scene)
{
    if (!scene) return S_OK;
    CDrawManager* manager = GetDrawManager();
    const uint32_t version = manager ? manager->GetDeviceCaps().VertexShaderVersion : 0;
    // The low word holds the shader version: 0xFFFE0200 gives 0x0200, so shader instancing. No
    // manager counts as 0.
    m_mode = (version & 0xFFFFu) < 0x0300u ? kShaderInstancing : kHardwareInstancing;
    return S_OK;
}
