// Vertex declarations for D3DX meshes: lengths, sizes, FVF conversion and element conversion.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/D3DXMeshImpl.h"
#include "platform/d3d9/VertexDeclaration9.h"

namespace bx::d3d9 {

namespace {

// Expands a 16-bit float: 1 sign bit, 5 exponent bits with bias 15, 10 mantissa bits. For 0x3C00
// the exponent is 15 and the mantissa 0, giving 1024 * 2^(15 - 25) = 1.
FLOAT HalfToFloat(uint16_t h)
{
    const uint32_t sign = (h >> 15) & 1u, exponent = (h >> 10) & 0x1fu, mantissa = h & 0x3ffu;
    FLOAT value;
    // Exponent 0 holds zero and the denormals, which have no implied leading bit and count in
    // steps of 2^-24.
    if (exponent == 0) value = std::ldexp(static_cast<FLOAT>(mantissa), -24);
    else if (exponent == 31) value = mantissa ? NAN : INFINITY;
    else value = std::ldexp(static_cast<FLOAT>(mantissa | 0x400u), static_cast<int>(exponent) - 25);
    return sign ? -value : value;
}

// Rounds to the nearest half float, keeping the sign of zeros, infinities and NaNs. For 1.0, frexp
// gives m = 0.5 and exponent 1, so the mantissa is 0, e is 15 and the result 0x3C00.
uint16_t FloatToHalf(FLOAT f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const FLOAT a = std::fabs(f);
    if (std::isnan(f)) return static_cast<uint16_t>(sign | 0x7e00u);
    // The largest finite half is 65504; from 65520, halfway to the next step, values round to
    // infinity.
    if (a >= 65520.0f) return static_cast<uint16_t>(sign | 0x7c00u);
    // Below 2^-14 the result is a denormal, counted in units of 2^-24. Rounding up to 1024 is
    // harmless, since 0x0400 is the encoding of 2^-14 itself.
    if (a < 6.103515625e-05f) return static_cast<uint16_t>(sign | static_cast<uint16_t>(std::lround(a * 16777216.0f)));
    int exponent;
    const FLOAT m = std::frexp(a, &exponent);   // a = m * 2^exponent, m in [0.5, 1)
    uint32_t mantissa = static_cast<uint32_t>(std::lround((m * 2.0f - 1.0f) * 1024.0f));
    int e = exponent - 1 + 15;
    // Rounding can fill the mantissa, as for a value just under 2.0; the carry must go into the
    // exponent.
    if (mantissa == 1024) { mantissa = 0; ++e; }
    return static_cast<uint16_t>(sign | (e << 10) | mantissa);
}

// Types holding four separate bytes, which ConvertDeclElement can turn into each other without
// going through floats.
bool IsByteQuad(BYTE type)
{
    return type == D3DDECLTYPE_UBYTE4 || type == D3DDECLTYPE_UBYTE4N || type == D3DDECLTYPE_D3DCOLOR;
}

// memcpy is used because elements sit at arbitrary byte offsets, where a direct typed access could
// be misaligned.
template <typename T> T Load(const BYTE* p) { T v; std::memcpy(&v, p, sizeof v); return v; }
template <typename T> void Store(BYTE* p, T v) { std::memcpy(p, &v, sizeof v); }

// The argument order matters for NaN: max(lo, NaN) yields lo, so the lround calls in
// WriteDeclElement get a finite number.
FLOAT Clamp(FLOAT v, FLOAT lo, FLOAT hi) { return std::min(hi, std::max(lo, v)); }

} // namespace

// Returns the first match or null. The pointer refers into the vector and is good only while the
// vector isn't changed.
const D3DVERTEXELEMENT9* FindDeclElement(const std::vector<D3DVERTEXELEMENT9>& elements, BYTE usage,
                                         BYTE usageIndex)
{
    for (const D3DVERTEXELEMENT9& e : elements)
        if (e.Usage == usage && e.UsageIndex == usageIndex) return &e;
    return nullptr;
}

// Widens an element to four floats. Components the type doesn't store keep the defaults 0, 0, 0,
// 1, so a FLOAT2 reads as (x, y, 0, 1). Wider types load their extra components, then fall through
// to the narrower case.
void ReadDeclElement(const BYTE* p, BYTE type, FLOAT out[4])
{
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    switch (type) {
    case D3DDECLTYPE_FLOAT4: out[3] = Load<FLOAT>(p + 12); [[fallthrough]];
    case D3DDECLTYPE_FLOAT3: out[2] = Load<FLOAT>(p + 8); [[fallthrough]];
    case D3DDECLTYPE_FLOAT2: out[1] = Load<FLOAT>(p + 4); [[fallthrough]];
    case D3DDECLTYPE_FLOAT1: out[0] = Load<FLOAT>(p); break;
    case D3DDECLTYPE_D3DCOLOR:
        // The bytes in memory are b, g, r, a, so red comes from byte 2 and blue from byte 0.
        out[0] = p[2] / 255.0f; out[1] = p[1] / 255.0f; out[2] = p[0] / 255.0f; out[3] = p[3] / 255.0f;
        break;
    case D3DDECLTYPE_UBYTE4: for (int i = 0; i < 4; ++i) out[i] = p[i]; break;
    case D3DDECLTYPE_UBYTE4N: for (int i = 0; i < 4; ++i) out[i] = p[i] / 255.0f; break;
    case D3DDECLTYPE_SHORT4: out[2] = Load<int16_t>(p + 4); out[3] = Load<int16_t>(p + 6); [[fallthrough]];
    case D3DDECLTYPE_SHORT2: out[0] = Load<int16_t>(p); out[1] = Load<int16_t>(p + 2); break;
    case D3DDECLTYPE_SHORT4N:
        // -32768 / 32767 is slightly below -1, so the lowest code is clamped to -1.
        out[2] = std::max(-1.0f, Load<int16_t>(p + 4) / 32767.0f);
        out[3] = std::max(-1.0f, Load<int16_t>(p + 6) / 32767.0f);
        [[fallthrough]];
    case D3DDECLTYPE_SHORT2N:
        out[0] = std::max(-1.0f, Load<int16_t>(p) / 32767.0f);
        out[1] = std::max(-1.0f, Load<int16_t>(p + 2) / 32767.0f);
        break;
    case D3DDECLTYPE_USHORT4N: out[2] = Load<uint16_t>(p + 4) / 65535.0f; out[3] = Load<uint16_t>(p + 6) / 65535.0f; [[fallthrough]];
    case D3DDECLTYPE_USHORT2N: out[0] = Load<uint16_t>(p) / 65535.0f; out[1] = Load<uint16_t>(p + 2) / 65535.0f; break;
    case D3DDECLTYPE_UDEC3: {
        const uint32_t v = Load<uint32_t>(p);
        // Three unsigned 10-bit fields from the low bit up, not normalised: v = 5 | (3 << 10)
        // reads as (5, 3, 0).
        out[0] = static_cast<FLOAT>(v & 0x3ffu); out[1] = static_cast<FLOAT>((v >> 10) & 0x3ffu);
        out[2] = static_cast<FLOAT>((v >> 20) & 0x3ffu);
        break;
    }
    case D3DDECLTYPE_DEC3N: {
        const uint32_t v = Load<uint32_t>(p);
        for (int i = 0; i < 3; ++i) {
            int32_t c = static_cast<int32_t>((v >> (10 * i)) & 0x3ffu);
            // Extends the sign of the 10-bit field: 0x3FF becomes 1023 - 1024 = -1. The lowest
            // code, -512, would give -512 / 511 and is clamped below.
            if (c & 0x200) c -= 0x400;
            out[i] = std::max(-1.0f, c / 511.0f);
        }
        break;
    }
    case D3DDECLTYPE_FLOAT16_4: out[2] = HalfToFloat(Load<uint16_t>(p + 4)); out[3] = HalfToFloat(Load<uint16_t>(p + 6)); [[fallthrough]];
    case D3DDECLTYPE_FLOAT16_2: out[0] = HalfToFloat(Load<uint16_t>(p)); out[1] = HalfToFloat(Load<uint16_t>(p + 2)); break;
    default: break;
    }
}

// The reverse of ReadDeclElement: stores as many components as the type has and drops the rest.
// Integer types clamp to their range and round to nearest, so 300.0 written as UBYTE4 becomes 255
// and does not wrap.
void WriteDeclElement(BYTE* p, BYTE type, const FLOAT in[4])
{
    auto byte = [](FLOAT v) { return static_cast<BYTE>(std::lround(Clamp(v, 0.0f, 255.0f))); };
    auto unorm8 = [](FLOAT v) { return static_cast<BYTE>(std::lround(Clamp(v, 0.0f, 1.0f) * 255.0f)); };
    auto snorm16 = [](FLOAT v) { return static_cast<int16_t>(std::lround(Clamp(v, -1.0f, 1.0f) * 32767.0f)); };
    auto unorm16 = [](FLOAT v) { return static_cast<uint16_t>(std::lround(Clamp(v, 0.0f, 1.0f) * 65535.0f)); };
    auto short16 = [](FLOAT v) { return static_cast<int16_t>(std::lround(Clamp(v, -32768.0f, 32767.0f))); };
    switch (type) {
    case D3DDECLTYPE_FLOAT4: Store<FLOAT>(p + 12, in[3]); [[fallthrough]];
    case D3DDECLTYPE_FLOAT3: Store<FLOAT>(p + 8, in[2]); [[fallthrough]];
    case D3DDECLTYPE_FLOAT2: Store<FLOAT>(p + 4, in[1]); [[fallthrough]];
    case D3DDECLTYPE_FLOAT1: Store<FLOAT>(p, in[0]); break;
    case D3DDECLTYPE_D3DCOLOR: p[2] = unorm8(in[0]); p[1] = unorm8(in[1]); p[0] = unorm8(in[2]); p[3] = unorm8(in[3]); break;
    case D3DDECLTYPE_UBYTE4: for (int i = 0; i < 4; ++i) p[i] = byte(in[i]); break;
    case D3DDECLTYPE_UBYTE4N: for (int i = 0; i < 4; ++i) p[i] = unorm8(in[i]); break;
    case D3DDECLTYPE_SHORT4: Store(p + 4, short16(in[2])); Store(p + 6, short16(in[3])); [[fallthrough]];
    case D3DDECLTYPE_SHORT2: Store(p, short16(in[0])); Store(p + 2, short16(in[1])); break;
    case D3DDECLTYPE_SHORT4N: Store(p + 4, snorm16(in[2])); Store(p + 6, snorm16(in[3])); [[fallthrough]];
    case D3DDECLTYPE_SHORT2N: Store(p, snorm16(in[0])); Store(p + 2, snorm16(in[1])); break;
    case D3DDECLTYPE_USHORT4N: Store(p + 4, unorm16(in[2])); Store(p + 6, unorm16(in[3])); [[fallthrough]];
    case D3DDECLTYPE_USHORT2N: Store(p, unorm16(in[0])); Store(p + 2, unorm16(in[1])); break;
    case D3DDECLTYPE_UDEC3: {
        uint32_t v = 0;
        for (int i = 0; i < 3; ++i) v |= (static_cast<uint32_t>(std::lround(Clamp(in[i], 0.0f, 1023.0f))) & 0x3ffu) << (10 * i);
        Store(p, v);
        break;
    }
    case D3DDECLTYPE_DEC3N: {
        uint32_t v = 0;
        // The mask keeps the low 10 bits of the two's complement value: -1.0 becomes -511, stored
        // as 0x201, which ReadDeclElement turns back into -1.
        for (int i = 0; i < 3; ++i)
            v |= (static_cast<uint32_t>(std::lround(Clamp(in[i], -1.0f, 1.0f) * 511.0f)) & 0x3ffu) << (10 * i);
        Store(p, v);
        break;
    }
    case D3DDECLTYPE_FLOAT16_4: Store(p + 4, FloatToHalf(in[2])); Store(p + 6, FloatToHalf(in[3])); [[fallthrough]];
    case D3DDECLTYPE_FLOAT16_2: Store(p, FloatToHalf(in[0])); Store(p + 2, FloatToHalf(in[1])); break;
    default: break;
    }
}

// Converts one element of one vertex. Equal types copy bits exactly, byte quads exchange raw
// bytes, and the other pairs go through four floats.
void ConvertDeclElement(const BYTE* src, BYTE srcType, BYTE* dst, BYTE dstType)
{
    if (srcType == dstType) {
        std::memcpy(dst, src, DeclTypeSize(srcType));
        return;
    }
    if (IsByteQuad(srcType) && IsByteQuad(dstType)) {
        // D3DCOLOR keeps (x, y, z, w) as (r, g, b, a), stored b, g, r, a: shaders read the
        // colour back through D3DCOLORtoUBYTE4.
        BYTE xyzw[4] = {src[0], src[1], src[2], src[3]};
        // Brings the source into x, y, z, w order: D3DCOLOR bytes 10, 20, 30, 40 become 30, 20,
        // 10, 40. Raw bytes are kept because the float path would clamp a UBYTE4 value of 3 to 1.0
        // and store 255 in a UBYTE4N.
        if (srcType == D3DDECLTYPE_D3DCOLOR) std::swap(xyzw[0], xyzw[2]);
        std::memcpy(dst, xyzw, 4);
        if (dstType == D3DDECLTYPE_D3DCOLOR) std::swap(dst[0], dst[2]);
        return;
    }
    FLOAT v[4];
    ReadDeclElement(src, srcType, v);
    WriteDeclElement(dst, dstType, v);
}

// Accepts only layouts the mesh code can handle: everything in stream 0, and a FLOAT3 position
// with usage index 0. Position depends on that type. On false the element list may already have
// been filled.
bool ParseMeshDeclaration(const D3DVERTEXELEMENT9* declaration, std::vector<D3DVERTEXELEMENT9>* elements)
{
    if (!declaration || !ParseDeclaration(declaration, elements)) return false;
    for (const D3DVERTEXELEMENT9& e : *elements)
        if (e.Stream != 0) return false;
    const D3DVERTEXELEMENT9* position = FindDeclElement(*elements, D3DDECLUSAGE_POSITION, 0);
    return position && position->Type == D3DDECLTYPE_FLOAT3;
}

} // namespace bx::d3d9

