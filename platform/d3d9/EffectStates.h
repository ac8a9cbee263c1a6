// The states a pass or a sampler_state block may assign: their device numbers, the names their
// values may be written with, and how a written value becomes the DWORD the device takes.
#pragma once

#include "platform/d3d9/EffectModel.h"

#include <string>

namespace bxfx {

enum class StateKind { Render, Sampler, TextureStage, Texture, SamplerBinding, Transform, VertexShader, PixelShader };

enum class ValueForm {
    Dword,   // an integer or enumerated value
    Bool,
    Float,   // the DWORD holds the float's bits
    Color,   // a float4 (r, g, b, a) becomes a D3DCOLOR
    Object,  // a texture, sampler, matrix or shader
};

struct StateInfo {
    StateKind kind;
    DWORD number;            // D3DRS_*, D3DSAMP_*, D3DTSS_*, D3DTS_*
    ValueForm form;
    int enumTable;           // index of the value names (-1: none)
};

// Looks a state name up without regard to case; false for an unknown state.
bool findState(const std::string& name, StateInfo& info);

// The value of an enumerated name for a state ("SrcAlpha", "CCW", "Linear", "TRUE", "Red|Blue");
// false when the name is not one of the state's values.
bool enumValue(const StateInfo& info, const std::string& text, DWORD& value);

// Converts numbers as the state takes them.
DWORD numbersToDword(const StateInfo& info, const double* values, size_t count);

} // namespace bxfx
