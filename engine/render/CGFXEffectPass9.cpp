// One pass of an effect technique.
#include "engine/render/CGFXEffectPass9.h"

#include "engine/render/CGFXEffect9.h"

// Reads the native pass description by handle and has CGFXEffect9 copy it into the engine record,
// which is left untouched if the native call fails.
HRESULT CGFXEffectPass9::GetDesc(GFXPassDesc* out)
{
    if (!out) return E_FAIL;
    ID3DXEffect* native = NativeEffect();
    if (!native) return E_FAIL;
    D3DXPASS_DESC desc{};
    const HRESULT hr = native->GetPassDesc(m_handle, &desc);
    native->Release();
    if (SUCCEEDED(hr)) CGFXEffect9::CopyPassDesc(desc, *out);
    return hr;
}
