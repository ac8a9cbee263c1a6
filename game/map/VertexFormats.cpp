// The game's vertex format table.
#include "game/map/VertexFormats.h"

namespace {
struct VertexFormat {
    GFXInputElement elements[3];
    int32_t elementCount;
    int32_t stride;
};

// Semantic, semantic index, format code, stream, offset, then the fixed 0, 1, 0.
constexpr VertexFormat kFormats[2] = {
    {{{GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0, 0, 1, 0},
      {GFXDU_NORMAL, 0, GFXEF_FLOAT3, 0, 12, 0, 1, 0},
      {GFXDU_TEXCOORD, 0, GFXEF_FLOAT2, 0, 24, 0, 1, 0}},
     3,
     32},
    {{{GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0, 0, 1, 0},
      {GFXDU_COLOR, 0, GFXEF_COLOR, 0, 12, 0, 1, 0},
      {GFXDU_TEXCOORD, 0, GFXEF_FLOAT2, 0, 16, 0, 1, 0}},
     3,
     24},
};
} // namespace

const GFXInputElement* GetInputLayoutElements(int32_t format) { return kFormats[format].elements; }
int32_t GetInputLayoutElementCount(int32_t format) { return kFormats[format].elementCount; }
int32_t LookupVertexFormatEntry(int32_t format) { return kFormats[format].stride; }
