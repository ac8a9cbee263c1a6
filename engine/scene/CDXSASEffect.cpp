// DXSAS effects: parameters with semantics and UI data, the scripts of the global parameter,
// techniques and passes, and the texture parameters' objects.
#include "engine/scene/CDXSASEffect.h"

#include "engine/render/CEffectWrapper.h"
#include "engine/render/DXSASManager.h"
#include "engine/scene/DXSASFactories.h"
#include "engine/render/IGFXEffect.h"
#include "engine/scene/CDXSASEngine.h"
#include "engine/scene/CDXSASScript.h"
#include "engine/scene/CDXSASTexture.h"
#include "engine/scene/DXSASUtility.h"

namespace {

// STANDARDSGLOBAL parameters are compared with this value in LoadScript. A higher number in the
// effect, such as 1.0, brings a warning and loading goes on. An equal or lower one passes without
// a message.
constexpr float kEngineVersion = 0.8f;

// Gives back the one reference that each list entry stands for, then empties the list so that no
// released pointer stays behind. An object that sits in several lists holds one reference per list
// and lives until the last of them is released.
template <class T>
void ReleaseAll(std::vector<T*>& list)
{
    for (T* item : list)
        if (item) item->Release();
    list.clear();
}

// The same for the script maps, whatever the key type: K is a technique name in one map and a pair
// of technique and pass names in the other.
template <class K>
void ReleaseAll(std::map<K, CDXSASScript*>& map)
{
    for (auto& [key, script] : map)
        if (script) script->Release();
    map.clear();
}

// The script annotations of a global, technique or pass script, read through find.
template <class Find>
void ReadScriptAnnotations(CDXSASScript* script, Find find)
{
    // One buffer serves the three lookups, and each lookup reads it only after find has reported
    // success. An annotation that is absent or has an unknown value leaves the script's present
    // setting alone, so a caller that wants defaults must set them before this call, as LoadScript
    // does for the global script.
    std::string value;
    if (find("scriptclass", &value)) {
        const char* v = value.c_str();
        // Names are matched without regard to case, so "Scene" and "scene" choose the same class.
        // An unknown name is traced and does not make the load fail.
        if (DXSASEqualNoCase(v, "object")) script->SetScriptClass(kDXSASClassObject);
        else if (DXSASEqualNoCase(v, "scene")) script->SetScriptClass(kDXSASClassScene);
        else if (DXSASEqualNoCase(v, "sceneorobject")) script->SetScriptClass(kDXSASClassSceneOrObject);
        else DebugTrace("CDXSASEffect WARNING: Unrecognized script class %s", v);
    }
    // The order becomes a number that rises with the stage: preprocess 1, standard 2, postprocess
    // 3.
    if (find("scriptorder", &value)) {
        const char* v = value.c_str();
        if (DXSASEqualNoCase(v, "preprocess")) script->SetScriptOrder(1);
        else if (DXSASEqualNoCase(v, "standard")) script->SetScriptOrder(2);
        else if (DXSASEqualNoCase(v, "postprocess")) script->SetScriptOrder(3);
        else DebugTrace("CDXSASEffect WARNING: Unrecognized script order %s", v);
    }
    // Color is the one output known here and is stored as 1. Any other text is traced and leaves
    // the output as it was.
    if (find("scriptoutput", &value)) {
        if (DXSASEqualNoCase(value.c_str(), "color")) script->SetScriptOutput(1);
        else DebugTrace("CDXSASEffect WARNING: Unrecognized script output %s", value.c_str());
    }
}

} // namespace

CDXSASParamInfo::CDXSASParamInfo() = default;
// Setting null takes no new reference and releases the one held, so the destructor needs no
// release code of its own.
CDXSASParamInfo::~CDXSASParamInfo() { SetParameter(nullptr); }
void CDXSASParamInfo::SetParameter(IGFXEffectParameter* parameter)
{
    // The new reference is taken before the old one is dropped. If both are the same object held
    // by this reference alone, the reverse order would destroy it before it could be kept.
    if (parameter) parameter->AddRef();
    if (m_parameter) m_parameter->Release();
    m_parameter = parameter;
}

