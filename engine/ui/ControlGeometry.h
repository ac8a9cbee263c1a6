// The small vertex buffers controls draw besides their pictures (a dial's pointer, a tool tip's
// box and border, an entry field's highlight): made by name, refilled through a render task.
#pragma once

#include <cstdint>

#include "engine/render/TextureTileVertex.h"

class CVertexBufferWrapper;

// A buffer of four 40-byte vertices under the name, with one reference for the caller; null
// without a resource manager.
CVertexBufferWrapper* MakeQuadBuffer(const char* name);
// Queues a task that copies the vertices into the buffer; nothing without a draw manager.
void UpdateQuadBuffer(CVertexBufferWrapper* buffer, const TextureTileVertex* vertices, int32_t count);
// A vertex at (x, y) in the colour (ARGB split into floats 0..1), z 0, rhw 1.
void SetColouredVertex(TextureTileVertex* v, float x, float y, uint32_t argb, float u, float vv);
