// The instanced model batches' vertex layouts, technique names and draw sizes.
#include "engine/scene/ModelBatchLayouts.h"

namespace {

// Fills the trailing fields from the stream number: stream 0 ends in 0, 1, 0 and any other stream
// in 0, 0, 1. Offsets are given by hand, so changing a format means moving each later offset of
// the same stream.
constexpr GFXInputElement E(int32_t usage, int32_t index, int32_t format, int32_t stream, int32_t offset)
{
    return {usage, index, format, stream, offset, 0, stream == 0 ? 1 : 0, stream == 0 ? 0 : 1};
}

// The per-instance stream: world columns 1-3, inverse-world columns 1-3, alpha.
#define BX_INSTANCE_STREAM                                                                                     \
    E(GFXDU_TEXCOORD, 1, GFXEF_FLOAT4, 1, 0), E(GFXDU_TEXCOORD, 2, GFXEF_FLOAT4, 1, 16),                       \
        E(GFXDU_TEXCOORD, 3, GFXEF_FLOAT4, 1, 32), E(GFXDU_TEXCOORD, 4, GFXEF_FLOAT4, 1, 48),                  \
        E(GFXDU_TEXCOORD, 5, GFXEF_FLOAT4, 1, 64), E(GFXDU_TEXCOORD, 6, GFXEF_FLOAT4, 1, 80),                  \
        E(GFXDU_TEXCOORD, 7, GFXEF_FLOAT1, 1, 96)

// Stream 0 takes 88 bytes a vertex, the last element being 12 bytes at offset 76. Stream 1 takes
// 100 bytes an instance: six FLOAT4 and one FLOAT1.
constexpr GFXInputElement kHardwareSkinned[] = {
    E(GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0),   E(GFXDU_BLENDWEIGHT, 0, GFXEF_FLOAT3, 0, 12),
    E(GFXDU_BLENDINDICES, 0, GFXEF_COLOR, 0, 24), E(GFXDU_NORMAL, 0, GFXEF_FLOAT3, 0, 28),
    E(GFXDU_COLOR, 0, GFXEF_FLOAT4, 0, 40),     E(GFXDU_TEXCOORD, 0, GFXEF_FLOAT2, 0, 56),
    E(GFXDU_TANGENT, 0, GFXEF_FLOAT3, 0, 64),   E(GFXDU_BINORMAL, 0, GFXEF_FLOAT3, 0, 76),
    BX_INSTANCE_STREAM,                         GFX_INPUT_ELEMENT_END};
// Without blend data and vertex colour, stream 0 shrinks to 56 bytes; the instance stream is the
// same as in the skinned layout.
constexpr GFXInputElement kHardwareUnskinned[] = {
    E(GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0), E(GFXDU_NORMAL, 0, GFXEF_FLOAT3, 0, 12),
    E(GFXDU_TEXCOORD, 0, GFXEF_FLOAT2, 0, 24), E(GFXDU_TANGENT, 0, GFXEF_FLOAT3, 0, 32),
    E(GFXDU_BINORMAL, 0, GFXEF_FLOAT3, 0, 44), BX_INSTANCE_STREAM,
    GFX_INPUT_ELEMENT_END};
// Has no second stream. The colour is packed into 4 bytes instead of 16, which moves the elements
// after it forward, and a single float in TEXCOORD 1 closes the vertex at 80 bytes.
constexpr GFXInputElement kShaderSkinned[] = {
    E(GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0),     E(GFXDU_BLENDWEIGHT, 0, GFXEF_FLOAT3, 0, 12),
    E(GFXDU_BLENDINDICES, 0, GFXEF_COLOR, 0, 24), E(GFXDU_NORMAL, 0, GFXEF_FLOAT3, 0, 28),
    E(GFXDU_COLOR, 0, GFXEF_COLOR, 0, 40),        E(GFXDU_TEXCOORD, 0, GFXEF_FLOAT2, 0, 44),
    E(GFXDU_TANGENT, 0, GFXEF_FLOAT3, 0, 52),     E(GFXDU_BINORMAL, 0, GFXEF_FLOAT3, 0, 64),
    E(GFXDU_TEXCOORD, 1, GFXEF_FLOAT1, 0, 76),    GFX_INPUT_ELEMENT_END};
// The same five leading elements as the hardware unskinned layout at the same offsets, plus the
// TEXCOORD 1 float: 60 bytes in all.
constexpr GFXInputElement kShaderUnskinned[] = {
    E(GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0),  E(GFXDU_NORMAL, 0, GFXEF_FLOAT3, 0, 12),
    E(GFXDU_TEXCOORD, 0, GFXEF_FLOAT2, 0, 24), E(GFXDU_TANGENT, 0, GFXEF_FLOAT3, 0, 32),
    E(GFXDU_BINORMAL, 0, GFXEF_FLOAT3, 0, 44), E(GFXDU_TEXCOORD, 1, GFXEF_FLOAT1, 0, 56),
    GFX_INPUT_ELEMENT_END};
#undef BX_INSTANCE_STREAM

// Takes the array by reference so its length is known at compile time, and leaves out the end
// marker: the seven entries of kShaderUnskinned count as 6.
template <size_t N>
constexpr int32_t CountOf(const GFXInputElement (&)[N])
{
    return static_cast<int32_t>(N) - 1;
}

} // namespace

