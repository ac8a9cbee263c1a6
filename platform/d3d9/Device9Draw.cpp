// Drawing: state applied to GL lazily, vertex input from declarations, programs, range checks.
#include "platform/d3d9/Device9.h"
#include "platform/d3d9/DeviceLog.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3d9/DeviceHooks.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace bx::d3d9 {

namespace {

// Shared by all devices in the process. Relaxed order is enough because the number is only a
// statistic and no other data is published through it.
std::atomic<uint64_t> g_drawCalls{0};
void CountDrawCall() { g_drawCalls.fetch_add(1, std::memory_order_relaxed); }

// Factors outside the table fall back to GL_ONE. The two BOTH factors set source and destination
// together and are resolved in BlendPair before this is called.
GLenum GlBlend(DWORD blend)
{
    switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    // The two-colour factors read the second output of the pixel stage, which GL names SRC1.
    case D3DBLEND_SRCCOLOR2: return GL_SRC1_COLOR;
    case D3DBLEND_INVSRCCOLOR2: return GL_ONE_MINUS_SRC1_COLOR;
    default: return GL_ONE;
    }
}

// BOTHSRCALPHA and BOTHINVSRCALPHA set both factors from the source one.
void BlendPair(DWORD src, DWORD dst, GLenum* glSrc, GLenum* glDst)
{
    // Only the source factor is examined here; with either BOTH value the destination argument is
    // ignored.
    if (src == D3DBLEND_BOTHSRCALPHA) {
        *glSrc = GL_SRC_ALPHA;
        *glDst = GL_ONE_MINUS_SRC_ALPHA;
    } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
        *glSrc = GL_ONE_MINUS_SRC_ALPHA;
        *glDst = GL_SRC_ALPHA;
    } else {
        *glSrc = GlBlend(src);
        *glDst = GlBlend(dst);
    }
}

