// The effect-script engine's log writer and its converting parameter and annotation access.
#include "engine/scene/DXSASUtility.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "engine/render/IGFXEffect.h"

namespace {

// Writes the engine's log lines and gives converting access to effect parameters and their
// annotations. The readers first fetch the parameter's description, branch on its type and convert
// the value, falling back to zero or an empty string when that is impossible. The annotation
// searches go through a component's annotations by index, compare names without regard to case and
// release each annotation they fetched. String searches share one helper and read their match
// through GetStringFromParam, while the two numeric searches run their own loops and fall back to
// the caller's default.
constexpr const char* kPrefix = "DXSASUtility ERROR: ";

// Each reader first takes the parameter's description; a failure writes its text.
bool Describe(IGFXEffect* effect, IGFXEffectParameter* parameter, GFXParameterDesc* desc, const char* failure)
{
    // On failure the description must not be used, so callers leave with their fallback value as
    // soon as this gives false.
    if (SUCCEEDED(effect->GetParameterDesc(parameter, desc))) return true;
    WriteDebugLogMessage("%s%s", kPrefix, failure);
    return false;
}

// Walks the annotations of a component and hands each string annotation whose name matches to
// take; stops at the first one take accepts.
template <class Take>
int32_t FindStringAnnotation(IGFXEffect* effect, IGFXEffectComponent* component, uint32_t count, const char* name,
                             const char* failure, Take take)
{
    // Annotations that cannot be fetched or described are passed over, so one bad entry does not
    // hide a later match. Each fetched annotation is released exactly once on either path through
    // the body.
    for (uint32_t i = 0; i < count; ++i) {
        IGFXEffectParameter* annotation = effect->GetAnnotation(component, i);
        if (!annotation) continue;
        GFXParameterDesc desc{};
        if (FAILED(effect->GetParameterDesc(annotation, &desc))) {
            WriteDebugLogMessage("%s%s%s", kPrefix, failure, component->GetName());
            annotation->Release();
            continue;
        }
        // The order of the tests matters: take runs only for a string annotation with the right
        // name, and it must run before the release because it reads the annotation. An annotation
        // with the right name but another type does not end the search.
        const bool found = desc.parameterType == kDXSASTypeString && DXSASEqualNoCase(desc.name, name) && take(annotation);
        annotation->Release();
        if (found) return 1;
    }
    return 0;
}

} // namespace

// Formats the message in two passes, the first to measure and the second to write, so the length
// of a message is not limited by a fixed buffer. It returns 0 in every case, also for a null
// format.
int WriteDebugLogMessage(const char* format, ...)
{
    if (!format) return 0;
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring uses up an argument list, so it works on a copy and leaves the first list fresh
    // for the writing pass. Using one list for both would be undefined behaviour.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // The measured length leaves out the terminating zero, hence the extra element: a text of 3
    // characters needs 4. If measuring fails or the text is empty, one zero character remains and
    // an empty message is logged.
    std::vector<char> text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    // The finished text goes in as an argument and not as the format, so a percent sign in a
    // parameter name is not interpreted a second time.
    RawDebugMessage("Debug Message:  %s", text.data());
    return 0;
}

// Discards its message, so warnings sent here leave no trace in the log. The arguments are still
// evaluated at the call, and anything that must be seen has to go through WriteDebugLogMessage.
void DebugTrace(const char*, ...) {}

// Folds only the letters A to Z, which keeps the result independent of the locale; other
// characters must match exactly. Null equals nothing, not even another null.
bool DXSASEqualNoCase(const char* a, const char* b)
{
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    // The loop ends at the shorter string, so this last comparison decides whether both ended
    // together. "time" and "times" agree for four characters and then differ here, zero against
    // 's'.
    return *a == *b;
}

// Booleans become 1 or 0 and integers are converted. Types without a conversion give 0 without a
// message, while a getter that fails gives 0 with one, so the caller cannot tell a failure from a
// stored zero.
float GetFloatFromParam(IGFXEffect* effect, IGFXEffectParameter* parameter)
{
    if (!effect || !parameter) {
        WriteDebugLogMessage("%sInvalid parameters passed to GetFloatFromParam", kPrefix);
        return 0.0f;
    }
    GFXParameterDesc desc{};
    if (!Describe(effect, parameter, &desc, "Could not get parameter description in GetFloatFromParam")) return 0.0f;
    switch (desc.parameterType) {
    case kDXSASTypeBool: {
        BOOL b = 0;
        // Leaving the switch by break leads to the shared conversion message at the end; the
        // successful paths return directly. The other readers in this file use the same pattern.
        if (FAILED(parameter->GetBool(&b))) break;
        return b ? 1.0f : 0.0f;
    }
    case kDXSASTypeInt: {
        INT v = 0;
        if (FAILED(parameter->GetInt(&v))) break;
        return static_cast<float>(v);
    }
    case kDXSASTypeFloat: {
        float v = 0.0f;
        if (FAILED(parameter->GetFloat(&v))) {
            WriteDebugLogMessage("%sCould not get float value of parameter: %s", kPrefix, desc.name);
            return 0.0f;
        }
        return v;
    }
    default: return 0.0f;
    }
    WriteDebugLogMessage("%sCould not convert annotation value to float: %s", kPrefix, desc.name);
    return 0.0f;
}