// Starts from the unskinned shader layout, which therefore also answers for a value outside the
// enum. The arrays are static, so the caller must not free them, and the end marker lets a caller
// pass null for the count.
const GFXInputElement* ModelBatchLayoutElements(ModelBatchLayout layout, int32_t* count)
{
    const GFXInputElement* elements = kShaderUnskinned;
    int32_t n = CountOf(kShaderUnskinned);
    switch (layout) {
    case ModelBatchLayout::kHardwareSkinned: elements = kHardwareSkinned, n = CountOf(kHardwareSkinned); break;
    case ModelBatchLayout::kHardwareUnskinned: elements = kHardwareUnskinned, n = CountOf(kHardwareUnskinned); break;
    case ModelBatchLayout::kShaderSkinned: elements = kShaderSkinned, n = CountOf(kShaderSkinned); break;
    case ModelBatchLayout::kShaderUnskinned: break;
    }
    if (count) *count = n;
    return elements;
}

const char* ModelBatchLayoutName(ModelBatchLayout layout)
{
    switch (layout) {
    case ModelBatchLayout::kHardwareSkinned: return "ModelBatchVertDecl_HardwareSkinned";
    case ModelBatchLayout::kHardwareUnskinned: return "ModelBatchVertDecl_HardwareUnskinned";
    case ModelBatchLayout::kShaderSkinned: return "ModelBatchVertDecl_ShaderSkinned";
    case ModelBatchLayout::kShaderUnskinned: break;
    }
    return "ModelBatchVertDecl_ShaderUnskinned";
}

// Size in bytes of one element. An unlisted format gives 0 and so adds nothing to a stride; a
// format newly used in a layout must be listed here first.
uint32_t InputElementSize(int32_t format)
{
    switch (format) {
    case GFXEF_FLOAT1: case GFXEF_COLOR: case GFXEF_UBYTE4: case GFXEF_UBYTE4N: case GFXEF_SHORT2: case GFXEF_SHORT2N:
    case GFXEF_USHORT2N: case GFXEF_UDEC3: case GFXEF_DEC3N: case GFXEF_HALF2: return 4;
    case GFXEF_FLOAT2: case GFXEF_SHORT4: case GFXEF_SHORT4N: case GFXEF_USHORT4N: case GFXEF_HALF4: return 8;
    case GFXEF_FLOAT3: return 12;
    case GFXEF_FLOAT4: return 16;
    default: return 0;
    }
}

// Adds up sizes and ignores the offsets, so the result is right only while a stream's elements
// follow each other without gaps. The shader layouts have nothing in stream 1 and give 0 for it.
uint32_t ModelBatchLayoutStride(ModelBatchLayout layout, int32_t stream)
{
    uint32_t size = 0;
    for (const GFXInputElement* e = ModelBatchLayoutElements(layout, nullptr); e->usage != -1; ++e)
        if (e->stream == stream) size += InputElementSize(e->format);
    return size;
}

ModelBatchLayout ChooseModelBatchLayout(bool hardware, bool skinned)
{
    if (hardware) return skinned ? ModelBatchLayout::kHardwareSkinned : ModelBatchLayout::kHardwareUnskinned;
    return skinned ? ModelBatchLayout::kShaderSkinned : ModelBatchLayout::kShaderUnskinned;
}

// The order of the parts is fixed, because the result becomes part of a technique name: diffuse
// and normal give "DiffuseNormal", and no textures give an empty string.
std::string ModelBatchPermutation(bool diffuse, bool specular, bool normal)
{
    std::string name = diffuse ? "Diffuse" : "";
    if (specular) name += "Specular";
    if (normal) name += "Normal";
    return name;
}

// For example, shader batching with diffuse and normal textures and the version gives
// "SHBatching_DiffuseNormal20". With no textures the underscore goes too, leaving "HWBatching" or
// "SHBatching".
std::string ModelBatchTechniqueName(bool hardware, bool diffuse, bool specular, bool normal, bool withVersion)
{
    const std::string permutation = ModelBatchPermutation(diffuse, specular, normal);
    std::string name = hardware ? "HWBatching" : "SHBatching";
    if (!permutation.empty()) name += "_" + permutation;
    if (withVersion) name += "20";
    return name;
}

// Starts from the fixed maximum and lowers it until the copies fit both the buffer limit and 65535
// vertices, the reach of 16-bit indices. With 3000 merged vertices the second limit allows at most
// 21 copies, since 22 would need 66000. A result of 0 means that not even one copy fits, as with
// 70000 vertices; an empty mesh keeps the maximum.
uint32_t ModelBatchInstancesPerDraw(uint32_t vertexSize, uint32_t mergedVertices)
{
    // Widened before multiplying, since the product of two 32-bit values could wrap and pass the
    // limit check.
    const uint64_t copyBytes = static_cast<uint64_t>(vertexSize) * mergedVertices;
    uint64_t count = kShaderInstancesPerDraw;
    // The test for zero also guards the division. A single copy larger than the limit divides to
    // 0.
    if (copyBytes && copyBytes * kShaderInstancesPerDraw > kModelBatchBufferLimit) count = kModelBatchBufferLimit / copyBytes;
    while (count > 0 && count * mergedVertices > 0xFFFF) --count;
    return static_cast<uint32_t>(count);
}