// Unknown operations, including the zero of an unset state, become plain addition.
GLenum GlBlendOp(DWORD op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLenum GlCompare(DWORD func)
{
    // Both enumerations list the eight comparisons in the same order, so an offset is enough:
    // D3DCMP_LESSEQUAL is 4, giving GL_NEVER + 3, which is GL_LEQUAL. Values out of range always
    // pass.
    return func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS ? GL_NEVER + (func - D3DCMP_NEVER) : GL_ALWAYS;
}

// The naming differs between the two: GL's plain INCR and DECR saturate, while Direct3D's plain
// INCR and DECR wrap. Anything unknown keeps the stored value.
GLenum GlStencilOp(DWORD op)
{
    switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

GLenum GlAddress(DWORD address, bool mirrorClamp)
{
    switch (address) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    // Mirror-once needs GL support that the caller has probed; without it the closest mode is a
    // clamp to the edge, which differs only for negative coordinates down to -1.
    case D3DTADDRESS_MIRRORONCE: return mirrorClamp ? GL_MIRROR_CLAMP_TO_EDGE : GL_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
    }
}

float AsFloat(DWORD bits)
{
    float value;
    // Direct3D passes float states as raw bits in a DWORD, so they are copied and not converted:
    // 0x3F800000 yields 1.0, where a cast would yield 1065353216.
    std::memcpy(&value, &bits, 4);
    return value;
}

// D3DCOLOR is ARGB from the high byte down, while the result is in RGBA order. For example
// 0x80FF4000 becomes 1.0, 0.251, 0.0, 0.502.
void ColorToFloats(D3DCOLOR color, float out[4])
{
    out[0] = ((color >> 16) & 0xFF) / 255.f;
    out[1] = ((color >> 8) & 0xFF) / 255.f;
    out[2] = (color & 0xFF) / 255.f;
    out[3] = ((color >> 24) & 0xFF) / 255.f;
}

// Arguments for glVertexAttribPointer; size may also be GL_BGRA, so it is not a plain component
// count.
struct AttribFormat {
    GLint size;
    GLenum type;
    GLboolean normalized;
};

AttribFormat GlAttribFormat(BYTE type)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT1: return {1, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT2: return {2, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT3: return {3, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT4: return {4, GL_FLOAT, GL_FALSE};
    // The bytes lie in memory as B, G, R, A. GL_BGRA as the size swaps them into RGBA for the
    // shader, and GL accepts it only for normalized data.
    case D3DDECLTYPE_D3DCOLOR: return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
    case D3DDECLTYPE_UBYTE4: return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case D3DDECLTYPE_SHORT2: return {2, GL_SHORT, GL_FALSE};
    case D3DDECLTYPE_SHORT4: return {4, GL_SHORT, GL_FALSE};
    case D3DDECLTYPE_UBYTE4N: return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    case D3DDECLTYPE_SHORT2N: return {2, GL_SHORT, GL_TRUE};
    case D3DDECLTYPE_SHORT4N: return {4, GL_SHORT, GL_TRUE};
    case D3DDECLTYPE_USHORT2N: return {2, GL_UNSIGNED_SHORT, GL_TRUE};
    case D3DDECLTYPE_USHORT4N: return {4, GL_UNSIGNED_SHORT, GL_TRUE};
    // GL's packed 10-10-10-2 types require a size of 4, so the top two bits arrive as a fourth
    // component even though Components counts three.
    case D3DDECLTYPE_UDEC3: return {4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE};
    case D3DDECLTYPE_DEC3N: return {4, GL_INT_2_10_10_10_REV, GL_TRUE};
    case D3DDECLTYPE_FLOAT16_2: return {2, GL_HALF_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT16_4: return {4, GL_HALF_FLOAT, GL_FALSE};
    // Size 0 tells ApplyVertexInput to leave the element out.
    default: return {0, 0, GL_FALSE};
    }
}

// Number of components a generated vertex stage should take from a texture coordinate, kept apart
// from GlAttribFormat because GL's size can be GL_BGRA or include padding bits.
uint8_t Components(BYTE type)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT1: return 1;
    case D3DDECLTYPE_FLOAT2: case D3DDECLTYPE_SHORT2: case D3DDECLTYPE_SHORT2N: case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_FLOAT16_2: return 2;
    case D3DDECLTYPE_FLOAT3: case D3DDECLTYPE_UDEC3: case D3DDECLTYPE_DEC3N: return 3;
    default: return 4;
    }
}

// Vertices a draw of `count` primitives reads.
bool VertexCount(D3DPRIMITIVETYPE type, UINT count, UINT* vertices, GLenum* mode)
{
    // 64-bit arithmetic catches counts that would wrap: 0x60000000 triangles need 0x120000000
    // vertices, which 32 bits would turn into 0x20000000.
    const uint64_t n = count;
    uint64_t v;
    switch (type) {
    case D3DPT_POINTLIST: v = n; *mode = GL_POINTS; break;
    case D3DPT_LINELIST: v = n * 2; *mode = GL_LINES; break;
    // Strips and fans add a constant, so zero primitives still give one or two vertices. Callers
    // have to test the primitive count itself to skip an empty draw.
    case D3DPT_LINESTRIP: v = n + 1; *mode = GL_LINE_STRIP; break;
    case D3DPT_TRIANGLELIST: v = n * 3; *mode = GL_TRIANGLES; break;
    case D3DPT_TRIANGLESTRIP: v = n + 2; *mode = GL_TRIANGLE_STRIP; break;
    case D3DPT_TRIANGLEFAN: v = n + 2; *mode = GL_TRIANGLE_FAN; break;
    default: return false;
    }
    // On failure *vertices is left unwritten although *mode may already be set.
    if (v > 0xFFFFFFFFull) return false;
    *vertices = static_cast<UINT>(v);
    return true;
}

// Vectors are rows here, so Mul(a, b) applies a first and b second: world times view times
// projection is built from left to right.
D3DMATRIX Mul(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// Transpose of the inverse of the upper 3x3 (normals transform with it), as a 4x4.
D3DMATRIX NormalMatrix(const D3DMATRIX& m)
{
    // The letters name the 3x3 block row by row. Translation is not read, as it must not move a
    // normal.
    const float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, h = m._32, i = m._33;
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    D3DMATRIX r{};
    r._44 = 1.f;
    // A flattened matrix has no inverse; its 3x3 block is used as it is, which avoids dividing by
    // a value near zero.
    if (std::fabs(det) < 1e-20f) {
        r._11 = a; r._12 = b; r._13 = c; r._21 = d; r._22 = e; r._23 = f; r._31 = g; r._32 = h; r._33 = i;
        return r;
    }
    const float s = 1.f / det;
    // inverse^T = cofactor matrix / det
    r._11 = A * s; r._12 = B * s; r._13 = C * s;
    // Signs alternate as in any cofactor matrix. For a scale of 2 along x the determinant is 2 and
    // the diagonal becomes 0.5, 1, 1, so normals lean the right way after a non-uniform scale.
    r._21 = -(b * i - c * h) * s; r._22 = (a * i - c * g) * s; r._23 = -(a * h - b * g) * s;
    r._31 = (b * f - c * e) * s; r._32 = -(a * f - c * d) * s; r._33 = (a * e - b * d) * s;
    return r;
}

// General 4x4 inverse; false for a singular matrix.
bool Inverse(const D3DMATRIX& m, D3DMATRIX* out)
{
    // Treats the 16 named members as one contiguous row-major array, so a[5] is _22 and a[12] is
    // _41.
    const float* a = &m._11;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The determinant is expanded along the first row, reusing the cofactors already stored in the
    // first column of inv.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (std::fabs(det) < 1e-30f) return false;
    // *out is written only after all of m has been read, and not at all for a singular matrix, so
    // the caller's value survives a failure.
    float* o = &out->_11;
    for (int i = 0; i < 16; ++i) o[i] = inv[i] / det;
    return true;
}

// Row vector times matrix. With w = 1 the fourth row adds the translation, as a position needs;
// with w = 0 a direction is only rotated and scaled.
void Transform(const D3DVECTOR& v, float w, const D3DMATRIX& m, float out[4])
{
    for (int j = 0; j < 4; ++j) out[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + w * m.m[3][j];
}

} // namespace

// Single point from which ApplyProgram and the draw calls take the declaration, so they all work
// with the same one. It is null when none is set.
VertexDeclaration9* Device9::CurrentDeclaration()
{
    return declaration_;
}

// ---- Fixed-function keys -----------------------------------------------------------------------

FixedVertexKey Device9::BuildVertexKey(const VertexDeclaration9& declaration) const
{
    FixedVertexKey key;
    // Clears padding bytes as well as fields, so keys built from equal states are equal byte for
    // byte. Fields not set below count as zero.
    std::memset(&key, 0, sizeof(key));
    key.pretransformed = declaration.Pretransformed();
    for (const auto& e : declaration.Elements()) {
        if (e.Usage == D3DDECLUSAGE_NORMAL && e.UsageIndex == 0) key.hasNormal = 1;
        if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex == 0) key.hasColor0 = 1;
        if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex == 1) key.hasColor1 = 1;
        // A set that the declaration lacks keeps size 0, which tells it apart from one supplied
        // with a single component.
        if (e.Usage == D3DDECLUSAGE_TEXCOORD && e.UsageIndex < 8) key.texCoordSize[e.UsageIndex] = Components(e.Type);
    }
    const auto& rs = renderStates_;
    // Pretransformed vertices are already in screen space and carry final colours, so lighting is
    // dropped even if the render state is on.
    key.lighting = rs[D3DRS_LIGHTING] && !key.pretransformed;
    key.specular = rs[D3DRS_SPECULARENABLE] != 0;
    key.localViewer = rs[D3DRS_LOCALVIEWER] != 0;
    key.normalizeNormals = rs[D3DRS_NORMALIZENORMALS] != 0;
    key.colorVertex = rs[D3DRS_COLORVERTEX] != 0;
    key.diffuseSource = static_cast<uint8_t>(rs[D3DRS_DIFFUSEMATERIALSOURCE]);
    key.ambientSource = static_cast<uint8_t>(rs[D3DRS_AMBIENTMATERIALSOURCE]);
    key.specularSource = static_cast<uint8_t>(rs[D3DRS_SPECULARMATERIALSOURCE]);
    key.emissiveSource = static_cast<uint8_t>(rs[D3DRS_EMISSIVEMATERIALSOURCE]);
    if (key.lighting) {
        // An ordered map puts the lights in ascending index order. UploadUniforms sorts the same
        // way, and the two must agree: with lights 7 and 2 enabled, light 2 is slot 0 in both the
        // key and the uniforms.
        std::map<DWORD, const LightSlot*> enabled;
        for (const auto& [index, slot] : lights_)
            if (slot.enabled) enabled[index] = &slot;
        for (const auto& [index, slot] : enabled) {
            // Lights beyond the first eight enabled indices are ignored here and in
            // UploadUniforms.
            if (key.lightCount >= 8) break;
            // Only the type enters the key. Colours, positions and ranges are uniforms, so moving
            // a light does not call for a new shader.
            key.lightType[key.lightCount++] = static_cast<uint8_t>(slot->light.Type);
        }
    }
    // Vertex fog counts only while table fog is off; when both are set, the table mode reaches the
    // pixel stage through the fog uniform.
    if (rs[D3DRS_FOGENABLE] && rs[D3DRS_FOGTABLEMODE] == D3DFOG_NONE) {
        key.fogMode = static_cast<uint8_t>(std::min<DWORD>(rs[D3DRS_FOGVERTEXMODE], 3));
        key.rangeFog = rs[D3DRS_RANGEFOGENABLE] != 0;
    }
    if (!key.pretransformed) key.clipPlanes = static_cast<uint8_t>(rs[D3DRS_CLIPPLANEENABLE] & 0x3F);
    // Flat colours need the qualifier on both sides, so only generated pairs honour them.
    key.flat = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT && !vertexShader_ && !pixelShader_;
    for (unsigned stage = 0; stage < kMaxTextureStages; ++stage) {
        const auto& s = stageStates_[stage];
        // Counts the unbroken run of active stages from stage 0. With stages 0, 1 and 3 on and
        // stage 2 disabled the result is 2, which matches the break in BuildPixelKey.
        if (key.stageCount == stage && s[D3DTSS_COLOROP] != D3DTOP_DISABLE) key.stageCount = static_cast<uint8_t>(stage + 1);
        // The state packs two values: the low bits pick the coordinate set and the upper half
        // picks generated coordinates. 0x00020001 means set 1 with generation mode 2.
        key.stageCoordIndex[stage] = static_cast<uint8_t>(s[D3DTSS_TEXCOORDINDEX] & 7);
        key.stageCoordGen[stage] = static_cast<uint8_t>((s[D3DTSS_TEXCOORDINDEX] >> 16) & 0xF);
        // The low byte is the number of transformed coordinates; the projected flag above it is
        // left to BuildPixelKey. For example 0x103 gives 3.
        key.stageTransform[stage] = static_cast<uint8_t>(std::min<DWORD>(s[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF, 4));
    }
    return key;
}

FixedPixelKey Device9::BuildPixelKey() const
{
    FixedPixelKey key;
    // Zeroed for the same reason as the vertex key; stages after the last active one stay zero and
    // so do not split the cache.
    std::memset(&key, 0, sizeof(key));
    for (unsigned stage = 0; stage < kMaxTextureStages; ++stage) {
        const auto& s = stageStates_[stage];
        // The first disabled stage ends the cascade, so settings of later stages cannot change the
        // key.
        if (s[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        auto& k = key.stage[stage];
        k.colorOp = static_cast<uint8_t>(s[D3DTSS_COLOROP]);
        k.colorArg[0] = static_cast<uint8_t>(s[D3DTSS_COLORARG0]);
        k.colorArg[1] = static_cast<uint8_t>(s[D3DTSS_COLORARG1]);
        k.colorArg[2] = static_cast<uint8_t>(s[D3DTSS_COLORARG2]);
        k.alphaOp = static_cast<uint8_t>(s[D3DTSS_ALPHAOP]);
        k.alphaArg[0] = static_cast<uint8_t>(s[D3DTSS_ALPHAARG0]);
        k.alphaArg[1] = static_cast<uint8_t>(s[D3DTSS_ALPHAARG1]);
        k.alphaArg[2] = static_cast<uint8_t>(s[D3DTSS_ALPHAARG2]);
        k.resultArg = static_cast<uint8_t>(s[D3DTSS_RESULTARG]);
        const TextureStorage9* texture = textureStorage_[stage];
        // 0 means no texture, 1 a 2D texture, 2 a cube and 3 a volume. The kind is part of the key
        // because GLSL needs a different sampler type for each, so binding another kind of texture
        // has to mark the program dirty.
        if (texture)
            k.textureType = texture->GetKind() == TextureStorage9::Kind::Cube     ? 2
                            : texture->GetKind() == TextureStorage9::Kind::Volume ? 3
                                                                                   : 1;
        if (!texture) {
            // A stage without a texture that only selects the texture passes its other argument
            // on (the default stage 0 then shows the vertex colour and alpha); as an argument of
            // any other operation the missing texture reads as white.
            if (k.colorOp == D3DTOP_SELECTARG1 && (k.colorArg[1] & D3DTA_SELECTMASK) == D3DTA_TEXTURE)
                k.colorOp = D3DTOP_SELECTARG2;
            // Alpha is decided separately from colour, as each can select a different argument.
            // The mask strips the complement and alpha-replicate modifiers before the comparison.
            if (k.alphaOp == D3DTOP_SELECTARG1 && (k.alphaArg[1] & D3DTA_SELECTMASK) == D3DTA_TEXTURE)
                k.alphaOp = D3DTOP_SELECTARG2;
        }
        const DWORD flags = s[D3DTSS_TEXTURETRANSFORMFLAGS];
        if (flags & D3DTTFF_PROJECTED) {
            const DWORD count = flags & 0xFF;
            // Records which coordinate divides the others. 0x103 (three coordinates, projected)
            // gives 3; the projected flag alone, with a count of 0, falls back to the fourth.
            k.projected = static_cast<uint8_t>(count >= 2 && count <= 4 ? count : 4);
        }
        key.stageCount = static_cast<uint8_t>(stage + 1);
    }
    key.specular = renderStates_[D3DRS_SPECULARENABLE] != 0;
    key.flat = renderStates_[D3DRS_SHADEMODE] == D3DSHADE_FLAT && !vertexShader_ && !pixelShader_;
    // Part of the key so that a stage is generated with the alpha test and fog code only while one
    // of them is on.
    key.alphaTestOrFog = AlphaTestOrFog();
    return key;
}

// ---- State application -------------------------------------------------------------------------

void Device9::ApplyBlend()
{
    const auto& rs = renderStates_;
    // Factors and equation are still sent when blending is off, so turning it on later starts from
    // current values.
    if (rs[D3DRS_ALPHABLENDENABLE]) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
    GLenum src, dst, srcAlpha, dstAlpha;
    BlendPair(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &src, &dst);
    if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
        // The alpha pair goes through BlendPair too, so a BOTH value there also sets both alpha
        // factors.
        BlendPair(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], &srcAlpha, &dstAlpha);
        glBlendFuncSeparate(src, dst, srcAlpha, dstAlpha);
        glBlendEquationSeparate(GlBlendOp(rs[D3DRS_BLENDOP]), GlBlendOp(rs[D3DRS_BLENDOPALPHA]));
    } else {
        // Without the separate state, the colour factors and operation apply to alpha as well.
        glBlendFunc(src, dst);
        glBlendEquation(GlBlendOp(rs[D3DRS_BLENDOP]));
    }
    float factor[4];
    // Used only by the constant-colour factors, but sent each time so that it cannot lag behind
    // the render state.
    ColorToFloats(rs[D3DRS_BLENDFACTOR], factor);
    glBlendColor(factor[0], factor[1], factor[2], factor[3]);
}

void Device9::ApplyDepthStencil()
{
    const auto& rs = renderStates_;
    // With no depth surface bound the test is turned off, whatever D3DRS_ZENABLE holds.
    const bool depth = depthStencil_ && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    if (depth) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    glDepthFunc(GlCompare(rs[D3DRS_ZFUNC]));
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    // The test also needs stencil bits in the bound surface's format; a depth-only surface behaves
    // as if the stencil state were off.
    const bool stencil = depthStencil_ && depthStencil_->Storage().Info().stencilBits && rs[D3DRS_STENCILENABLE];
    if (!stencil) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    // Stencil reference values are limited to the eight bits of a stencil buffer.
    const GLint ref = static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF);
    const GLuint mask = rs[D3DRS_STENCILMASK];
    // Set for both faces at once: Direct3D 9 has one write mask, one reference value and one read
    // mask, even in two-sided mode.
    glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
    // Direct3D's clockwise faces are GL's front faces here (see ApplyRaster).
    glStencilFuncSeparate(GL_FRONT, GlCompare(rs[D3DRS_STENCILFUNC]), ref, mask);
    glStencilOpSeparate(GL_FRONT, GlStencilOp(rs[D3DRS_STENCILFAIL]), GlStencilOp(rs[D3DRS_STENCILZFAIL]),
                        GlStencilOp(rs[D3DRS_STENCILPASS]));
    // The CCW states drive the back faces only in two-sided mode. Otherwise both faces get the
    // same settings, so the result does not depend on winding.
    if (rs[D3DRS_TWOSIDEDSTENCILMODE]) {
        glStencilFuncSeparate(GL_BACK, GlCompare(rs[D3DRS_CCW_STENCILFUNC]), ref, mask);
        glStencilOpSeparate(GL_BACK, GlStencilOp(rs[D3DRS_CCW_STENCILFAIL]), GlStencilOp(rs[D3DRS_CCW_STENCILZFAIL]),
                            GlStencilOp(rs[D3DRS_CCW_STENCILPASS]));
    } else {
        glStencilFuncSeparate(GL_BACK, GlCompare(rs[D3DRS_STENCILFUNC]), ref, mask);
        glStencilOpSeparate(GL_BACK, GlStencilOp(rs[D3DRS_STENCILFAIL]), GlStencilOp(rs[D3DRS_STENCILZFAIL]),
                            GlStencilOp(rs[D3DRS_STENCILPASS]));
    }
}

