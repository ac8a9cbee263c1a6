// Effects are compiled on loader threads: concurrent preprocessing and compiles share glslang
// and the caches safely.
#include "platform/d3d9/EffectCache.h"
#include "platform/d3d9/EffectCompiler.h"
#include "platform/d3d9/EffectParser.h"
#include "platform/d3d9/EffectPreprocessor.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace bxfx;

TEST(EffectThreads, ConcurrentCompilesAllSucceed)
{
    bxtest::TempDir cache;
    setShaderCacheFolder(cache.str());
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int round = 0; round < 3; ++round) {
                // Half the threads compile the same text, so the caches see racing stores too.
                std::string text = "#define K " + std::to_string((t % 2) * 10 + round) +
                                   "\nfloat4 c; float4 PS() : COLOR { return c * K; }\n";
                std::string pre, errors;
                EffectSource src;
                CompiledShader out;
                CompileRequest req{&src, ShaderStage::Pixel, "ps_2_0", "PS", {}, 0, "t.fx"};
                if (!preprocessEffect(text, "t.fx", nullptr, nullptr, "", pre, errors) ||
                    !parseEffect(pre, "t.fx", src, errors) || !compileShader(req, out, errors) || out.glsl.empty())
                    ++failures;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
}
