// The effect-script engine's log writer and the converting readers and writers of effect
// parameters and annotations of any type.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "platform/win32/WinTypes.h"

class IGFXEffect;
class IGFXEffectParameter;
class IGFXEffectTechnique;
class IGFXEffectPass;

// Engine parameter types (the effect layer's numbers plus one).
enum DXSASParameterType : int32_t {
    kDXSASTypeBool = 2,
    kDXSASTypeInt = 3,
    kDXSASTypeFloat = 4,
    kDXSASTypeString = 5,
    kDXSASTypeTexture = 6,
    kDXSASTypeTexture1D = 7,
    kDXSASTypeTexture2D = 8,
    kDXSASTypeTexture3D = 9,
    kDXSASTypeTextureCube = 10,
};
inline bool IsDXSASTextureType(int32_t type) { return type >= kDXSASTypeTexture && type <= kDXSASTypeTextureCube; }

// Appends "Debug Message:  " and the formatted text as one line to the debug log; 0. A null
// format writes nothing.
int WriteDebugLogMessage(const char* format, ...) BX_PRINTF_FORMAT(1, 2);
// The engine's warnings: discarded.
void DebugTrace(const char* format, ...) BX_PRINTF_FORMAT(1, 2);

float GetFloatFromParam(IGFXEffect* effect, IGFXEffectParameter* parameter);
int32_t GetIntegerFromParam(IGFXEffect* effect, IGFXEffectParameter* parameter);
int32_t GetBoolFromParam(IGFXEffect* effect, IGFXEffectParameter* parameter);
// Four floats, (0, 0, 0, 0) when the parameter cannot be read.
void GetVector4FromParam(IGFXEffect* effect, IGFXEffectParameter* parameter, float out[4]);
std::string GetStringFromParam(IGFXEffect* effect, IGFXEffectParameter* parameter);
void SetIntegerParam(IGFXEffect* effect, IGFXEffectParameter* parameter, int32_t value);

// Annotation names compare without regard to case; the first match counts. 1 found, 0 not.
int32_t FindAnnotationString(IGFXEffect* effect, IGFXEffectParameter* parameter, const char* name, std::string* out);
int32_t FindTechniqueAnnotationString(IGFXEffect* effect, IGFXEffectTechnique* technique, const char* name,
                                      std::string* out);
int32_t FindPassAnnotationString(IGFXEffect* effect, IGFXEffectPass* pass, const char* name, std::string* out);
// A float annotation of 1 to 4 columns fills out (1 column: x, y and z); otherwise out becomes
// the default and the result is 0.
int32_t FindAnnotationValue(IGFXEffect* effect, IGFXEffectParameter* parameter, const char* name, float out[4],
                            const float defaults[4]);
int32_t FindAnnotationValue(IGFXEffect* effect, IGFXEffectParameter* parameter, const char* name, float* out,
                            float defaultValue);

// Without regard to ASCII case; null equals nothing.
bool DXSASEqualNoCase(const char* a, const char* b);