void Device9::ApplyRaster()
{
    const auto& rs = renderStates_;
    // Targets hold their top row first and the vertex epilogue flips Y, which turns Direct3D's
    // clockwise (front) triangles into GL's counter-clockwise ones.
    glFrontFace(GL_CCW);
    switch (rs[D3DRS_CULLMODE]) {
    // Direct3D names the winding to discard. Clockwise triangles are GL front faces after the
    // flip, so CW culls GL_FRONT and CCW culls GL_BACK.
    case D3DCULL_CW: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
    case D3DCULL_CCW: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
    default: glDisable(GL_CULL_FACE); break;
    }
    glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                     : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                               : GL_FILL);
    const float bias = AsFloat(rs[D3DRS_DEPTHBIAS]), slope = AsFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
    // Offsets are enabled for fill and line mode alike, so a bias set for wireframe overlays keeps
    // working when the fill mode changes.
    if (bias != 0.f || slope != 0.f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        // Direct3D's bias is in depth units from 0 to 1, while GL counts in smallest steps of the
        // depth buffer. The factor is 2 to the 24th, the steps of a 24-bit buffer: a bias of
        // 0.0001 becomes about 1678 units.
        glPolygonOffset(slope, bias * 16777216.f);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
    const float pointMin = std::max(1.f, AsFloat(rs[D3DRS_POINTSIZE_MIN]));
    // The upper limit is raised to at least the lower one, because std::clamp has undefined
    // behaviour when its bounds are reversed.
    const float pointMax = std::max(pointMin, AsFloat(rs[D3DRS_POINTSIZE_MAX]));
    glPointSize(std::clamp(AsFloat(rs[D3DRS_POINTSIZE]), pointMin, pointMax));
    if (rs[D3DRS_MULTISAMPLEANTIALIAS]) glEnable(GL_MULTISAMPLE);
    else glDisable(GL_MULTISAMPLE);
    // The all-ones default needs no mask, so the GL feature is on only when some samples are to be
    // excluded.
    if (rs[D3DRS_MULTISAMPLEMASK] != 0xFFFFFFFFu) {
        glEnable(GL_SAMPLE_MASK);
        glSampleMaski(0, rs[D3DRS_MULTISAMPLEMASK]);
    } else {
        glDisable(GL_SAMPLE_MASK);
    }
    if (rs[D3DRS_DITHERENABLE]) glEnable(GL_DITHER);
    else glDisable(GL_DITHER);
    if (rs[D3DRS_ANTIALIASEDLINEENABLE]) glEnable(GL_LINE_SMOOTH);
    else glDisable(GL_LINE_SMOOTH);

}

