// A D3DX effect behind the engine's effect interface, with lazily built technique and
// parameter lists.
#pragma once

#include <vector>

#include "engine/render/CGFXObject9.h"
#include "engine/render/IGFXEffect.h"

class CGFXEffect9 : public CGFXObject9<IGFXEffect, IGFXEffect9, IID_IGFXEffect9> {
public:
    CGFXEffect9() = default;
    ~CGFXEffect9() override;

    // Fill once: takes over the caller's reference on the native effect.
    void SetNativeEffect(ID3DXEffect* effect) { m_effect = effect; }
    // Makes the technique current (one reference), releasing the previous one.
    void SetCurrentTechnique(IGFXEffectTechnique* technique);

    void ReleaseComponents() override;
    HRESULT GetDesc(GFXEffectDesc* out) override;
    IGFXEffectParameter* GetAnnotation(IGFXEffectComponent* component, uint32_t index) override;
    IGFXEffectParameter* GetAnnotationByName(IGFXEffectComponent* component, const char* name) override;
    IGFXEffectParameter* GetParameter(uint32_t index) override;
    IGFXEffectParameter* GetParameterByName(const char* name) override;
    HRESULT GetParameterDesc(IGFXEffectParameter* parameter, GFXParameterDesc* out) override;
    IGFXEffectTechnique* GetTechnique(uint32_t index) override;
    IGFXEffectTechnique* GetTechniqueByName(const char* name) override;
    HRESULT FindNextTechnique(IGFXEffectTechnique* technique, IGFXEffectTechnique** out) override;
    IGFXEffectTechnique* GetCurrentTechnique() override;
    HRESULT GetTechniqueDesc(IGFXEffectTechnique* technique, GFXTechniqueDesc* out) override;
    HRESULT ValidateTechnique(IGFXEffectTechnique* technique) override;
    HRESULT CommitChanges() override { return m_effect ? m_effect->CommitChanges() : E_FAIL; }
    HRESULT OnLostDevice() override { return m_effect ? m_effect->OnLostDevice() : E_FAIL; }
    HRESULT OnResetDevice() override { return m_effect ? m_effect->OnResetDevice() : E_FAIL; }
    virtual HRESULT GetPassDesc(IGFXEffectPass* pass, GFXPassDesc* out);

    ID3DXEffect* GetNativeEffect() override
    {
        if (m_effect) m_effect->AddRef();
        return m_effect;
    }

    // Native descriptions into engine records (texts copied, cut to the record's field).
    static void CopyPassDesc(const D3DXPASS_DESC& in, GFXPassDesc& out);

private:
    void BuildTechniques();
    void BuildParameters();
    // The native handle of a component, by its kind; null for null or an unknown kind.
    static D3DXHANDLE HandleOf(IGFXEffectComponent* component);
    IGFXEffectParameter* MakeAnnotation(D3DXHANDLE handle, const char* name);

    IGFXEffectTechnique* m_currentTechnique = nullptr;   // one reference
    ID3DXEffect* m_effect = nullptr;
    std::vector<IGFXEffectTechnique*> m_techniques;      // one reference each
    std::vector<IGFXEffectParameter*> m_parameters;      // one reference each
    bool m_techniquesBuilt = false;
    bool m_parametersBuilt = false;
    bool m_techniquesFound = false;
};