// Converts booleans to 1 or 0 and cuts the fraction off floats, so 3.7 reads as 3 and -3.7 as -3.
// Other types give 0 without a message.
int32_t GetIntegerFromParam(IGFXEffect* effect, IGFXEffectParameter* parameter)
{
    if (!effect || !parameter) {
        WriteDebugLogMessage("%sInvalid parameters passed to GetIntegerFromParam: %p %p", kPrefix,
                             static_cast<void*>(effect), static_cast<void*>(parameter));
        return 0;
    }
    GFXParameterDesc desc{};
    if (!Describe(effect, parameter, &desc, "Could not get parameter description in GetIntegerFromParam")) return 0;
    switch (desc.parameterType) {
    case kDXSASTypeBool: {
        BOOL b = 0;
        if (FAILED(parameter->GetBool(&b))) break;
        return b ? 1 : 0;
    }
    case kDXSASTypeInt: {
        INT v = 0;
        if (FAILED(parameter->GetInt(&v))) {
            WriteDebugLogMessage("%sCould not get integer value of parameter: %s", kPrefix, desc.name);
            return 0;
        }
        return v;
    }
    case kDXSASTypeFloat: {
        float v = 0.0f;
        if (FAILED(parameter->GetFloat(&v))) break;
        // Out-of-range floats saturate instead of being undefined.
        if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
        // The limit is 2 to the power of 31 because a float cannot hold 2147483647 exactly. The
        // largest float below the limit is 2147483520, which still fits, so the cast on the next
        // line is always defined. The test before it has already dealt with NaN and with values at
        // or below the lower limit.
        if (v >= 2147483648.0f) return INT32_MAX;
        return static_cast<int32_t>(v);
    }
    default: return 0;
    }
    WriteDebugLogMessage("%sCould not convert annotation value to integer: %s", kPrefix, desc.name);
    return 0;
}

// Accepts only boolean and integer parameters; a float or a string reads as 0 without a message,
// whatever its content.
int32_t GetBoolFromParam(IGFXEffect* effect, IGFXEffectParameter* parameter)
{
    if (!effect || !parameter) {
        WriteDebugLogMessage("%sInvalid parameters passed to GetBoolFromParam", kPrefix);
        return 0;
    }
    GFXParameterDesc desc{};
    if (!Describe(effect, parameter, &desc, "Could not get parameter description in GetboolFromParam")) return 0;
    switch (desc.parameterType) {
    case kDXSASTypeBool: {
        BOOL b = 0;
        if (FAILED(parameter->GetBool(&b))) {
            WriteDebugLogMessage("%sCould not get bool value of parameter: %s", kPrefix, desc.name);
            return 0;
        }
        return b ? 1 : 0;
    }
    case kDXSASTypeInt: {
        INT v = 0;
        if (FAILED(parameter->GetInt(&v))) {
            WriteDebugLogMessage("%sCould not convert annotation value to integer: %s", kPrefix, desc.name);
            return 0;
        }
        // Only the exact value 1 counts as true, so an integer of 2 or -1 reads as 0.
        return v == 1 ? 1 : 0;
    }
    default: return 0;
    }
}