using namespace bx::d3d9;

UINT D3DXGetDeclLength(const D3DVERTEXELEMENT9* declaration)
{
    if (!declaration) return 0;
    UINT n = 0;
    while (n < MAXD3DDECLLENGTH && declaration[n].Stream != 0xFF) ++n;
    return n;
}

// A null declaration or a stream with no elements gives 0.
UINT D3DXGetDeclVertexSize(const D3DVERTEXELEMENT9* declaration, DWORD stream)
{
    const UINT n = D3DXGetDeclLength(declaration);
    UINT size = 0;
    for (UINT i = 0; i < n; ++i)
        if (declaration[i].Stream == stream)
            size = std::max(size, static_cast<UINT>(declaration[i].Offset) + DeclTypeSize(declaration[i].Type));
    return size;
}

UINT D3DXGetFVFVertexSize(DWORD fvf) { return FvfStride(fvf); }

HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE])
{
    std::vector<D3DVERTEXELEMENT9> elements;
    // The limit leaves room for the end marker in the caller's array of MAX_FVF_DECL_SIZE.
    if (!declaration || !DeclarationFromFvf(fvf, &elements) || elements.size() > MAXD3DDECLLENGTH)
        return D3DERR_INVALIDCALL;
    std::copy(elements.begin(), elements.end(), declaration);
    declaration[elements.size()] = D3DDECL_END();
    return D3D_OK;
}

