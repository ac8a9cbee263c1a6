// A cube texture of the resource manager: a file or a blank cube of a given edge length.
#pragma once

#include "engine/render/CTextureWrapper.h"

// Always dropped on device loss and made again on reset.
class CCubeTextureWrapper : public CTextureWrapper {
public:
    CCubeTextureWrapper() = default;
    ~CCubeTextureWrapper() override;

    HRESULT Restore() override;
    HRESULT Invalidate() override;
    HRESULT ReleaseObject() override;
    HRESULT Reload() override;           // 0 without work while loaded

    // Releases the old cube texture and keeps a reference to the new one (null unloads).
    void SetCubeTexture(IGFXTexture* texture);
    IGFXTexture* GetCubeTexture(bool addRef);

private:
    IGFXTexture* m_cube = nullptr;       // one reference while loaded
};
