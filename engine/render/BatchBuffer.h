// The vertex-buffer steps the line, quad and strip batches share: the named dynamic buffer,
// its upload and the one draw call over the game's vertex formats.
#pragma once

#include <cstdint>

#include "engine/render/GFXTypes.h"

class CVertexBufferWrapper;

namespace BX {

// The two game vertex kinds: 0 position, normal, texture (32 bytes); 1 position, ARGB colour,
// texture (24 bytes).
struct Vertex0 {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
struct Vertex1 {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(Vertex0) == 32 && sizeof(Vertex1) == 24);

// The one table of the game's vertex formats (the map display and the draw manager's input
// layouts read it through here).
inline constexpr int32_t kVertexKindElementCount = 3;
uint32_t VertexKindStride(int32_t kind);
// The kind's element list (three elements, then the end record) and its input-layout name
// "BX::Vertex %d"; the draw manager creates the layouts under these names.
const GFXInputElement* VertexKindElements(int32_t kind);

namespace batch {

// "<prefix>%02d" with the instance, from the resource manager (usage flags 0, create and
// defer); its vertex capacity is set. Null without a resource manager.
CVertexBufferWrapper* AcquireBuffer(const char* prefix, int32_t instance, uint32_t bytes, int32_t usage,
                                    int32_t capacity);
// Maps (waiting), copies count × stride bytes and records count as the buffer's vertex count;
// 1 on success, 0 when the buffer is missing or not loaded or the map fails.
int Upload(CVertexBufferWrapper* buffer, int32_t mapMode, const void* data, int32_t count, uint32_t stride);
// Topology, the kind's layout, stream 0 and one draw of count vertices from the first; the
// draw's result (E_FAIL when the buffer is missing or not loaded or nothing can be bound).
HRESULT Draw(CVertexBufferWrapper* buffer, int32_t topology, int32_t kind, int32_t count, int32_t first = 0);

} // namespace batch
} // namespace BX
