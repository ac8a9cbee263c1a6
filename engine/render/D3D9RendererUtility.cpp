// Conversions between the engine's graphics values and Direct3D 9 / D3DX 9 values.
#include "engine/render/D3D9RendererUtility.h"

#include <cstring>
#include <limits>
#include <new>

#include "engine/foundation/DebugLog.h"

namespace D3D9RendererUtility {

namespace {

// Translates the engine's numeric graphics values into Direct3D 9 and D3DX 9 values and, for many
// of them, back again. Single values go through ranges, switches or tables of bit pairs, and the
// converters for whole records near the end are built from those functions. The answer to an
// unlisted value differs by function: the value itself, 0, a default, or 0x7FFFFFFF here, often
// with a debug message. No state is kept between calls. The two vertex declaration converters
// allocate an array and hand it to the caller through out.
constexpr uint32_t kUnknown = 0x7FFFFFFFu;
// Bounds the search for an end marker in an array of unknown length: indices 0 to 64 are read, so
// 64 elements with their marker at index 64 are still accepted.
constexpr int32_t kMaxDeclScan = 65;

// One row of a flag table. Remap reads it from left to right and RemapBack from right to left;
// which side is the engine's depends on the table.
struct BitPair {
    uint32_t from;
    uint32_t to;
};

// Collects the right side of each row whose left side shares a bit with the value. Bits with no
// row are dropped, so a flag missing from a table disappears without a message.
template <size_t N>
uint32_t Remap(uint32_t value, const BitPair (&pairs)[N])
{
    uint32_t out = 0;
    for (const BitPair& p : pairs)
        if (value & p.from) out |= p.to;
    return out;
}

// Asks for the whole right side to be present, because some targets are several bits wide: one
// half of such a pair must not report the combined flag. Rows with a target of 0 are skipped, as
// they would match whatever the value is. When two rows share a target, both left sides come back.
template <size_t N>
uint32_t RemapBack(uint32_t value, const BitPair (&pairs)[N])
{
    uint32_t out = 0;
    for (const BitPair& p : pairs)
        if ((value & p.to) == p.to && p.to != 0) out |= p.from;
    return out;
}

// Tells whether a format has the same number on both sides. GetD3DFormat and GetGFXFormat both
// rely on it, so a number added here passes unchanged in both directions. The named formats are
// four-character codes, far above the ranges tested below. 33 is left out because both callers
// treat it separately.
bool SameNumberFormat(uint32_t f)
{
    switch (f) {
    case D3DFMT_UYVY: case D3DFMT_R8G8_B8G8: case D3DFMT_YUY2: case D3DFMT_G8R8_G8B8: case D3DFMT_DXT1:
    case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5: case D3DFMT_MULTI2_ARGB8:
        return true;
    default:
        break;
    }
    return (f >= 20 && f <= 32) || (f >= 34 && f <= 36) || f == 40 || f == 41 || (f >= 50 && f <= 52) ||
           (f >= 60 && f <= 64) || f == 67 || f == 70 || f == 71 || f == 73 || f == 75 || f == 77 ||
           (f >= 79 && f <= 83) || (f >= 100 && f <= 102) || (f >= 110 && f <= 117);
}

// The Direct3D 9 render states in ascending order: engine state n is entry n.
constexpr uint32_t kRenderStates[103] = {
    7,   8,   9,   14,  15,  16,  19,  20,  22,  23,  24,  25,  26,  27,  28,  29,  34,  35,  36,  37,  38,
    48,  52,  53,  54,  55,  56,  57,  58,  59,  60,  128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 139,
    140, 141, 142, 143, 145, 146, 147, 148, 151, 152, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 165,
    166, 167, 168, 170, 171, 172, 173, 174, 175, 176, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188,
    189, 190, 191, 192, 193, 194, 195, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209};

// Which value table an engine render state uses.
enum class StateTable { None, DepthEnable, FillMode, ShadeMode, Blend, Cull, Compare, Fog, StencilOp,
                        MaterialSource, VertexBlend, PatchEdge, DebugMonitor, ColorWrite, BlendOp, Degree };

// Takes the engine's state number, which is an index into kRenderStates and not a D3DRS value:
// state 8 is entry 8, which holds 22, D3DRS_CULLMODE. Both value converters switch on the result,
// so a state moved to another table changes in both directions. None means that the value is
// passed through untouched.
StateTable TableOf(int32_t state)
{
    switch (state) {
    case 0: return StateTable::DepthEnable;
    case 1: return StateTable::FillMode;
    case 2: return StateTable::ShadeMode;
    case 6: case 7: case 100: case 101: return StateTable::Blend;
    case 8: return StateTable::Cull;
    case 9: case 11: case 26: case 84: return StateTable::Compare;
    case 17: case 42: return StateTable::Fog;
    case 23: case 24: case 25: case 81: case 82: case 83: return StateTable::StencilOp;
    case 46: case 47: case 48: case 49: return StateTable::MaterialSource;
    case 50: return StateTable::VertexBlend;
    case 61: return StateTable::PatchEdge;
    case 62: return StateTable::DebugMonitor;
    case 65: case 85: case 86: case 87: return StateTable::ColorWrite;
    case 67: case 102: return StateTable::BlendOp;
    case 68: case 69: return StateTable::Degree;
    default: return StateTable::None;
    }
}

// A contiguous run: engine first..first+count-1 maps to d3dFirst.. (fallback both ways 0).
uint32_t RunForward(uint32_t v, uint32_t first, uint32_t count, uint32_t d3dFirst)
{
    // The range test comes before the subtraction, since v - first would wrap for a smaller v. For
    // the cull run (24, 3, 1), 26 gives 1 + 2 = 3, and 27 is past the end and gives 0.
    return (v >= first && v < first + count) ? d3dFirst + (v - first) : 0;
}
// Takes the same run numbers as RunForward, so a run must be written alike in both converters.
// With (24, 3, 1), 3 gives 24 + 2 = 26.
uint32_t RunBack(uint32_t v, uint32_t first, uint32_t count, uint32_t d3dFirst)
{
    return (v >= d3dFirst && v < d3dFirst + count) ? first + (v - d3dFirst) : 0;
}

// The engine's channel bits run opposite to Direct3D's, where red is 1 and alpha is 8. Engine 14
// (8 + 4 + 2) becomes 1 + 2 + 4 = 7, that is red, green and blue without alpha.
constexpr BitPair kColorWrite[] = {{8, 1}, {4, 2}, {2, 4}, {1, 8}};

} // namespace

// ---- Formats ----------------------------------------------------------------------------------

uint32_t GetD3DFormat(int32_t format)
{
    // A negative format turns into a very large number here, misses the ranges and the switch, and
    // ends as 0, D3DFMT_UNKNOWN.
    const uint32_t f = static_cast<uint32_t>(format);
    // The engine's 33 goes out as 22. GetGFXFormat gives 22 for X8B8G8R8 as well, so 33 does not
    // survive a round trip.
    if (f == 33) return D3DFMT_X8R8G8B8;
    if (SameNumberFormat(f)) return f;
    // From 118 up the engine's numbers are not passed through but replaced by a substitute.
    // Several share one, so the way back cannot recover them: 126 becomes A16B16G16R16F, which is
    // 113, and GetGFXFormat returns 113. A caller that computes sizes should use the converted
    // format, since some substitutes have fewer bits per texel.
    switch (format) {
    case 118: case 119: return D3DFMT_A32B32G32R32F;
    case 120: case 121:
        EchoDebugMessage("WARNING: (CD3D9Renderer) 128-bit short/int formats not supported in Direct3D 9. Converting to a 64-bit integer format.");
        return D3DFMT_A16B16G16R16;
    case 122: case 123: case 124: case 125:
        EchoDebugMessage("WARNING: (CD3D9Renderer) 96-bit color formats not supported by Direct3D 9. No conversions made.");
        return 0;
    case 126: case 127: return D3DFMT_A16B16G16R16F;
    case 128: case 130:
        EchoDebugMessage("WARNING: (CD3D9Renderer) 64-bit normalized fixed-point formats not supported by Direct3D 9. Converting to 64-bit floating-point format.");
        return D3DFMT_A16B16G16R16F;
    case 129: case 131: return D3DFMT_A16B16G16R16;
    case 132:
        EchoDebugMessage("WARNING: (CD3D9Renderer) 64-bit depth stencil formats (D32_FLOAT_S8X24) not supported by Direct3D 9. Converting to D24F_S8");
        return D3DFMT_D24FS8;
    case 133:
        EchoDebugMessage("WARNING: (CD3D9Renderer) Direct3D 9 only supports a 32-bit floating-point depth buffer in a _LOCKABLE format. Conversion made.");
        return D3DFMT_D32F_LOCKABLE;
    case 134: return D3DFMT_D24S8;
    default: return 0;
    }
}

// Formats outside the shared numbers give 0, the value of D3DFMT_UNKNOWN, without a message.
int32_t GetGFXFormat(uint32_t format)
{
    if (format == D3DFMT_X8B8G8R8) return 22;
    return SameNumberFormat(format) ? static_cast<int32_t>(format) : 0;
}

// The numbers are those both sides share: 21 is A8R8G8B8, 25 is A1R5G5B5 and 35 is A2R10G10B10. A
// format not listed gives 0, the same answer as one without alpha, so 0 alone does not tell the
// two apart.
uint32_t GetAlphaChannelBits(int32_t format)
{
    switch (format) {
    case 21: case 29: return 8;
    case 25: return 1;
    case 26: return 4;
    case 31: case 35: return 2;
    default: return 0;
    }
}

// Counts the depth part only: 73 (D15S1) gives 15 here and its remaining bit comes from
// GetStencilBits. Formats not listed give 0.
uint32_t GetDepthBits(int32_t format)
{
    switch (format) {
    case 71: return 32;
    case 73: return 15;
    case 75: case 77: case 79: return 24;
    case 80: return 16;
    default: return 0;
    }
}

uint32_t GetStencilBits(int32_t format)
{
    switch (format) {
    case 73: return 1;
    case 75: return 8;
    case 79: return 4;
    default: return 0;
    }
}

// Gives the width of the narrowest colour channel, not the sum: 23 (R5G6B5) gives 5 although green
// has 6, and 27 (R3G3B2) gives 2 because of blue.
uint32_t GetColorChannelBits(int32_t format)
{
    switch (format) {
    case 20: case 21: case 22: return 8;
    case 23: case 24: case 25: return 5;
    case 26: case 30: return 4;
    case 27: case 29: return 2;
    case 31: case 35: return 10;
    default: return 0;
    }
}

// ---- Render states ------------------------------------------------------------------------------

uint32_t GetD3DRenderState(int32_t state)
{
    // The bounds match the 103 entries of the table, and the test must come before the lookup. A
    // state outside 0 to 102 is returned as it came in, so the caller receives a number and no
    // error code.
    if (state < 0 || state > 102) {
        EchoDebugMessage("ERROR: Invalid parameter passed to ::GetD3DRenderState.");
        return static_cast<uint32_t>(state);
    }
    return kRenderStates[state];
}

// The state has to choose the table because engine value ranges overlap. The value 14 is the sixth
// blend factor and gives 6, but for a degree state it means linear and gives 1. In the run tables
// a value outside the run gives 0.
uint32_t GetD3DRenderStateValue(int32_t state, uint32_t v)
{
    switch (TableOf(state)) {
    case StateTable::DepthEnable: return (v == 1 || v == 2) ? v : D3DZB_FALSE;
    case StateTable::FillMode: return RunForward(v, 3, 3, 1);
    case StateTable::ShadeMode: return RunForward(v, 6, 3, 1);
    case StateTable::Blend: return RunForward(v, 9, 15, 1);
    case StateTable::Cull: return RunForward(v, 24, 3, 1);
    case StateTable::Compare: return RunForward(v, 27, 8, 1);
    // Engine 35 lies just below the run and reaches D3DFOG_NONE through the fallback of 0. The
    // material source (47) and vertex blend (50) cases get their zero values in the same way.
    case StateTable::Fog: return RunForward(v, 36, 3, 1);
    case StateTable::StencilOp: return RunForward(v, 39, 8, 1);
    case StateTable::MaterialSource: return RunForward(v, 48, 2, 1);
    case StateTable::VertexBlend:
        // Tweening and zero weights are 255 and 256 in Direct3D, away from the run 1 to 3, so they
        // are picked out before it.
        if (v == 54) return D3DVBF_TWEENING;
        if (v == 55) return D3DVBF_0WEIGHTS;
        return RunForward(v, 51, 3, 1);
    case StateTable::PatchEdge: return v == 57 ? D3DPATCHEDGE_CONTINUOUS : D3DPATCHEDGE_DISCRETE;
    case StateTable::DebugMonitor: return v == 58 ? D3DDMT_ENABLE : D3DDMT_DISABLE;
    case StateTable::ColorWrite: return Remap(v, kColorWrite);
    case StateTable::BlendOp: return RunForward(v, 9, 5, 1);
    case StateTable::Degree:
        // Written out because the Direct3D side is not contiguous: the degrees are 1, 2, 3 and 5.
        switch (v) {
        case 14: return D3DDEGREE_LINEAR;
        case 15: return D3DDEGREE_QUADRATIC;
        case 16: return D3DDEGREE_CUBIC;
        case 17: return D3DDEGREE_QUINTIC;
        default: return 0;
        }
    case StateTable::None: break;
    }
    return v;
}

// Undoes GetD3DRenderStateValue and also takes the engine's state number, not the D3DRS one.
// Values that the forward direction folded into a default come back as that default, not as what
// was first passed in.
uint32_t GetGFXRenderStateValue(int32_t state, uint32_t v)
{
    switch (TableOf(state)) {
    case StateTable::DepthEnable: return (v == 1 || v == 2) ? v : 0;
    case StateTable::FillMode: return RunBack(v, 3, 3, 1);
    case StateTable::ShadeMode: return RunBack(v, 6, 3, 1);
    case StateTable::Blend: return RunBack(v, 9, 15, 1);
    case StateTable::Cull: return RunBack(v, 24, 3, 1);
    case StateTable::Compare: return RunBack(v, 27, 8, 1);
    // Zero is a real Direct3D value here, while RunBack uses 0 for no match, so it must be caught
    // first. Without this test D3DFOG_NONE would come back as 0 and not 35.
    case StateTable::Fog: return v == D3DFOG_NONE ? 35 : RunBack(v, 36, 3, 1);
    case StateTable::StencilOp: return RunBack(v, 39, 8, 1);
    case StateTable::MaterialSource: return v == D3DMCS_MATERIAL ? 47 : RunBack(v, 48, 2, 1);
    case StateTable::VertexBlend:
        // D3DVBF_DISABLE is 0 and lies outside the run, so it needs its own test, like the two
        // values above 3. The run then handles one to three weights: 2 gives 52.
        if (v == D3DVBF_DISABLE) return 50;
        if (v == D3DVBF_TWEENING) return 54;
        if (v == D3DVBF_0WEIGHTS) return 55;
        return RunBack(v, 51, 3, 1);
    case StateTable::PatchEdge:
        if (v == D3DPATCHEDGE_DISCRETE) return 56;
        return v == D3DPATCHEDGE_CONTINUOUS ? 57 : 0;
    // D3DDMT_ENABLE is 0 and the answer has only two outcomes, so whatever is not 0 reads as
    // disabled.
    case StateTable::DebugMonitor: return v == D3DDMT_ENABLE ? 58 : 59;
    case StateTable::ColorWrite: return RemapBack(v, kColorWrite);
    case StateTable::BlendOp: return RunBack(v, 9, 5, 1);
    case StateTable::Degree:
        switch (v) {
        case D3DDEGREE_LINEAR: return 14;
        case D3DDEGREE_QUADRATIC: return 15;
        case D3DDEGREE_CUBIC: return 16;
        case D3DDEGREE_QUINTIC: return 17;
        default: return 0;
        }
    case StateTable::None: break;
    }
    return v;
}

// Direct3D counts sampler states from 1 and the engine from 0, so 0 to 12 become 1 to 13. Engine
// 13 stands for unknown and maps to kUnknown quietly; a number beyond that gives the same result
// with a message. The caller must test for kUnknown before using the result as a state.
uint32_t GetD3DSamplerState(int32_t state)
{
    if (state >= 0 && state <= 12) return static_cast<uint32_t>(state) + 1;
    if (state != 13) EchoDebugMessage("GetD3DSamplerState: UNKNOWN sampler state");
    return kUnknown;
}

// Same scheme as the sampler states: 0 to 4 become 1 to 5, and 5 is the engine's own unknown
// value, accepted without a message.
uint32_t GetD3DTextureAddress(int32_t address)
{
    if (address >= 0 && address <= 4) return static_cast<uint32_t>(address) + 1;
    if (address != 5) EchoDebugMessage("GetD3DTextureAddress: UNKNOWN texture address");
    return kUnknown;
}

// kUnknown comes back as 5 quietly, so an unknown address makes the round trip without a second
// message. Other numbers outside 1 to 5 also give 5, but are logged.
int32_t GetGFXTextureAddress(uint32_t address)
{
    if (address >= 1 && address <= 5) return static_cast<int32_t>(address) - 1;
    if (address != kUnknown) EchoDebugMessage("GetGFXTextureAddress: UNKNOWN texture address");
    return 5;
}

namespace {
// The left side is one bit per filter, while the right side is an enumeration whose values are not
// separate bits. That is why the two functions below do not treat it alike.
constexpr BitPair kFilters[] = {{1, D3DTEXF_NONE},          {2, D3DTEXF_POINT},        {4, D3DTEXF_LINEAR},
                                {8, D3DTEXF_ANISOTROPIC},   {0x10, D3DTEXF_PYRAMIDALQUAD},
                                {0x20, D3DTEXF_GAUSSIANQUAD}, {0x40, D3DTEXF_CONVOLUTIONMONO}};
}

// Expects a single filter bit. The targets are combined with OR, so 2 and 4 together (point and
// linear) would give 1 | 2 = 3, which is the anisotropic filter. Bit 1 adds nothing, because
// D3DTEXF_NONE is 0.
uint32_t GetD3DTextureFilter(uint32_t bits)
{
    uint32_t out = 0;
    for (const BitPair& p : kFilters)
        if (bits & p.from) out |= p.to;
    if (bits & 8) out |= D3DTEXF_ANISOTROPIC;
    return out;
}

// Compares for equality where RemapBack would test bits: with that, 3 (anisotropic) would also
// report point and linear, and 0 (none) would be skipped. Here 3 gives 8 and 0 gives 1, while a
// filter not in the table gives 0.
uint32_t GetGFXTextureFilter(uint32_t filter)
{
    for (const BitPair& p : kFilters)
        if (p.to == filter) return p.from;
    return 0;
}

uint32_t GetD3DXImageFilter(uint32_t bits)
{
    // The basic filter is an enumeration in the low bits: the strongest one asked for wins.
    uint32_t out = 0;
    // Asking for 0x8 and 0x4 gives 4, the triangle filter; an OR of the two enumeration values 4
    // and 3 would give 7. With none of the five bits set the low part stays 0.
    if (bits & 0x10) out = D3DX_FILTER_BOX;
    else if (bits & 0x8) out = D3DX_FILTER_TRIANGLE;
    else if (bits & 0x4) out = D3DX_FILTER_LINEAR;
    else if (bits & 0x2) out = D3DX_FILTER_POINT;
    else if (bits & 0x1) out = D3DX_FILTER_NONE;
    // These sit in higher bits than the basic filter and may be combined freely. The plain mirror
    // and sRGB entries are the union of their single variants, so 0x100 equals 0x20, 0x40 and 0x80
    // together.
    static constexpr BitPair kModifiers[] = {{0x20, D3DX_FILTER_MIRROR_U},  {0x40, D3DX_FILTER_MIRROR_V},
                                             {0x80, D3DX_FILTER_MIRROR_W},  {0x100, D3DX_FILTER_MIRROR},
                                             {0x200, D3DX_FILTER_DITHER},   {0x400, D3DX_FILTER_SRGB_IN},
                                             {0x800, D3DX_FILTER_SRGB_OUT}, {0x1000, D3DX_FILTER_SRGB}};
    // For 0x210 the basic part is box (5) and the modifier is dither (0x80000), which gives
    // 0x80005.
    return out | Remap(bits, kModifiers);
}

// The first eleven states differ by one; after that Direct3D's numbers have gaps, so the rest are
// listed by name. 18 is the engine's unknown value and gives kUnknown without a message.
uint32_t GetD3DTextureStageState(int32_t state)
{
    if (state >= 0 && state <= 10) return static_cast<uint32_t>(state) + 1;
    switch (state) {
    case 11: return D3DTSS_BUMPENVLSCALE;
    case 12: return D3DTSS_BUMPENVLOFFSET;
    case 13: return D3DTSS_TEXTURETRANSFORMFLAGS;
    case 14: return D3DTSS_COLORARG0;
    case 15: return D3DTSS_ALPHAARG0;
    case 16: return D3DTSS_RESULTARG;
    case 17: return D3DTSS_CONSTANT;
    case 18: return kUnknown;
    default:
        EchoDebugMessage("GetD3DTextureStageState: UNKNOWN Texture Stage");
        return kUnknown;
    }
}

// Direct3D's operations 15 and 23 have no engine number, so the offset grows by one after each
// gap: 13 gives 14, 14 gives 16, 20 gives 22 and 21 gives 24. The engine's 24 means unknown and is
// accepted quietly.
uint32_t GetD3DTextureOp(int32_t op)
{
    if (op >= 0 && op <= 13) return static_cast<uint32_t>(op) + 1;
    if (op >= 14 && op <= 20) return static_cast<uint32_t>(op) + 2;
    if (op >= 21 && op <= 23) return static_cast<uint32_t>(op) + 3;
    if (op != 24) EchoDebugMessage("ERROR: GetD3DTextureOp - UNKNOWN texture operation");
    return kUnknown;
}

// Takes off the same three offsets. 15 and 23, the operations the engine lacks, fall between the
// ranges and come back as 24 with a message.
int32_t GetGFXTextureOp(uint32_t op)
{
    if (op >= 1 && op <= 14) return static_cast<int32_t>(op) - 1;
    if (op >= 16 && op <= 22) return static_cast<int32_t>(op) - 2;
    if (op >= 24 && op <= 26) return static_cast<int32_t>(op) - 3;
    if (op != kUnknown) EchoDebugMessage("ERROR: GetGFXTextureOp - UNKNOWN texture operation");
    return 24;
}

uint32_t GetD3DTextureArg(uint32_t bits)
{
    // The selectors on the right are numbers in the low four bits, so pass only one selector bit;
    // complement and alpha replicate are true flags and may be added. Engine 0x240 (texture and
    // complement) becomes 2 | 0x10 = 0x12. Diffuse is 0 in Direct3D and therefore adds no bit.
    static constexpr BitPair kArgs[] = {{1, D3DTA_CONSTANT},        {2, D3DTA_CURRENT},      {4, D3DTA_DIFFUSE},
                                        {8, D3DTA_SELECTMASK},      {0x10, D3DTA_SPECULAR},  {0x20, D3DTA_TEMP},
                                        {0x40, D3DTA_TEXTURE},      {0x80, D3DTA_TFACTOR},
                                        {0x100, D3DTA_ALPHAREPLICATE}, {0x200, D3DTA_COMPLEMENT}};
    return Remap(bits, kArgs);
}

uint32_t GetGFXTextureArg(uint32_t arg)
{
    // Indexed by the Direct3D selector, from diffuse at 0 to constant at 6, so the order must not
    // change. 0x12 has selector 2, giving 0x40, and the complement flag, giving 0x200: together
    // 0x240.
    static constexpr uint32_t kSelectors[] = {4, 2, 0x40, 0x80, 0x10, 0x20, 1};
    const uint32_t selector = arg & D3DTA_SELECTMASK;
    // The selector mask lets through 0 to 15 but the table ends at 6, so the test keeps the index
    // inside it. A larger selector leaves only the two modifier flags.
    uint32_t out = selector < 7 ? kSelectors[selector] : 0;
    if (arg & D3DTA_COMPLEMENT) out |= 0x200;
    if (arg & D3DTA_ALPHAREPLICATE) out |= 0x100;
    return out;
}

// Handles single values, not combinations: the counts 0 to 4 are equal on both sides, and 5 stands
// for D3DTTFF_PROJECTED, which is 256. 6 is the engine's unknown value.
uint32_t GetD3DTextureTransformFlags(int32_t flags)
{
    if (flags >= 0 && flags <= 4) return static_cast<uint32_t>(flags);
    if (flags == 5) return D3DTTFF_PROJECTED;
    if (flags != 6) EchoDebugMessage("GetD3DTextureTransformFlags: UKNOWN texture transform flags");
    return kUnknown;
}

// A count joined with the projected flag is not recognised: 2 | 256 = 258 matches neither test and
// comes back as 6 with a message.
int32_t GetGFXTextureTransformFlags(uint32_t flags)
{
    if (flags <= 4) return static_cast<int32_t>(flags);
    if (flags == D3DTTFF_PROJECTED) return 5;
    if (flags != kUnknown) EchoDebugMessage("GetGFXTextureTransformFlags: UKNOWN texture transform flags");
    return 6;
}

// ---- Lights, topology, device --------------------------------------------------------------------

uint32_t GetD3DLightType(int32_t type)
{
    // Engine types start at 0 and Direct3D's at 1 (point, spot, directional). 3 is the engine's
    // unknown value and passes as kUnknown without a message.
    if (type >= 0 && type <= 2) return static_cast<uint32_t>(type) + 1;
    if (type != 3) EchoDebugMessage("GetD3DLightType: UNKNOWN light type");
    return kUnknown;
}

int32_t GetGFXLightType(uint32_t type)
{
    if (type >= 1 && type <= 3) return static_cast<int32_t>(type) - 1;
    if (type != kUnknown) EchoDebugMessage("GetD3DLightType: UNKNOWN light type");
    return 3;
}

void GetD3DLight(const GFXLight& in, D3DLIGHT9& out)
{
    // The copy is byte for byte, so the two structures must agree in layout. This checks only
    // their size; fields put in a different order would still compile and end up in the wrong
    // place. GetGFXLight relies on the same match.
    static_assert(sizeof(GFXLight) == sizeof(D3DLIGHT9));
    std::memcpy(&out, &in, sizeof out);
    // Must follow the copy, which has just put the engine's type number, one lower than
    // Direct3D's, into this field.
    out.Type = static_cast<D3DLIGHTTYPE>(GetD3DLightType(in.type));
}

// Copies the whole record and then corrects the type, the one field whose numbering differs. The
// order matters for the same reason as in GetD3DLight.
void GetGFXLight(const D3DLIGHT9& in, GFXLight& out)
{
    std::memcpy(&out, &in, sizeof out);
    out.type = GetGFXLightType(in.Type);
}

// The shared numbers pass through. 4, the triangle list itself, takes the default path together
// with unknown topologies, so a bad value draws as a triangle list and is not reported.
uint32_t GetD3DPrimitiveType(int32_t topology)
{
    switch (topology) {
    case 1: case 2: case 3: case 5: case 6: return static_cast<uint32_t>(topology);
    default: return D3DPT_TRIANGLELIST;
    }
}

// 1 and unlisted numbers select the hardware device, so an unset type still gives a usable one.
uint32_t GetD3DDeviceType(int32_t type)
{
    switch (type) {
    case 2: return D3DDEVTYPE_REF;
    case 3: return D3DDEVTYPE_SW;
    case 4: return 4;
    default: return D3DDEVTYPE_HAL;
    }
}

// A pure device is only valid together with hardware vertex processing, hence the two flags for 3.
// The plain hardware flag serves 2 and unlisted kinds.
uint32_t GetD3DVertexProcessing(int32_t kind)
{
    switch (kind) {
    case 0: return D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    case 1: return D3DCREATE_MIXED_VERTEXPROCESSING;
    case 3: return D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
    default: return D3DCREATE_HARDWARE_VERTEXPROCESSING;
    }
}

// Lets 1 through, which in Direct3D is the non-maskable type and not a sample count.
uint32_t GetD3DMultisampleType(int32_t type) { return (type >= 1 && type <= 16) ? static_cast<uint32_t>(type) : 0; }

// Keeps only real sample counts: 1 becomes 0 here, unlike in GetD3DMultisampleType.
int32_t ValidateMultisampleType(int32_t type) { return (type >= 2 && type <= 16) ? type : 0; }

uint32_t GetD3DXTransitionType(int32_t transition)
{
    return transition == 1 ? D3DXTRANSITION_EASEINEASEOUT : D3DXTRANSITION_LINEAR;
}

// ---- Declarations -------------------------------------------------------------------------------

int32_t GetD3DDeclUsage(int32_t usage)
{
    // The numbers are the same on both sides, so the test only reports a bad usage. It is still
    // returned unchanged, and callers get no other sign of the error.
    if (usage < 0 || usage > 11)
        EchoDebugMessage("ERROR: D3D9RendererUtility::GetD3DDeclUsage called with an invalid parameter.");
    return usage;
}

int32_t GetGFXDeclUsage(int32_t usage)
{
    if (usage < 0 || usage > 11)
        EchoDebugMessage("ERROR: D3D9RendererUtility::GetGFXDeclUsage called with an invalid parameter.");
    return usage;
}

namespace {
// Engine element format n (1..17) is entry n - 1.
constexpr uint32_t kDeclTypes[17] = {
    D3DDECLTYPE_FLOAT1,   D3DDECLTYPE_FLOAT2,  D3DDECLTYPE_FLOAT3,   D3DDECLTYPE_FLOAT4,    D3DDECLTYPE_D3DCOLOR,
    D3DDECLTYPE_FLOAT16_2, D3DDECLTYPE_FLOAT16_4, D3DDECLTYPE_SHORT2, D3DDECLTYPE_SHORT2N, D3DDECLTYPE_SHORT4,
    D3DDECLTYPE_SHORT4N,  D3DDECLTYPE_USHORT2N, D3DDECLTYPE_USHORT4N, D3DDECLTYPE_UDEC3,   D3DDECLTYPE_DEC3N,
    D3DDECLTYPE_UBYTE4,   D3DDECLTYPE_UBYTE4N};
}

// A table is needed because the two orders part after the fifth entry: engine 6 is FLOAT16_2,
// which is 15 in Direct3D. Format 0 and others outside 1 to 17 give D3DDECLTYPE_UNUSED.
uint32_t GetD3DDeclType(int32_t format)
{
    return (format >= 1 && format <= 17) ? kDeclTypes[format - 1] : static_cast<uint32_t>(D3DDECLTYPE_UNUSED);
}

// Searches the same table, so both directions stay in step when an entry changes.
// D3DDECLTYPE_UNUSED is not in it and gives 0.
int32_t GetGFXDeclType(uint32_t type)
{
    for (int32_t i = 0; i < 17; ++i)
        if (kDeclTypes[i] == type) return i + 1;
    return 0;
}

// Methods 1 to 6 have the same numbers on both sides; 0 is the default method and also serves as
// the fallback.
uint32_t GetD3DDeclMethod(int32_t method) { return (method >= 1 && method <= 6) ? static_cast<uint32_t>(method) : 0; }
int32_t GetGFXDeclMethod(uint32_t method) { return (method >= 1 && method <= 6) ? static_cast<int32_t>(method) : 0; }

// Builds a Direct3D declaration from engine elements and returns their number without the end
// marker. A negative count means that the array ends with an element whose usage and usage index
// are both -1. Bad input gives -1 and a failed allocation gives 0, so only a positive result means
// success; otherwise *out is not written. The array comes from new[], so the caller has to free it
// with delete[].
int32_t GetD3DVertexDeclaration(const GFXInputElement* elements, int32_t count, D3DVERTEXELEMENT9** out)
{
    if (!elements || !out || count == 0) return -1;
    if (count < 0) {
        int32_t n = 0;
        while (n < kMaxDeclScan && !(elements[n].usage == -1 && elements[n].usageIndex == -1)) ++n;
        // No marker in the 65 places read means that the length is unknown, so nothing is
        // converted.
        if (n == kMaxDeclScan) return -1;
        count = n;
        if (count == 0) return -1;
    }
    // The extra place is for the end marker. The test divides the limit rather than multiplying
    // the count, because the product itself could wrap where size_t has 32 bits.
    if (static_cast<size_t>(count) + 1 > std::numeric_limits<size_t>::max() / sizeof(D3DVERTEXELEMENT9)) return -1;
    D3DVERTEXELEMENT9* decl = new (std::nothrow) D3DVERTEXELEMENT9[static_cast<size_t>(count) + 1];
    if (!decl) return 0;
    for (int32_t i = 0; i < count; ++i) {
        const GFXInputElement& e = elements[i];
        // The engine's fields are narrowed to 16 bits here and to 8 bits below, and higher bits
        // are lost without a message: an offset of 65536 would become 0.
        decl[i].Stream = static_cast<WORD>(e.stream);
        decl[i].Offset = static_cast<WORD>(e.offset);
        decl[i].Type = static_cast<BYTE>(GetD3DDeclType(e.format));
        decl[i].Method = static_cast<BYTE>(GetD3DDeclMethod(e.method));
        decl[i].Usage = static_cast<BYTE>(GetD3DDeclUsage(e.usage));
        decl[i].UsageIndex = static_cast<BYTE>(e.usageIndex);
    }
    // Direct3D takes no element count and finds the end by this entry, whose stream is 0xFF. The
    // loop above leaves index count free for it.
    decl[count] = D3DVERTEXELEMENT9 D3DDECL_END();
    *out = decl;
    return count;
}

// The reverse of GetD3DVertexDeclaration, with the same ownership of the new[] array but a
// different reading of zero: an empty declaration is valid here and gives an array with only the
// end marker and a result of 0. Failures are negative, either -1 or E_FAIL, so test for a result
// below zero.
int32_t GetGFXInputElements(const D3DVERTEXELEMENT9* declaration, int32_t count, GFXInputElement** out)
{
    if (!declaration || !out) return -1;
    if (count < 0) {
        // Stream 0xFF marks the end of a Direct3D declaration. The index is tested before the
        // element is read, so the scan stops at 65 entries.
        int32_t n = 0;
        while (n < kMaxDeclScan && declaration[n].Stream != 0xFF) ++n;
        if (n == kMaxDeclScan) return E_FAIL;
        count = n;
    }
    GFXInputElement* elements = new (std::nothrow) GFXInputElement[static_cast<size_t>(count) + 1];
    if (!elements) {
        EchoDebugMessage("ERROR: (D3D9RendererUtility) Unable to allocate memory for a converted input element descriptor.");
        return -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        const D3DVERTEXELEMENT9& d = declaration[i];
        // The values are given in the field order of GFXInputElement, so a change of that order
        // has to be followed here. The last two, 1 and 0, are fixed because a Direct3D element has
        // only the six fields already used.
        elements[i] = {GetGFXDeclUsage(d.Usage), d.UsageIndex, GetGFXDeclType(d.Type), d.Stream, d.Offset,
                       GetGFXDeclMethod(d.Method), 1, 0};
    }
    elements[count] = GFX_INPUT_ELEMENT_END;
    *out = elements;
    return count;
}

// Adds up the sizes of the elements and ignores their offsets, so padding between them is not
// counted. FLOAT3 (3), a colour (5) and FLOAT2 (2) give 12 + 4 + 8 = 24. A negative stream adds up
// the elements of all streams. The list needs its end marker, as there is no count to stop at;
// without one the sum covers 65 elements.
uint32_t GetVertexStride(const GFXInputElement* elements, int32_t stream)
{
    if (!elements) return 0;
    uint32_t stride = 0;
    for (int32_t i = 0; i < kMaxDeclScan; ++i) {
        const GFXInputElement& e = elements[i];
        if (e.usage == -1 && e.usageIndex == -1) break;
        if (stream >= 0 && e.stream != stream) continue;
        switch (e.format) {
        case 2: case 7: case 10: case 11: case 13: stride += 8; break;
        case 3: stride += 12; break;
        case 4: stride += 16; break;
        // The formats not listed above are four bytes wide, such as FLOAT1, the colour and the
        // two-component shorts. A format outside 1 to 17 adds nothing and is not reported.
        default: stride += (e.format >= 1 && e.format <= 17) ? 4 : 0; break;
        }
    }
    return stride;
}

// ---- Resources ----------------------------------------------------------------------------------

int32_t GetGFXResourceType(uint32_t type)
{
    // As in the next three functions, the numbering is shared and the test only logs. An invalid
    // value is passed on, so callers must not take the result as checked.
    if (type < 1 || type > 7)
        EchoDebugMessage("ERROR: (D3D9RendererUtility) Invalid argument passed to ::GetGFXResourceType.");
    return static_cast<int32_t>(type);
}

int32_t GetGFXTextureType(uint32_t type)
{
    // Narrower than the resource types: only 3, 4 and 5 (texture, volume texture, cube texture)
    // pass without a message.
    if (type < 3 || type > 5)
        EchoDebugMessage("ERROR: (D3D9RendererUtility) Invalid argument passed to ::GetGFXTextureType.");
    return static_cast<int32_t>(type);
}

int32_t GetGFXImageFileFormat(uint32_t format)
{
    if (format > 8)
        EchoDebugMessage("ERROR: (D3D9RendererUtility) Invalid argument passed to ::GetGFXImageFileFormat.");
    return static_cast<int32_t>(format);
}

uint32_t GetD3DCubeMapFace(int32_t face)
{
    if (face < 0 || face > 5)
        EchoDebugMessage("ERROR: (D3D9RendererUtility) Invalid argument passed to ::GetD3DCubeMapFace.");
    return static_cast<uint32_t>(face);
}

// Modes without a case, plain writing among them, give 0, an ordinary lock without special
// promises. Discard and no-overwrite are meant for buffers and textures created as dynamic.
uint32_t GetD3DLockFlags(int32_t mode)
{
    switch (mode) {
    case GFXMAP_READ: return D3DLOCK_READONLY;
    case GFXMAP_WRITE_DISCARD: return D3DLOCK_DISCARD;
    case GFXMAP_WRITE_NO_OVERWRITE: return D3DLOCK_NOOVERWRITE;
    default: return 0;
    }
}

// The usage bits have the same values on both sides, so this is only a filter: bits outside the
// list are removed without a message.
uint32_t GetGFXUsage(uint32_t usage)
{
    return usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING |
                    D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS | D3DUSAGE_RTPATCHES | D3DUSAGE_DYNAMIC |
                    D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_DMAP);
}

