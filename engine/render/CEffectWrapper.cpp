// The effect wrapper: the two passes of a device loss.
#include "engine/render/CEffectWrapper.h"

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXTexture.h"

namespace {
constexpr int32_t kFirstTextureType = 6;    // texture, 1D, 2D, 3D, cube
constexpr int32_t kLastTextureType = 10;
constexpr int32_t kManagedPool = 1;
} // namespace

CEffectWrapper::~CEffectWrapper()
{
    CEffectWrapper::Unload();
}

void CEffectWrapper::ReleaseBindings()
{
    for (auto& [parameter, texture] : m_bindings) {
        if (parameter) parameter->Release();
        if (texture) texture->Release();
    }
    m_bindings.clear();
}

void CEffectWrapper::Unload()
{
    CGraphicWrapper::Unload();   // releases the effect with its components (ReleaseObject)
    m_resetFlag = 1;
    ReleaseBindings();
}

HRESULT CEffectWrapper::ReleaseObject()
{
    if (m_effect) {
        // The effect's lists of parameters and techniques hold the effect: without breaking
        // them first the effect would never be freed.
        m_effect->ReleaseComponents();
        m_effect->Release();
        m_effect = nullptr;
    }
    SetLoaded(0);
    return S_OK;
}

HRESULT CEffectWrapper::Reload()
{
    CDrawManager* manager = GetDrawManager();
    if (!manager) return E_FAIL;
    if (!IsLoaded()) return manager->LoadEffect(this);
    // A loaded effect asked to reload has lived through a reset its owner missed: the draw
    // manager's reset hook brings the device's dependants (cursor image, fonts) back with it.
    manager->OnDeviceReset();
    return S_OK;
}

HRESULT CEffectWrapper::Invalidate()
{
    if (!m_effect) return S_OK;
    ReleaseBindings();
    GFXEffectDesc desc{};
    if (SUCCEEDED(m_effect->GetDesc(&desc))) {
        for (uint32_t i = 0; i < desc.parameters; ++i) {
            IGFXEffectParameter* parameter = m_effect->GetParameter(i);
            if (!parameter) continue;
            const int32_t type = parameter->GetParameterType();
            IGFXTexture* texture = nullptr;
            if (type >= kFirstTextureType && type <= kLastTextureType && SUCCEEDED(parameter->GetTexture(&texture)) &&
                texture) {
                parameter->SetTexture(nullptr);
                GFXSurfaceDesc level{};
                if (SUCCEEDED(texture->GetLevelDesc(0, &level)) && level.pool == kManagedPool) {
                    m_bindings.emplace_back(parameter, texture);   // both references move to the list
                    continue;
                }
                texture->Release();
            }
            parameter->Release();
        }
    }
    const LONG refs = m_effect->GetRefCount();
    if (refs > 1) DebugMessage("effect: %s has %d refs", GetPath().c_str(), static_cast<int>(refs));
    return m_effect->OnLostDevice();
}

HRESULT CEffectWrapper::Restore()
{
    HRESULT hr = E_FAIL;
    if (m_effect) hr = m_effect->OnResetDevice();
    for (auto& [parameter, texture] : m_bindings)
        if (parameter) parameter->SetTexture(texture);
    ReleaseBindings();
    m_resetFlag = 1;
    return hr;
}

void CEffectWrapper::SetLoadedEffect(IGFXEffect* effect)
{
    SetLoaded(0);
    if (m_effect) m_effect->Release();
    m_effect = effect;
    if (effect) {
        effect->AddRef();
        m_resetFlag = 0;
        SetLoaded(1);
    }
}

IGFXEffect* CEffectWrapper::GetEffect(bool addRef)
{
    if (m_effect && addRef) m_effect->AddRef();
    return m_effect;
}