// For a FLOAT3 position, FLOAT3 normal and one FLOAT2 texture set, the code is D3DFVF_XYZ |
// D3DFVF_NORMAL | D3DFVF_TEX1 = 0x112. *fvf is written only on success.
HRESULT D3DXFVFFromDeclarator(const D3DVERTEXELEMENT9* declaration, DWORD* fvf)
{
    if (!declaration || !fvf) return D3DERR_INVALIDCALL;
    std::vector<D3DVERTEXELEMENT9> wanted;
    if (!ParseDeclaration(declaration, &wanted)) return D3DERR_INVALIDCALL;
    // Build the FVF the element list names, then check it yields the very same list.
    DWORD code = 0;
    UINT texCount = 0;
    DWORD texFormats = 0;
    int blendFloats = 0;
    bool blendIndices = false;
    for (const D3DVERTEXELEMENT9& e : wanted) {
        switch (e.Usage) {
        case D3DDECLUSAGE_POSITION: break;
        case D3DDECLUSAGE_POSITIONT: code |= D3DFVF_XYZRHW; break;
        // Blend weights are counted in floats: a FLOAT3 adds 12 / 4 = 3.
        case D3DDECLUSAGE_BLENDWEIGHT: blendFloats += static_cast<int>(DeclTypeSize(e.Type) / 4); break;
        case D3DDECLUSAGE_BLENDINDICES: blendIndices = true; break;
        case D3DDECLUSAGE_NORMAL: code |= D3DFVF_NORMAL; break;
        case D3DDECLUSAGE_PSIZE: code |= D3DFVF_PSIZE; break;
        case D3DDECLUSAGE_COLOR: code |= e.UsageIndex == 0 ? D3DFVF_DIFFUSE : D3DFVF_SPECULAR; break;
        case D3DDECLUSAGE_TEXCOORD: {
            const UINT size = DeclTypeSize(e.Type) / 4;
            static const DWORD kFormat[5] = {0, D3DFVF_TEXTUREFORMAT1, D3DFVF_TEXTUREFORMAT2, D3DFVF_TEXTUREFORMAT3,
                                             D3DFVF_TEXTUREFORMAT4};
            // An FVF stores just the number of texture sets, so they must appear as 0, 1, 2 and so
            // on without gaps.
            if (e.UsageIndex != texCount || size < 1 || size > 4) return D3DERR_INVALIDCALL;
            // Each set has two format bits starting at bit 16. Two floats are the zero format; a
            // FLOAT3 in set 1 puts D3DFVF_TEXTUREFORMAT3 at bit 18.
            texFormats |= size == 2 ? 0 : kFormat[size] << (e.UsageIndex * 2 + 16);
            ++texCount;
            break;
        }
        default: return D3DERR_INVALIDCALL;
        }
    }
    if (FindDeclElement(wanted, D3DDECLUSAGE_POSITION, 0)) {
        // Packed blend indices take the place of one more beta, the last one.
        const int betas = blendFloats + (blendIndices ? 1 : 0);
        if (betas > 5) return D3DERR_INVALIDCALL;
        // The XYZBn codes go up in steps of 2 from D3DFVF_XYZB1 = 6: three weights plus indices
        // make 4 betas, 2 + 2 * 5 = 12, which is D3DFVF_XYZB4.
        code |= betas == 0 ? D3DFVF_XYZ : static_cast<DWORD>(D3DFVF_XYZ + 2 * (betas + 1));
        if (blendIndices) code |= D3DFVF_LASTBETA_UBYTE4;
    }
    code |= (texCount << D3DFVF_TEXCOUNT_SHIFT) | texFormats;
    std::vector<D3DVERTEXELEMENT9> built;
    if (!DeclarationFromFvf(code, &built) || built.size() != wanted.size()) return D3DERR_INVALIDCALL;
    // The loop above looks mostly at usages and sizes, so this comparison settles order, offsets
    // and exact types. A SHORT2 texture set, for one, has the size of a single float but fails
    // here.
    for (size_t i = 0; i < built.size(); ++i)
        if (std::memcmp(&built[i], &wanted[i], sizeof built[i]) != 0) return D3DERR_INVALIDCALL;
    *fvf = code;
    return D3D_OK;
}