// The default pool is 0 and also the answer for an unknown pool.
int32_t GetGFXPool(uint32_t pool)
{
    switch (pool) {
    case D3DPOOL_MANAGED: case D3DPOOL_SYSTEMMEM: case D3DPOOL_SCRATCH: return static_cast<int32_t>(pool);
    default: return D3DPOOL_DEFAULT;
    }
}

// The results rise in equal steps of 0x28000000. The middle one, 0x78000000, serves priority 2 as
// well as numbers outside 0 to 4.
uint32_t GetD3DResourcePriority(int32_t priority)
{
    switch (priority) {
    case 0: return 0x28000000u;
    case 1: return 0x50000000u;
    case 3: return 0xA0000000u;
    case 4: return 0xC8000000u;
    default: return 0x78000000u;
    }
}

// ---- Effects and meshes -----------------------------------------------------------------------

int32_t GetGFXParameterClass(uint32_t parameterClass)
{
    if (parameterClass <= 5) return static_cast<int32_t>(parameterClass);
    EchoDebugMessage("ERROR: (D3D9RendererUtility) Invalid argument passed to ::GetGFXParameterClass. Setting to a scalar.");
    return 0;
}

// Shifted up by one to leave 0 free for the unsupported type: D3DXPT_VOID (0) becomes 1 and
// D3DXPT_FLOAT (3) becomes 4. D3DXPT_UNSUPPORTED gives 0 quietly, and larger numbers give 0 with a
// message.
int32_t GetGFXParameterType(uint32_t parameterType)
{
    if (parameterType <= 18) return static_cast<int32_t>(parameterType) + 1;
    if (parameterType != D3DXPT_UNSUPPORTED)
        EchoDebugMessage("ERROR: (D3D9RendererUtility) Invalid argument passed to ::GetGFXParameterType.");
    return 0;
}