// Works from two masks, one for sampler parameters and one for bindings, and touches only the
// slots marked in them. Called by ApplyState before a draw.
void Device9::ApplyTextures()
{
    // A changed generation means some image was written since the last look, so all bound textures
    // get a chance to send their data. The counter is shared, hence unrelated writes also lead
    // here.
    if (g_uploadGeneration != seenUploads_) {
        seenUploads_ = g_uploadGeneration;
        for (TextureStorage9* storage : textureStorage_)
            if (storage) storage->Flush();
    }
    const bool mirrorClamp = ProbeGl().mirrorClamp, anisotropic = ProbeGl().anisotropic;
    for (unsigned slot = 0; slot < kMaxSamplers; ++slot) {
        if (dirtySamplers_ & (1u << slot)) {
            const auto& s = samplerStates_[slot];
            const GLuint sampler = samplers_[slot];
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GlAddress(s[D3DSAMP_ADDRESSU], mirrorClamp));
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GlAddress(s[D3DSAMP_ADDRESSV], mirrorClamp));
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GlAddress(s[D3DSAMP_ADDRESSW], mirrorClamp));
            float border[4];
            ColorToFloats(s[D3DSAMP_BORDERCOLOR], border);
            glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
            const DWORD mag = s[D3DSAMP_MAGFILTER], min = s[D3DSAMP_MINFILTER], mip = s[D3DSAMP_MIPFILTER];
            // Anisotropic and the quad filters count as linear, since GL has only nearest and
            // linear as base filters.
            const bool minLinear = min == D3DTEXF_LINEAR || min == D3DTEXF_ANISOTROPIC || min >= D3DTEXF_PYRAMIDALQUAD;
            const bool magLinear = mag == D3DTEXF_LINEAR || mag == D3DTEXF_ANISOTROPIC || mag >= D3DTEXF_PYRAMIDALQUAD;
            GLenum minFilter;
            // GL folds minification and mip selection into one value. No mip filter means the
            // largest level only; a linear minification with a point mip filter gives
            // GL_LINEAR_MIPMAP_NEAREST.
            if (mip == D3DTEXF_NONE) minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
            else if (mip == D3DTEXF_POINT) minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            else minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
            if (anisotropic) {
                // The level is reset to 1 when neither filter asks for anisotropy, since the
                // sampler object would otherwise keep an earlier value.
                const float level = (min == D3DTEXF_ANISOTROPIC || mag == D3DTEXF_ANISOTROPIC)
                                        ? static_cast<float>(std::max<DWORD>(1, s[D3DSAMP_MAXANISOTROPY]))
                                        : 1.f;
                glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, level);
            }
            glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, AsFloat(s[D3DSAMP_MIPMAPLODBIAS]));
            // D3DSAMP_MAXMIPLEVEL is the index of the largest level that may be used, which makes
            // it GL's minimum: a value of 2 keeps levels 0 and 1 from being sampled.
            glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(s[D3DSAMP_MAXMIPLEVEL]));
            glBindSampler(slot, sampler);
        }
        if (dirtyTextureUnits_ & (1u << slot)) {
            glActiveTexture(GL_TEXTURE0 + slot);
            TextureStorage9* storage = textureStorage_[slot];
            if (storage) {
                // An upload left pending while the texture was not bound (the generation since
                // seen for other textures) is sent now, before the texture is sampled.
                storage->Flush();
                // Selected again after Flush, so the bind below reaches this slot whatever unit
                // the upload left active.
                glActiveTexture(GL_TEXTURE0 + slot);
                glBindTexture(storage->Target(), storage->Name());
                // A managed texture's level of detail (SetLOD) hides its larger levels.
                if (storage->appliedLod != storage->lod) {
                    glTexParameteri(storage->Target(), GL_TEXTURE_BASE_LEVEL, static_cast<GLint>(storage->lod));
                    // Base level is a property of the texture object and not of the sampler, so it
                    // is remembered per storage and sent only when it differs.
                    storage->appliedLod = storage->lod;
                }
            } else {
                // The last texture here may have been of any kind, so all three targets of the
                // unit are cleared.
                glBindTexture(GL_TEXTURE_2D, 0);
                glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
                glBindTexture(GL_TEXTURE_3D, 0);
            }
        }
    }
    // Cleared only at the end, when each marked slot has been brought up to date.
    dirtySamplers_ = 0;
    dirtyTextureUnits_ = 0;
}

bool Device9::ApplyProgram()
{
    VertexDeclaration9* declaration = CurrentDeclaration();
    // A shader set by the caller supplies its stage directly; otherwise the stage comes from the
    // cache under the key for the current states. States that feed the keys must therefore mark
    // kDirtyProgram.
    GLuint vs = vertexShader_ ? vertexShader_->Name() : shaders_->FixedVertex(BuildVertexKey(*declaration));
    // A caller's pixel shader exists in two forms, and the plain one is used while alpha test and
    // fog are both off. Toggling either of those states therefore changes the program.
    GLuint ps = !pixelShader_      ? shaders_->FixedPixel(BuildPixelKey())
                : AlphaTestOrFog() ? pixelShader_->Name()
                                   : pixelShader_->PlainName();
    std::string errors;
    LinkedProgram* program = shaders_->Program(vs, ps, vertexShader_, pixelShader_, &errors);
    if (!program) {
        // The draw fails in either case; the log entry is made only when there is a message to
        // show.
        if (!errors.empty()) DeviceLog("program link failed: %s", errors.c_str());
        return false;
    }
    // Skips glUseProgram when the lookup returns the program already in use, as happens when a
    // state changes and then changes back.
    if (program != program_) {
        glUseProgram(program->name);
        program_ = program;
    }
    return true;
}

// Fills the cache without making the program current: program_ and the dirty bits stay as they
// were, so it can be called between draws. Errors go to the caller's string and not to the log.
HRESULT Device9::LinkPair(VertexShader9* vertexShader, PixelShader9* pixelShader, std::string* errors)
{
    if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
    // A fixed-function stage needs a declaration to be generated for; link against a plain one.
    static const FixedVertexKey kPlainVertex = [] {
        FixedVertexKey key;
        std::memset(&key, 0, sizeof(key));
        key.hasColor0 = 1;
        key.texCoordSize[0] = 2;
        key.stageCount = 1;
        return key;
    }();
    GLuint vs = vertexShader ? vertexShader->Name() : shaders_->FixedVertex(kPlainVertex);
    // The pixel key still comes from the device's present states, so linking the same pair under
    // other states may produce a different program.
    FixedPixelKey pixelKey = BuildPixelKey();
    pixelKey.flat = 0;   // a compiled vertex stage has smooth colours
    GLuint ps = pixelShader ? pixelShader->Name() : shaders_->FixedPixel(pixelKey);
    return shaders_->Program(vs, ps, vertexShader, pixelShader, errors) ? D3D_OK : D3DERR_INVALIDCALL;
}

