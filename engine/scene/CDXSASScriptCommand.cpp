// Effect-script commands: choices among options by a selector parameter, and what each command
// resolves before it runs.
#include "engine/scene/CDXSASScriptCommand.h"

#include <cmath>
#include <cstdlib>

#include "engine/render/CEffectWrapper.h"
#include "engine/render/IGFXEffect.h"
#include "engine/scene/DXSASUtility.h"

namespace {

// Resolves the arguments of effect-script commands against the effect of the wrapper that owns
// them. A command has a list of option strings and perhaps a selector, an effect parameter whose
// value picks one option; EvaluateChoice does the picking. Each command's Update then turns the
// chosen text into what the command needs, such as a parameter reference, a number, a technique or
// a pass index, and several commands have nothing to resolve. Many of the Update methods skip the
// work while m_needsUpdate is 0; Technique and Pass search again on each call.
constexpr const char* kCommandNames[] = {
    "LoopByType", "LoopByCount", "LoopGetCount", "LoopGetIndex", "LoopUpdate", "LoopEnd", "RenderColorTarget",
    "RenderDepthStencilTarget", "RenderPort", "Technique", "Pass", "Draw", "ScriptSignature", "ScriptExternal",
    "Clear", "ClearSetColor", "ClearSetDepth", "ClearSetStencil", "GeometryList", "Hint",
};

// A float as an integer: truncated, saturated at the 32-bit range, NaN as 0.
int32_t TruncateToInt(double value)
{
    if (!(value == value)) return 0;
    // The range is tested before the cast because converting an out-of-range double to an integer
    // is undefined in C++. Values inside it lose their fraction: 2.9 becomes 2 and -0.5 becomes 0.
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The effect of a loaded wrapper (no reference added), or null.
IGFXEffect* EffectOf(CEffectWrapper* wrapper)
{
    return wrapper && wrapper->IsLoaded() ? wrapper->GetEffect(false) : nullptr;
}

} // namespace

int32_t GetDXSASScriptCommandTypeFromString(const char* name)
{
    if (!name) return kDXSASUnknownCommand;
    // The position in kCommandNames is the command type itself, so the table must stay in the
    // order of the type values: "LoopByType" gives 0 and "Clear" gives 14.
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof kCommandNames / sizeof kCommandNames[0]); ++i)
        if (DXSASEqualNoCase(name, kCommandNames[i])) return i;
    return kDXSASUnknownCommand;
}

int32_t ReadDXSASIndex(const char* text);   // the script parser's reader of a trailing number

int32_t ReadDXSASIndex(const char* text)
{
    // strtod stops at the first character that cannot belong to a number and returns 0 if there is
    // none, so "12ab" gives 12. It also accepts fractions and exponents: "1e2" gives 100.
    return TruncateToInt(std::strtod(text, nullptr));
}

CDXSASScriptCommand::CDXSASScriptCommand(int32_t type, CEffectWrapper* owner) : m_type(type), m_owner(owner)
{
    if (owner) owner->AddRef();
}

CDXSASScriptCommand::~CDXSASScriptCommand()
{
    // The parameter and the technique go first, since they came from the effect of the wrapper and
    // the last line may drop the wrapper's final reference.
    SetParameter(nullptr);
    if (m_technique) m_technique->Release();
    if (m_owner) m_owner->Release();
}

void CDXSASScriptCommand::SetParameter(IGFXEffectParameter* parameter)
{
    // No reference is added for the new parameter, so a caller must pass one it owns and not
    // release it afterwards. Null just drops the current one.
    if (m_parameter) m_parameter->Release();
    m_parameter = parameter;   // takes the caller's reference
}

// With a null index the trailing digits stay in the text, so "Color1" comes back whole.
int32_t CDXSASScriptCommand::GetChoice(std::string* text) { return EvaluateChoice(nullptr, text); }