uint32_t GetD3DXShaderFlags(uint32_t flags)
{
    static constexpr BitPair kFlags[] = {{0x800, D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY},
                                         {0x1000, D3DXSHADER_IEEE_STRICTNESS},
                                         {0x2000, D3DXSHADER_OPTIMIZATION_LEVEL0}};
    // The low eleven bits are the same on both sides and are copied; from 0x800 up the positions
    // differ and need the table. 0x4000 has no row and adds nothing.
    uint32_t out = (flags & 0x7FFu) | Remap(flags, kFlags);
    // D3DX spreads the levels over two bits: level 0 is 0x4000, level 3 is 0x8000 and level 2 is
    // both. A caller should therefore ask for one level only, since 0x2000 (level 0) with 0x10000
    // (level 3) would give the bits of level 2.
    if (flags & 0x8000) out |= D3DXSHADER_OPTIMIZATION_LEVEL2;
    else if (flags & 0x10000) out |= D3DXSHADER_OPTIMIZATION_LEVEL3;
    return out;
}

namespace {
// Three D3DX flags have two engine bits each. Going out, either bit is enough; coming back, both
// are set: D3DXFX_DONOTSAVESTATE gives 4 | 0x20 = 0x24. The round trip keeps the meaning but not
// the exact engine bits.
constexpr BitPair kEffectFlags[] = {{1, D3DXFX_DONOTSAVESAMPLERSTATE}, {2, D3DXFX_DONOTSAVESHADERSTATE},
                                    {4, D3DXFX_DONOTSAVESTATE},        {8, D3DXFX_NOT_CLONEABLE},
                                    {0x10, D3DXFX_LARGEADDRESSAWARE},  {0x20, D3DXFX_DONOTSAVESTATE},
                                    {0x40, D3DXFX_DONOTSAVESAMPLERSTATE}, {0x80, D3DXFX_DONOTSAVESHADERSTATE}};

// The last five rows are unions of a vertex buffer and an index buffer flag. Coming back,
// D3DXMESH_SYSTEMMEM (0x110) therefore reports 0x20, 0x400 and 0x20000, while the vertex buffer
// half alone reports only 0x20.
constexpr BitPair kMeshOptions[] = {
    {0x1, D3DXMESH_32BIT},          {0x2, D3DXMESH_DONOTCLIP},      {0x4, D3DXMESH_POINTS},
    {0x8, D3DXMESH_RTPATCHES},      {0x10, D3DXMESH_NPATCHES},      {0x20, D3DXMESH_VB_SYSTEMMEM},
    {0x40, D3DXMESH_VB_MANAGED},    {0x80, D3DXMESH_VB_WRITEONLY},  {0x100, D3DXMESH_VB_DYNAMIC},
    {0x200, D3DXMESH_VB_SOFTWAREPROCESSING}, {0x400, D3DXMESH_IB_SYSTEMMEM}, {0x800, D3DXMESH_IB_MANAGED},
    {0x1000, D3DXMESH_IB_WRITEONLY}, {0x2000, D3DXMESH_IB_DYNAMIC}, {0x4000, D3DXMESH_IB_SOFTWAREPROCESSING},
    {0x8000, D3DXMESH_VB_SHARE},    {0x10000, D3DXMESH_USEHWONLY},  {0x20000, D3DXMESH_SYSTEMMEM},
    {0x40000, D3DXMESH_MANAGED},    {0x80000, D3DXMESH_WRITEONLY},  {0x100000, D3DXMESH_DYNAMIC},
    {0x200000, D3DXMESH_SOFTWAREPROCESSING}};
} // namespace