// The program must already be in use, because glUniform calls act on the current one. A negative
// location means that the program lacks the uniform, and skipping it also saves computing the
// value.
void Device9::UploadUniforms(LinkedProgram& p)
{
    const auto& loc = p.location;
    // Returns true once per change and program. The version is recorded at that moment, so a block
    // guarded by it has to upload everything in its group.
    auto stale = [&](Group group) {
        if (p.uploaded[group] == versions_[group]) return false;
        p.uploaded[group] = versions_[group];
        return true;
    };
    if (stale(kGroupFixup)) {
        // A width or height of 0 is raised to 1 so that the reciprocals stay finite.
        const float w = static_cast<float>(std::max<DWORD>(viewport_.Width, 1));
        const float h = static_cast<float>(std::max<DWORD>(viewport_.Height, 1));
        // Clip space spans 2 units across the viewport, so 1 / w is half a pixel: 1/640 for a
        // width of 640. This is the offset between Direct3D 9 and GL pixel centres; the -1 goes
        // with the Y flip that ApplyRaster counts on.
        if (loc[kUPosFixup] >= 0) glUniform4f(loc[kUPosFixup], 1.f / w, 1.f / h, -1.f, 0.f);
        if (loc[kUViewport] >= 0)
            glUniform4f(loc[kUViewport], static_cast<float>(viewport_.X), static_cast<float>(viewport_.Y), w, h);
    }
    if (stale(kGroupAlphaFog)) {
        const auto& rs = renderStates_;
        if (loc[kUAlphaTest] >= 0)
            glUniform4f(loc[kUAlphaTest], rs[D3DRS_ALPHATESTENABLE] ? 1.f : 0.f, static_cast<float>(rs[D3DRS_ALPHAFUNC]),
                        static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF), 0.f);
        // Modes 0 to 3 are off and the three table formulas. 4 stands for fog that the vertex
        // stage supplies, chosen when fog is on and the table mode is none.
        float mode = 0.f;
        if (rs[D3DRS_FOGENABLE])
            mode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? static_cast<float>(std::min<DWORD>(rs[D3DRS_FOGTABLEMODE], 3))
                                                         : 4.f;
        if (loc[kUFog] >= 0)
            glUniform4f(loc[kUFog], mode, AsFloat(rs[D3DRS_FOGSTART]), AsFloat(rs[D3DRS_FOGEND]),
                        AsFloat(rs[D3DRS_FOGDENSITY]));
        float color[4];
        ColorToFloats(rs[D3DRS_FOGCOLOR], color);
        if (loc[kUFogColor] >= 0) glUniform4fv(loc[kUFogColor], 1, color);
        if (loc[kUFogParams] >= 0)
            glUniform4f(loc[kUFogParams], AsFloat(rs[D3DRS_FOGSTART]), AsFloat(rs[D3DRS_FOGEND]),
                        AsFloat(rs[D3DRS_FOGDENSITY]), 0.f);
    }
    if (stale(kGroupTransforms)) {
        // Computed once per change and program. The world-view product alone is kept as well
        // because lighting happens in view space, where UploadUniforms also puts the lights.
        const D3DMATRIX worldView = Mul(world_[0], view_);
        const D3DMATRIX wvp = Mul(worldView, projection_);
        // Row-major Direct3D matrices read as GLSL's column-major ones are transposed, which is
        // what makes "M * v" in GLSL equal Direct3D's "v * M".
        if (loc[kUWorldViewProj] >= 0) glUniformMatrix4fv(loc[kUWorldViewProj], 1, GL_FALSE, &wvp._11);
        if (loc[kUWorldView] >= 0) glUniformMatrix4fv(loc[kUWorldView], 1, GL_FALSE, &worldView._11);
        if (loc[kUNormalMatrix] >= 0) {
            // Needed only by programs that have the uniform, so the inverse is not computed for
            // the others.
            const D3DMATRIX normal = NormalMatrix(worldView);
            glUniformMatrix4fv(loc[kUNormalMatrix], 1, GL_FALSE, &normal._11);
        }
    }
    // The eight matrices lie one after another in textureMatrix_, so one call sends them all.
    if (stale(kGroupTexMatrix) && loc[kUTexMatrix] >= 0)
        glUniformMatrix4fv(loc[kUTexMatrix], kMaxTextureStages, GL_FALSE, &textureMatrix_[0]._11);
    // The result depends on the enable mask, the view and projection matrices and the declaration
    // as well as on the planes, so a change to any of these has to bump this group.
    if (stale(kGroupClipPlanes)) {
        if (loc[kUClipPlanes] >= 0) {
            // With shaders the planes are in clip space already; fixed-function planes are in
            // world space and move to clip space through the inverse view-projection.
            float planes[kMaxClipPlanes * 4] = {};
            D3DMATRIX inverse{};
            // Pretransformed vertices are not clipped against user planes; their planes stay zero,
            // which keeps each vertex.
            const bool fixedPretransformed = p.fixedVertex && declaration_ && declaration_->Pretransformed();
            // The inverse is computed only for a generated vertex stage with untransformed
            // vertices. In the other cases world is false and enabled planes are sent unchanged.
            const bool world = p.fixedVertex && !fixedPretransformed && Inverse(Mul(view_, projection_), &inverse);
            for (unsigned i = 0; i < kMaxClipPlanes; ++i) {
                const auto& plane = clipPlanes_[i];
                // The array starts at zero, so a skipped plane goes up as 0, 0, 0, 0. Its distance
                // is then 0 for each vertex and nothing is cut away.
                if (fixedPretransformed || !(renderStates_[D3DRS_CLIPPLANEENABLE] & (1u << i))) continue;
                if (!world) {
                    std::copy(plane.begin(), plane.end(), planes + i * 4);
                    continue;
                }
                // A plane P (column) becomes inverse(VP) * P for row vectors in clip space.
                for (int r = 0; r < 4; ++r)
                    planes[i * 4 + r] = inverse.m[r][0] * plane[0] + inverse.m[r][1] * plane[1] +
                                        inverse.m[r][2] * plane[2] + inverse.m[r][3] * plane[3];
            }
            glUniform4fv(loc[kUClipPlanes], kMaxClipPlanes, planes);
        }
    }
    if (stale(kGroupLights) && loc[kULightDiffuse] >= 0) {
        // The same ascending order and limit of eight as in BuildVertexKey, so that uniform slot n
        // holds the light whose type is in lightType[n].
        std::map<DWORD, const D3DLIGHT9*> enabled;
        for (const auto& [index, slot] : lights_)
            if (slot.enabled) enabled[index] = &slot.light;
        float diffuse[32] = {}, specular[32] = {}, ambient[32] = {}, position[32] = {}, direction[32] = {},
              atten[32] = {}, spot[32] = {};
        int n = 0;
        for (const auto& [index, light] : enabled) {
            if (n >= 8) break;
            // Sixteen bytes are the four floats r, g, b, a of a D3DCOLORVALUE.
            std::memcpy(diffuse + n * 4, &light->Diffuse, 16);
            std::memcpy(specular + n * 4, &light->Specular, 16);
            std::memcpy(ambient + n * 4, &light->Ambient, 16);
            // Lights are moved into view space here, once per change, so the shader need not do it
            // per vertex. A new view matrix makes these values stale too.
            Transform(light->Position, 1.f, view_, position + n * 4);
            Transform(light->Direction, 0.f, view_, direction + n * 4);
            // A directional light has no range, so it gets a value near the largest float, which
            // no distance exceeds.
            atten[n * 4] = light->Type == D3DLIGHT_DIRECTIONAL ? 3.4e38f : light->Range;
            atten[n * 4 + 1] = light->Attenuation0;
            atten[n * 4 + 2] = light->Attenuation1;
            atten[n * 4 + 3] = light->Attenuation2;
            // Theta and Phi are full cone angles, while a shader compares against the angle from
            // the axis, hence the halves. A Phi of 60 degrees gives cos(30) = 0.866. Cosines let
            // it compare dot products directly.
            spot[n * 4] = std::cos(light->Theta * 0.5f);
            spot[n * 4 + 1] = std::cos(light->Phi * 0.5f);
            spot[n * 4 + 2] = light->Falloff;
            ++n;
        }
        // With no light enabled the old values remain in the program, which is harmless as the key
        // then holds a light count of 0.
        if (n > 0) {
            glUniform4fv(loc[kULightDiffuse], n, diffuse);
            if (loc[kULightSpecular] >= 0) glUniform4fv(loc[kULightSpecular], n, specular);
            if (loc[kULightAmbient] >= 0) glUniform4fv(loc[kULightAmbient], n, ambient);
            if (loc[kULightPosition] >= 0) glUniform4fv(loc[kULightPosition], n, position);
            if (loc[kULightDirection] >= 0) glUniform4fv(loc[kULightDirection], n, direction);
            if (loc[kULightAtten] >= 0) glUniform4fv(loc[kULightAtten], n, atten);
            if (loc[kULightSpot] >= 0) glUniform4fv(loc[kULightSpot], n, spot);
        }
    }
    if (stale(kGroupMaterial)) {
        if (loc[kUMatDiffuse] >= 0) glUniform4fv(loc[kUMatDiffuse], 1, &material_.Diffuse.r);
        if (loc[kUMatAmbient] >= 0) glUniform4fv(loc[kUMatAmbient], 1, &material_.Ambient.r);
        if (loc[kUMatSpecular] >= 0) glUniform4fv(loc[kUMatSpecular], 1, &material_.Specular.r);
        if (loc[kUMatEmissive] >= 0) glUniform4fv(loc[kUMatEmissive], 1, &material_.Emissive.r);
        if (loc[kUMatPower] >= 0) glUniform4f(loc[kUMatPower], material_.Power, 0.f, 0.f, 0.f);
        float ambient[4];
        // The global ambient colour is a render state but belongs to this group, so changing
        // D3DRS_AMBIENT has to bump kGroupMaterial.
        ColorToFloats(renderStates_[D3DRS_AMBIENT], ambient);
        if (loc[kUGlobalAmbient] >= 0) glUniform4fv(loc[kUGlobalAmbient], 1, ambient);
    }
    if (stale(kGroupStages)) {
        float factor[4];
        ColorToFloats(renderStates_[D3DRS_TEXTUREFACTOR], factor);
        if (loc[kUTFactor] >= 0) glUniform4fv(loc[kUTFactor], 1, factor);
        if (loc[kUStageConstant] >= 0) {
            // Eight stages of four floats.
            float constants[32];
            for (unsigned stage = 0; stage < kMaxTextureStages; ++stage)
                ColorToFloats(stageStates_[stage][D3DTSS_CONSTANT], constants + stage * 4);
            glUniform4fv(loc[kUStageConstant], kMaxTextureStages, constants);
        }
    }
    if (stale(kGroupVsConst)) {
        // Sends only as many registers as the program declares, not the whole register file,
        // counted in groups of four floats.
        if (loc[kUVsFloat] >= 0) glUniform4fv(loc[kUVsFloat], p.vsFloatCount, vsFloat_.data());
        if (loc[kUVsInt] >= 0) glUniform4iv(loc[kUVsInt], kIntRegisters, vsInt_.data());
        if (loc[kUVsBool] >= 0) glUniform1iv(loc[kUVsBool], kBoolRegisters, vsBool_.data());
    }
    if (stale(kGroupPsConst)) {
        if (loc[kUPsFloat] >= 0) glUniform4fv(loc[kUPsFloat], p.psFloatCount, psFloat_.data());
        if (loc[kUPsInt] >= 0) glUniform4iv(loc[kUPsInt], kIntRegisters, psInt_.data());
        if (loc[kUPsBool] >= 0) glUniform1iv(loc[kUPsBool], kBoolRegisters, psBool_.data());
    }
}

