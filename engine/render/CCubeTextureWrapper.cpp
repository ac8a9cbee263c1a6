// The cube texture wrapper.
#include "engine/render/CCubeTextureWrapper.h"

#include "engine/render/CDrawManager.h"
#include "engine/render/IGFXTexture.h"

// Holds one reference to a cube texture: Reload asks the draw manager to load it unless it is
// loaded already, SetCubeTexture swaps the reference and sets the loaded flag to match, and
// ReleaseObject drops it before the base class releases its own part.
CCubeTextureWrapper::~CCubeTextureWrapper()
{
    CCubeTextureWrapper::ReleaseObject();
}

HRESULT CCubeTextureWrapper::Restore() { return IsLoaded() ? S_OK : Reload(); }

HRESULT CCubeTextureWrapper::Invalidate() { return ReleaseObject(); }

HRESULT CCubeTextureWrapper::ReleaseObject()
{
    if (m_cube) {
        m_cube->Release();
        m_cube = nullptr;
    }
    return CTextureWrapper::ReleaseObject();
}

HRESULT CCubeTextureWrapper::Reload()
{
    if (IsLoaded()) return S_OK;
    CDrawManager* manager = GetDrawManager();
    return manager ? manager->LoadCubeTexture(this) : E_FAIL;
}

void CCubeTextureWrapper::SetCubeTexture(IGFXTexture* texture)
{
    SetLoaded(0);
    if (m_cube) m_cube->Release();
    m_cube = texture;
    if (texture) {
        texture->AddRef();
        SetLoaded(1);
    }
}

// With addRef the caller gets a reference of its own to release; without it the pointer is only
// borrowed.
IGFXTexture* CCubeTextureWrapper::GetCubeTexture(bool addRef)
{
    if (m_cube && addRef) m_cube->AddRef();
    return m_cube;
}
