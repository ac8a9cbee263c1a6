// HLSL to GLSL: the contract's names and locations, register placement and the cache.
#include "platform/d3d9/EffectCache.h"
#include "platform/d3d9/EffectCompiler.h"
#include "platform/d3d9/EffectParser.h"
#include "platform/d3d9/EffectPreprocessor.h"

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace bxfx;

namespace {

EffectSource parseText(const std::string& text)
{
    EffectSource src;
    std::string pre, errors;
    EXPECT_TRUE(preprocessEffect(text, "t.fx", nullptr, nullptr, "", pre, errors)) << errors;
    EXPECT_TRUE(parseEffect(pre, "t.fx", src, errors)) << errors;
    return src;
}

bool has(const std::string& text, const std::string& what)
{
    return text.find(what) != std::string::npos;
}

} // namespace

TEST(EffectCompiler, VertexShaderFollowsTheContract)
{
    // A fresh folder for each test keeps shader records on disk from answering in place of the
    // compiler.
    bxtest::TempDir cache;
    setShaderCacheFolder(cache.str());
    EffectSource src = parseText(R"(
        float4x4 mWVP; bool bFlag; float fUnused; float2 vScale;
        struct O { float4 pos : POSITION; float2 uv : TEXCOORD0; float4 c : COLOR0; };
        O VS(float4 p : POSITION, float3 n : NORMAL, float2 uv : TEXCOORD0) {
            O o; o.pos = mul(p, mWVP); o.uv = uv * vScale; o.c = bFlag ? float4(n, 1) : 0; return o; }
    )");
    // The request holds a pointer to src, so src has to outlive each compileShader call made with
    // it.
    CompileRequest req{&src, ShaderStage::Vertex, "vs_2_0", "VS", {}, 0, "t.fx"};
    CompiledShader out;
    std::string errors;
    ASSERT_TRUE(compileShader(req, out, errors)) << errors;
    // Input locations follow the semantic, not the declaration order: NORMAL is the second input
    // yet sits at 3, and TEXCOORD0 sits at 8. A semantic written without an index gets index 0 in
    // the GLSL name.
    EXPECT_TRUE(has(out.glsl, "layout(location = 0) in vec4 a_POSITION0;")) << out.glsl;
    EXPECT_TRUE(has(out.glsl, "layout(location = 3) in vec3 a_NORMAL0;")) << out.glsl;
    EXPECT_TRUE(has(out.glsl, "layout(location = 8) in vec2 a_TEXCOORD0;")) << out.glsl;
    // The HLSL output is a float2, but the varying is a vec4. The pixel shader test expects the
    // same name and type on its side, and the two stages can only be linked if both agree.
    EXPECT_TRUE(has(out.glsl, "out vec4 v_TEXCOORD0;")) << out.glsl;
    EXPECT_TRUE(has(out.glsl, "out vec4 v_COLOR0;")) << out.glsl;
    EXPECT_TRUE(has(out.glsl, "gl_Position")) << out.glsl;
    EXPECT_TRUE(has(out.glsl, "uniform vec4 bx_vs_c[")) << out.glsl;
    // mWVP takes c0-c3, bFlag c4, vScale c5; fUnused is not declared at all.
    EXPECT_EQ(out.registerCount, 6u);
    ASSERT_EQ(out.constants.size(), 3u);
    EXPECT_EQ(out.constants[0].parameter, 0u);
    EXPECT_TRUE(out.constants[0].isMatrix);
    EXPECT_EQ(out.constants[1].parameter, 1u);
    // Offsets are in bytes, 16 to a register: the matrix fills four registers, so the next
    // constant starts at 4 * 16 = 64, and the one after it at 5 * 16 = 80.
    EXPECT_EQ(out.constants[1].dstOffset, 64u);
    // Parameter numbers count all globals of the source, used or not: fUnused keeps number 2, so
    // vScale is 3 although it is the third constant.
    EXPECT_EQ(out.constants[2].parameter, 3u);
    EXPECT_EQ(out.constants[2].dstOffset, 80u);
}

