// A cached texture of the resource manager: file, pack member or blank texture, with the UV
// scale of an image smaller than its device texture and the alpha map behind IsOpaqueAt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/CGraphicWrapper.h"

class IGFXTexture;
class IGFXSurface;

// Reference-counted; the resource manager's cache holds one reference, every Get adds one for
// its caller. Usage kind 0 (managed) keeps its device texture across a device loss; every other
// kind is dropped on loss and re-created on reset.
class CTextureWrapper : public CGraphicWrapper {
public:
    CTextureWrapper();
    ~CTextureWrapper() override;      // releases the device texture (with the leak line)

    // The name under which the resource manager handed the texture out (its path).
    const std::string& GetResourceName() const { return GetPath(); }
    void SetResourceName(const char* name) { SetPathOnly(name); }

    void ResetParameters() override;
    void Unload() override;           // also frees the alpha map and restores the defaults
    HRESULT Restore() override;
    HRESULT Invalidate() override;
    HRESULT ReleaseObject() override;
    HRESULT Reload() override;
    // Texture coordinates below 1 for an image smaller than its device texture.
    virtual void ComputeUVScale();
    // True where the alpha map holds a nonzero byte; false outside the texture.
    virtual bool IsOpaqueAt(POINT point);

    // The device texture (null when unloaded), with a reference when asked.
    IGFXTexture* GetTexture(bool addRef);
    // The device texture without a reference: non-null exactly when loaded.
    IGFXTexture* GetGFXObject() const { return m_texture; }
    // E_FAIL without a device texture, a null out or a missing level.
    HRESULT GetSurfaceLevel(uint32_t level, IGFXSurface** out);
    // Width and height are kept only for a blank texture.
    void SetCreationParameters(int32_t width, int32_t height, int32_t mipLevels, int32_t format, int32_t usage,
                               int32_t blank);
    // Takes a reference to the texture (null unloads) and builds its alpha map.
    void SetLoadedTexture(IGFXTexture* texture);

    int32_t GetMipLevels() const { return m_mipLevels; }
    int32_t GetFormat() const { return m_format; }
    int32_t GetUsage() const { return m_usage; }
    int32_t IsBlank() const { return m_blank; }
    int32_t GetImageWidth() const { return m_imageWidth; }
    int32_t GetImageHeight() const { return m_imageHeight; }
    float GetUScale() const { return m_uScale; }
    float GetVScale() const { return m_vScale; }
    int32_t IsScaleValid() const { return m_scaleValid; }
    // One byte per texel of level 0 (empty before a load).
    const std::vector<uint8_t>& GetAlphaMap() const { return m_alphaMap; }

protected:
    void RestoreDefaults();

    IGFXTexture* m_texture = nullptr;     // one reference while loaded
    int32_t m_mipLevels = -1;
    int32_t m_format = 32;
    int32_t m_usage = 1;
    int32_t m_blank = 1;
    int32_t m_imageWidth = 0;
    int32_t m_imageHeight = 0;
    float m_uScale = 0.0f;
    float m_vScale = 0.0f;
    int32_t m_scaleValid = 0;
    std::vector<uint8_t> m_alphaMap;
    uint32_t m_alphaWidth = 0;
    uint32_t m_alphaHeight = 0;
};

// The alpha of every texel of one locked level, into map (width x height bytes, already
// sized). Formats without alpha give 255; rows are read by the pitch and never past the rows
// of the level. False for a format this cannot read (the map is left as it was).
bool ReadAlphaMap(int32_t format, const uint8_t* bits, int32_t pitch, uint32_t width, uint32_t height,
                  uint8_t* map);
