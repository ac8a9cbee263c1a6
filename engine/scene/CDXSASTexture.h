// A texture parameter of an effect as its annotations describe it: loaded from a file, filled by
// a function of the effect, or made as a colour or depth target that scripts render into.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/scene/DXSASHooks.h"

class CCubeTextureWrapper;
class CDXSASEngine;
class CEffectWrapper;
class CSurfaceWrapper;
class CTextureWrapper;
class CVolumeTextureWrapper;
class IGFXEffectParameter;

class CDXSASTexture : public CCoreRefCount, public IDXSASTextureHooks {
public:
    CDXSASTexture();
    ~CDXSASTexture() override;
    CDXSASTexture(const CDXSASTexture&) = delete;
    CDXSASTexture& operator=(const CDXSASTexture&) = delete;

    void SetEffect(CEffectWrapper* effect);
    void SetParameter(IGFXEffectParameter* parameter);   // a reference kept
    IGFXEffectParameter* GetParameter() const { return m_parameter; }
    // Reads the annotations and makes the texture; 0 or E_FAIL.
    HRESULT Init(CDXSASEngine* engine);
    // Makes the texture again from the stored settings; 1 or 0.
    int32_t InitTargets(CDXSASEngine* engine);
    HRESULT ResolveRenderSurface();
    HRESULT Apply() override;

    CTextureWrapper* GetTexture();                 // each getter adds a reference
    CSurfaceWrapper* GetRenderTargetSurface();
    CCubeTextureWrapper* GetCubeTexture();
    CVolumeTextureWrapper* GetVolumeTexture();
    CSurfaceWrapper* GetDepthStencilSurface();
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    int32_t IsRenderTarget() const { return m_isRenderTarget; }
    int32_t IsDepthStencilTarget() const { return m_isDepthTarget; }
    int32_t UsesRenderSurface() const { return m_multisampled; }
    int32_t HasViewportRatio() const { return m_hasViewportRatio; }
    uint32_t GetFormat() const { return m_format; }
    int32_t GetTextureType() const { return m_type; }

private:
    void ReleaseTextures();
    int32_t MakeProcedural(CDXSASEngine* engine);
    int32_t MakeTargets(CDXSASEngine* engine);

    CEffectWrapper* m_effect = nullptr;                // one reference
    IGFXEffectParameter* m_parameter = nullptr;        // one reference
    uint32_t m_format = 21;
    int32_t m_type = 1;
    CTextureWrapper* m_texture = nullptr;              // one reference each
    CSurfaceWrapper* m_renderSurface = nullptr;
    CCubeTextureWrapper* m_cube = nullptr;
    CVolumeTextureWrapper* m_volume = nullptr;
    CSurfaceWrapper* m_depth = nullptr;
    float m_width = -1.0f, m_height = -1.0f, m_depthSize = -1.0f;   // below 0: not given
    float m_levels = 1.0f;
    int32_t m_isRenderTarget = 0;
    int32_t m_isDepthTarget = 0;
    float m_ratioX = 1.0f, m_ratioY = 1.0f;
    int32_t m_hasViewportRatio = 0;
    std::string m_function;
    std::string m_resourceName;
    int32_t m_multisampled = 0;
    std::string m_name;   // the parameter's name, for unique resource names
};