// A null wrapper is accepted and traced here, because a constructor has no result to report it
// with. Init then refuses to run with E_FAIL.
CDXSASEffect::CDXSASEffect(CEffectWrapper* effect) : m_wrapper(effect)
{
    if (effect) effect->AddRef();
    else DebugTrace("CDXSASEffect WARNING: Effect wrapper passed to constructor was NULL");
}

CDXSASEffect::~CDXSASEffect()
{
    // The clear methods release their lists and leave them empty, so this also works for an effect
    // whose Init failed and has cleared part or all of them already. The wrapper goes last, after
    // everything that was loaded from its effect.
    ClearParameters();
    ClearScripts();
    ClearTextures();
    if (m_technique) m_technique->Release();
    if (m_wrapper) m_wrapper->Release();
}

void CDXSASEffect::ClearParameters()
{
    // One CDXSASParamInfo can be in all three lists, for example a viewport size parameter that
    // also has a uiname. Each list took its own reference, so each must be released, and the order
    // does not matter.
    ReleaseAll(m_params);
    ReleaseAll(m_viewportSize);
    ReleaseAll(m_uiParams);
}

void CDXSASEffect::ClearScripts()
{
    // Unlike the maps, the global script is a single pointer. It must be set to null after the
    // release, since GetGlobalScript, GetScriptClass and MarkScriptsForUpdate test it to see
    // whether a script exists.
    if (m_globalScript) m_globalScript->Release();
    m_globalScript = nullptr;
    ReleaseAll(m_techniqueScripts);
    ReleaseAll(m_passScripts);
}

void CDXSASEffect::ClearTextures() { ReleaseAll(m_textures); }

void CDXSASEffect::SetCurrentTechnique(IGFXEffectTechnique* technique)
{
    // As in SetParameter, the reference is added before the old one is released, so choosing the
    // current technique again cannot destroy it. Null clears the choice.
    if (technique) technique->AddRef();
    if (m_technique) m_technique->Release();
    m_technique = technique;
}

// Loads in a fixed order: technique, parameters, scripts, textures. A failed step undoes the lists
// filled so far, so a later call starts again without entries left from the failed one. The
// technique chosen here stays set even when a later step fails, and the next successful choice
// replaces it.
HRESULT CDXSASEffect::Init(CDXSASEngine* engine)
{
    if (!m_wrapper) {
        WriteDebugLogMessage("CDXSASEffect ERROR: Init failed because effect wrapper was NULL");
        return E_FAIL;
    }
    // A file that has not loaded yet is an expected state, so this returns without a log message.
    // CDXSASEngine::AddEffect answers the failure by queuing a task for the same effect.
    if (!m_wrapper->IsLoaded()) return E_FAIL;
    IGFXEffect* effect = m_wrapper->GetEffect(false);
    if (!effect) return E_FAIL;   // nothing to load: the task tries again
    // The first technique the device validates, in file order.
    IGFXEffectTechnique* technique = nullptr;
    GFXEffectDesc desc{};
    if (SUCCEEDED(effect->GetDesc(&desc))) {
        // The loop stops as soon as technique is set. Each candidate that fails validation is
        // released at once, while the chosen one keeps the reference from GetTechnique. With
        // techniques A, B and C where A fails and B validates, A is released, B is kept and C is
        // never asked for.
        for (uint32_t t = 0; t < desc.techniques && !technique; ++t) {
            IGFXEffectTechnique* candidate = effect->GetTechnique(t);
            if (!candidate) continue;
            if (SUCCEEDED(effect->ValidateTechnique(candidate))) technique = candidate;
            else candidate->Release();
        }
    }
    if (!technique) {
        WriteDebugLogMessage("CDXSASEffect ERROR: Init could not find a valid technique");
        return E_FAIL;
    }
    // SetCurrentTechnique adds the effect's own reference, so the one left over from GetTechnique
    // must be released afterwards. Without that release the technique would keep one reference too
    // many.
    SetCurrentTechnique(technique);
    technique->Release();
    m_technique->Begin(0x100);   // the effect's technique for rendering, not begun
    if (!LoadParameters(effect, engine)) {
        ClearParameters();
        WriteDebugLogMessage("CDXSASEffect ERROR: Init failed while loading parameters");
        return E_FAIL;
    }
    if (!LoadScript(effect, engine)) {
        ClearParameters();
        ClearScripts();
        WriteDebugLogMessage("CDXSASEffect ERROR: Init failed while loading script information");
        return E_FAIL;
    }
    if (!LoadTextures(effect, engine)) {
        ClearParameters();
        ClearScripts();
        ClearTextures();
        WriteDebugLogMessage("CDXSASEffect ERROR: Init failed while loading texture information");
        return E_FAIL;
    }
    return S_OK;
}