void GetVector4FromParam(IGFXEffect* effect, IGFXEffectParameter* parameter, float out[4])
{
    // Clearing the output first means that each early return leaves a defined vector, and that
    // components a narrow parameter does not have stay 0.
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (!effect || !parameter) {
        WriteDebugLogMessage("%sInvalid parameters passed to GetVector4FromParam: %p %p", kPrefix,
                             static_cast<void*>(effect), static_cast<void*>(parameter));
        return;
    }
    GFXParameterDesc desc{};
    if (!Describe(effect, parameter, &desc, "Could not get parameter description in GetVector4FromParam")) return;
    switch (desc.parameterType) {
    case kDXSASTypeBool: {
        BOOL b = 0;
        if (FAILED(parameter->GetBool(&b))) break;
        out[0] = out[1] = out[2] = out[3] = b ? 1.0f : 0.0f;
        return;
    }
    case kDXSASTypeInt: {
        INT v = 0;
        if (FAILED(parameter->GetInt(&v))) break;
        out[0] = out[1] = out[2] = static_cast<float>(v);
        return;
    }
    case kDXSASTypeFloat: {
        const uint32_t columns = desc.columns;
        // The check protects the four-element buffer below, since the column count is passed on as
        // the number of floats to read.
        if (columns < 1 || columns > 4) {
            WriteDebugLogMessage("%sVector size is not supported: %s size: %ld", kPrefix, desc.name,
                                 static_cast<long>(columns));
            return;
        }
        float v[4] = {};
        if (FAILED(parameter->GetFloatArray(v, columns))) {
            WriteDebugLogMessage("%sCould not get float array for parameter: %s", kPrefix, desc.name);
            return;
        }
        // A single float is spread over all four components, so 0.5 gives 0.5, 0.5, 0.5, 0.5. A
        // float2 of 1 and 2 gives 1, 2, 0, 0, the zeros coming from the clearing at the top.
        if (columns == 1) out[0] = out[1] = out[2] = out[3] = v[0];
        else
            for (uint32_t i = 0; i < columns; ++i) out[i] = v[i];
        return;
    }
    default: return;
    }
    WriteDebugLogMessage("%sCould not convert annotation value to float vector: %s", kPrefix, desc.name);
}

// Returns its own copy of the text, so the result does not depend on the lifetime of the effect's
// string. Failure gives an empty string, which looks the same as an empty value.
std::string GetStringFromParam(IGFXEffect* effect, IGFXEffectParameter* parameter)
{
    if (!effect || !parameter) {
        WriteDebugLogMessage("%sInvalid parameters passed to GetStringFromParam", kPrefix);
        return {};
    }
    GFXParameterDesc desc{};
    if (!Describe(effect, parameter, &desc, "Could not get parameter description in GetStringFromParam")) return {};
    char buffer[64];
    switch (desc.parameterType) {
    case kDXSASTypeBool: {
        BOOL b = 0;
        if (FAILED(parameter->GetBool(&b))) break;
        return b ? "true" : "false";
    }
    case kDXSASTypeInt: {
        INT v = 0;
        if (FAILED(parameter->GetInt(&v))) break;
        std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(v));
        return buffer;
    }
    case kDXSASTypeFloat: {
        float v = 0.0f;
        if (FAILED(parameter->GetFloat(&v))) break;
        // The largest finite float prints with 39 digits before the point and six after it. With
        // sign, point and terminating zero that makes 48 characters, which fit the buffer of 64.
        std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(v));
        return buffer;
    }
    case kDXSASTypeString: {
        const char* text = nullptr;
        if (FAILED(parameter->GetString(&text))) {
            WriteDebugLogMessage("%sCould not get string value of parameter: %s", kPrefix, desc.name);
            return {};
        }
        // A std::string must not be built from a null pointer, so a null text becomes an empty
        // one.
        return text ? text : "";
    }
    default: return {};
    }
    WriteDebugLogMessage("%sCould not convert annotation value to string: %s", kPrefix, desc.name);
    return {};
}

// Converts the integer to the parameter's own type before writing, because SetValue receives raw
// bytes: handing the bits of an integer to a float parameter would store a different number.
// Nothing is returned, so a failure shows only in the log.
void SetIntegerParam(IGFXEffect* effect, IGFXEffectParameter* parameter, int32_t value)
{
    if (!effect || !parameter) {
        WriteDebugLogMessage("%sInvalid parameters passed to SetIntegerParam: %p %p", kPrefix,
                             static_cast<void*>(effect), static_cast<void*>(parameter));
        return;
    }
    GFXParameterDesc desc{};
    if (!Describe(effect, parameter, &desc, "Could not get parameter description in SetIntegerParam")) return;
    switch (desc.parameterType) {
    case kDXSASTypeBool: {
        // Any non-zero value is reduced to 1, so 7 is stored as 1. BOOL, int32_t and float are all
        // 4 bytes wide here, which is the size given to SetValue in each case.
        const BOOL b = value != 0;
        if (FAILED(parameter->SetValue(&b, 4)))
            WriteDebugLogMessage("%sCould not set type-casted (from integer) boolean value for parameter: %s", kPrefix,
                                 desc.name);
        return;
    }
    case kDXSASTypeInt:
        if (FAILED(parameter->SetValue(&value, 4)))
            WriteDebugLogMessage("%sCould not set integer value for parameter: %s", kPrefix, desc.name);
        return;
    case kDXSASTypeFloat: {
        const float f = static_cast<float>(value);
        if (FAILED(parameter->SetValue(&f, 4)))
            WriteDebugLogMessage("%sCould not set type-casted (from integer) float value for parameter: %s", kPrefix,
                                 desc.name);
        return;
    }
    default:
        WriteDebugLogMessage("%sCould not type-cast parameter to integer: %s.  Type = %ld", kPrefix, desc.name,
                             static_cast<long>(desc.parameterType));
        return;
    }
}