TEST(EffectCompiler, PixelShaderWithSamplerAndBoundArgument)
{
    bxtest::TempDir cache;
    setShaderCacheFolder(cache.str());
    EffectSource src = parseText(R"(
        texture t; sampler2D s1 = sampler_state { Texture = <t>; }; sampler2D s0 : register(s3);
        float4 PS(float2 uv : TEXCOORD0, uniform bool useTex) : COLOR {
            return useTex ? tex2D(s1, uv) * tex2D(s0, uv) : float4(uv, 0, 1); }
    )");
    // The "true" in args is the value for the uniform parameter useTex. It selects the branch that
    // reads both samplers, so both must be reported.
    CompileRequest req{&src, ShaderStage::Pixel, "ps_2_0", "PS", {"true"}, 0, "t.fx"};
    CompiledShader out;
    std::string errors;
    ASSERT_TRUE(compileShader(req, out, errors)) << errors;
    EXPECT_TRUE(has(out.glsl, "in vec4 v_TEXCOORD0;")) << out.glsl;
    EXPECT_EQ(out.colorOutput, "bx_Color0");
    ASSERT_EQ(out.samplers.size(), 2u);
    // Looking registers up by name makes the checks independent of the order in which samplers are
    // reported. The names cross the numbers on purpose: s0 is pinned to register 3, while s1 has
    // no register of its own and gets 0.
    std::map<std::string, unsigned> regs(out.samplers.begin(), out.samplers.end());
    EXPECT_EQ(regs["s1"], 0u);
    EXPECT_EQ(regs["s0"], 3u);
    // Wrong argument count and unknown profiles fail with a message.
    CompileRequest bad = req;
    bad.args.clear();
    errors.clear();
    EXPECT_FALSE(compileShader(bad, out, errors));
    EXPECT_TRUE(has(errors, "uniform argument")) << errors;
    // Starting again from the good request restores the argument, so the profile is the only thing
    // wrong this time.
    bad = req;
    bad.profile = "ps_4_0";
    errors.clear();
    EXPECT_FALSE(compileShader(bad, out, errors));
}

TEST(EffectCompiler, CompilerErrorsCarryTheText)
{
    bxtest::TempDir cache;
    setShaderCacheFolder(cache.str());
    // The undeclared mMissing gets past parseText, so the parser does not resolve names inside
    // function bodies; the failure has to come from compileShader.
    EffectSource src = parseText("float4 VS(float4 p : POSITION) : POSITION { return mul(p, mMissing); }");
    CompileRequest req{&src, ShaderStage::Vertex, "vs_2_0", "VS", {}, 0, "t.fx"};
    CompiledShader out;
    std::string errors;
    EXPECT_FALSE(compileShader(req, out, errors));
    EXPECT_TRUE(has(errors, "mMissing")) << errors;
}

TEST(EffectCompiler, SecondCompileComesFromTheCaches)
{
    bxtest::TempDir cache;
    setShaderCacheFolder(cache.str());
    // The memory cache outlives a single test, so it is emptied to make sure the first compile
    // really reaches the compiler.
    clearShaderMemoryCache();
    EffectSource src = parseText("float4 k; float4 PS() : COLOR { return k * 0.5; }");
    CompileRequest req{&src, ShaderStage::Pixel, "ps_2_0", "PS", {}, 0, "t.fx"};
    CompiledShader first, second, third;
    std::string errors;
    // The counter runs on across tests, so only differences from this starting value mean
    // anything.
    unsigned before = compilerInvocations();
    ASSERT_TRUE(compileShader(req, first, errors)) << errors;
    EXPECT_EQ(compilerInvocations(), before + 1);
    ASSERT_TRUE(compileShader(req, second, errors));
    // With memory emptied, the third request can only avoid the compiler by reading the record on
    // disk.
    clearShaderMemoryCache();
    ASSERT_TRUE(compileShader(req, third, errors));
    EXPECT_EQ(compilerInvocations(), before + 1);  // memory, then disk
    EXPECT_EQ(third.glsl, first.glsl);
    // Compares a shader read back from disk with the freshly compiled one in full, so a field lost
    // in the round trip shows up here.
    EXPECT_EQ(serializeShader(third), serializeShader(first));
    // A record naming parameters the source does not have is not trusted.
    for (const auto& e : std::filesystem::directory_iterator(cache.path()))
        std::ofstream(e.path(), std::ios::trunc) << "BXFXSHADER 1\nstage 1\nregisters 8\nleaf 7 4096 3 1 4 0 16 0 0\nglsl 1\nx";
    // Without this the request would be answered from memory and the overwritten file never
    // opened. The source declares one parameter, k, so the planted record can't fit it and the
    // count must go up.
    clearShaderMemoryCache();
    ASSERT_TRUE(compileShader(req, third, errors));
    EXPECT_EQ(compilerInvocations(), before + 2);
    EXPECT_EQ(third.glsl, first.glsl);
    // A damaged cache file is ignored and replaced.
    for (const auto& e : std::filesystem::directory_iterator(cache.path()))
        std::ofstream(e.path(), std::ios::trunc) << "BXFXSHADER 1\nleaf 1 2\n";
    clearShaderMemoryCache();
    ASSERT_TRUE(compileShader(req, third, errors));
    EXPECT_EQ(compilerInvocations(), before + 3);
    EXPECT_EQ(third.glsl, first.glsl);
}

