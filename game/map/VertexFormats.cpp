// The game's vertex format table: the renderer's batch formats are the one source.
#include "game/map/VertexFormats.h"

#include "engine/render/BatchBuffer.h"

const GFXInputElement* GetInputLayoutElements(int32_t format) { return BX::VertexKindElements(format); }
int32_t GetInputLayoutElementCount(int32_t /*format*/) { return BX::kVertexKindElementCount; }
int32_t LookupVertexFormatEntry(int32_t format) { return static_cast<int32_t>(BX::VertexKindStride(format)); }
