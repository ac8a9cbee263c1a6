// A parameter or annotation of an effect.
#include "engine/render/CGFXEffectParameter9.h"

#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CGFXTexture9.h"

// Moves textures between engine objects and the native effect's parameter, and leaves descriptions
// to the owning effect, which receives this object as the argument. The texture calls borrow the
// native effect through NativeEffect() and release it before they return. A parameter that was
// never bound, or has been detached, answers E_FAIL.
HRESULT CGFXEffectParameter9::GetDesc(GFXParameterDesc* out)
{
    if (!m_effect) return E_FAIL;
    return m_effect->GetParameterDesc(this, out);
}

HRESULT CGFXEffectParameter9::GetTexture(IGFXTexture** texture)
{
    if (!texture) return E_FAIL;
    *texture = nullptr;
    ID3DXEffect* native = NativeEffect();
    if (!native) return E_FAIL;
    IDirect3DBaseTexture9* nativeTexture = nullptr;
    const HRESULT hr = native->GetTexture(m_handle, &nativeTexture);
    native->Release();
    // An unset texture parameter returns the success code with *texture still null, so callers
    // must test the pointer as well as the result.
    if (FAILED(hr) || !nativeTexture) return hr;
    CGFXTexture9* object = new (std::nothrow) CGFXTexture9();
    if (!object) {
        EchoDebugMessage("ERROR: (CGFXEffectParameter9) Unable to allocate memory for a new texture in ::GetTexture.");
        nativeTexture->Release();
        return E_OUTOFMEMORY;
    }
    object->SetTexture(nativeTexture);
    object->AddRef();
    *texture = object;
    return hr;
}

HRESULT CGFXEffectParameter9::SetTexture(IGFXTexture* texture)
{
    IDirect3DBaseTexture9* nativeTexture = nullptr;
    // If no access interface is obtained, nativeTexture stays null and the parameter is set to
    // null.
    if (IGFXTexture9* access = QueryAccess<IGFXTexture9>(texture, IID_IGFXTexture9)) {
        nativeTexture = access->GetNativeBaseTexture();
        access->Release();
    }
    ID3DXEffect* native = NativeEffect();
    HRESULT hr = E_FAIL;
    if (native) {
        hr = native->SetTexture(m_handle, nativeTexture);
        native->Release();
    }
    // Drops the reference from GetNativeBaseTexture, even when there was no native effect to set
    // it on.
    if (nativeTexture) nativeTexture->Release();
    return hr;
}
