// A volume texture of the resource manager: a file or a blank texture of a given depth.
#pragma once

#include "engine/render/CTextureWrapper.h"

// Always dropped on device loss and made again on reset.
class CVolumeTextureWrapper : public CTextureWrapper {
public:
    CVolumeTextureWrapper() = default;
    ~CVolumeTextureWrapper() override;

    void Unload() override;
    HRESULT Restore() override;
    HRESULT Invalidate() override;
    HRESULT ReleaseObject() override;
    HRESULT Reload() override;           // 0 without work while loaded

    void SetCreationParameters(int32_t width, int32_t height, int32_t depth, int32_t mipLevels, int32_t format,
                               int32_t usage, int32_t blank);
    // Takes a reference to the volume texture; null unloads.
    void SetVolumeTexture(IGFXTexture* texture);
    IGFXTexture* GetVolumeTexture(bool addRef);
    int32_t GetDepth() const { return m_depth; }

private:
    IGFXTexture* m_volume = nullptr;     // one reference while loaded
    int32_t m_depth = 0;
};