// Returns 1 with the chosen option in text, or 0 with text empty when there is no option, no
// owner, no loaded effect or no usable selector value. On failure index is left untouched.
int32_t CDXSASScriptCommand::EvaluateChoice(int32_t* index, std::string* text)
{
    if (!text) return 0;
    text->clear();
    if (m_options.empty() || !m_owner) return 0;
    // Without a selector the first option is the choice.
    size_t chosen = 0;
    if (!m_selector.empty()) {
        IGFXEffect* effect = EffectOf(m_owner);
        if (!effect) {
            WriteDebugLogMessage("CDXSASScriptCommand ERROR: EvaluateChoice failed to get effect from effect wrapper");
            return 0;
        }
        IGFXEffectParameter* parameter = effect->GetParameterByName(m_selector.c_str());
        if (parameter) {
            GFXParameterDesc desc{};
            // Each failure below clears ok instead of returning, so that the parameter is released
            // in one place whatever happened.
            int32_t ok = 1;
            int64_t number = 0;
            if (FAILED(effect->GetParameterDesc(parameter, &desc))) {
                WriteDebugLogMessage("CDXSASScriptCommand ERROR: Failed to get parameter description");
                ok = 0;
            } else if (desc.parameterType == kDXSASTypeBool) {
                BOOL b = 0;
                if (FAILED(parameter->GetBool(&b))) {
                    WriteDebugLogMessage("CDXSASScriptCommand ERROR: EvaluateChoice failed to get bool value for parameter: %s",
                                         m_selector.c_str());
                    ok = 0;
                } else if (m_options.size() != 2) {
                    // The count is checked whatever the value is, so a bool selector with three
                    // options fails even when it is true.
                    WriteDebugLogMessage("CDXSASScriptCommand ERROR: Bool selector for parameter %s must have 2 arguments",
                                         m_selector.c_str());
                    ok = 0;
                } else {
                    // True takes the first option and false the second, in the order of the ?:
                    // operator.
                    chosen = b ? 0 : 1;
                }
            } else if (desc.parameterType == kDXSASTypeInt || desc.parameterType == kDXSASTypeFloat) {
                if (desc.parameterType == kDXSASTypeInt) {
                    INT v = 0;
                    if (FAILED(parameter->GetInt(&v))) {
                        WriteDebugLogMessage("CDXSASScriptCommand ERROR: EvaluateChoice failed to get int value for parameter: %s",
                                             m_selector.c_str());
                        ok = 0;
                    }
                    number = v;
                } else {
                    float v = 0.0f;
                    if (FAILED(parameter->GetFloat(&v))) {
                        WriteDebugLogMessage("CDXSASScriptCommand ERROR: EvaluateChoice failed to get float value for parameter %s",
                                             m_selector.c_str());
                        ok = 0;
                    }
                    // Saturation keeps huge values detectable: 1e10 becomes INT32_MAX and is then
                    // rejected as too large unless there are that many options. NaN and -0.5 both
                    // become 0 and take the first option.
                    number = TruncateToInt(v);
                }
                // Options have no negative positions: a negative selector is a failed choice,
                // never a read before the first option.
                if (ok && number < 0) {
                    WriteDebugLogMessage("CDXSASScriptCommand ERROR: Selector for parameter %s is negative. No option chosen.",
                                         m_selector.c_str());
                    ok = 0;
                } else if (ok && static_cast<uint64_t>(number) >= m_options.size()) {
                    WriteDebugLogMessage("CDXSASScriptCommand ERROR: Integer selector for parameter %s is too large. Not enough arguments.",
                                         m_selector.c_str());
                    ok = 0;
                }
                // This may store a rejected number, even a negative one turned into a huge size_t;
                // the test of ok below returns before it can index m_options.
                chosen = static_cast<size_t>(number);
            } else {
                WriteDebugLogMessage("CDXSASScriptCommand ERROR: Parameter %s has unknown type in EvaluateChoice",
                                     m_selector.c_str());
                ok = 0;
            }
            parameter->Release();
            if (!ok) return 0;
        } else {
            // A selector the effect does not have is only a warning: chosen is still 0 and the
            // call succeeds with the first option.
            DebugTrace("CDXSASScriptCommand WARNING: EvaluateChoice could not find parameter %s. Using first option %s",
                       m_selector.c_str(), m_options[0].c_str());
        }
    }
    *text = m_options[chosen];
    // index is read as well as written: -1 on entry turns the splitting off. Otherwise the text is
    // cut at its first digit and the number goes to index, so "Color12" gives "Color" and 12. Text
    // without digits leaves index as it was.
    if (index && *index != -1) {
        const size_t digit = text->find_first_of("0123456789");
        if (digit != std::string::npos) {
            *index = ReadDXSASIndex(text->c_str() + digit);
            text->erase(digit);
        }
    }
    return 1;
}

