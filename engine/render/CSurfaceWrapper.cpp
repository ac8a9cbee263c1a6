// The surface wrappers.
#include "engine/render/CSurfaceWrapper.h"

#include "engine/render/CDrawManager.h"
#include "engine/render/IGFXSurface.h"

// Each wrapper owns one counted reference to its surface, and the loaded flag follows it. Reload
// passes the wrapper to the draw manager, which loads a plain surface or recreates a render target
// or depth-stencil surface; with no draw manager it returns E_FAIL.
CSurfaceWrapper::~CSurfaceWrapper()
{
    CSurfaceWrapper::ReleaseObject();
}

void CSurfaceWrapper::Unload()
{
    ReleaseObject();
    CGraphicWrapper::Unload();
    m_format = 21;
    m_backBuffer = 0;
}

HRESULT CSurfaceWrapper::ReleaseObject()
{
    if (m_surface) {
        m_surface->Release();
        m_surface = nullptr;
    }
    SetLoaded(0);
    return S_OK;
}

HRESULT CSurfaceWrapper::Reload()
{
    CDrawManager* manager = GetDrawManager();
    return manager ? manager->LoadSurface(this) : E_FAIL;
}

IGFXSurface* CSurfaceWrapper::GetSurface(bool addRef)
{
    // Without addRef the pointer is borrowed: the wrapper may drop its reference at the next
    // ReleaseObject or SetSurface, so it must not be kept.
    if (m_surface && addRef) m_surface->AddRef();
    return m_surface;
}

void CSurfaceWrapper::SetSurface(IGFXSurface* surface)
{
    SetLoaded(0);
    if (m_surface) m_surface->Release();
    m_surface = surface;
    if (surface) {
        surface->AddRef();
        SetLoaded(1);
    }
}

HRESULT CRenderTargetSurfaceWrapper::Reload()
{
    CDrawManager* manager = GetDrawManager();
    return manager ? manager->RecreateRenderTarget(this) : E_FAIL;
}

HRESULT CDepthStencilSurfaceWrapper::Reload()
{
    CDrawManager* manager = GetDrawManager();
    return manager ? manager->RecreateDepthStencilSurface(this) : E_FAIL;
}