uint32_t GetD3DXEffectFlags(uint32_t flags) { return Remap(flags, kEffectFlags); }
uint32_t GetGFXEffectFlags(uint32_t flags) { return RemapBack(flags, kEffectFlags); }
uint32_t GetD3DXMeshOptions(uint32_t options) { return Remap(options, kMeshOptions); }
uint32_t GetGFXMeshOptions(uint32_t options) { return RemapBack(options, kMeshOptions); }

// The D3DX flags lie in the high bits of the word, so engine flags cannot be passed on as they
// are. Bits above 0x40 are dropped.
uint32_t GetD3DXMeshOptimizeFlags(uint32_t flags)
{
    static constexpr BitPair kFlags[] = {{1, D3DXMESHOPT_COMPACT},      {2, D3DXMESHOPT_ATTRSORT},
                                         {4, D3DXMESHOPT_VERTEXCACHE},  {8, D3DXMESHOPT_STRIPREORDER},
                                         {0x10, D3DXMESHOPT_IGNOREVERTS}, {0x20, D3DXMESHOPT_DONOTSPLIT},
                                         {0x40, D3DXMESHOPT_DEVICEINDEPENDENT}};
    return Remap(flags, kFlags);
}

// Unlisted types fall back to the backfacing clean, so a clean is requested whatever the argument.
uint32_t GetD3DXCleanType(int32_t type)
{
    switch (type) {
    case 2: return D3DXCLEAN_BOWTIES;
    // Validation cleaning mends everything D3DXValidMesh objects to.
    case 16: return D3DXCLEAN_BACKFACING | D3DXCLEAN_BOWTIES;
    default: return D3DXCLEAN_BACKFACING;
    }
}