// Returns 1 and fills out from the first string annotation with the given name. When it returns 0,
// out is untouched, so a caller may put a default there beforehand.
int32_t FindAnnotationString(IGFXEffect* effect, IGFXEffectParameter* parameter, const char* name, std::string* out)
{
    if (!effect || !parameter || !name || !out) {
        WriteDebugLogMessage("%sInvalid parameters passed to FindAnnotationString: %p %p %p", kPrefix,
                             static_cast<void*>(effect), static_cast<void*>(parameter),
                             static_cast<const void*>(name));
        return 0;
    }
    GFXParameterDesc desc{};
    if (!Describe(effect, parameter, &desc, "Could not get parameter description in FindAnnotationString")) return 0;
    return FindStringAnnotation(effect, parameter, desc.annotations, name,
                                "Could not get annotation description for parameter: ",
                                [&](IGFXEffectParameter* a) {
                                    *out = GetStringFromParam(effect, a);
                                    // The match is accepted whatever text was read, so an empty
                                    // string also ends the search with a result of 1.
                                    return true;
                                });
}

// Does for a technique what FindAnnotationString does for a parameter, with the number of
// annotations taken from the technique's description. On a result of 0 the output string keeps its
// content.
int32_t FindTechniqueAnnotationString(IGFXEffect* effect, IGFXEffectTechnique* technique, const char* name,
                                      std::string* out)
{
    if (!effect || !technique || !name || !out) {
        WriteDebugLogMessage("%sInvalid parameters passed to FindTechniqueAnnotationString: %p %p %p", kPrefix,
                             static_cast<void*>(effect), static_cast<void*>(technique),
                             static_cast<const void*>(name));
        return 0;
    }
    GFXTechniqueDesc desc{};
    if (FAILED(effect->GetTechniqueDesc(technique, &desc))) {
        WriteDebugLogMessage("%sCould not get technique description in FindTechniqueAnnotationString", kPrefix);
        return 0;
    }
    return FindStringAnnotation(effect, technique, desc.annotations, name,
                                "Could not get annotation description for technique: ",
                                [&](IGFXEffectParameter* a) {
                                    *out = GetStringFromParam(effect, a);
                                    return true;
                                });
}

// Follows the same path for a pass, except that the pass describes itself and the effect is needed
// only to fetch and read the annotations.
int32_t FindPassAnnotationString(IGFXEffect* effect, IGFXEffectPass* pass, const char* name, std::string* out)
{
    if (!effect || !pass || !name || !out) {
        WriteDebugLogMessage("%sInvalid parameters passed to FindPassAnnotationString: %p %p %p", kPrefix,
                             static_cast<void*>(effect), static_cast<void*>(pass), static_cast<const void*>(name));
        return 0;
    }
    GFXPassDesc desc{};
    if (FAILED(pass->GetDesc(&desc))) {
        WriteDebugLogMessage("%sCould not get pass description in FindPassAnnotationString", kPrefix);
        return 0;
    }
    return FindStringAnnotation(effect, pass, desc.annotations, name, "Could not get annotation description for pass: ",
                                [&](IGFXEffectParameter* a) {
                                    *out = GetStringFromParam(effect, a);
                                    return true;
                                });
}

