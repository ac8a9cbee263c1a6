// What the effect's technique, pass and parameter objects share: a name, a kind, a native
// handle and a reference to the owning effect through which native calls are made.
#pragma once

#include <string>

#include "engine/render/CGFXObject9.h"
#include "engine/render/IGFXEffect.h"

template <class Engine, class Access, const GUID& AccessId>
class CGFXEffectComponent9 : public CGFXObject9<Engine, Access, AccessId> {
public:
    explicit CGFXEffectComponent9(int32_t kind) : m_kind(kind) {}
    ~CGFXEffectComponent9() override { SafeRelease(m_effect); }

    // Fill once: the handle and the owning effect (a reference of its own). The effect's native
    // effect never changes once filled, so it is looked up here once rather than on every call.
    void Bind(IGFXEffect* effect, D3DXHANDLE handle)
    {
        if (effect) effect->AddRef();
        SafeRelease(m_effect);
        m_effect = effect;
        m_handle = handle;
        m_native = nullptr;
        if (IGFXEffect9* access = QueryAccess<IGFXEffect9>(m_effect, IID_IGFXEffect9)) {
            if ((m_native = access->GetNativeEffect())) m_native->Release();   // the effect keeps it alive
            access->Release();
        }
    }

    void SetName(const char* name) override { m_name = name ? name : ""; }
    const char* GetName() override { return m_name.c_str(); }
    int32_t GetComponentKind() override { return m_kind; }
    D3DXHANDLE GetHandle() override { return m_handle; }
    void DetachEffect() override
    {
        m_native = nullptr;
        SafeRelease(m_effect);
    }

protected:
    // The owning effect's native effect, with one reference; null without effect or handle.
    ID3DXEffect* NativeEffect()
    {
        if (!m_effect || !m_handle || !m_native) return nullptr;
        m_native->AddRef();
        return m_native;
    }

    std::string m_name;
    int32_t m_kind;
    D3DXHANDLE m_handle = nullptr;
    IGFXEffect* m_effect = nullptr;   // one reference, or none once detached
    ID3DXEffect* m_native = nullptr;  // the owning effect's native effect, valid while m_effect is held
};

// Runs one native call with the component's handle: E_FAIL without effect or handle.
#define BX_EFFECT_CALL(call)                         \
    do {                                             \
        ID3DXEffect* native_ = NativeEffect();       \
        if (!native_) return E_FAIL;                 \
        const HRESULT hr_ = native_->call;           \
        native_->Release();                          \
        return hr_;                                  \
    } while (0)
