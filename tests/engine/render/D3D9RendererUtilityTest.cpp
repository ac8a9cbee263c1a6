// The value mappings between engine graphics values and Direct3D 9 / D3DX values: tables of
// cases worked out from the Direct3D 9 numbers, and the log lines for unknown values.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/D3D9RendererUtility.h"
#include "tests/engine/foundation/FoundationTestLog.h"

namespace U = D3D9RendererUtility;

namespace {

// These tests call the mapping functions directly with numbers and compare the results with
// Direct3D 9 and D3DX constants; no device is created. Tables of in and out pairs cover the plain
// mappings, some read forwards and then backwards to show that both directions agree. The 64-bit
// fields hold negative inputs as well as unsigned 32-bit results such as four-character format
// codes. Unknown values are checked twice over, by the fallback returned and by the log line
// captured. The last tests convert whole records, where fields are translated, masked or copied.
struct Case {
    int64_t in;
    int64_t out;
};

TEST(D3D9RendererUtilityTest, FormatsBothWays)
{
    // Known Direct3D numbers pass through, while engine values from 118 up are turned into the
    // nearest Direct3D format, as 134 into 75. Zero means that there is no counterpart, as for the
    // gaps 37, 72 and 84 and for values outside the range.
    const Case forward[] = {{21, 21}, {33, 22}, {22, 22}, {36, 36}, {41, 41}, {67, 67}, {75, 75},
                            {83, 83}, {117, 117}, {D3DFMT_DXT5, D3DFMT_DXT5}, {D3DFMT_MULTI2_ARGB8, D3DFMT_MULTI2_ARGB8},
                            {118, 116}, {126, 113}, {129, 36}, {131, 36}, {134, 75}, {37, 0}, {72, 0}, {84, 0},
                            {135, 0}, {-1, 0}};
    for (const Case& c : forward) EXPECT_EQ(U::GetD3DFormat(static_cast<int32_t>(c.in)), c.out) << c.in;
    // The way back is not a full inverse. Both 22 and 33 end at 22, and 118, which is accepted
    // forwards, gives 0 here because the extended engine numbers are not Direct3D values.
    const Case back[] = {{22, 22}, {33, 22}, {82, 82}, {83, 83}, {D3DFMT_UYVY, D3DFMT_UYVY}, {84, 0}, {118, 0}, {199, 0}};
    for (const Case& c : back) EXPECT_EQ(U::GetGFXFormat(static_cast<uint32_t>(c.in)), c.out) << c.in;
}

TEST(D3D9RendererUtilityTest, WideFormatsLogTheirWarning)
{
    // The capture has to exist before the calls whose lines it counts.
    bxtest::LogCapture log;
    EXPECT_EQ(U::GetD3DFormat(132), 83u);
    // Called a second time on purpose: the warning is expected twice below, so it is not limited
    // to the first use.
    EXPECT_EQ(U::GetD3DFormat(132), 83u);
    EXPECT_EQ(U::GetD3DFormat(123), 0u);
    EXPECT_EQ(U::GetD3DFormat(120), 36u);
    EXPECT_EQ(U::GetD3DFormat(130), 113u);
    EXPECT_EQ(U::GetD3DFormat(133), 82u);
    EXPECT_EQ(U::GetD3DFormat(118), 116u);   // silent
    const std::string text = log.Read();
    EXPECT_EQ(bxtest::CountOf(text, "64-bit depth stencil formats (D32_FLOAT_S8X24) not supported by Direct3D 9. Converting to D24F_S8"), 2u);
    EXPECT_EQ(bxtest::CountOf(text, "96-bit color formats not supported by Direct3D 9. No conversions made."), 1u);
    EXPECT_EQ(bxtest::CountOf(text, "128-bit short/int formats not supported in Direct3D 9."), 1u);
    EXPECT_EQ(bxtest::CountOf(text, "64-bit normalized fixed-point formats"), 1u);
    EXPECT_EQ(bxtest::CountOf(text, "_LOCKABLE format. Conversion made."), 1u);
    // Six warnings in total: two for 132 and one each for 123, 120, 130 and 133. The silent
    // conversion of 118 would make it seven if it logged.
    EXPECT_EQ(bxtest::CountOf(text, "WARNING"), 6u);
}

TEST(D3D9RendererUtilityTest, BitsOfAFormat)
{
    // Color counts the bits of a single channel, not their sum: format 22 has three channels of 8
    // and reports 8. Where channels differ the smallest counts, so 29, with 3, 3 and 2 bits,
    // reports 2.
    struct Bits { int32_t format; uint32_t alpha, depth, stencil, color; };
    const Bits cases[] = {{21, 8, 0, 0, 8}, {22, 0, 0, 0, 8}, {25, 1, 0, 0, 5}, {26, 4, 0, 0, 4}, {29, 8, 0, 0, 2},
                          {35, 2, 0, 0, 10}, {31, 2, 0, 0, 10}, {71, 0, 32, 0, 0}, {73, 0, 15, 1, 0},
                          {75, 0, 24, 8, 0}, {77, 0, 24, 0, 0}, {79, 0, 24, 4, 0}, {80, 0, 16, 0, 0}, {32, 0, 0, 0, 0}};
    // Each format goes through all four functions, so a depth format must also report no alpha and
    // no color bits: 73 gives 15 depth bits, 1 stencil bit and zero for the rest.
    for (const Bits& c : cases) {
        EXPECT_EQ(U::GetAlphaChannelBits(c.format), c.alpha) << c.format;
        EXPECT_EQ(U::GetDepthBits(c.format), c.depth) << c.format;
        EXPECT_EQ(U::GetStencilBits(c.format), c.stencil) << c.format;
        EXPECT_EQ(U::GetColorChannelBits(c.format), c.color) << c.format;
    }
}

TEST(D3D9RendererUtilityTest, RenderStatesFollowDirect3DOrder)
{
    // Engine states are numbered without gaps from 0, while the Direct3D numbers start at 7 and
    // have holes. The cases therefore sit mostly at the ends of runs, where a shifted table would
    // show.
    const Case cases[] = {{0, D3DRS_ZENABLE}, {16, D3DRS_FOGCOLOR}, {17, D3DRS_FOGTABLEMODE}, {30, D3DRS_TEXTUREFACTOR},
                          {31, D3DRS_WRAP0}, {55, D3DRS_POINTSCALEENABLE}, {62, D3DRS_DEBUGMONITORTOKEN},
                          {65, D3DRS_COLORWRITEENABLE}, {84, D3DRS_CCW_STENCILFUNC}, {91, D3DRS_WRAP8},
                          {101, D3DRS_DESTBLENDALPHA}, {102, D3DRS_BLENDOPALPHA}};
    for (const Case& c : cases) EXPECT_EQ(U::GetD3DRenderState(static_cast<int32_t>(c.in)), c.out) << c.in;

    bxtest::LogCapture log;
    // 103 is the first number after the last state. It comes back unchanged with an error line, so
    // the return value alone does not tell a caller that the state was invalid.
    EXPECT_EQ(U::GetD3DRenderState(103), 103u);
    EXPECT_EQ(bxtest::CountOf(log.Read(), "ERROR: Invalid parameter passed to ::GetD3DRenderState."), 1u);
}

TEST(D3D9RendererUtilityTest, RenderStateValueTables)
{
    // The state selects the table by which a value is read, because engine values have a meaning
    // only within it: 9 is D3DBLEND_ZERO for state 6 but D3DBLENDOP_ADD for state 67.
    struct V { int32_t state; uint32_t engine; uint32_t d3d; };
    // Pairs that convert both ways.
    const V twoWay[] = {{0, 1, D3DZB_TRUE},      {0, 2, D3DZB_USEW},        {1, 3, D3DFILL_POINT},
                        {1, 5, D3DFILL_SOLID},   {2, 8, D3DSHADE_PHONG},    {6, 9, D3DBLEND_ZERO},
                        {101, 23, D3DBLEND_INVBLENDFACTOR}, {8, 26, D3DCULL_CCW}, {84, 34, D3DCMP_ALWAYS},
                        {11, 27, D3DCMP_NEVER}, {17, 38, D3DFOG_LINEAR},   {42, 36, D3DFOG_EXP},
                        {83, 46, D3DSTENCILOP_DECR}, {23, 39, D3DSTENCILOP_KEEP}, {46, 49, D3DMCS_COLOR2},
                        {50, 53, D3DVBF_3WEIGHTS}, {50, 54, D3DVBF_TWEENING}, {50, 55, D3DVBF_0WEIGHTS},
                        {61, 57, D3DPATCHEDGE_CONTINUOUS}, {62, 58, D3DDMT_ENABLE}, {65, 0xF, 0xF},
                        {65, 8, D3DCOLORWRITEENABLE_RED}, {87, 1, D3DCOLORWRITEENABLE_ALPHA},
                        {102, 13, D3DBLENDOP_MAX}, {67, 9, D3DBLENDOP_ADD}, {68, 17, D3DDEGREE_QUINTIC},
                        {69, 14, D3DDEGREE_LINEAR}, {10, 0x80, 0x80}, {16, 0xFF00FF00u, 0xFF00FF00u}};
    // Checking each row in both directions catches a table changed on one side. For the colour
    // mask of state 65 the bit order is turned round: engine 8 is red, which is 1 in Direct3D.
    // States 10 and 16 carry plain numbers that pass unchanged.
    for (const V& c : twoWay) {
        EXPECT_EQ(U::GetD3DRenderStateValue(c.state, c.engine), c.d3d) << c.state << " " << c.engine;
        EXPECT_EQ(U::GetGFXRenderStateValue(c.state, c.d3d), c.engine) << c.state << " " << c.d3d;
    }
    // Fallbacks and the values only the way back knows.
    EXPECT_EQ(U::GetD3DRenderStateValue(0, 7), 0u);
    EXPECT_EQ(U::GetD3DRenderStateValue(67, 14), 0u);       // a blend factor is no blend operation
    // Engine 59 becomes 1, and on the way back even the unknown 7 becomes 59, so this state falls
    // back to 59 instead of 0.
    EXPECT_EQ(U::GetD3DRenderStateValue(62, 59), 1u);
    EXPECT_EQ(U::GetGFXRenderStateValue(62, 7), 59u);
    EXPECT_EQ(U::GetGFXRenderStateValue(17, D3DFOG_NONE), 35u);
    EXPECT_EQ(U::GetGFXRenderStateValue(47, D3DMCS_MATERIAL), 47u);
    EXPECT_EQ(U::GetGFXRenderStateValue(50, D3DVBF_DISABLE), 50u);
    EXPECT_EQ(U::GetGFXRenderStateValue(61, D3DPATCHEDGE_DISCRETE), 56u);
    // No cull mode has the number 9, so the result is 0.
    EXPECT_EQ(U::GetGFXRenderStateValue(8, 9), 0u);
}

TEST(D3D9RendererUtilityTest, SamplerAndTextureStageValues)
{
    EXPECT_EQ(U::GetD3DSamplerState(0), (uint32_t)D3DSAMP_ADDRESSU);
    EXPECT_EQ(U::GetD3DSamplerState(12), (uint32_t)D3DSAMP_DMAPOFFSET);
    // 0x7FFFFFFF is the filler Direct3D uses to force its enumerations to 32 bits, and serves here
    // as the result for a state without a counterpart.
    EXPECT_EQ(U::GetD3DSamplerState(13), 0x7FFFFFFFu);
    EXPECT_EQ(U::GetD3DTextureAddress(2), (uint32_t)D3DTADDRESS_CLAMP);
    EXPECT_EQ(U::GetGFXTextureAddress(D3DTADDRESS_MIRRORONCE), 4);
    EXPECT_EQ(U::GetD3DTextureFilter(0x4), (uint32_t)D3DTEXF_LINEAR);
    // Engine filters are bits, but a Direct3D filter is a single enumeration value. With two bits
    // set one has to win, and 0x8 goes before 0x2.
    EXPECT_EQ(U::GetD3DTextureFilter(0x8 | 0x2), (uint32_t)D3DTEXF_ANISOTROPIC);
    EXPECT_EQ(U::GetGFXTextureFilter(D3DTEXF_GAUSSIANQUAD), 0x20u);
    EXPECT_EQ(U::GetGFXTextureFilter(D3DTEXF_NONE), 0x1u);
    // Image filters can be combined in D3DX, so the filter kind and its modifier bits are
    // translated separately and joined.
    EXPECT_EQ(U::GetD3DXImageFilter(0x4 | 0x200), D3DX_FILTER_LINEAR | D3DX_FILTER_DITHER);
    EXPECT_EQ(U::GetD3DXImageFilter(0x10 | 0x100), D3DX_FILTER_BOX | D3DX_FILTER_MIRROR);

    const Case stages[] = {{0, D3DTSS_COLOROP}, {10, D3DTSS_TEXCOORDINDEX}, {11, D3DTSS_BUMPENVLSCALE},
                           {13, D3DTSS_TEXTURETRANSFORMFLAGS}, {16, D3DTSS_RESULTARG}, {17, D3DTSS_CONSTANT},
                           {18, 0x7FFFFFFF}};
    for (const Case& c : stages) EXPECT_EQ(U::GetD3DTextureStageState(static_cast<int32_t>(c.in)), c.out) << c.in;

    // The engine numbering leaves out some Direct3D operations: 13 and 14 become 14 and 16,
    // passing over 15, and 20 and 21 become 22 and 24, passing over 23.
    const Case ops[] = {{0, D3DTOP_DISABLE}, {13, D3DTOP_BLENDFACTORALPHA}, {14, D3DTOP_BLENDCURRENTALPHA},
                        {20, D3DTOP_BUMPENVMAP}, {21, D3DTOP_DOTPRODUCT3}, {23, D3DTOP_LERP}};
    for (const Case& c : ops) {
        EXPECT_EQ(U::GetD3DTextureOp(static_cast<int32_t>(c.in)), c.out) << c.in;
        EXPECT_EQ(U::GetGFXTextureOp(static_cast<uint32_t>(c.out)), c.in) << c.out;
    }
    // An argument is one source plus modifier bits, and both parts must survive the conversion.
    EXPECT_EQ(U::GetD3DTextureArg(0x40 | 0x200), D3DTA_TEXTURE | D3DTA_COMPLEMENT);
    EXPECT_EQ(U::GetD3DTextureArg(0x4), D3DTA_DIFFUSE);
    EXPECT_EQ(U::GetGFXTextureArg(D3DTA_TFACTOR | D3DTA_ALPHAREPLICATE), 0x80u | 0x100u);
    // D3DTA_DIFFUSE is 0, so it cannot be found by testing a bit; the source part has to be
    // compared as a value.
    EXPECT_EQ(U::GetGFXTextureArg(D3DTA_DIFFUSE), 0x4u);
    EXPECT_EQ(U::GetGFXTextureArg(D3DTA_CONSTANT), 0x1u);
    EXPECT_EQ(U::GetD3DTextureTransformFlags(5), (uint32_t)D3DTTFF_PROJECTED);
    EXPECT_EQ(U::GetGFXTextureTransformFlags(D3DTTFF_COUNT3), 3);
    // 6 is the engine's number for the filler value, and also the result for an unknown flag value
    // such as the 5 used in the next test.
    EXPECT_EQ(U::GetGFXTextureTransformFlags(0x7FFFFFFF), 6);
}

// The fallbacks differ by function. Many conversions to Direct3D give 0x7FFFFFFF, conversions back
// often give the number after the last known one, such as 24 for a texture operation, and others
// return the input itself, even a negative one. Code that calls them has to know which kind it is
// dealing with.
TEST(D3D9RendererUtilityTest, UnknownValuesLogTheirLines)
{
    bxtest::LogCapture log;
    // This is the operation 15 that the engine numbering passes over, a valid Direct3D value with
    // no engine counterpart.
    EXPECT_EQ(U::GetGFXTextureOp(D3DTOP_BLENDTEXTUREALPHAPM), 24);
    EXPECT_EQ(U::GetD3DTextureOp(25), 0x7FFFFFFFu);
    EXPECT_EQ(U::GetD3DSamplerState(14), 0x7FFFFFFFu);
    EXPECT_EQ(U::GetD3DTextureAddress(9), 0x7FFFFFFFu);
    EXPECT_EQ(U::GetGFXTextureAddress(0), 5);
    EXPECT_EQ(U::GetD3DTextureStageState(19), 0x7FFFFFFFu);
    EXPECT_EQ(U::GetD3DTextureTransformFlags(7), 0x7FFFFFFFu);
    EXPECT_EQ(U::GetGFXTextureTransformFlags(5), 6);
    EXPECT_EQ(U::GetD3DLightType(4), 0x7FFFFFFFu);
    EXPECT_EQ(U::GetGFXLightType(0), 3);
    EXPECT_EQ(U::GetD3DDeclUsage(12), 12);
    EXPECT_EQ(U::GetGFXDeclUsage(-3), -3);
    EXPECT_EQ(U::GetGFXResourceType(8), 8);
    EXPECT_EQ(U::GetGFXTextureType(1), 1);
    EXPECT_EQ(U::GetGFXImageFileFormat(9), 9);
    EXPECT_EQ(U::GetD3DCubeMapFace(6), 6u);
    EXPECT_EQ(U::GetGFXParameterClass(6), 0);
    EXPECT_EQ(U::GetGFXParameterType(20), 0);
    const std::string text = log.Read();
    // Each line must appear exactly once, so the calls above use one unknown value per function. A
    // message reworded in the utility has to be changed here too.
    const char* lines[] = {"ERROR: GetGFXTextureOp - UNKNOWN texture operation",
                           "ERROR: GetD3DTextureOp - UNKNOWN texture operation",
                           "GetD3DSamplerState: UNKNOWN sampler state",
                           "GetD3DTextureAddress: UNKNOWN texture address",
                           "GetGFXTextureAddress: UNKNOWN texture address",
                           "GetD3DTextureStageState: UNKNOWN Texture Stage",
                           "GetD3DTextureTransformFlags: UKNOWN texture transform flags",
                           "GetGFXTextureTransformFlags: UKNOWN texture transform flags",
                           "ERROR: D3D9RendererUtility::GetD3DDeclUsage called with an invalid parameter.",
                           "ERROR: D3D9RendererUtility::GetGFXDeclUsage called with an invalid parameter.",
                           "ERROR: (D3D9RendererUtility) Invalid argument passed to ::GetGFXResourceType.",
                           "ERROR: (D3D9RendererUtility) Invalid argument passed to ::GetGFXTextureType.",
                           "ERROR: (D3D9RendererUtility) Invalid argument passed to ::GetGFXImageFileFormat.",
                           "ERROR: (D3D9RendererUtility) Invalid argument passed to ::GetD3DCubeMapFace.",
                           "ERROR: (D3D9RendererUtility) Invalid argument passed to ::GetGFXParameterClass. Setting to a scalar.",
                           "ERROR: (D3D9RendererUtility) Invalid argument passed to ::GetGFXParameterType."};
    for (const char* line : lines) EXPECT_EQ(bxtest::CountOf(text, line), 1u) << line;
    // Both light type functions write the same text, so the calls with 4 and 0 add up to two
    // lines.
    EXPECT_EQ(bxtest::CountOf(text, "GetD3DLightType: UNKNOWN light type"), 2u);
}

TEST(D3D9RendererUtilityTest, DeviceAndPresentationValues)
{
    EXPECT_EQ(U::GetD3DPrimitiveType(3), (uint32_t)D3DPT_LINESTRIP);
    // An unexpected number falls back to a usable setting here: primitive 0 becomes a triangle
    // list, and device type 9 below becomes the hardware device.
    EXPECT_EQ(U::GetD3DPrimitiveType(0), (uint32_t)D3DPT_TRIANGLELIST);
    EXPECT_EQ(U::GetD3DDeviceType(2), (uint32_t)D3DDEVTYPE_REF);
    EXPECT_EQ(U::GetD3DDeviceType(9), (uint32_t)D3DDEVTYPE_HAL);
    EXPECT_EQ(U::GetD3DVertexProcessing(0), D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    // A pure device is valid in Direct3D 9 only together with hardware vertex processing, so 3
    // must set both flags.
    EXPECT_EQ(U::GetD3DVertexProcessing(3), D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE);
    EXPECT_EQ(U::GetD3DVertexProcessing(2), D3DCREATE_HARDWARE_VERTEXPROCESSING);
    EXPECT_EQ(U::GetD3DMultisampleType(1), 1u);
    EXPECT_EQ(U::GetD3DMultisampleType(17), 0u);
    // The number 1 is the nonmaskable type in Direct3D and not a sample count, so validation turns
    // it into 0 although the plain conversion above lets it pass.
    EXPECT_EQ(U::ValidateMultisampleType(1), 0);
    EXPECT_EQ(U::ValidateMultisampleType(16), 16);
    EXPECT_EQ(U::GetD3DXTransitionType(1), (uint32_t)D3DXTRANSITION_EASEINEASEOUT);
    EXPECT_EQ(U::GetD3DXTransitionType(2), (uint32_t)D3DXTRANSITION_LINEAR);
    EXPECT_EQ(U::GetD3DLockFlags(0), D3DLOCK_READONLY);
    // 0 asks for read-only access, so the ordinary lock without flags needs a number of its own,
    // 2.
    EXPECT_EQ(U::GetD3DLockFlags(2), 0u);
    EXPECT_EQ(U::GetD3DLockFlags(3), D3DLOCK_DISCARD);
    EXPECT_EQ(U::GetD3DLockFlags(4), D3DLOCK_NOOVERWRITE);
    // D3DUSAGE_NPATCHES is filtered out, while the other two bits keep their Direct3D values.
    EXPECT_EQ(U::GetGFXUsage(D3DUSAGE_RENDERTARGET | D3DUSAGE_NPATCHES | D3DUSAGE_DMAP), D3DUSAGE_RENDERTARGET | D3DUSAGE_DMAP);
    EXPECT_EQ(U::GetGFXPool(D3DPOOL_SCRATCH), 3);
    EXPECT_EQ(U::GetGFXPool(7), 0);
    EXPECT_EQ(U::GetD3DResourcePriority(2), 0x78000000u);
    EXPECT_EQ(U::GetD3DResourcePriority(4), 0xC8000000u);

    // The fields go through the same conversions as single values: format 33 becomes X8R8G8B8 as
    // in the format table. Three flag bits go in and two flags come out, and the interval 0x3
    // becomes the default.
    GFXPresentParameters p{640, 480, 33, 2, 1, 1, 4, 3, 1, 75, 0x2 | 0x8 | 0x10, 60, 0x3, nullptr};
    D3DPRESENT_PARAMETERS d{};
    U::GetD3DPresentParameters(p, d);
    EXPECT_EQ(d.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(d.Windowed, FALSE);
    EXPECT_EQ(d.SwapEffect, D3DSWAPEFFECT_FLIP);
    EXPECT_EQ(d.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_EQ(d.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(d.Flags, D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL | D3DPRESENTFLAG_VIDEO);
    EXPECT_EQ(d.PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
    // Changes two fields of the same record and converts it into the same output, so the new
    // results must overwrite the earlier ones. The unknown swap effect 7 falls back to DISCARD.
    p.presentInterval = 0x80000000u;
    p.swapEffect = 7;
    U::GetD3DPresentParameters(p, d);
    EXPECT_EQ(d.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(d.SwapEffect, D3DSWAPEFFECT_DISCARD);
}

TEST(D3D9RendererUtilityTest, EffectAndMeshFlags)
{
    EXPECT_EQ(U::GetD3DXShaderFlags(0x1 | 0x400 | 0x800), D3DXSHADER_DEBUG | D3DXSHADER_PREFER_FLOW_CONTROL |
                                                               D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY);
    // D3DX keeps the optimization level in two bits, and level 2 is both of them while level 3 is
    // the upper one alone. The engine bits 0x8000 and 0x10000 lie one place higher, so together
    // they give level 2.
    EXPECT_EQ(U::GetD3DXShaderFlags(0x8000 | 0x10000), (uint32_t)D3DXSHADER_OPTIMIZATION_LEVEL2);
    EXPECT_EQ(U::GetD3DXShaderFlags(0x10000), (uint32_t)D3DXSHADER_OPTIMIZATION_LEVEL3);
    EXPECT_EQ(U::GetD3DXEffectFlags(0x20 | 0x40), (uint32_t)(D3DXFX_DONOTSAVESTATE | D3DXFX_DONOTSAVESAMPLERSTATE));
    EXPECT_EQ(U::GetD3DXEffectFlags(0x8 | 0x10), (uint32_t)(D3DXFX_NOT_CLONEABLE | D3DXFX_LARGEADDRESSAWARE));
    // On the way back a D3DX flag sets two engine bits, here 0x4 and 0x20. Forwards, 0x20 is
    // enough for the same flag, so a round trip can return more bits than went in.
    EXPECT_EQ(U::GetGFXEffectFlags(D3DXFX_DONOTSAVESTATE), 0x4u | 0x20u);
    EXPECT_EQ(U::GetGFXEffectFlags(D3DXFX_DONOTSAVESHADERSTATE | D3DXFX_DONOTSAVESAMPLERSTATE), 0x2u | 0x80u | 0x1u | 0x40u);
    EXPECT_EQ(U::GetD3DXMeshOptions(0x1 | 0x40000), D3DXMESH_32BIT | D3DXMESH_MANAGED);
    EXPECT_EQ(U::GetD3DXMeshOptions(0x10 | 0x8000), D3DXMESH_NPATCHES | D3DXMESH_VB_SHARE);
    // Back: a combined option is reported with its two halves.
    EXPECT_EQ(U::GetGFXMeshOptions(D3DXMESH_MANAGED), 0x40u | 0x800u | 0x40000u);
    // With the vertex half alone, 0x40 is set but not the combined 0x40000, which needs both the
    // vertex and the index buffer to be managed.
    EXPECT_EQ(U::GetGFXMeshOptions(D3DXMESH_VB_MANAGED | D3DXMESH_32BIT), 0x40u | 0x1u);
    EXPECT_EQ(U::GetD3DXMeshOptimizeFlags(0x2 | 0x4), D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE);
    EXPECT_EQ(U::GetD3DXCleanType(2), (uint32_t)D3DXCLEAN_BOWTIES);
    EXPECT_EQ(U::GetD3DXCleanType(0), (uint32_t)D3DXCLEAN_BACKFACING);
    // Engine parameter types are one higher than those of D3DX: VOID is 0 there and 1 here,
    // VERTEXFRAGMENT 18 there and 19 here. This leaves 0 free for unsupported types.
    EXPECT_EQ(U::GetGFXParameterType(D3DXPT_VOID), 1);
    EXPECT_EQ(U::GetGFXParameterType(D3DXPT_VERTEXFRAGMENT), 19);
    EXPECT_EQ(U::GetGFXParameterType(D3DXPT_UNSUPPORTED), 0);
    EXPECT_EQ(U::GetGFXParameterClass(D3DXPC_STRUCT), 5);
}

TEST(D3D9RendererUtilityTest, InputElementsAndDeclarations)
{
    const GFXInputElement elements[] = {{GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0, 0, 0, 0},
                                        {GFXDU_NORMAL, 0, GFXEF_FLOAT3, 0, 12, 0, 0, 0},
                                        {GFXDU_TEXCOORD, 0, GFXEF_FLOAT2, 0, 24, 0, 0, 0},
                                        {GFXDU_COLOR, 1, GFXEF_UBYTE4N, 1, 0, 2, 0, 0},
                                        GFX_INPUT_ELEMENT_END};
    // Stream 0 holds 12 + 12 + 8 = 32 bytes and stream 1 holds 4. Stream 2 has no elements and
    // gives 0, and -1 adds up all streams to 36.
    EXPECT_EQ(U::GetVertexStride(elements, 0), 32u);
    EXPECT_EQ(U::GetVertexStride(elements, 1), 4u);
    EXPECT_EQ(U::GetVertexStride(elements, 2), 0u);
    EXPECT_EQ(U::GetVertexStride(elements, -1), 36u);
    EXPECT_EQ(U::GetVertexStride(nullptr, 0), 0u);

    D3DVERTEXELEMENT9* decl = nullptr;
    // A count of -1 means reading up to the end marker. The result, 4, leaves the marker out,
    // although the array holds it as a fifth element. The array belongs to the caller, who frees
    // it with delete[].
    ASSERT_EQ(U::GetD3DVertexDeclaration(elements, -1, &decl), 4);
    std::unique_ptr<D3DVERTEXELEMENT9[]> ownDecl(decl);
    EXPECT_EQ(decl[1].Offset, 12);
    EXPECT_EQ(decl[1].Usage, D3DDECLUSAGE_NORMAL);
    EXPECT_EQ(decl[2].Type, D3DDECLTYPE_FLOAT2);
    EXPECT_EQ(decl[3].Type, D3DDECLTYPE_UBYTE4N);
    EXPECT_EQ(decl[3].Stream, 1);
    EXPECT_EQ(decl[3].Method, 2);
    EXPECT_EQ(decl[3].UsageIndex, 1);
    EXPECT_EQ(decl[4].Stream, 0xFF);
    EXPECT_EQ(decl[4].Type, D3DDECLTYPE_UNUSED);
    // D3DX measures the converted declaration itself and must reach the same 32 bytes as
    // GetVertexStride above.
    EXPECT_EQ(D3DXGetDeclVertexSize(decl, 0), 32u);

    // Back to engine elements: per-vertex marker 1, step rate 0, end record all -1.
    GFXInputElement* back = nullptr;
    ASSERT_EQ(U::GetGFXInputElements(decl, -1, &back), 4);
    std::unique_ptr<GFXInputElement[]> ownBack(back);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back[i].usage, elements[i].usage);
        EXPECT_EQ(back[i].usageIndex, elements[i].usageIndex);
        EXPECT_EQ(back[i].format, elements[i].format);
        EXPECT_EQ(back[i].stream, elements[i].stream);
        EXPECT_EQ(back[i].offset, elements[i].offset);
        EXPECT_EQ(back[i].method, elements[i].method);
        // The source elements had 0 in this field. Direct3D 9 declarations carry neither this
        // marker nor a step rate, so the way back fills in fixed values and the round trip differs
        // here.
        EXPECT_EQ(back[i].perVertex, 1);
        EXPECT_EQ(back[i].stepRate, 0);
    }
    EXPECT_EQ(back[4].usage, -1);
    EXPECT_EQ(back[4].stepRate, -1);

    // Refusals: nothing given, a zero count, no end marker within 65 elements.
    EXPECT_EQ(U::GetD3DVertexDeclaration(nullptr, -1, &decl), -1);
    EXPECT_EQ(U::GetD3DVertexDeclaration(elements, 0, &decl), -1);
    // The array is longer than the limit of 65 elements, so the scan stops at its limit and stays
    // inside the memory. A Direct3D 9 declaration has at most 64 elements, and the end marker
    // makes 65.
    std::vector<D3DVERTEXELEMENT9> endless(70, D3DVERTEXELEMENT9{0, 0, D3DDECLTYPE_FLOAT1, 0, 0, 0});
    // The failure value differs by direction: E_FAIL when converting to engine elements, -1 when
    // converting to a declaration.
    EXPECT_EQ(U::GetGFXInputElements(endless.data(), -1, &back), E_FAIL);
    std::vector<GFXInputElement> noEnd(70, elements[0]);
    EXPECT_EQ(U::GetD3DVertexDeclaration(noEnd.data(), -1, &decl), -1);
    // The stride function does not refuse such a list; it stops counting after 65 elements of 12
    // bytes, which gives 780.
    EXPECT_EQ(U::GetVertexStride(noEnd.data(), 0), 65u * 12u);
    // An explicit count converts exactly that many.
    ASSERT_EQ(U::GetD3DVertexDeclaration(elements, 2, &decl), 2);
    // The call put a new array into decl, so it needs an owner of its own; the first array still
    // belongs to ownDecl.
    std::unique_ptr<D3DVERTEXELEMENT9[]> ownTwo(decl);
    // An end marker follows the two converted elements although the source list goes on, so the
    // result is complete even when part of a list is converted.
    EXPECT_EQ(decl[2].Stream, 0xFF);
    // Unknown element formats: UNUSED forward, 0 back.
    EXPECT_EQ(U::GetD3DDeclType(18), (uint32_t)D3DDECLTYPE_UNUSED);
    EXPECT_EQ(U::GetGFXDeclType(D3DDECLTYPE_UNUSED), 0);
    EXPECT_EQ(U::GetGFXDeclType(D3DDECLTYPE_FLOAT16_4), 7);
    EXPECT_EQ(U::GetD3DDeclMethod(7), 0u);
}

// Most capability words are set to bits the engine knows plus one it does not, so the checks show
// both that known bits move to their engine places and that the others are dropped.
TEST(D3D9RendererUtilityTest, CapabilityRecordReEncoded)
{
    D3DCAPS9 caps{};
    caps.DeviceType = D3DDEVTYPE_NULLREF;
    caps.AdapterOrdinal = 2;
    caps.Caps = 0x20000 | 0x1;
    caps.Caps2 = 0x20000 | 0x40000000 | 0x80000000u;
    // The top bit keeps its place while the lowest bit moves up by one, so 0x80000001 becomes
    // 0x80000002.
    caps.PresentationIntervals = 0x80000001u;
    caps.DevCaps = 0x10000 | 0x100000 | 0x1;
    caps.FVFCaps = 0x8 | 0x100000;
    caps.TextureFilterCaps = 0x200 | 0x2000000;
    caps.TextureAddressCaps = 0x1 | 0x8;
    caps.LineCaps = 0x8;
    // The eight comparison bits pass unchanged and the ninth, 0x100, is cut off. The stencil and
    // texture operation words below are masked in the same way, at 0x1FF and 0x3FFFFFF.
    caps.ZCmpCaps = 0xFF | 0x100;
    caps.StencilCaps = 0x1FF | 0x200;
    caps.TextureOpCaps = 0x3FFFFFF | 0x4000000;
    caps.ShadeCaps = 0x8 | 0x80000;
    caps.RasterCaps = 0x8000000 | 0x2;
    caps.StretchRectFilterCaps = 0x1000000 | 0x200;
    // Six bits go in and the result keeps the lower five, 0x1F. The vertex shader word below keeps
    // all eight of its bits.
    caps.PS20Caps.Caps = 0x3F;
    caps.PS20Caps.NumInstructionSlots = 512;
    caps.VS20Caps.Caps = 0xFF;
    caps.MaxNpatchTessellationLevel = 7.0f;
    caps.MaxTextureWidth = 4096;
    caps.PixelShader1xMaxValue = 8.0f;
    caps.DeclTypes = 0x3FF;
    caps.MaxPixelShader30InstructionSlots = 32768;
    GFXCaps out;
    U::GetGFXCaps(caps, out);
    EXPECT_EQ(out.deviceType, 4);
    EXPECT_EQ(out.adapterOrdinal, 2u);
    EXPECT_EQ(out.caps, 1u);
    EXPECT_EQ(out.caps2, 0x2u | 0x40u);
    EXPECT_EQ(out.presentationIntervals, 0x80000002u);
    EXPECT_EQ(out.devCaps, 0x1000u | 0x8000u);   // hardware T&L, pure device
    EXPECT_EQ(out.fvfCaps, 1u | 4u);
    EXPECT_EQ(out.textureFilterCaps, 0x40u | 2u);
    EXPECT_EQ(out.textureAddressCaps, 0x20u | 1u);
    EXPECT_EQ(out.lineCaps, 1u);
    EXPECT_EQ(out.zCmpCaps, 0xFFu);
    EXPECT_EQ(out.stencilCaps, 0x1FFu);
    EXPECT_EQ(out.textureOpCaps, 0x3FFFFFFu);
    EXPECT_EQ(out.shadeCaps, 1u | 8u);
    EXPECT_EQ(out.rasterCaps, 0x8000u);
    EXPECT_EQ(out.stretchRectFilterCaps, 1u | 0x40u);
    EXPECT_EQ(out.ps20Caps.caps, 0x1Fu);
    EXPECT_EQ(out.ps20Caps.numInstructionSlots, 512);
    EXPECT_EQ(out.vs20Caps.caps, 0xFFu);
    // The 7.0f set above is not taken over, unlike the neighbouring limits, which are copied as
    // they are.
    EXPECT_EQ(out.maxNpatchTessellationLevel, 0.0f);
    EXPECT_EQ(out.maxTextureWidth, 4096u);
    EXPECT_EQ(out.pixelShader1xMaxValue, 8.0f);
    EXPECT_EQ(out.declTypes, 0x3FFu);
    EXPECT_EQ(out.maxPixelShader30InstructionSlots, 32768u);
}

TEST(D3D9RendererUtilityTest, RecordsCopied)
{
    // The format and usage go through the engine conversions, so 33 arrives as 22 and
    // D3DUSAGE_NPATCHES is dropped, while the sizes are copied.
    D3DSURFACE_DESC s{D3DFMT_X8B8G8R8, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET | D3DUSAGE_NPATCHES, D3DPOOL_MANAGED,
                      D3DMULTISAMPLE_4_SAMPLES, 2, 64, 32};
    GFXSurfaceDesc gs;
    U::GetGFXSurfaceDesc(s, gs);
    EXPECT_EQ(gs.format, 22);
    EXPECT_EQ(gs.type, 1);
    EXPECT_EQ(gs.usage, D3DUSAGE_RENDERTARGET);
    EXPECT_EQ(gs.pool, 1);
    EXPECT_EQ(gs.multiSampleType, 4);
    EXPECT_EQ(gs.multiSampleQuality, 2u);
    EXPECT_EQ(gs.width, 64u);
    EXPECT_EQ(gs.height, 32u);

    GFXLight light{};
    light.type = 1;
    light.range = 5.0f;
    light.phi = 0.5f;
    // Fractions such as 0.5 and 0.25 are exact in binary, so the copied floats can be compared
    // with EXPECT_EQ.
    light.diffuse = {1, 0.5f, 0.25f, 1};
    D3DLIGHT9 d{};
    U::GetD3DLight(light, d);
    EXPECT_EQ(d.Type, D3DLIGHT_SPOT);
    EXPECT_EQ(d.Range, 5.0f);
    EXPECT_EQ(d.Phi, 0.5f);
    EXPECT_EQ(d.Diffuse.b, 0.25f);
    // Converting back into an empty record shows that type and angle come from d and are not left
    // over from the first light.
    GFXLight back{};
    U::GetGFXLight(d, back);
    EXPECT_EQ(back.type, 1);
    EXPECT_EQ(back.phi, 0.5f);

    GFXTrackDesc t{1, 0.5f, 2.0f, 1.25, 1};
    D3DXTRACK_DESC dt{};
    U::GetD3DXTrackDesc(t, dt);
    EXPECT_EQ(dt.Priority, D3DXPRIORITY_HIGH);
    EXPECT_EQ(dt.Position, 1.25);
    // 5 is no known priority and becomes LOW, which comes back as 0. The original number is lost,
    // while speed and enable survive the round trip.
    t.priority = 5;
    U::GetD3DXTrackDesc(t, dt);
    EXPECT_EQ(dt.Priority, D3DXPRIORITY_LOW);
    GFXTrackDesc tb{};
    U::GetGFXTrackDesc(dt, tb);
    EXPECT_EQ(tb.priority, 0);
    EXPECT_EQ(tb.speed, 2.0f);
    EXPECT_EQ(tb.enable, 1);
}

} // namespace
