// One effect file as the effect-script engine runs it: its parameters with their semantics and
// user-interface data, the scripts of its global parameter, techniques and passes, and a texture
// object for each texture parameter.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"
#include "platform/win32/WinTypes.h"

class CDXSASEngine;
class CDXSASScript;
class CDXSASTexture;
class CEffectWrapper;
class IGFXEffect;
class IGFXEffectParameter;
class IGFXEffectPass;
class IGFXEffectTechnique;

// Semantic identifiers: positions in the name table, then none and user-defined.
inline constexpr int32_t kDXSASNoSemantic = 65;
inline constexpr int32_t kDXSASUserSemantic = 66;
// Case-insensitive; 65 for a null or unknown name.
int32_t GetDXSASSemanticFromString(const char* name);
const char* GetDXSASSemanticName(int32_t semantic);   // null outside 0..64
// 0 none, 1 slider, 2 color, 3 numeric (case-insensitive; unknown or empty: 0).
int32_t GetDXSASUIWidgetTypeFromString(const char* name);
struct GFXParameterDesc;
// Whether the parameter's form suits the semantic; 0 with its text for a null description.
int32_t DXSASTypeCheck(int32_t semantic, const GFXParameterDesc* desc);

// What the engine knows of one parameter.
class CDXSASParamInfo : public CCoreRefCount {
public:
    CDXSASParamInfo();
    ~CDXSASParamInfo() override;
    CDXSASParamInfo(const CDXSASParamInfo&) = delete;
    CDXSASParamInfo& operator=(const CDXSASParamInfo&) = delete;

    void SetParameter(IGFXEffectParameter* parameter);   // a reference kept
    IGFXEffectParameter* GetParameter() const { return m_parameter; }   // no reference added

    int32_t semantic = kDXSASNoSemantic;
    std::string uiName;
    int32_t uiWidget = 0;
    float uiMin[4] = {}, uiMax[4] = {}, uiStep[4] = {};
    int32_t hasMin = 0, hasMax = 0;

private:
    IGFXEffectParameter* m_parameter = nullptr;   // one reference
};

class CDXSASEffect : public CCoreRefCount {
public:
    explicit CDXSASEffect(CEffectWrapper* effect);
    ~CDXSASEffect() override;
    CDXSASEffect(const CDXSASEffect&) = delete;
    CDXSASEffect& operator=(const CDXSASEffect&) = delete;

    // E_FAIL while the file loads or when a step fails (what earlier steps loaded is cleared).
    HRESULT Init(CDXSASEngine* engine);
    int32_t LoadParameters(IGFXEffect* effect, CDXSASEngine* engine);
    int32_t LoadUIParamData(IGFXEffect* effect, IGFXEffectParameter* parameter, CDXSASParamInfo* info);
    int32_t LoadScript(IGFXEffect* effect, CDXSASEngine* engine);
    int32_t LoadTextures(IGFXEffect* effect, CDXSASEngine* engine);

    int32_t SetUIParameterValue(const char* uiName, int32_t value);
    CEffectWrapper* GetEffectWrapper() const { return m_wrapper; }   // no reference added
    CDXSASParamInfo* GetParamInfo(uint32_t index);                   // a reference added
    uint32_t GetParamInfoCount() const { return static_cast<uint32_t>(m_params.size()); }
    const std::vector<CDXSASParamInfo*>& GetViewportSizeParams() const { return m_viewportSize; }
    CDXSASTexture* GetDXSASTexture(IGFXEffectParameter* parameter);  // a reference added
    const std::vector<CDXSASTexture*>& GetTextures() const { return m_textures; }
    CDXSASScript* GetGlobalScript();                                 // a reference added
    int32_t GetScriptClass() const;
    CDXSASScript* GetTechniqueScript(IGFXEffectTechnique* technique);   // a reference added
    // Pass scripts are kept per technique and pass: techniques may share a pass name.
    CDXSASScript* GetPassScript(IGFXEffectTechnique* technique, IGFXEffectPass* pass);
    void SetCurrentTechnique(IGFXEffectTechnique* technique);
    IGFXEffectTechnique* GetCurrentTechnique() const { return m_technique; }   // no reference added
    int32_t IsEnabled() const { return m_enabled; }
    void SetEnabled(int32_t enabled) { m_enabled = enabled; }
    void MarkScriptsForUpdate();
    void ClearParameters();
    void ClearScripts();
    void ClearTextures();

private:
    CEffectWrapper* m_wrapper = nullptr;                 // one reference
    IGFXEffectTechnique* m_technique = nullptr;          // one reference
    std::vector<CDXSASParamInfo*> m_params;              // one reference each
    std::vector<CDXSASParamInfo*> m_viewportSize;        // one reference each
    std::vector<CDXSASParamInfo*> m_uiParams;            // one reference each
    std::vector<CDXSASTexture*> m_textures;              // one reference each
    CDXSASScript* m_globalScript = nullptr;              // one reference
    std::map<std::string, CDXSASScript*> m_techniqueScripts;                     // by name; one reference each
    std::map<std::pair<std::string, std::string>, CDXSASScript*> m_passScripts;  // (technique, pass)
    int32_t m_enabled = 1;
};