// Replaces m_parameter by the effect parameter that the choice names. For an empty choice,
// lookUpEmpty searches for it like any other name; failing that, keepOnEmpty decides whether the
// old parameter stays or is dropped. handleText is a format string with one %s for the name.
int32_t CDXSASScriptCommand::UpdateParameter(const char* className, bool keepOnEmpty, bool lookUpEmpty,
                                             const char* effectText, const char* handleText)
{
    if (!m_needsUpdate) return 1;
    std::string choice;
    // A failed choice is not a failed update: the old parameter stays, the flag is cleared below
    // and the result is 1.
    if (GetChoice(&choice)) {
        if (!choice.empty() || lookUpEmpty) {
            IGFXEffect* effect = EffectOf(m_owner);
            if (!effect) {
                WriteDebugLogMessage("%s ERROR: %s", className, effectText);
                return 0;
            }
            // Dropped before the search, so a name that is not found leaves the command without a
            // parameter rather than with an outdated one.
            SetParameter(nullptr);
            IGFXEffectParameter* parameter = effect->GetParameterByName(choice.c_str());
            if (!parameter) {
                WriteDebugLogMessage(handleText, choice.c_str());
                // Both error returns leave m_needsUpdate set, so the next Update tries again.
                return 0;
            }
            SetParameter(parameter);
        } else if (!keepOnEmpty) {
            SetParameter(nullptr);
        }
    }
    m_needsUpdate = 0;
    return 1;
}

// Defines the constructor, destructor and Update of a command that has nothing to resolve; such an
// Update reports success without looking at the options or m_needsUpdate.
#define BX_PLAIN_COMMAND(Name, type)                                                                                  \
    Name::Name(CEffectWrapper* owner) : CDXSASScriptCommand(type, owner) {}                                          \
    Name::~Name() = default;                                                                                          \
    int32_t Name::Update() { return 1; }
BX_PLAIN_COMMAND(CDXSASScriptLoopByType, kDXSASLoopByType)
BX_PLAIN_COMMAND(CDXSASScriptLoopUpdate, kDXSASLoopUpdate)
BX_PLAIN_COMMAND(CDXSASScriptLoopEnd, kDXSASLoopEnd)
BX_PLAIN_COMMAND(CDXSASScriptRenderPort, kDXSASRenderPort)
BX_PLAIN_COMMAND(CDXSASScriptScriptSignature, kDXSASScriptSignature)
BX_PLAIN_COMMAND(CDXSASScriptScriptExternal, kDXSASScriptExternal)
BX_PLAIN_COMMAND(CDXSASScriptGeometryList, kDXSASGeometryList)
BX_PLAIN_COMMAND(CDXSASScriptHint, kDXSASHint)
#undef BX_PLAIN_COMMAND

CDXSASScriptRenderColorTarget::CDXSASScriptRenderColorTarget(CEffectWrapper* owner)
    : CDXSASScriptCommand(kDXSASRenderColorTarget, owner)
{
}
CDXSASScriptRenderColorTarget::~CDXSASScriptRenderColorTarget() = default;
// An empty choice drops the parameter, so the command ends up with no target.
int32_t CDXSASScriptRenderColorTarget::Update()
{
    return UpdateParameter("CDXSASScriptRenderColorTarget", false, false,
                           "Could not get effect from effect wrapper in Update",
                           "CDXSASScriptRenderColorTarget ERROR: Could not get the handle of parameter %s in Update");
}

CDXSASScriptRenderDepthStencilTarget::CDXSASScriptRenderDepthStencilTarget(CEffectWrapper* owner)
    : CDXSASScriptCommand(kDXSASRenderDepthStencilTarget, owner)
{
}
CDXSASScriptRenderDepthStencilTarget::~CDXSASScriptRenderDepthStencilTarget() = default;
// Unlike the colour target, an empty choice keeps the parameter found earlier.
int32_t CDXSASScriptRenderDepthStencilTarget::Update()
{
    return UpdateParameter("CDXSASScriptRenderDepthStencilTarget", true, false,
                           "Could not get effect from effect wrapper in Update",
                           "CDXSASScriptRenderDepthStencilTarget ERROR: Could not get the handle of parameter %s in Update");
}

CDXSASScriptLoopGetIndex::CDXSASScriptLoopGetIndex(CEffectWrapper* owner)
    : CDXSASScriptCommand(kDXSASLoopGetIndex, owner)
{
}
CDXSASScriptLoopGetIndex::~CDXSASScriptLoopGetIndex() = default;
// An empty choice is looked up as a name here, so it fails with the handle message if the effect
// returns no parameter for it.
int32_t CDXSASScriptLoopGetIndex::Update()
{
    return UpdateParameter("CDXSASScriptLoopGetIndex", false, true, "Could not get effect from effect wrapper in Update",
                           "CDXSASScriptLoopGetIndex ERROR: Could not get the handle of parameter %s in Update");
}