// ---- Records ------------------------------------------------------------------------------------

void GetGFXDisplayMode(const D3DDISPLAYMODE& in, GFXDisplayMode& out)
{
    out = {in.Width, in.Height, in.RefreshRate, GetGFXFormat(in.Format)};
}

void GetGFXAdapterIdentifier(const D3DADAPTER_IDENTIFIER9& in, GFXAdapterIdentifier& out)
{
    // The lengths are those of the engine's arrays, so these must not be longer than the Direct3D
    // ones, or the copy would read past its source.
    std::memcpy(out.driver, in.Driver, sizeof out.driver);
    std::memcpy(out.description, in.Description, sizeof out.description);
    std::memcpy(out.deviceName, in.DeviceName, sizeof out.deviceName);
    // A copy cut short by a smaller array could lack its terminating zero, so the last byte of
    // each text is set to 0.
    out.driver[sizeof out.driver - 1] = out.description[sizeof out.description - 1] = 0;
    out.deviceName[sizeof out.deviceName - 1] = 0;
    out.driverVersionLow = in.DriverVersion.LowPart;
    out.driverVersionHigh = in.DriverVersion.HighPart;
    out.vendorId = in.VendorId;
    out.deviceId = in.DeviceId;
    out.subSysId = in.SubSysId;
    out.revision = in.Revision;
    // The adapter GUID is taken over as raw bytes, and the engine's field sets the length.
    std::memcpy(out.deviceIdentifier, &in.DeviceIdentifier, sizeof out.deviceIdentifier);
    out.whqlLevel = in.WHQLLevel;
}

