// Reads the effect-file syntax: parameters with semantics, annotations and initial values,
// structs, sampler_state blocks, techniques, passes and their state assignments, and the
// functions that passes compile. Input is preprocessed text; nesting is bounded, so text from
// mods can never exhaust the stack.
#pragma once

#include "platform/d3d9/EffectModel.h"

#include <string>
#include <string_view>

namespace bxfx {

constexpr int kMaxEffectNesting = 64;

// Parses the effect. On failure gives false and "file(line): error: ..." lines in errors.
bool parseEffect(std::string_view text, const std::string& fileName, EffectSource& out, std::string& errors);

} // namespace bxfx