// Builds one CDXSASParamInfo per effect parameter and keeps them in file order, so the index given
// to GetParamInfo is the parameter's index in the effect. Any failure returns 0 with the list
// partly filled, and Init then clears it.
int32_t CDXSASEffect::LoadParameters(IGFXEffect* effect, CDXSASEngine* engine)
{
    // Parameters of an earlier load go first, since the loop below appends. Otherwise a second
    // load would shift the indexes and leave duplicates.
    ClearParameters();
    DebugTrace("CDXSASEffect MESSAGE: Loading parameters for DXSAS Effect: %s", m_wrapper->GetPath().c_str());
    GFXEffectDesc desc{};
    if (!effect || FAILED(effect->GetDesc(&desc))) return 0;
    for (uint32_t i = 0; i < desc.parameters; ++i) {
        CDXSASParamInfo* info = CreateDXSASParamInfo();
        if (!info) {
            WriteDebugLogMessage("CDXSASEffect ERROR: Failed to allocate memory for new parameter in LoadParameters");
            return 0;
        }
        IGFXEffectParameter* parameter = effect->GetParameter(i);
        if (!parameter) {
            WriteDebugLogMessage("CDXSASEffect ERROR: LoadParameters could not find handle for parameter %ld",
                                 static_cast<long>(i));
            info->Release();
            return 0;
        }
        // The info takes its own reference, so the one from GetParameter can be released straight
        // away. The plain pointer stays valid in the rest of this pass through the loop because
        // info still holds the object.
        info->SetParameter(parameter);
        parameter->Release();
        GFXParameterDesc pd{};
        if (FAILED(effect->GetParameterDesc(parameter, &pd))) {
            WriteDebugLogMessage("CDXSASEffect ERROR: Failed to get parameter description in LoadParameters");
            info->Release();
            return 0;
        }
        // A parameter without a semantic keeps kDXSASNoSemantic from its initializer and skips the
        // type check. It is still listed, so it can carry user-interface data and keeps its index.
        if (pd.semantic[0]) {
            info->semantic = GetDXSASSemanticFromString(pd.semantic);
            // The built-in names are tried first, and the engine's registry is asked only when
            // they give none. A user-defined semantic therefore cannot replace a built-in one of
            // the same name, and it must be registered before the effect is loaded to be
            // recognized here. FindUserDefinedSemantic adds no reference, so its result needs no
            // release.
            if (info->semantic == kDXSASNoSemantic && engine && engine->FindUserDefinedSemantic(pd.semantic))
                info->semantic = kDXSASUserSemantic;
            // One parameter whose form does not suit its semantic makes the whole effect fail to
            // load, not just that parameter.
            if (!DXSASTypeCheck(info->semantic, &pd)) {
                WriteDebugLogMessage("CDXSASEffect ERROR: Failed to load parameters because parameter %s failed type-checking",
                                     pd.name);
                info->Release();
                return 0;
            }
        }
        if (!LoadUIParamData(effect, parameter, info)) {
            WriteDebugLogMessage("CDXSASEffect ERROR: Failed to load UI parameter data for parameter %s in LoadParameters",
                                 pd.name);
            info->Release();
            return 0;
        }
        // Two-column parameters with this semantic are also kept in a list of their own, which
        // GetViewportSizeParams returns without a search through all parameters. The extra AddRef
        // pays for that second entry.
        if (info->semantic == GetDXSASSemanticFromString("viewportpixelsize") && pd.columns == 2) {
            info->AddRef();
            m_viewportSize.push_back(info);
        }
        // This entry comes last, after every step that can fail. Until here the info belongs to
        // this function, which is why each failure above releases it.
        m_params.push_back(info);   // the factory's reference
    }
    return 1;
}