CDXSASScriptLoopGetCount::CDXSASScriptLoopGetCount(CEffectWrapper* owner)
    : CDXSASScriptCommand(kDXSASLoopGetCount, owner)
{
}
CDXSASScriptLoopGetCount::~CDXSASScriptLoopGetCount() = default;
int32_t CDXSASScriptLoopGetCount::Update()
{
    // Without an owner this succeeds early and leaves m_needsUpdate as it is, whereas
    // UpdateParameter would clear it.
    if (!m_owner) return 1;
    return UpdateParameter("CDXSASScriptLoopGetCount", false, true, "Could not get effect from effect wrapper in Update",
                           "CDXSASScriptLoopGetCount ERROR: Could not get the handle of parameter %s in Update");
}

CDXSASScriptLoopByCount::CDXSASScriptLoopByCount(CEffectWrapper* owner)
    : CDXSASScriptCommand(kDXSASLoopByCount, owner)
{
}
CDXSASScriptLoopByCount::~CDXSASScriptLoopByCount() = default;
int32_t CDXSASScriptLoopByCount::Update()
{
    if (!m_needsUpdate || !m_owner) return 1;
    // Reset first, so that an update that fails or finds no parameter leaves a count of 0 and not
    // the previous one.
    m_value = 0;
    const int32_t result =
        UpdateParameter("CDXSASScriptLoopByCount", false, false, "Could not get effect from effect wrapper in Update",
                        "CDXSASScriptLoopByCount ERROR: Could not get parameter handle for %s in Update");
    // The count is read once and kept in m_value; a later change of the parameter's value is not
    // seen until the command is marked for update again.
    if (result && m_parameter) m_value = GetIntegerFromParam(EffectOf(m_owner), m_parameter);
    return result;
}

namespace {
// ClearSetColor, ClearSetDepth and ClearSetStencil: the parameter read as floats.
template <class Read>
int32_t UpdateClearValue(CDXSASScriptCommand* command, bool& needsUpdate, CEffectWrapper* owner, const char* name,
                         Read read)
{
    // The flag comes in by reference and is cleared only at the end: a missing effect or parameter
    // leaves it set for another try, while a failed or empty choice clears it and keeps the old
    // floats.
    if (!needsUpdate) return 1;
    std::string choice;
    if (command->GetChoice(&choice) && !choice.empty()) {
        IGFXEffect* effect = EffectOf(owner);
        if (!effect) {
            WriteDebugLogMessage("%s ERROR: Failed to get effect from wrapper in Update", name);
            return 0;
        }
        IGFXEffectParameter* parameter = effect->GetParameterByName(choice.c_str());
        if (!parameter) {
            WriteDebugLogMessage("%s ERROR: Failed to find handle for parameter %s in Update", name, choice.c_str());
            return 0;
        }
        // Only the value is taken over, so the parameter is released at once and m_parameter plays
        // no part in these commands.
        read(effect, parameter);
        parameter->Release();
    }
    needsUpdate = false;
    return 1;
}
} // namespace

// Defines a whole command class; body is the statement that copies the value from parameter into
// m_floats. m_needsUpdate passes through a local bool because UpdateClearValue takes a bool
// reference, and is written back afterwards. #Name puts the class name into the messages.
#define BX_CLEAR_SET(Name, type, body)                                                                                \
    Name::Name(CEffectWrapper* owner) : CDXSASScriptCommand(type, owner) {}                                          \
    Name::~Name() = default;                                                                                          \
    int32_t Name::Update()                                                                                            \
    {                                                                                                                 \
        bool needs = m_needsUpdate != 0;                                                                              \
        const int32_t result = UpdateClearValue(this, needs, m_owner, #Name,                                          \
                                                [this](IGFXEffect* effect, IGFXEffectParameter* parameter) { body; }); \
        m_needsUpdate = needs ? 1 : 0;                                                                                \
        return result;                                                                                                \
    }
// The colour is read as a vector into m_floats, while depth and stencil fill only m_floats[0].
BX_CLEAR_SET(CDXSASScriptClearSetColor, kDXSASClearSetColor, GetVector4FromParam(effect, parameter, m_floats))
BX_CLEAR_SET(CDXSASScriptClearSetDepth, kDXSASClearSetDepth, m_floats[0] = GetFloatFromParam(effect, parameter))
BX_CLEAR_SET(CDXSASScriptClearSetStencil, kDXSASClearSetStencil, m_floats[0] = GetFloatFromParam(effect, parameter))
#undef BX_CLEAR_SET