// Passes the enumerated fields through the converters above, so their fallbacks apply here too: an
// unknown format becomes 0, unlisted usage bits vanish and an unknown pool reads as the default
// one.
void GetGFXSurfaceDesc(const D3DSURFACE_DESC& in, GFXSurfaceDesc& out)
{
    out.format = GetGFXFormat(in.Format);
    out.type = GetGFXResourceType(in.Type);
    out.usage = GetGFXUsage(in.Usage);
    out.pool = GetGFXPool(in.Pool);
    out.multiSampleType = static_cast<int32_t>(GetD3DMultisampleType(static_cast<int32_t>(in.MultiSampleType)));
    out.multiSampleQuality = in.MultiSampleQuality;
    out.width = in.Width;
    out.height = in.Height;
}

void GetGFXVolumeDesc(const D3DVOLUME_DESC& in, GFXVolumeDesc& out)
{
    out.format = GetGFXFormat(in.Format);
    out.type = GetGFXResourceType(in.Type);
    out.usage = GetGFXUsage(in.Usage);
    out.pool = GetGFXPool(in.Pool);
    out.width = in.Width;
    out.height = in.Height;
    out.depth = in.Depth;
}

void GetD3DViewport(const GFXViewport& in, D3DVIEWPORT9& out)
{
    // Filled by position, so the D3DVIEWPORT9 order (x, y, width, height, near and far depth) has
    // to be kept.
    out = {in.x, in.y, in.width, in.height, in.minZ, in.maxZ};
}

