// Compiles one shader entry point of an effect: HLSL through glslang's HLSL front end
// (DX9-compatible mode) to SPIR-V, then SPIRV-Cross to GLSL 3.30 shaped by the shader contract
// (attribute locations, v_ varyings, the bx_vs_c / bx_ps_c register files), with a record of
// where each parameter lives in the register file.
#pragma once

#include "platform/d3d9/EffectModel.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace bxfx {

enum class ShaderStage { Vertex, Pixel };

// One numeric leaf of a parameter (a scalar, vector or matrix of one element or member) and
// where its components go in the stage's register file.
struct ConstantLeaf {
    uint32_t parameter = 0;     // index of the top-level parameter
    uint32_t srcOffset = 0;     // byte offset in the parameter's storage
    uint32_t type = D3DXPT_FLOAT;
    uint32_t rows = 1;
    uint32_t columns = 1;
    uint32_t dstOffset = 0;     // byte offset in the register file
    uint32_t matrixStride = 16;
    bool isMatrix = false;
    bool spvRowMajor = false;   // the SPIR-V matrix is stored row-major
};

struct CompiledShader {
    ShaderStage stage = ShaderStage::Vertex;
    std::string glsl;                                       // GLSL 3.30 with main()
    uint32_t registerCount = 0;                             // vec4 registers the shader declares
    std::vector<ConstantLeaf> constants;
    std::vector<std::pair<std::string, unsigned>> samplers;  // sampler uniform -> register
    std::vector<uint32_t> samplerParameters;                 // the effect parameter of each sampler
    std::string colorOutput;                                 // pixel: output of render target 0
    bool hasVertexFog = false;
};

struct CompileRequest {
    const EffectSource* source = nullptr;
    ShaderStage stage = ShaderStage::Vertex;
    std::string profile;                 // "vs_3_0", "ps_2_0", "tx_1_0"
    std::string entry;
    std::vector<std::string> args;       // literal arguments for the entry's uniform parameters
    uint32_t flags = 0;                  // D3DXSHADER_*
    std::string fileName;                // for messages
};

// The shader-model number of a profile (0x200 for "ps_2_0", 0x300 for "vs_3_0", 0x100 for
// "tx_1_0"), or 0 for a profile this layer does not compile.
unsigned profileVersion(const std::string& profile, ShaderStage* stage);

// Builds the HLSL text that glslang compiles for one request: the effect's code with every
// parameter the entry reaches re-declared at its register, and a wrapper when arguments are
// bound. Exposed for the cache key and for tests.
bool buildShaderHlsl(const CompileRequest& req, std::string& hlsl, std::string& entryName, std::string& errors);

// Compiles (through the memory and disk caches). Errors carry the compiler's text.
bool compileShader(const CompileRequest& req, CompiledShader& out, std::string& errors);

// Every compile made through glslang in this process (cache hits excluded); for tests.
unsigned compilerInvocations();

// Rewrites glslang's messages ("ERROR: file:12: text") the way Direct3D's compiler writes them
// ("file(12): error: text"), dropping its summary lines.
std::string formatCompilerLog(const std::string& log);

// Serialises every use of glslang in the layer (the preprocessor too).
std::mutex& glslangMutex();

} // namespace bxfx