// Reads the user-interface annotations into info and lists it in m_uiParams, where
// SetUIParameterValue looks for it. Having no annotations is a normal result and returns 1. The
// function returns 0 only for null arguments.
int32_t CDXSASEffect::LoadUIParamData(IGFXEffect* effect, IGFXEffectParameter* parameter, CDXSASParamInfo* info)
{
    if (!effect || !parameter || !info) {
        WriteDebugLogMessage("CDXSASEffect ERROR: LoadUIParamData failed because parameter(s) were invalid");
        return 0;
    }
    bool present = false;
    std::string text;
    info->uiWidget = 0;
    // An unknown widget name gives 0, the same as no annotation. Such a parameter is listed only
    // if it also has a name, minimum, step or maximum.
    if (FindAnnotationString(effect, parameter, "uiwidget", &text)) info->uiWidget = GetDXSASUIWidgetTypeFromString(text.c_str());
    if (FindAnnotationString(effect, parameter, "uiname", &text)) {
        info->uiName = text;
        present = true;
    }
    const float zero[4] = {};
    // The comma puts both assignments under the if. The hasMin flag is needed because uiMin alone
    // cannot tell a minimum of 0 from a missing one, and SetUIParameterValue must not enforce a
    // limit that the effect never gave. The maximum works the same way.
    if (FindAnnotationValue(effect, parameter, "uimin", info->uiMin, zero)) present = true, info->hasMin = 1;
    if (FindAnnotationValue(effect, parameter, "uistep", info->uiStep, zero)) present = true;
    if (FindAnnotationValue(effect, parameter, "uimax", info->uiMax, zero)) present = true, info->hasMax = 1;
    if (info->uiWidget != 0 || present) {
        info->AddRef();
        m_uiParams.push_back(info);
    }
    return 1;
}

