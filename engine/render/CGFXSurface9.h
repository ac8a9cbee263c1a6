// A Direct3D 9 surface behind the engine's surface interface.
#pragma once

#include "engine/render/CGFXObject9.h"
#include "engine/render/IGFXSurface.h"

// Owns one reference to a native surface, taken through SetSurface and dropped in the destructor.
// Calls on an empty wrapper fail.
class CGFXSurface9 : public CGFXObject9<IGFXSurface, IGFXSurface9, IID_IGFXSurface9> {
public:
    CGFXSurface9() = default;
    ~CGFXSurface9() override { SafeRelease(m_surface); }

    // Fill once: takes over the caller's reference.
    void SetSurface(IDirect3DSurface9* surface) { m_surface = surface; }

    HRESULT GetDesc(GFXSurfaceDesc* out) override;
    HRESULT LockRect(GFXLockedRect* out, const RECT* rect, int32_t mode) override;
    HRESULT UnlockRect() override { return m_surface ? m_surface->UnlockRect() : E_FAIL; }
    // The caller gets a reference of its own and must Release it; the wrapper keeps the one it
    // holds.
    IDirect3DSurface9* GetNativeSurface() override
    {
        if (m_surface) m_surface->AddRef();
        return m_surface;
    }

private:
    IDirect3DSurface9* m_surface = nullptr;
};