void GetGFXViewport(const D3DVIEWPORT9& in, GFXViewport& out)
{
    out = {in.X, in.Y, in.Width, in.Height, in.MinZ, in.MaxZ};
}

// Only priority 1 is high; other values count as low. The remaining fields keep their meaning and
// are copied.
void GetD3DXTrackDesc(const GFXTrackDesc& in, D3DXTRACK_DESC& out)
{
    out.Priority = in.priority == 1 ? D3DXPRIORITY_HIGH : D3DXPRIORITY_LOW;
    out.Weight = in.weight;
    out.Speed = in.speed;
    out.Position = in.position;
    out.Enable = in.enable;
}

void GetGFXTrackDesc(const D3DXTRACK_DESC& in, GFXTrackDesc& out)
{
    out.priority = in.Priority == D3DXPRIORITY_HIGH ? 1 : 0;
    out.weight = in.Weight;
    out.speed = in.Speed;
    out.position = in.Position;
    out.enable = in.Enable;
}

void GetD3DPresentParameters(const GFXPresentParameters& in, D3DPRESENT_PARAMETERS& out)
{
    // Clears the record first, so that a structure used before leaves nothing behind.
    out = {};
    out.BackBufferWidth = in.width;
    out.BackBufferHeight = in.height;
    out.BackBufferFormat = static_cast<D3DFORMAT>(GetD3DFormat(in.format));
    out.BackBufferCount = in.backBufferCount;
    out.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(GetD3DMultisampleType(in.multiSampleType));
    out.MultiSampleQuality = in.multiSampleQuality;
    // The numbers differ between the sides: engine 1 is flip, which is 2 in Direct3D, and 2 is
    // copy, which is 3. 0 and unlisted numbers choose discard.
    switch (in.swapEffect) {
    case 1: out.SwapEffect = D3DSWAPEFFECT_FLIP; break;
    case 2: out.SwapEffect = D3DSWAPEFFECT_COPY; break;
    default: out.SwapEffect = D3DSWAPEFFECT_DISCARD; break;
    }
    out.hDeviceWindow = in.deviceWindow;
    // The two flags have opposite meaning, so the value is inverted. A record left at zero asks
    // for a window.
    out.Windowed = in.fullScreen ? FALSE : TRUE;
    out.EnableAutoDepthStencil = in.autoDepthStencil;
    out.AutoDepthStencilFormat = static_cast<D3DFORMAT>(GetD3DFormat(in.depthStencilFormat));
    out.Flags = in.flags & (D3DPRESENTFLAG_LOCKABLE_BACKBUFFER | D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL |
                            D3DPRESENTFLAG_DEVICECLIP | D3DPRESENTFLAG_VIDEO);
    // Copied without a look at the mode. Direct3D requires 0 for a windowed device, so the caller
    // has to supply that.
    out.FullScreen_RefreshRateInHz = in.fullScreenRefreshRate;
    // Takes exactly one interval. Combined bits such as 1 | 2 = 3 match no case and fall back to
    // the default interval.
    switch (in.presentInterval) {
    case 1: case 2: case 4: case 8: case 0x80000000u: out.PresentationInterval = in.presentInterval; break;
    default: out.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT; break;
    }
}

namespace {

// From here on the left side is Direct3D's bit and the right side the engine's, the opposite of
// the flag tables above. These tables are only read forward, through Remap. A capability without a
// row is not reported to the engine.
constexpr BitPair kCaps[] = {{0x20000, 1}};
constexpr BitPair kCaps2[] = {{0x20000, 2}, {0x100000, 4}, {0x10000000, 0x10}, {0x20000000, 0x20}, {0x40000000, 0x40}};
constexpr BitPair kCaps3[] = {{0x20, 0x100}, {0x80, 0x200}, {0x100, 0x400}, {0x200, 0x800}};
// The four counted intervals move up by one bit, while the immediate bit stays where it is:
// 0x80000001 becomes 0x80000002. The result is therefore not valid as a Direct3D presentation
// interval.
constexpr BitPair kIntervals[] = {{1, 2}, {2, 4}, {4, 8}, {8, 0x10}, {0x80000000u, 0x80000000u}};
constexpr BitPair kCursor[] = {{1, 1}, {2, 2}};
// Closes the gaps in Direct3D's bits. Up to 0x20000 the shift is four places; 0x40000 has no row,
// so from 0x80000 on it is five.
constexpr BitPair kDevCaps[] = {{0x10, 1},          {0x20, 2},          {0x40, 4},        {0x80, 8},
                                {0x100, 0x10},      {0x200, 0x20},      {0x400, 0x40},    {0x800, 0x80},
                                {0x1000, 0x100},    {0x2000, 0x200},    {0x4000, 0x400},  {0x8000, 0x800},
                                {0x10000, 0x1000},  {0x20000, 0x2000},  {0x80000, 0x4000}, {0x100000, 0x8000},
                                {0x200000, 0x10000}, {0x400000, 0x20000}, {0x800000, 0x40000},
                                {0x1000000, 0x80000}};
constexpr BitPair kMisc[] = {{0x2, 1},          {0x10, 2},         {0x20, 4},        {0x40, 8},
                             {0x80, 0x10},      {0x100, 0x20},     {0x200, 0x40},    {0x400, 0x80},
                             {0x800, 0x100},    {0x1000, 0x200},   {0x4000, 0x400},  {0x8000, 0x800},
                             {0x10000, 0x1000}, {0x20000, 0x2000}, {0x40000, 0x4000}, {0x100000, 0x8000}};
constexpr BitPair kRaster[] = {{0x1, 1},           {0x10, 2},          {0x80, 4},          {0x100, 8},
                               {0x2000, 0x10},     {0x8000, 0x20},     {0x10000, 0x40},    {0x20000, 0x80},
                               {0x40000, 0x100},   {0x100000, 0x200},  {0x200000, 0x400},  {0x400000, 0x800},
                               {0x1000000, 0x1000}, {0x2000000, 0x2000}, {0x4000000, 0x4000}, {0x8000000, 0x8000}};
constexpr BitPair kShade[] = {{0x8, 1}, {0x200, 2}, {0x4000, 4}, {0x80000, 8}};
constexpr BitPair kTexture[] = {{0x1, 1},          {0x2, 2},          {0x4, 4},          {0x20, 8},
                                {0x40, 0x10},      {0x80, 0x20},      {0x100, 0x40},     {0x400, 0x80},
                                {0x800, 0x100},    {0x2000, 0x200},   {0x4000, 0x400},   {0x8000, 0x800},
                                {0x10000, 0x1000}, {0x20000, 0x2000}, {0x40000, 0x4000}, {0x200000, 0x8000}};
// The engine puts magnification in the low five bits, minification in the next five and mipmaps
// above them. Linear in all three, 0x2020200, becomes 2 | 0x40 | 0x800 = 0x842. Four filter fields
// share this table.
constexpr BitPair kFilter[] = {{0x100, 0x20},     {0x200, 0x40},     {0x400, 0x80},     {0x800, 0x100},
                               {0x1000, 0x200},   {0x10000, 0x400},  {0x20000, 0x800},  {0x1000000, 1},
                               {0x2000000, 2},    {0x4000000, 4},    {0x8000000, 8},    {0x10000000, 0x10}};
// The engine's order is its own, so no shift would do: wrap goes from 1 to 0x20 and border from 8
// to 1.
constexpr BitPair kAddress[] = {{0x1, 0x20}, {0x2, 8}, {0x4, 2}, {0x8, 1}, {0x10, 4}, {0x20, 0x10}};
constexpr BitPair kLine[] = {{0x1, 0x10}, {0x2, 0x20}, {0x4, 4}, {0x8, 1}, {0x10, 8}, {0x20, 2}};
constexpr BitPair kVertexProcessing[] = {{0x1, 1},   {0x2, 2},    {0x8, 4},     {0x10, 8},
                                         {0x20, 0x10}, {0x40, 0x20}, {0x100, 0x40}, {0x200, 0x80}};
constexpr BitPair kStretch[] = {{0x100, 0x20}, {0x200, 0x40}, {0x1000000, 1}, {0x2000000, 2}};

// For capability words whose bits are the same on both sides: keeps the named bit and those below
// it. The second argument must be a single bit; 0x80 gives the mask 0x80 | 0x7F = 0xFF.
uint32_t LowBits(uint32_t value, uint32_t highestBit) { return value & (highestBit | (highestBit - 1)); }

} // namespace