// Brings GL in line with the states marked dirty. Draws and clears share the first part; textures
// follow only for draws. The program and vertex input bits are left for PrepareDraw and the draw
// calls.
void Device9::ApplyState(bool forDraw)
{
    const uint32_t dirty = dirty_;
    if (dirty & kDirtyFramebuffer) ApplyFramebuffer();
    if (dirty & kDirtyViewport) {
        // Y is passed on without flipping it: targets keep their top row first, so row 0 is the
        // top for both Direct3D and this GL image. The scissor below relies on the same layout.
        glViewport(static_cast<GLint>(viewport_.X), static_cast<GLint>(viewport_.Y),
                   static_cast<GLsizei>(viewport_.Width), static_cast<GLsizei>(viewport_.Height));
        glDepthRange(viewport_.MinZ, viewport_.MaxZ);
    }
    if (dirty & kDirtyScissor) {
        if (renderStates_[D3DRS_SCISSORTESTENABLE]) {
            glEnable(GL_SCISSOR_TEST);
            // GL raises an error for a negative size, so an inverted rectangle becomes an empty
            // one that lets no pixel through.
            glScissor(scissor_.left, scissor_.top, std::max(0, scissor_.right - scissor_.left),
                      std::max(0, scissor_.bottom - scissor_.top));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    }
    if (dirty & kDirtyColorMask) {
        static const D3DRENDERSTATETYPE kMasks[kMaxRenderTargets] = {D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1,
                                                                     D3DRS_COLORWRITEENABLE2, D3DRS_COLORWRITEENABLE3};
        for (unsigned i = 0; i < kMaxRenderTargets; ++i) {
            const DWORD m = renderStates_[kMasks[i]];
            // The bits are red, green, blue and alpha from the lowest up: 0x7 writes the colour
            // and keeps the stored alpha.
            glColorMaski(i, (m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
        }
    }
    if (dirty & kDirtyBlend) ApplyBlend();
    if (dirty & kDirtyDepthStencil) ApplyDepthStencil();
    if (dirty & kDirtyRaster) ApplyRaster();
    dirty_ &= ~(kDirtyFramebuffer | kDirtyViewport | kDirtyScissor | kDirtyColorMask | kDirtyBlend |
                kDirtyDepthStencil | kDirtyRaster);
    // The texture bit stays set after a clear, so the next draw still sees it.
    if (!forDraw) return;
    // The second test catches data written into a texture that is already bound, which changes the
    // generation without setting a dirty bit.
    if ((dirty & kDirtyTextures) || g_uploadGeneration != seenUploads_) {
        ApplyTextures();
        dirty_ &= ~kDirtyTextures;
    }
}

// Specifies the attribute arrays of the declaration; stream 0 may be replaced (the "UP" draws).
bool Device9::ApplyVertexInput(const VertexDeclaration9& declaration, GLuint stream0Buffer, UINT stream0Stride)
{
    uint32_t enabled = 0;
    GLuint bound = 0;
    // Puts GL in step with the local variable bound, which starts at 0, so the comparison below
    // holds from the first element on.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (const auto& e : declaration.Elements()) {
        const int location = AttributeLocationForUsage(e.Usage, e.UsageIndex);
        // Elements with a usage that has no attribute location, or one beyond what the context
        // offers, are not passed to the shader.
        if (location < 0 || location >= maxAttributes_) continue;
        const Stream& stream = streams_[e.Stream];
        GLuint buffer;
        UINT stride, offset;
        if (stream0Buffer && e.Stream == 0) {
            buffer = stream0Buffer;
            stride = stream0Stride;
            // The caller's vertices start at the beginning of the buffer, so the stream's own
            // offset does not apply.
            offset = 0;
        } else {
            // Fails before enabledAttributes_ is updated, so that mask keeps describing what GL
            // really has enabled.
            if (!stream.buffer || stream.buffer->Storage().Name() == 0) return false;
            buffer = stream.buffer->Storage().Name();
            stride = stream.stride;
            offset = stream.offset;
        }
        const AttribFormat format = GlAttribFormat(e.Type);
        if (format.size == 0) continue;
        // glVertexAttribPointer records the buffer bound at that moment. Elements of one stream
        // are usually neighbours, so binding on change alone saves most calls.
        if (buffer != bound) {
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            bound = buffer;
        }
        glVertexAttribPointer(static_cast<GLuint>(location), format.size, format.type, format.normalized,
                              static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(offset) + e.Offset));
        // Vertices passed by the caller are always read per vertex, even if stream 0 still has an
        // instancing frequency.
        const UINT frequency = stream0Buffer && e.Stream == 0 ? 1 : stream.frequency;
        // The top two bits are flags and the rest is the count. 0x80000001 gives a divisor of 1,
        // one step per instance, while a stream without the instance flag gets 0, one step per
        // vertex.
        glVertexAttribDivisor(static_cast<GLuint>(location),
                              (frequency & D3DSTREAMSOURCE_INSTANCEDATA) ? (frequency & 0x3FFFFFFFu) : 0);
        enabled |= 1u << location;
    }
    // XOR leaves the arrays whose state differs: going from 0b0101 to 0b0111 enables array 1 and
    // leaves the others alone. Arrays the new declaration lacks are disabled this way.
    const uint32_t changed = enabled ^ enabledAttributes_;
    for (int location = 0; location < kAttribCount; ++location) {
        if (!(changed & (1u << location))) continue;
        if (enabled & (1u << location)) glEnableVertexAttribArray(static_cast<GLuint>(location));
        else glDisableVertexAttribArray(static_cast<GLuint>(location));
    }
    enabledAttributes_ = enabled;
    return true;
}

// Checks that every element the draw reads lies inside its stream's buffer.
bool Device9::CheckStreams(const VertexDeclaration9& declaration, uint64_t firstVertex, uint64_t vertexCount,
                           uint64_t instances) const
{
    for (const auto& e : declaration.Elements()) {
        // Elements the shader cannot receive are not read, so their stream may be unset.
        if (AttributeLocationForUsage(e.Usage, e.UsageIndex) < 0) continue;
        const Stream& stream = streams_[e.Stream];
        if (!stream.buffer) return false;
        const bool perInstance = stream.frequency & D3DSTREAMSOURCE_INSTANCEDATA;
        const uint64_t first = perInstance ? 0 : firstVertex;
        // Rounds up, since a started step still reads a row: 5 instances at a divisor of 2 read (5
        // + 1) / 2 = 3 rows. The maximum avoids a division by zero.
        const uint64_t rows = perInstance ? (instances + (stream.frequency & 0x3FFFFFFFu) - 1) / std::max(1u, stream.frequency & 0x3FFFFFFFu)
                                          : vertexCount;
        if (rows == 0) continue;
        // One byte past the last one read. With stride 32, vertices 10 to 12 and a FLOAT2 at
        // offset 12, it is 12 * 32 + 12 + 8 = 404. The last row counts only up to the end of the
        // element, so a buffer need not hold a full final stride.
        const uint64_t end = stream.offset + (first + rows - 1) * stream.stride + e.Offset + DeclTypeSize(e.Type);
        if (end > stream.buffer->Storage().Size()) return false;
    }
    return true;
}

// Shared start of the draw calls. The order matters: the context must be current before any GL
// call, and the program must be in use before its uniforms are set.
HRESULT Device9::PrepareDraw(const VertexDeclaration9*& declaration)
{
    declaration = CurrentDeclaration();
    if (!declaration) return D3DERR_INVALIDCALL;
    if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
    ApplyState(true);
    // Reads dirty_ again after ApplyState, which leaves this bit alone. On failure the bit stays
    // set, so the next draw tries again.
    if ((dirty_ & kDirtyProgram) || !program_) {
        if (!ApplyProgram()) return D3DERR_INVALIDCALL;
        dirty_ &= ~kDirtyProgram;
        // Clip distances are written by generated stages only (see AppendVertexEpilogue); a
        // plane that is off is also uploaded as zero, which keeps every vertex.
        const uint32_t clip =
            program_->location[kUClipPlanes] >= 0 ? renderStates_[D3DRS_CLIPPLANEENABLE] & 0x3Fu : 0u;
        // Sends only a change. It sits in the program branch because the enable mask is part of
        // the vertex key, so a change to it marks the program dirty.
        if (clip != clipDistances_) {
            for (unsigned plane = 0; plane < kMaxClipPlanes; ++plane) {
                if (clip & (1u << plane)) glEnable(GL_CLIP_DISTANCE0 + plane);
                else glDisable(GL_CLIP_DISTANCE0 + plane);
            }
            clipDistances_ = clip;
        }
    }
    // Runs for each draw; groups whose version the program already has cost one comparison.
    UploadUniforms(*program_);
    return D3D_OK;
}

HRESULT Device9::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount)
{
    CallGuard guard(this);
    UINT vertices = 0;
    GLenum mode = 0;
    // Arguments are checked before the empty and lost cases, so an invalid type fails even with a
    // count of 0.
    if (!VertexCount(PrimitiveType, PrimitiveCount, &vertices, &mode)) return D3DERR_INVALIDCALL;
    if (PrimitiveCount == 0 || lost_) return D3D_OK;
    const VertexDeclaration9* declaration = CurrentDeclaration();
    // The range check precedes any GL work, so a rejected draw leaves GL and the dirty bits
    // untouched.
    if (!declaration || !CheckStreams(*declaration, StartVertex, vertices, 1)) return D3DERR_INVALIDCALL;
    HRESULT hr = PrepareDraw(declaration);
    if (FAILED(hr)) return hr;
    // Sends pending writes of the streams that this declaration uses, so GL reads current data.
    // Streams it does not mention are left for later.
    for (const auto& e : declaration->Elements())
        if (streams_[e.Stream].buffer) streams_[e.Stream].buffer->Storage().Flush();
    // The arrays stay valid from draw to draw while declaration and streams do not change, so most
    // draws skip this.
    if ((dirty_ & kDirtyVertexInput) || !inputValid_) {
        if (!ApplyVertexInput(*declaration, 0, 0)) return D3DERR_INVALIDCALL;
        dirty_ &= ~kDirtyVertexInput;
        inputValid_ = true;
    }
    glDrawArrays(mode, static_cast<GLint>(StartVertex), static_cast<GLsizei>(vertices));
    CountDrawCall();
    // Comes after the GL call and only on success, so skipped and rejected draws do not count as
    // writes to the targets.
    TargetsWritten();
    return D3D_OK;
}

