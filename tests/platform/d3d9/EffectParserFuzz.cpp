// Fuzz target: effect text from mods goes through the tokenizer and parser, the state
// expression evaluator, the HLSL text built for each compiled shader (and the shader cache
// record reader) without crashing, hanging or exhausting the stack.
#include "platform/d3d9/EffectCache.h"
#include "platform/d3d9/EffectCompiler.h"
#include "platform/d3d9/EffectParser.h"
#include "platform/d3d9/EffectTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void buildFor(const bxfx::EffectSource& src, const bxfx::StateValue& v, bxfx::ShaderStage stage)
{
    if (v.kind != bxfx::StateValue::Kind::Compile)
        return;
    bxfx::CompileRequest req{&src, stage, v.profile, v.entry, v.args, D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY,
                             "fuzz.fx"};
    std::string hlsl, entry, errors;
    (void)bxfx::buildShaderHlsl(req, hlsl, entry, errors);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    bxfx::EffectSource src;
    std::string errors;
    if (bxfx::parseEffect(text, "fuzz.fx", src, errors)) {
        // Walk what reflection would read.
        for (const auto& p : src.parameters)
            for (const auto& a : p->annotations)
                (void)a->valuePtr();
        std::vector<double> values;
        std::vector<std::string> reads;
        for (const auto& t : src.techniques)
            for (const auto& p : t->passes)
                for (const auto& a : p->states) {
                    (void)bxfx::evaluateExpression(a.value.text, src, values, &reads);
                    (void)bxfx::evaluateExpression(a.value.index, src, values, &reads);
                    buildFor(src, a.value, bxfx::ShaderStage::Pixel);
                }
        for (const auto& s : src.shaders)
            for (const auto& e : s.elements)
                buildFor(src, e, s.pixel ? bxfx::ShaderStage::Pixel : bxfx::ShaderStage::Vertex);
    }
    (void)bxfx::formatCompilerLog(text);
    bxfx::CompiledShader shader;
    (void)bxfx::parseShader(text, shader);
    return 0;
}