// Works in two passes: first over the parameters to find the global script, which must exist, then
// over the techniques and their passes, whose scripts are optional. A script that is present but
// does not parse fails the load at any level. The engine is required because it does the parsing.
int32_t CDXSASEffect::LoadScript(IGFXEffect* effect, CDXSASEngine* engine)
{
    if (!effect) {
        WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: Effect was NULL in LoadScript");
        return 0;
    }
    if (!engine) {
        WriteDebugLogMessage("CDXSASScriptInterpreter ERROR: LoadScript failed because DXSAS Engine was NULL");
        return 0;
    }
    GFXEffectDesc desc{};
    if (FAILED(effect->GetDesc(&desc))) {
        WriteDebugLogMessage("CDXSASEffect ERROR: Failed to get effect description in LoadScript");
        return 0;
    }
    for (uint32_t i = 0; i < desc.parameters; ++i) {
        IGFXEffectParameter* parameter = effect->GetParameter(i);
        if (!parameter) {
            WriteDebugLogMessage("CDXSASEffect ERROR: Failed to get handle to parameter %ld in LoadScript", static_cast<long>(i));
            return 0;
        }
        GFXParameterDesc pd{};
        if (FAILED(effect->GetParameterDesc(parameter, &pd))) {
            WriteDebugLogMessage("CDXSASEffect ERROR: Failed to get parameter description for parameter %ld in LoadScript",
                                 static_cast<long>(i));
            parameter->Release();
            return 0;
        }
        // Both the float type and the semantic must match. The search goes on after a match, so
        // with several such parameters the last one that has a script supplies the global script,
        // and the earlier script is released.
        if (pd.parameterType == kDXSASTypeFloat && DXSASEqualNoCase(pd.semantic, "standardsglobal")) {
            float version = 0.0f;
            // The version starts at 0, so if GetFloat does not write a value, the comparison below
            // gives no warning.
            parameter->GetFloat(&version);
            if (version > kEngineVersion)
                DebugTrace("CDXSASEffect WARNING: The DXSAS version %f defined in STANDARDSGLOBAL is newer than the "
                           "current DXSAS engine version %f",
                           static_cast<double>(version), static_cast<double>(kEngineVersion));
            std::string text;
            if (FindAnnotationString(effect, parameter, "script", &text)) {
                if (m_globalScript) m_globalScript->Release();
                // The index -1 is outside the range of technique indexes, since the global script
                // belongs to no technique. Technique and pass scripts pass the index of their
                // technique instead.
                m_globalScript = engine->ParseScript(text.c_str(), m_wrapper, -1);
                if (!m_globalScript) {
                    WriteDebugLogMessage("CDXSASEffect ERROR: Failed to parse global script:\n%s", text.c_str());
                    parameter->Release();
                    return 0;
                }
                // Defaults for a global script with no further annotations: class object, order
                // standard, output color and no save flags. They must be set before
                // ReadScriptAnnotations, which changes just the settings the effect names.
                m_globalScript->SetScriptClass(kDXSASClassObject);
                m_globalScript->SetScriptOrder(2);
                m_globalScript->SetScriptOutput(1);
                m_globalScript->SetSaveStateFlags(0);
                ReadScriptAnnotations(m_globalScript, [&](const char* name, std::string* out) {
                    return FindAnnotationString(effect, parameter, name, out) != 0;
                });
                float save[4] = {};
                const float none[4] = {};
                if (FindAnnotationValue(effect, parameter, "scriptsavestate", save, none)) {
                    // Each of the first three components above zero sets one bit. A value of (1,
                    // 0, 1) gives 32 + 128 = 160, and (0, 0, 0) gives 0, the same as the default.
                    uint32_t flags = 0;
                    if (save[0] > 0.0f) flags |= 32;
                    if (save[1] > 0.0f) flags |= 64;
                    if (save[2] > 0.0f) flags |= 128;
                    m_globalScript->SetSaveStateFlags(flags);
                }
            } else {
                DebugTrace("CDXSASEffect WARNING: STANDARDSGLOBAL parameter has no script annotation");
            }
        }
        parameter->Release();
    }
    // The global script is the entry point, so an effect without one, or with one that parses to
    // nothing, cannot be run and the load fails here, before any technique is read.
    if (!m_globalScript || m_globalScript->IsEmpty()) {
        WriteDebugLogMessage("CDXSASEffect ERROR: Failed to find STANDARDSGLOBAL entry point in LoadScript");
        return 0;
    }
    for (uint32_t t = 0; t < desc.techniques; ++t) {
        IGFXEffectTechnique* technique = effect->GetTechnique(t);
        if (!technique) {
            WriteDebugLogMessage("CDXSASEffect ERROR: Failed to get technique handle for technique %ld in LoadScript",
                                 static_cast<long>(t));
            return 0;
        }
        GFXTechniqueDesc td{};
        if (FAILED(effect->GetTechniqueDesc(technique, &td))) {
            WriteDebugLogMessage("CDXSASEffect ERROR: Failed to get technique description for technique %ld when looking for pass scripts",
                                 static_cast<long>(t));
            technique->Release();
            return 0;
        }
        std::string text;
        // A technique without a script is not an error. The continue also skips its passes, so
        // pass scripts are read only under a technique that has a script itself.
        if (!FindTechniqueAnnotationString(effect, technique, "script", &text)) {
            DebugTrace("CDXSASEffect WARNING: Technique %s has no script", td.name);
            technique->Release();
            continue;
        }
        CDXSASScript* script = engine->ParseScript(text.c_str(), m_wrapper, static_cast<int32_t>(t));
        if (!script) {
            WriteDebugLogMessage("CDXSASEffect ERROR: Failed to parse technique script:\n%s", text.c_str());
            technique->Release();
            return 0;
        }
        ReadScriptAnnotations(script, [&](const char* name, std::string* out) {
            return FindTechniqueAnnotationString(effect, technique, name, out) != 0;
        });
        // The slot refers to the map entry, which starts as null for a new name. If the name is
        // there already, from an earlier load or a second technique of the same name, the old
        // script is released before the new one takes its place.
        CDXSASScript*& slot = m_techniqueScripts[td.name];
        if (slot) slot->Release();
        slot = script;
        for (uint32_t p = 0; p < td.passes; ++p) {
            IGFXEffectPass* pass = technique->GetPass(p, true);
            if (!pass) {
                WriteDebugLogMessage("CDXSASEffect ERROR: Failed to get pass handle for pass %ld of technique %s in LoadScript",
                                     static_cast<long>(p), td.name);
                technique->Release();
                return 0;
            }
            GFXPassDesc pd{};
            std::string passText;
            // A pass whose description cannot be read is treated like one without a script: it is
            // traced and skipped, and the remaining passes are still read.
            if (FAILED(pass->GetDesc(&pd)) || !FindPassAnnotationString(effect, pass, "script", &passText)) {
                DebugTrace("CDXSASEffect WARNING: Pass %ld of technique %s has no script", static_cast<long>(p), td.name);
                pass->Release();
                continue;
            }
            // The index given is that of the technique, not of the pass, so pass and technique
            // scripts are parsed with the same technique in view.
            CDXSASScript* passScript = engine->ParseScript(passText.c_str(), m_wrapper, static_cast<int32_t>(t));
            if (!passScript) {
                WriteDebugLogMessage("CDXSASEffect ERROR: Failed to parse pass script:\n%s", passText.c_str());
                pass->Release();
                technique->Release();
                return 0;
            }
            ReadScriptAnnotations(passScript, [&](const char* name, std::string* out) {
                return FindPassAnnotationString(effect, pass, name, out) != 0;
            });
            // The key joins both names. If techniques A and B each have a pass P0, the keys (A,
            // P0) and (B, P0) keep their scripts apart. GetPassScript must build its key from the
            // same two names.
            CDXSASScript*& passSlot = m_passScripts[{td.name, pd.name}];
            if (passSlot) passSlot->Release();
            passSlot = passScript;
            pass->Release();
        }
        technique->Release();
    }
    return 1;
}