HRESULT Device9::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT, UINT,
                                      UINT startIndex, UINT primCount)
{
    CallGuard guard(this);
    UINT count = 0;
    GLenum mode = 0;
    if (!VertexCount(PrimitiveType, primCount, &count, &mode) || !indices_) return D3DERR_INVALIDCALL;
    if (primCount == 0 || lost_) return D3D_OK;
    const VertexDeclaration9* declaration = CurrentDeclaration();
    if (!declaration) return D3DERR_INVALIDCALL;
    BufferStorage9& ib = indices_->Storage();
    const UINT indexSize = indices_->IndexSize();
    // The sum is made in 64 bits and compared in whole indices: a 100-byte buffer of 16-bit
    // indices holds 50, so a start of 12 with 36 indices passes and a start of 18 does not.
    if (static_cast<uint64_t>(startIndex) + count > ib.Size() / indexSize) return D3DERR_INVALIDCALL;
    // The indices actually read decide the vertex range (the caller's minimum and count are hints).
    uint32_t lowest = 0xFFFFFFFFu, highest = 0;
    const uint8_t* data = ib.Data() + static_cast<size_t>(startIndex) * indexSize;
    if (indexSize == 2) {
        const auto* p = reinterpret_cast<const uint16_t*>(data);
        for (UINT i = 0; i < count; ++i) { lowest = std::min<uint32_t>(lowest, p[i]); highest = std::max<uint32_t>(highest, p[i]); }
    } else {
        const auto* p = reinterpret_cast<const uint32_t*>(data);
        for (UINT i = 0; i < count; ++i) { lowest = std::min(lowest, p[i]); highest = std::max(highest, p[i]); }
    }
    // The base may be negative, so the sum is signed and 64 bits wide. Base -4 with a lowest index
    // of 3 gives -1 and is rejected; a lowest index of 6 gives vertex 2.
    const int64_t first = static_cast<int64_t>(BaseVertexIndex) + lowest;
    if (first < 0) return D3DERR_INVALIDCALL;
    const UINT instanceFrequency = streams_[0].frequency;
    // Stream 0 carries the instance count for the draw when its indexed-data flag is set:
    // 0x40000064 draws 100 instances.
    const UINT instances = (instanceFrequency & D3DSTREAMSOURCE_INDEXEDDATA) ? (instanceFrequency & 0x3FFFFFFFu) : 1;
    // Lowest and highest are both read, hence the + 1: indices 4 to 9 cover 6 vertices.
    if (!CheckStreams(*declaration, static_cast<uint64_t>(first), static_cast<uint64_t>(highest - lowest) + 1, instances))
        return D3DERR_INVALIDCALL;
    HRESULT hr = PrepareDraw(declaration);
    if (FAILED(hr)) return hr;
    for (const auto& e : declaration->Elements())
        if (streams_[e.Stream].buffer) streams_[e.Stream].buffer->Storage().Flush();
    if ((dirty_ & kDirtyVertexInput) || !inputValid_) {
        if (!ApplyVertexInput(*declaration, 0, 0)) return D3DERR_INVALIDCALL;
        dirty_ &= ~kDirtyVertexInput;
        inputValid_ = true;
    }
    const GLuint indexBuffer = ib.Name();
    ib.Flush();
    // The cached name avoids a bind when consecutive draws share an index buffer.
    if (indexBuffer != boundIndexBuffer_) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        boundIndexBuffer_ = indexBuffer;
    }
    const GLenum type = indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // With an index buffer bound, GL takes this pointer as a byte offset into it.
    const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * indexSize);
    if (instances > 1)
        glDrawElementsInstancedBaseVertex(mode, static_cast<GLsizei>(count), type, offset, static_cast<GLsizei>(instances),
                                          BaseVertexIndex);
    else
        // The range read above spares the driver its own scan of the indices on every draw.
        glDrawRangeElementsBaseVertex(mode, lowest, highest, static_cast<GLsizei>(count), type, offset, BaseVertexIndex);
    CountDrawCall();
    TargetsWritten();
    return D3D_OK;
}