void GetGFXCaps(const D3DCAPS9& in, GFXCaps& out)
{
    // Start from zero, so a field that is not assigned below has a defined value.
    out = {};
    // The engine's numbers are written out, and a type other than these three is reported as 4.
    switch (in.DeviceType) {
    case D3DDEVTYPE_HAL: out.deviceType = 1; break;
    case D3DDEVTYPE_REF: out.deviceType = 2; break;
    case D3DDEVTYPE_SW: out.deviceType = 3; break;
    default: out.deviceType = 4; break;
    }
    out.adapterOrdinal = in.AdapterOrdinal;
    out.caps = Remap(in.Caps, kCaps);
    out.caps2 = Remap(in.Caps2, kCaps2);
    out.caps3 = Remap(in.Caps3, kCaps3);
    out.presentationIntervals = Remap(in.PresentationIntervals, kIntervals);
    out.cursorCaps = Remap(in.CursorCaps, kCursor);
    out.devCaps = Remap(in.DevCaps, kDevCaps);
    out.primitiveMiscCaps = Remap(in.PrimitiveMiscCaps, kMisc);
    out.rasterCaps = Remap(in.RasterCaps, kRaster);
    // The comparison and blend words need no table, only a cut at the highest bit the engine
    // knows: 0x80 keeps eight comparison functions and 0x2000 keeps fourteen blend bits.
    out.zCmpCaps = LowBits(in.ZCmpCaps, 0x80);
    out.srcBlendCaps = LowBits(in.SrcBlendCaps, 0x2000);
    out.destBlendCaps = LowBits(in.DestBlendCaps, 0x2000);
    out.alphaCmpCaps = LowBits(in.AlphaCmpCaps, 0x80);
    out.shadeCaps = Remap(in.ShadeCaps, kShade);
    out.textureCaps = Remap(in.TextureCaps, kTexture);
    out.textureFilterCaps = Remap(in.TextureFilterCaps, kFilter);
    out.cubeTextureFilterCaps = Remap(in.CubeTextureFilterCaps, kFilter);
    out.volumeTextureFilterCaps = Remap(in.VolumeTextureFilterCaps, kFilter);
    out.textureAddressCaps = Remap(in.TextureAddressCaps, kAddress);
    out.volumeTextureAddressCaps = Remap(in.VolumeTextureAddressCaps, kAddress);
    out.lineCaps = Remap(in.LineCaps, kLine);
    out.maxTextureWidth = in.MaxTextureWidth;
    out.maxTextureHeight = in.MaxTextureHeight;
    out.maxVolumeExtent = in.MaxVolumeExtent;
    out.maxTextureRepeat = in.MaxTextureRepeat;
    out.maxTextureAspectRatio = in.MaxTextureAspectRatio;
    out.maxAnisotropy = in.MaxAnisotropy;
    out.maxVertexW = in.MaxVertexW;
    out.guardBandLeft = in.GuardBandLeft;
    out.guardBandTop = in.GuardBandTop;
    out.guardBandRight = in.GuardBandRight;
    out.guardBandBottom = in.GuardBandBottom;
    out.extentsAdjust = in.ExtentsAdjust;
    out.stencilCaps = LowBits(in.StencilCaps, 0x100);
    // The low part of this word is a count of texture coordinate sets, not a flag, and is reduced
    // to whether it is nonzero. 0x100008 therefore becomes 1 | 4 = 5, and the count of 8 is not
    // kept.
    out.fvfCaps = ((in.FVFCaps & D3DFVFCAPS_TEXCOORDCOUNTMASK) ? 1u : 0u) | (in.FVFCaps & 0x80000 ? 2u : 0u) |
                  (in.FVFCaps & 0x100000 ? 4u : 0u);
    out.textureOpCaps = LowBits(in.TextureOpCaps, 0x2000000);
    out.maxTextureBlendStages = in.MaxTextureBlendStages;
    out.maxSimultaneousTextures = in.MaxSimultaneousTextures;
    out.vertexProcessingCaps = Remap(in.VertexProcessingCaps, kVertexProcessing);
    out.maxActiveLights = in.MaxActiveLights;
    out.maxUserClipPlanes = in.MaxUserClipPlanes;
    out.maxVertexBlendMatrices = in.MaxVertexBlendMatrices;
    out.maxVertexBlendMatrixIndex = in.MaxVertexBlendMatrixIndex;
    out.maxPointSize = in.MaxPointSize;
    out.maxPrimitiveCount = in.MaxPrimitiveCount;
    out.maxVertexIndex = in.MaxVertexIndex;
    out.maxStreams = in.MaxStreams;
    out.maxStreamStride = in.MaxStreamStride;
    out.vertexShaderVersion = in.VertexShaderVersion;
    out.maxVertexShaderConst = in.MaxVertexShaderConst;
    out.pixelShaderVersion = in.PixelShaderVersion;
    out.pixelShader1xMaxValue = in.PixelShader1xMaxValue;
    out.devCaps2 = LowBits(in.DevCaps2, 0x40);
    out.masterAdapterOrdinal = in.MasterAdapterOrdinal;
    out.adapterOrdinalInGroup = in.AdapterOrdinalInGroup;
    out.numberOfAdaptersInGroup = in.NumberOfAdaptersInGroup;
    out.declTypes = LowBits(in.DeclTypes, 0x200);
    out.numSimultaneousRTs = in.NumSimultaneousRTs;
    // Uses its own short table with the same engine bits as kFilter for point and linear, so the
    // two kinds of filter word can be compared.
    out.stretchRectFilterCaps = Remap(in.StretchRectFilterCaps, kStretch);
    // Both shader records are filled by position, so their members must stay in this order. The
    // vertex shader word is taken over whole, while the pixel shader word is cut to its low five
    // bits.
    out.vs20Caps = {in.VS20Caps.Caps, in.VS20Caps.DynamicFlowControlDepth, in.VS20Caps.NumTemps,
                    in.VS20Caps.StaticFlowControlDepth};
    out.ps20Caps = {LowBits(in.PS20Caps.Caps, 0x10), in.PS20Caps.DynamicFlowControlDepth, in.PS20Caps.NumTemps,
                    in.PS20Caps.StaticFlowControlDepth, in.PS20Caps.NumInstructionSlots};
    out.vertexTextureFilterCaps = Remap(in.VertexTextureFilterCaps, kFilter);
    out.maxVShaderInstructionsExecuted = in.MaxVShaderInstructionsExecuted;
    out.maxPShaderInstructionsExecuted = in.MaxPShaderInstructionsExecuted;
    out.maxVertexShader30InstructionSlots = in.MaxVertexShader30InstructionSlots;
    out.maxPixelShader30InstructionSlots = in.MaxPixelShader30InstructionSlots;
}

} // namespace D3D9RendererUtility
