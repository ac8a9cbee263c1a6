// Reads the effect-file syntax: parameters with semantics, annotations and initial values,
// structs, sampler_state blocks, techniques, passes and their state assignments, and the
// functions that passes compile. Input is preprocessed text; nesting is bounded, so text from
// mods can never exhaust the stack.
#pragma once

#include "platform/d3d9/EffectModel.h"

#include <functional>
#include <string>
#include <vector>
#include <string_view>

namespace bxfx {

constexpr int kMaxEffectNesting = 64;

// Evaluates a constant or state expression ("AlphaLevel * 255", "TwoSided ? None : CCW") with
// the parameters' current values; the parameters it read are added to parametersRead, and
// other names go to resolveName. False when the text is not such an expression.
bool evaluateExpression(const std::string& text, const EffectSource& src, std::vector<double>& out,
                        std::vector<std::string>* parametersRead = nullptr,
                        const std::function<bool(const std::string&, double&)>& resolveName = nullptr);

// Parses the effect. On failure gives false and "file(line): error: ..." lines in errors.
bool parseEffect(std::string_view text, const std::string& fileName, EffectSource& out, std::string& errors);

} // namespace bxfx