// Creates one CDXSASTexture for each parameter of a texture type, in parameter order. Objects that
// were finished before a failure stay in m_textures, and Init releases them.
int32_t CDXSASEffect::LoadTextures(IGFXEffect* effect, CDXSASEngine* engine)
{
    GFXEffectDesc desc{};
    if (!effect || FAILED(effect->GetDesc(&desc))) {
        WriteDebugLogMessage("CDXSASEffect failed to get effect description in LoadTextures");
        return 0;
    }
    for (uint32_t i = 0; i < desc.parameters; ++i) {
        IGFXEffectParameter* parameter = effect->GetParameter(i);
        if (!parameter) {
            WriteDebugLogMessage("CDXSASEffect ERROR: Could not get handle to parameter in LoadTextures");
            // A missing handle skips this parameter and the load goes on, whereas a missing
            // description below ends the load.
            continue;
        }
        GFXParameterDesc pd{};
        if (FAILED(effect->GetParameterDesc(parameter, &pd))) {
            WriteDebugLogMessage("CDXSASEffect ERROR: Could not get parameter description in LoadTextures");
            parameter->Release();
            return 0;
        }
        if (IsDXSASTextureType(pd.parameterType)) {
            CDXSASTexture* texture = CreateDXSASTexture();
            if (!texture) {
                WriteDebugLogMessage("CDXSASEffect ERROR: Could not allocate new texture in LoadTextures: Out of memory");
                parameter->Release();
                return 0;
            }
            // The parameter and the effect wrapper are set before Init, so that they are in place
            // when the texture initializes itself. It joins the list only after Init succeeds, and
            // a failed one is released here.
            texture->SetParameter(parameter);
            texture->SetEffect(m_wrapper);
            if (FAILED(texture->Init(engine))) {
                WriteDebugLogMessage("CDXSASEffect ERROR: Could not initialize texture from the parameter: %s", pd.name);
                texture->Release();
                parameter->Release();
                return 0;
            }
            m_textures.push_back(texture);
        }
        parameter->Release();
    }
    return 1;
}