int32_t FindAnnotationValue(IGFXEffect* effect, IGFXEffectParameter* parameter, const char* name, float out[4],
                            const float defaults[4])
{
    // Every failing exit goes through this helper, which copies the four defaults and yields 0. It
    // tests both pointers because it also serves the exit taken when the arguments are invalid.
    auto useDefault = [&] {
        if (out && defaults)
            for (int i = 0; i < 4; ++i) out[i] = defaults[i];
        return 0;
    };
    if (!effect || !parameter || !name || !out) {
        WriteDebugLogMessage("%sInvalid parameters passed to FindAnnotationValue", kPrefix);
        return useDefault();
    }
    GFXParameterDesc desc{};
    if (!Describe(effect, parameter, &desc, "Could not get parameter description in FindAnnotationValue (vector version)"))
        return useDefault();
    for (uint32_t i = 0; i < desc.annotations; ++i) {
        IGFXEffectParameter* annotation = effect->GetAnnotation(parameter, i);
        if (!annotation) continue;
        GFXParameterDesc a{};
        if (FAILED(effect->GetParameterDesc(annotation, &a))) {
            WriteDebugLogMessage("%sCould not get annotation description for parameter: %s", kPrefix, desc.name);
            annotation->Release();
            continue;
        }
        // The first annotation with the right name decides the outcome. If its type or width does
        // not fit, the defaults are used and no later annotation of that name is tried, unlike in
        // the string search.
        if (!DXSASEqualNoCase(a.name, name)) {
            annotation->Release();
            continue;
        }
        int32_t result = 0;
        if (a.parameterType != kDXSASTypeFloat) {
            WriteDebugLogMessage("%sUnknown vector format found for annotation in FindAnnotationValue: %s", kPrefix,
                                 a.name);
        } else if (a.columns < 1 || a.columns > 4) {
            WriteDebugLogMessage("%sVector size is not supported for annotation: %s size: %ld", kPrefix, a.name,
                                 static_cast<long>(a.columns));
        } else {
            float v[4] = {};
            if (FAILED(annotation->GetFloatArray(v, a.columns))) {
                WriteDebugLogMessage("%sCould not get float vector value of annotation in FindAnnotionValue: %s",
                                     kPrefix, a.name);
            } else {
                // A single float is repeated into the first three components, so 0.5 serves as
                // 0.5, 0.5, 0.5. Wider values are copied one component at a time.
                if (a.columns == 1) out[0] = out[1] = out[2] = v[0];
                else
                    for (uint32_t c = 0; c < a.columns; ++c) out[c] = v[c];
                result = 1;
            }
        }
        annotation->Release();
        // The defaults are applied after the release, so all outcomes of the match share one exit
        // and the annotation is given back in each of them.
        return result ? 1 : useDefault();
    }
    return useDefault();
}

// The last argument selects this overload: a float default finds a scalar, an array of defaults
// finds a vector. The default is stored before the search starts, so a result of 0 leaves it in
// out. Unlike the vector form, this one also converts booleans, integers and strings.
int32_t FindAnnotationValue(IGFXEffect* effect, IGFXEffectParameter* parameter, const char* name, float* out,
                            float defaultValue)
{
    if (!effect || !parameter || !name || !out) {
        WriteDebugLogMessage("CDXSASUtility ERROR: Invalid parameters passed to FindAnnotationValue: %p %p %p",
                             static_cast<void*>(effect), static_cast<void*>(parameter),
                             static_cast<const void*>(name));
        if (out) *out = defaultValue;
        return 0;
    }
    *out = defaultValue;
    GFXParameterDesc desc{};
    if (!Describe(effect, parameter, &desc, "Could not get parameter description in FindAnnotationValue (scalar version)"))
        return 0;
    for (uint32_t i = 0; i < desc.annotations; ++i) {
        IGFXEffectParameter* annotation = effect->GetAnnotation(parameter, i);
        if (!annotation) continue;
        GFXParameterDesc a{};
        if (FAILED(effect->GetParameterDesc(annotation, &a))) {
            WriteDebugLogMessage("%sCould not get annotation description for parameter: %s", kPrefix, desc.name);
            annotation->Release();
            continue;
        }
        if (!DXSASEqualNoCase(a.name, name)) {
            annotation->Release();
            continue;
        }
        // A result of 1 says that an annotation with this name and a known type was found. A
        // string that is no number also counts as found, with the default still in out.
        int32_t result = 1;
        switch (a.parameterType) {
        case kDXSASTypeBool: {
            BOOL b = 0;
            annotation->GetBool(&b);
            *out = b ? 1.0f : 0.0f;
            break;
        }
        case kDXSASTypeInt: {
            INT v = 0;
            annotation->GetInt(&v);
            *out = static_cast<float>(v);
            break;
        }
        case kDXSASTypeFloat: annotation->GetFloat(out); break;
        case kDXSASTypeString: {
            const char* text = nullptr;
            float v = defaultValue;
            // The number is parsed into a separate variable and stored only after a successful
            // scan. Trailing text is ignored, so "0.5 units" gives 0.5, while "none" leaves the
            // default in place.
            if (SUCCEEDED(annotation->GetString(&text)) && text && std::sscanf(text, "%f", &v) == 1) *out = v;
            break;
        }
        default:
            WriteDebugLogMessage("%sCould not determine data type for annotation: %s", kPrefix, a.name);
            result = 0;
            break;
        }
        annotation->Release();
        return result;
    }
    return 0;
}
