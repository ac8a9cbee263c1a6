// The contract between GLSL programs and the device: attribute locations, register files,
// varying names, the epilogues appended to every shader, and shader objects built from GLSL.
//
// Every program the device draws with - generated for fixed-function state or compiled from an
// effect file - follows these rules, so one vertex-input path and one constant path serve both.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/d3d9/D3D9Interfaces.h"

namespace bx::d3d9 {

// ---- Vertex attribute locations by semantic ---------------------------------------------------
// A vertex input declared with "layout(location = N)" (or bound by name through
// ShaderSource::attributes) receives the declaration element whose semantic maps to N.
enum AttributeLocation : int {
    kAttribPosition = 0,       // POSITION0 and POSITIONT
    kAttribBlendWeight = 1,
    kAttribBlendIndices = 2,
    kAttribNormal = 3,
    kAttribColor0 = 4,
    kAttribColor1 = 5,
    kAttribTangent = 6,
    kAttribBinormal = 7,
    kAttribTexCoord0 = 8,      // TEXCOORDn is 8 + n, n = 0..7
    kAttribPointSize = 16,     // PSIZE (only where the context has more than 16 attributes)
    kAttribFog = 17,           // FOG
    kAttribCount = 18
};

// Location of a declaration element (D3DDECLUSAGE, usage index); -1 when the contract has none.
int AttributeLocationForUsage(unsigned usage, unsigned usageIndex);
// Location of an HLSL semantic such as "POSITION", "TEXCOORD3", "color1" (letter case ignored,
// a missing index is 0); -1 when the contract has none.
int AttributeLocationForSemantic(std::string_view semantic);

// ---- Varyings ----------------------------------------------------------------------------------
// Vertex outputs and pixel inputs are named "v_" + the upper-case semantic with its index:
// v_COLOR0, v_COLOR1, v_TEXCOORD0 .. v_TEXCOORD7, v_FOG (float), v_PSIZE. The fixed-function
// stages read and write exactly these, so a compiled vertex shader can feed the fixed-function
// pixel stage and the other way round. Colours and texture coordinates are vec4.
std::string VaryingName(std::string_view semantic);

// ---- Register files ----------------------------------------------------------------------------
// The constants of each stage live in plain uniform arrays named below, filled from
// Set{Vertex,Pixel}ShaderConstant{F,I,B} exactly as Direct3D 9 fills its registers (four floats
// per register, row-major matrices as the caller stored them). A program may declare a shorter
// array; only the registers it declares are uploaded. Bool registers are ints (0 or 1).
inline constexpr unsigned kVertexFloatRegisters = 256;
inline constexpr unsigned kPixelFloatRegisters = 224;
inline constexpr unsigned kIntRegisters = 16;
inline constexpr unsigned kBoolRegisters = 16;
inline constexpr const char* kVertexFloatFile = "bx_vs_c";   // uniform vec4  bx_vs_c[256];
inline constexpr const char* kVertexIntFile = "bx_vs_i";     // uniform ivec4 bx_vs_i[16];
inline constexpr const char* kVertexBoolFile = "bx_vs_b";    // uniform int   bx_vs_b[16];
inline constexpr const char* kPixelFloatFile = "bx_ps_c";    // uniform vec4  bx_ps_c[224];
inline constexpr const char* kPixelIntFile = "bx_ps_i";
inline constexpr const char* kPixelBoolFile = "bx_ps_b";

// ---- Samplers ----------------------------------------------------------------------------------
// Pixel sampler register sN (SetTexture/SetSamplerState stage N, N = 0..15) is GL texture unit N;
// vertex sampler register sN (D3DVERTEXTEXTURESAMPLER0 + N) is unit 16 + N.
inline constexpr unsigned kPixelSamplers = 16;
inline constexpr unsigned kVertexSamplers = 4;
inline constexpr unsigned kVertexSamplerUnitBase = 16;

// ---- Epilogues ---------------------------------------------------------------------------------
// Appended to every shader: the source's "void main()" is renamed and called from a new main()
// that then applies what Direct3D 9 does after the shader.
// Vertex: gl_Position is Direct3D clip space (depth 0..1, Y up, pixel centres on integers). The
//   epilogue flips Y when the target is stored top row first (always, for this device's targets),
//   moves the geometry by half a pixel so that Direct3D pixel centres land on GL's, and maps depth
//   to GL's -1..1. It uses "uniform vec4 bx_PosFixup" (set by the device on every draw). With
//   clipDistances it also writes gl_ClipDistance[0..5] from "uniform vec4 bx_ClipPlanes[6]";
//   the device asks for that only in generated fixed-function stages, so user clip planes
//   (D3DRS_CLIPPLANEENABLE) apply to fixed-function vertex processing (clipping costs on
//   llvmpipe even with the distances unused).
// Pixel: the colour output for render target 0 gets the alpha test (D3DRS_ALPHATESTENABLE,
//   ALPHAFUNC, ALPHAREF) and fog (FOGENABLE with FOGTABLEMODE on depth, or vertex fog from v_FOG)
//   through "uniform vec4 bx_AlphaTest, bx_Fog, bx_FogColor" (set by the device). Without
//   alphaTestAndFog the stage gets neither: the device draws with that form while both the alpha
//   test and fog are off, since llvmpipe pays for the untaken branches on every pixel.
std::string AppendVertexEpilogue(const std::string& glsl, bool clipDistances = false);
// colorOutput: the name of the "out vec4" for render target 0; empty finds it in the source
// (the output with location 0, else the first "out vec4").
std::string AppendPixelEpilogue(const std::string& glsl, const std::string& colorOutput, bool hasVertexFog,
                                bool alphaTestAndFog = true);

// ---- Shader objects from GLSL ------------------------------------------------------------------
// The effect layer hands over GLSL 3.30 for each stage. The device compiles it at once (with
// the epilogue appended) and links vertex/pixel pairs when they are first drawn with, caching
// the linked program and setting its sampler uniforms to the units above.
struct ShaderSource {
    std::string glsl;                                          // "#version 330 core" source with main()
    std::vector<std::pair<std::string, unsigned>> samplers;    // sampler uniform -> sampler register
    std::vector<std::pair<std::string, int>> attributes;       // vertex input -> location (when not in layout())
    std::string colorOutput;                                   // pixel: output for target 0 (empty: found)
    bool hasVertexFog = false;                                 // pixel: reads "in float v_FOG"
};

// Compile a stage; on failure returns D3DERR_INVALIDCALL and the GL log in *errors.
HRESULT CreateVertexShaderFromGlsl(IDirect3DDevice9* device, const ShaderSource& source,
                                   IDirect3DVertexShader9** shader, std::string* errors);
HRESULT CreatePixelShaderFromGlsl(IDirect3DDevice9* device, const ShaderSource& source,
                                  IDirect3DPixelShader9** shader, std::string* errors);

// Link a pair now (either may be null: that stage is generated from the fixed-function state);
// the result is cached for drawing. Fails with the GL link log when the stages do not match.
HRESULT LinkShaderPair(IDirect3DDevice9* device, IDirect3DVertexShader9* vertexShader,
                       IDirect3DPixelShader9* pixelShader, std::string* errors);

// Make the device's GL context current on the calling thread (for work the layers do on GL
// directly, such as texture shaders). Returns false when the device has no context.
bool MakeDeviceCurrent(IDirect3DDevice9* device);

} // namespace bx::d3d9