// Finds the parameter by its uiname, checks the limits, then writes the value to the loaded
// effect. Returns 1 when the value was set and 0 otherwise. A value outside the limits is refused,
// not clamped. If two parameters share a name, the first one listed gets the value.
int32_t CDXSASEffect::SetUIParameterValue(const char* uiName, int32_t value)
{
    CDXSASParamInfo* info = nullptr;
    for (CDXSASParamInfo* candidate : m_uiParams)
        if (DXSASEqualNoCase(candidate->uiName.c_str(), uiName)) {
            info = candidate;
            break;
        }
    if (!info) {
        WriteDebugLogMessage("CDXSASEffect ERROR: SetUIParameterValue could not find parameter with UI Name %s",
                             uiName ? uiName : "");
        return 0;
    }
    // Turns a float limit into a whole number by cutting the fraction, so a maximum of 3.7 becomes
    // 3 and the value 4 is refused. NaN becomes 0. The range tests come before the cast because
    // converting a float outside the int32_t range is undefined in C++. As a float, 2147483647
    // rounds to 2147483648, so the >= test catches that value too.
    auto bound = [](float v) {
        if (!(v == v)) return int64_t{0};
        if (v >= 2147483647.0f) return int64_t{INT32_MAX};
        if (v <= -2147483648.0f) return int64_t{INT32_MIN};
        return static_cast<int64_t>(static_cast<int32_t>(v));
    };
    // Only the first component of the limit counts, since the value is a single integer. Without
    // hasMin or hasMax that side has no limit.
    if (info->hasMin && value < bound(info->uiMin[0])) {
        WriteDebugLogMessage("CDXSASEffect ERROR: SetUIParameterValue could not set parameter %s to %ld because %s has a "
                             "minimum allowed value of %ld",
                             uiName, static_cast<long>(value), uiName, static_cast<long>(bound(info->uiMin[0])));
        return 0;
    }
    if (info->hasMax && value > bound(info->uiMax[0])) {
        WriteDebugLogMessage("CDXSASEffect ERROR: SetUIParameterValue could not set parameter %s to %ld because %s has a "
                             "maximum allowed value of %ld",
                             uiName, static_cast<long>(value), uiName, static_cast<long>(bound(info->uiMax[0])));
        return 0;
    }
    if (!info->GetParameter()) {
        WriteDebugLogMessage("CDXSASEffect ERROR: SetUIParameterValue could not set UI parameter %s because parameter handle was invalid",
                             uiName);
        return 0;
    }
    if (!m_wrapper) {
        WriteDebugLogMessage("CDXSASEffect ERROR: SetUIParameterValue failed because effect wrapper was invalid");
        return 0;
    }
    if (!m_wrapper->IsLoaded()) {
        WriteDebugLogMessage("CDXSASEffect ERROR: SetUIParameterValue failed to get effect from wrapper");
        return 0;
    }
    if (!m_wrapper->GetEffect(false)) {
        WriteDebugLogMessage("CDXSASEffect ERROR: SetUIParameterValue failed to set the value for parameter %s because "
                             "effect has not loaded yet",
                             uiName);
        return 0;
    }
    // The integer reaches a float or bool parameter converted, as the effect framework converts it.
    IGFXEffectParameter* parameter = info->GetParameter();
    GFXParameterDesc desc{};
    // Starts as a failure, so a parameter whose description cannot be read is reported by the same
    // check as a setter that fails.
    HRESULT set = E_FAIL;
    if (SUCCEEDED(m_wrapper->GetEffect(false)->GetParameterDesc(parameter, &desc))) {
        if (desc.parameterType == kDXSASTypeFloat) set = parameter->SetFloat(static_cast<float>(value));
        else if (desc.parameterType == kDXSASTypeBool) set = parameter->SetBool(value != 0);
        else set = parameter->SetInt(value);
    }
    if (FAILED(set)) {
        WriteDebugLogMessage("CDXSASEffect ERROR: SetUIParameterValue failed to set the value for parameter %s", uiName);
        return 0;
    }
    // Commands keep what they resolved: choices and counts that read this parameter must look again.
    MarkScriptsForUpdate();
    return 1;
}