HRESULT Device9::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pVertexStreamZeroData,
                                 UINT VertexStreamZeroStride)
{
    CallGuard guard(this);
    UINT vertices = 0;
    GLenum mode = 0;
    // These failures come before the bindings are cleared, so a rejected call leaves stream 0 and
    // the indices as they were.
    if (!VertexCount(PrimitiveType, PrimitiveCount, &vertices, &mode) || !pVertexStreamZeroData ||
        VertexStreamZeroStride == 0)
        return D3DERR_INVALIDCALL;
    // Direct3D leaves stream 0 and the indices unset after a "UP" draw.
    SetStreamSource(0, nullptr, 0, 0);
    // Happens ahead of the empty and lost checks, so the bindings end up unset even when nothing
    // is drawn.
    SetIndices(nullptr);
    if (PrimitiveCount == 0 || lost_) return D3D_OK;
    const VertexDeclaration9* declaration = nullptr;
    HRESULT hr = PrepareDraw(declaration);
    if (FAILED(hr)) return hr;
    // One buffer serves all "UP" draws. Respecifying its whole store lets the driver keep the old
    // contents for draws still in flight, so there is no wait.
    glBindBuffer(GL_ARRAY_BUFFER, upBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(static_cast<size_t>(vertices) * VertexStreamZeroStride),
                 pVertexStreamZeroData, GL_STREAM_DRAW);
    if (!ApplyVertexInput(*declaration, upBuffer_, VertexStreamZeroStride)) return D3DERR_INVALIDCALL;
    // The attribute arrays now point at upBuffer_ with the caller's stride; the next buffered draw
    // has to specify them again.
    dirty_ |= kDirtyVertexInput;
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertices));
    CountDrawCall();
    TargetsWritten();
    return D3D_OK;
}

HRESULT Device9::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                        UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                        const void* pVertexStreamZeroData, UINT VertexStreamZeroStride)
{
    CallGuard guard(this);
    UINT count = 0;
    GLenum mode = 0;
    if (!VertexCount(PrimitiveType, PrimitiveCount, &count, &mode) || !pIndexData || !pVertexStreamZeroData ||
        VertexStreamZeroStride == 0 || (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    // Clears the bindings as DrawPrimitiveUP does, after the arguments have passed.
    SetStreamSource(0, nullptr, 0, 0);
    SetIndices(nullptr);
    if (PrimitiveCount == 0 || lost_) return D3D_OK;
    const UINT indexSize = IndexDataFormat == D3DFMT_INDEX32 ? 4 : 2;
    // Every index must fall inside the vertices the caller handed over.
    const uint64_t vertexEnd = static_cast<uint64_t>(MinVertexIndex) + NumVertices;
    // Runs before PrepareDraw, so a bad index is refused before any GL state changes.
    for (UINT i = 0; i < count; ++i) {
        const uint32_t index = indexSize == 4 ? static_cast<const uint32_t*>(pIndexData)[i]
                                              : static_cast<const uint16_t*>(pIndexData)[i];
        if (index < MinVertexIndex || index >= vertexEnd) return D3DERR_INVALIDCALL;
    }
    const VertexDeclaration9* declaration = nullptr;
    HRESULT hr = PrepareDraw(declaration);
    if (FAILED(hr)) return hr;
    glBindBuffer(GL_ARRAY_BUFFER, upBuffer_);
    // The caller's pointer addresses vertex 0, not the minimum index, so the upload starts there
    // and indices need no adjustment. In the example above 14 vertices are sent, the first four
    // unused.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexEnd * VertexStreamZeroStride), pVertexStreamZeroData,
                 GL_STREAM_DRAW);
    if (!ApplyVertexInput(*declaration, upBuffer_, VertexStreamZeroStride)) return D3DERR_INVALIDCALL;
    dirty_ |= kDirtyVertexInput;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, upIndexBuffer_);
    // Keeps the cached binding true, so the next DrawIndexedPrimitive knows it has to bind its own
    // index buffer.
    boundIndexBuffer_ = upIndexBuffer_;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(static_cast<size_t>(count) * indexSize), pIndexData,
                 GL_STREAM_DRAW);
    // The null pointer is offset 0 in upIndexBuffer_, which holds just this draw's indices.
    glDrawElements(mode, static_cast<GLsizei>(count), indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
    CountDrawCall();
    TargetsWritten();
    return D3D_OK;
}

// Total of draws handed to GL since the process started. Empty, lost and rejected calls are not in
// it, and nothing resets it, so callers measure a span by subtracting two readings.
uint64_t GetDrawCallCount() { return g_drawCalls.load(std::memory_order_relaxed); }

} // namespace bx::d3d9