TEST(EffectCompiler, MatrixArraysTakeWholeRegistersPerElement)
{
    bxtest::TempDir cache;
    setShaderCacheFolder(cache.str());
    EffectSource src = parseText(R"(
        float4x3 pal[3]; row_major float3x4 rm; float s;
        float4 VS(float4 p : POSITION, float4 i : BLENDINDICES) : POSITION {
            return float4(mul(p, pal[(int)i.x]), 1) + mul(rm, p).xyzz * s; }
    )");
    CompileRequest req{&src, ShaderStage::Vertex, "vs_3_0", "VS", {}, 0, "t.fx"};
    CompiledShader out;
    std::string errors;
    ASSERT_TRUE(compileShader(req, out, errors)) << errors;
    // Column-major 4x3: three registers per element; row-major 3x4: three registers.
    ASSERT_EQ(out.constants.size(), 5u);
    // Each pal element takes 3 registers of 16 bytes, so the elements start at 0, 48 and 96, rm at
    // 144 (c9) and s at 192 (c12). That makes 13 registers in all, and five constants, since each
    // array element has its own entry.
    EXPECT_EQ(out.constants[0].dstOffset, 0u);
    EXPECT_EQ(out.constants[1].dstOffset, 48u);
    EXPECT_EQ(out.constants[2].dstOffset, 96u);
    // On the source side a float4x3 is 12 floats of 4 bytes, also 48 bytes, so source and
    // destination advance in step here.
    EXPECT_EQ(out.constants[1].srcOffset, 48u);
    EXPECT_EQ(out.constants[3].dstOffset, 144u);
    EXPECT_NE(out.constants[0].spvRowMajor, out.constants[3].spvRowMajor);
    EXPECT_EQ(out.constants[4].dstOffset, 192u);
    EXPECT_EQ(out.registerCount, 13u);
}

TEST(EffectCompiler, CompilerMessagesReadAsTheEffectCompilersDo)
{
    // Covers each kind of line: errors and warnings with a file become "file(line): kind: text",
    // the parsing-failed line and the error count are dropped, and a message without a file keeps
    // just its kind. The trailing blank in the first line survives.
    const std::string log = "ERROR: /fx/a.fx:12: 'x' : unknown variable \n"
                            "WARNING: /fx/inc/b.fxh:3: 'y' : truncation\n"
                            "/fx/a.fx(12): error at column 4, HLSL parsing failed.\n"
                            "ERROR: 2 compilation errors.  No code generated.\n"
                            "ERROR: Linking fragment stage: Missing entry point\n";
    EXPECT_EQ(formatCompilerLog(log), "/fx/a.fx(12): error: 'x' : unknown variable \n"
                                      "/fx/inc/b.fxh(3): warning: 'y' : truncation\n"
                                      "error: Linking fragment stage: Missing entry point\n");
}

TEST(EffectCompiler, BackwardsCompatibilityCopiesOnlyWrittenGlobals)
{
    bxtest::TempDir cache;
    setShaderCacheFolder(cache.str());
    EffectSource src = parseText(R"(
        float4 Tint; float4 Other; float Arr[2];
        float4 PS() : COLOR { Tint.rgb *= 2; Arr[1] = 1; return Tint + Other + Arr[1]; }
    )");
    CompileRequest req{&src, ShaderStage::Pixel, "ps_2_0", "PS", {}, D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY, "t.fx"};
    std::string hlsl, entry, errors;
    // Stops at the generated HLSL so the rewriting can be checked before compiling. A written
    // global becomes a static copy of a renamed uniform; an array is copied element by element in
    // a loop; Other is only read and keeps its name.
    ASSERT_TRUE(buildShaderHlsl(req, hlsl, entry, errors)) << errors;
    EXPECT_TRUE(has(hlsl, "static float4 Tint = __bxp_Tint;")) << hlsl;
    EXPECT_TRUE(has(hlsl, "static float Arr[2];")) << hlsl;
    EXPECT_TRUE(has(hlsl, "Arr[bx_i] = __bxp_Arr[bx_i];")) << hlsl;
    EXPECT_FALSE(has(hlsl, "__bxp_Other")) << hlsl;
    CompiledShader out;
    ASSERT_TRUE(compileShader(req, out, errors)) << errors;
    EXPECT_EQ(out.constants.size(), 4u);  // Tint, Other, and the two elements of Arr
    // Without the flag the writes to Tint and Arr hit the uniforms themselves and must be
    // rejected. The line in the message is that of PS in the effect text, not of the generated
    // HLSL.
    req.flags = 0;
    EXPECT_FALSE(compileShader(req, out, errors));
    EXPECT_TRUE(has(errors, "t.fx(3): error:")) << errors;
}
