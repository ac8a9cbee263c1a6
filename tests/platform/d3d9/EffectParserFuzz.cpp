// Fuzz target: effect text from mods goes through the tokenizer and parser (and the shader
// cache record reader) without crashing, hanging or exhausting the stack.
#include "platform/d3d9/EffectCache.h"
#include "platform/d3d9/EffectParser.h"

#include <cstddef>
#include <cstdint>
#include <string>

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
    }
    bxfx::CompiledShader shader;
    (void)bxfx::parseShader(text, shader);
    return 0;
}