CDXSASScriptTechnique::CDXSASScriptTechnique(CEffectWrapper* owner) : CDXSASScriptCommand(kDXSASTechnique, owner) {}
CDXSASScriptTechnique::~CDXSASScriptTechnique() = default;
// Walks the techniques of the effect in order and keeps the first whose name equals the choice.
// m_needsUpdate is not tested, and a successful search leaves it unchanged.
int32_t CDXSASScriptTechnique::Update()
{
    // Looked up on every run: the technique objects belong to the effect of the moment.
    std::string choice;
    if (GetChoice(&choice)) {
        IGFXEffect* effect = EffectOf(m_owner);
        if (!effect) {
            WriteDebugLogMessage("CDXSASScriptTechnique ERROR: Could not get effect from effect wrapper in Update");
            return 0;
        }
        GFXEffectDesc desc{};
        if (FAILED(effect->GetDesc(&desc))) {
            WriteDebugLogMessage("CDXSASScriptTechnique ERROR: Could not get effect description in Update");
            return 0;
        }
        for (uint32_t t = 0; t < desc.techniques; ++t) {
            IGFXEffectTechnique* technique = effect->GetTechnique(t);
            if (!technique) {
                WriteDebugLogMessage("CDXSASScriptTechnique ERROR: Failed to get handle to technique %ld in Update",
                                     static_cast<long>(t));
                return 0;
            }
            GFXTechniqueDesc td{};
            if (FAILED(effect->GetTechniqueDesc(technique, &td))) {
                WriteDebugLogMessage("CDXSASScriptTechnique ERROR: Failed to get technique description for technique %ld in Update",
                                     static_cast<long>(t));
                technique->Release();
                return 0;
            }
            if (DXSASEqualNoCase(td.name, choice.c_str())) {
                if (m_technique) m_technique->Release();
                // The reference from GetTechnique moves into m_technique, which is why this path
                // returns without the Release that each technique passed over gets.
                m_technique = technique;
                return 1;
            }
            technique->Release();
        }
    }
    // Reached when no choice could be made, with an empty name in the message, or when no
    // technique matched. The technique found earlier stays in m_technique, so the result of 0 is
    // what tells the caller.
    m_needsUpdate = 0;
    WriteDebugLogMessage("CDXSASScriptTechnique ERROR: Could not find technique with name %s in Update", choice.c_str());
    return 0;
}

CDXSASScriptPass::CDXSASScriptPass(CEffectWrapper* owner, intptr_t extra) : CDXSASScriptCommand(kDXSASPass, owner)
{
    m_extra = extra;
    // Stands for no pass found yet, as 0 is a valid pass index.
    m_value = -1;
}
CDXSASScriptPass::~CDXSASScriptPass() = default;
// Searches the technique whose index is m_extra for a pass with the chosen name and stores its
// position in m_value. If no name matches, the result is still 1 and m_value keeps what it held
// before.
int32_t CDXSASScriptPass::Update()
{
    std::string choice;
    // The result is not needed: a failed choice leaves the text empty, and the search then runs
    // with an empty name.
    GetChoice(&choice);
    IGFXEffect* effect = EffectOf(m_owner);
    // No loaded effect counts as success here, unlike in Technique, and m_value is not touched.
    if (!effect) return 1;
    GFXEffectDesc desc{};
    if (FAILED(effect->GetDesc(&desc))) {
        WriteDebugLogMessage("CDXSASScriptPass ERROR: Failed to get effect description in Update");
        return 0;
    }
    // With 3 techniques, m_extra may be 0 to 2. The count is cast to the signed type so that a
    // negative m_extra is compared as negative; an index outside the range takes the error path
    // below.
    IGFXEffectTechnique* technique =
        m_extra >= 0 && m_extra < static_cast<intptr_t>(desc.techniques) ? effect->GetTechnique(static_cast<uint32_t>(m_extra))
                                                                          : nullptr;
    GFXTechniqueDesc td{};
    if (!technique || FAILED(effect->GetTechniqueDesc(technique, &td))) {
        WriteDebugLogMessage("CDXSASScriptPass ERROR: Failed to get the description of the current technique in Update");
        if (technique) technique->Release();
        return 0;
    }
    int32_t result = 1;
    for (uint32_t p = 0; p < td.passes; ++p) {
        IGFXEffectPass* pass = technique->GetPass(p, true);
        if (!pass) {
            WriteDebugLogMessage("CDXSASScriptPass ERROR: Failed to get handle to pass %ld in Update", static_cast<long>(p));
            result = 0;
            // Leaves the loop instead of returning, so that the technique is released below on
            // this path too.
            break;
        }
        GFXPassDesc pd{};
        const HRESULT hr = pass->GetDesc(&pd);
        pass->Release();
        if (FAILED(hr)) {
            WriteDebugLogMessage("CDXSASScriptPass ERROR: Failed to get pass description for pass %ld in Update",
                                 static_cast<long>(p));
            result = 0;
            break;
        }
        if (DXSASEqualNoCase(pd.name, choice.c_str())) {
            m_value = static_cast<int32_t>(p);
            break;
        }
    }
    technique->Release();
    return result;
}

