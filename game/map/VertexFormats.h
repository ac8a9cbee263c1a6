// The two vertex formats of the game's own geometry: their element lists (from which the draw
// manager makes the input layouts "BX::Vertex 0" and "BX::Vertex 1") and their strides.
#pragma once

#include <cstdint>

#include "engine/render/GFXTypes.h"

// Format 0: position, normal, texture coordinate (32 bytes). Format 1: position, packed colour,
// texture coordinate (24 bytes). The look-ups take only 0 or 1 and check nothing.
const GFXInputElement* GetInputLayoutElements(int32_t format);
int32_t GetInputLayoutElementCount(int32_t format);   // 3
int32_t LookupVertexFormatEntry(int32_t format);      // the stride in bytes