// The index follows the effect's parameter order and must be below GetParamInfoCount. Beyond it
// the result is null, so a caller can also loop until null. The caller releases what it gets.
CDXSASParamInfo* CDXSASEffect::GetParamInfo(uint32_t index)
{
    if (index >= m_params.size()) return nullptr;
    m_params[index]->AddRef();
    return m_params[index];
}

CDXSASTexture* CDXSASEffect::GetDXSASTexture(IGFXEffectParameter* parameter)
{
    if (!parameter) return nullptr;
    // A texture matches by the same parameter object or by an equal name, ignoring case, so
    // another handle to the same named parameter also finds its texture. The first match in load
    // order is returned with a reference that the caller releases.
    for (CDXSASTexture* texture : m_textures)
        if (texture->GetParameter() == parameter ||
            (texture->GetParameter() && DXSASEqualNoCase(texture->GetParameter()->GetName(), parameter->GetName()))) {
            texture->AddRef();
            return texture;
        }
    return nullptr;
}

CDXSASScript* CDXSASEffect::GetGlobalScript()
{
    if (m_globalScript) m_globalScript->AddRef();
    return m_globalScript;
}

// Gives 0 when no global script is loaded, so callers can ask before Init has succeeded.
int32_t CDXSASEffect::GetScriptClass() const { return m_globalScript ? m_globalScript->GetScriptClass() : 0; }

CDXSASScript* CDXSASEffect::GetTechniqueScript(IGFXEffectTechnique* technique)
{
    if (!technique) return nullptr;
    // Looks up by the technique's exact name. The map compares case, unlike the annotation and
    // semantic names. Null means that the technique has no script, which LoadScript allows, so
    // callers must expect it.
    auto found = m_techniqueScripts.find(technique->GetName());
    if (found == m_techniqueScripts.end() || !found->second) return nullptr;
    found->second->AddRef();
    return found->second;
}

CDXSASScript* CDXSASEffect::GetPassScript(IGFXEffectTechnique* technique, IGFXEffectPass* pass)
{
    GFXPassDesc desc{};
    // A null argument or an unreadable description gives the same null as a pass without a script.
    if (!technique || !pass || FAILED(pass->GetDesc(&desc))) return nullptr;
    auto found = m_passScripts.find({technique->GetName(), desc.name});
    if (found == m_passScripts.end() || !found->second) return nullptr;
    found->second->AddRef();
    return found->second;
}

void CDXSASEffect::MarkScriptsForUpdate()
{
    // The global script may be absent and is tested. The map entries need no test, because
    // LoadScript stores a script only after it has parsed.
    if (m_globalScript) m_globalScript->MarkAllForUpdate();
    for (auto& [name, script] : m_techniqueScripts) script->MarkAllForUpdate();
    for (auto& [key, script] : m_passScripts) script->MarkAllForUpdate();
}