CDXSASScriptDraw::CDXSASScriptDraw(CEffectWrapper* owner, intptr_t extra) : CDXSASScriptCommand(kDXSASDraw, owner)
{
    m_extra = extra;
}
CDXSASScriptDraw::~CDXSASScriptDraw() = default;
// Turns the choice into a number in m_value: 1 for "scene", 2 for "geometry", 3 for "buffer" and 4
// for other text, the empty one included. A failed choice keeps the earlier number, and the result
// is 1 either way.
int32_t CDXSASScriptDraw::Update()
{
    if (!m_needsUpdate) return 1;
    std::string choice;
    if (GetChoice(&choice)) {
        if (DXSASEqualNoCase(choice.c_str(), "scene")) m_value = 1;
        else if (DXSASEqualNoCase(choice.c_str(), "geometry")) m_value = 2;
        else if (DXSASEqualNoCase(choice.c_str(), "buffer")) m_value = 3;
        else m_value = 4;
    }
    m_needsUpdate = 0;
    return 1;
}

CDXSASScriptClear::CDXSASScriptClear(CEffectWrapper* owner) : CDXSASScriptCommand(kDXSASClear, owner) {}
CDXSASScriptClear::~CDXSASScriptClear() = default;
int32_t CDXSASScriptClear::Update()
{
    if (!m_needsUpdate) return 1;
    std::string choice;
    // Any value but -1 makes EvaluateChoice cut off a trailing number, so "Color1" is compared as
    // "Color" and gives 1. The number itself is not kept.
    int32_t index = 0;
    if (EvaluateChoice(&index, &choice)) {
        if (DXSASEqualNoCase(choice.c_str(), "color")) m_value = 1;
        else if (DXSASEqualNoCase(choice.c_str(), "depth")) m_value = 2;
        else if (DXSASEqualNoCase(choice.c_str(), "stencil")) m_value = 3;
        else {
            // An unknown type is logged and stored as 0, but the update still succeeds and is not
            // repeated until the command is marked again.
            m_value = 0;
            WriteDebugLogMessage("CDXSASScriptClear ERROR: Unrecognized clear type %s in Update", choice.c_str());
        }
    }
    m_needsUpdate = 0;
    return 1;
}

CDXSASScriptUserDefined::CDXSASScriptUserDefined(CEffectWrapper* owner) : CDXSASScriptCommand(kDXSASUserDefined, owner)
{
}
CDXSASScriptUserDefined::~CDXSASScriptUserDefined() = default;
int32_t CDXSASScriptUserDefined::Update()
{
    if (!m_needsUpdate) return 1;
    // A command without an update callback counts as updated. The flag is cleared even if the
    // callback returns 0, so a failure is reported once and not tried again on the next call.
    const int32_t result = m_update ? m_update() : 1;
    m_needsUpdate = 0;
    return result;
}

// The choice is made anew on each run, so a changed selector value takes effect without an Update.
// With no options or a failed choice the callback is not called at all.
void CDXSASScriptUserDefined::Execute(CEffectWrapper* effect, CDrawManagerNode* node)
{
    std::string choice;
    if (!m_execute || !GetChoice(&choice)) return;
    // The name points into a local string, so the callback must copy it to keep it. A result of 0
    // means failure and is only logged, as the method returns nothing.
    if (m_execute(choice.c_str(), effect, node) == 0)
        WriteDebugLogMessage("CDXSASScriptUserDefined ERROR: Execute function failed");
}
