// The volume texture wrapper.
#include "engine/render/CVolumeTextureWrapper.h"

#include "engine/render/CDrawManager.h"
#include "engine/render/IGFXTexture.h"

// Adds a volume texture and a depth to the base texture wrapper, with its own counted reference to
// the device object. SetVolumeTexture marks the wrapper loaded. Invalidate drops the texture
// whatever the usage, and Restore then passes the wrapper to the draw manager to be loaded again.
CVolumeTextureWrapper::~CVolumeTextureWrapper()
{
    CVolumeTextureWrapper::ReleaseObject();
}

void CVolumeTextureWrapper::Unload()
{
    ReleaseObject();
    CTextureWrapper::Unload();
    // The base class cannot reach this private field, so it is cleared here.
    m_depth = 0;
}

HRESULT CVolumeTextureWrapper::Restore() { return IsLoaded() ? S_OK : Reload(); }

HRESULT CVolumeTextureWrapper::Invalidate() { return ReleaseObject(); }

HRESULT CVolumeTextureWrapper::ReleaseObject()
{
    // Clearing the pointer lets this run more than once, as when the destructor follows Unload,
    // without a second Release.
    if (m_volume) {
        m_volume->Release();
        m_volume = nullptr;
    }
    return CTextureWrapper::ReleaseObject();
}

HRESULT CVolumeTextureWrapper::Reload()
{
    if (IsLoaded()) return S_OK;
    CDrawManager* manager = GetDrawManager();
    return manager ? manager->LoadVolumeTexture(this) : E_FAIL;
}

void CVolumeTextureWrapper::SetCreationParameters(int32_t width, int32_t height, int32_t depth, int32_t mipLevels,
                                                  int32_t format, int32_t usage, int32_t blank)
{
    CTextureWrapper::SetCreationParameters(width, height, mipLevels, format, usage, blank);
    m_depth = depth;
}

void CVolumeTextureWrapper::SetVolumeTexture(IGFXTexture* texture)
{
    SetLoaded(0);
    if (m_volume) m_volume->Release();
    m_volume = texture;
    if (texture) {
        texture->AddRef();
        SetLoaded(1);
    }
}

IGFXTexture* CVolumeTextureWrapper::GetVolumeTexture(bool addRef)
{
    if (m_volume && addRef) m_volume->AddRef();
    return m_volume;
}
