// A Direct3D 9 surface behind the engine's surface interface.
#include "engine/render/CGFXSurface9.h"

#include "engine/foundation/DebugLog.h"
#include "engine/render/D3D9RendererUtility.h"

// Describes and locks a native surface, turning Direct3D structures into engine ones. Results
// first land in a zeroed local structure, so the caller's output is written only after the native
// call succeeded.
HRESULT CGFXSurface9::GetDesc(GFXSurfaceDesc* out)
{
    if (!m_surface || !out) return E_FAIL;
    D3DSURFACE_DESC desc{};
    const HRESULT hr = m_surface->GetDesc(&desc);
    if (FAILED(hr)) return hr;
    D3D9RendererUtility::GetGFXSurfaceDesc(desc, *out);
    return hr;
}

// A null rect locks the whole surface. After success the bits stay valid until UnlockRect.
HRESULT CGFXSurface9::LockRect(GFXLockedRect* out, const RECT* rect, int32_t mode)
{
    if (!m_surface || !out) return E_FAIL;
    D3DLOCKED_RECT locked{};
    const HRESULT hr = m_surface->LockRect(&locked, rect, D3D9RendererUtility::GetD3DLockFlags(mode));
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CGFXSurface9) Unable to lock surface.");
        return hr;
    }
    out->pitch = locked.Pitch;
    out->bits = locked.pBits;
    return hr;
}
