// The vertex layouts, technique names and draw sizes of the instanced model batches.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/GFXTypes.h"

enum class ModelBatchLayout : int32_t { kHardwareSkinned = 0, kHardwareUnskinned, kShaderSkinned, kShaderUnskinned };

inline constexpr uint32_t kModelBatchCapacity = 512;          // instances a batch holds before overflowing
inline constexpr uint32_t kModelBatchInstanceStride = 100;     // the per-instance stream of hardware instancing
inline constexpr uint32_t kShaderInstancesPerDraw = 21;        // the effect's constant arrays hold 21 copies
inline constexpr uint32_t kModelBatchBufferLimit = 0x4000000;  // bytes of replicated geometry at most

// The layout's elements, ending with the end marker; *count (optional) receives the count
// without the marker.
const GFXInputElement* ModelBatchLayoutElements(ModelBatchLayout layout, int32_t* count);
// "ModelBatchVertDecl_HardwareSkinned" and so on: the resource manager's name of the layout.
const char* ModelBatchLayoutName(ModelBatchLayout layout);
// The bytes of one vertex of the stream (the sum of its elements' sizes).
uint32_t ModelBatchLayoutStride(ModelBatchLayout layout, int32_t stream);
uint32_t InputElementSize(int32_t format);
ModelBatchLayout ChooseModelBatchLayout(bool hardware, bool skinned);

// "Diffuse", "DiffuseSpecularNormal", ... or "" from the maps a model has.
std::string ModelBatchPermutation(bool diffuse, bool specular, bool normal);
// "HWBatching_DiffuseNormal20", "SHBatching20", ...; without the version suffix when asked.
std::string ModelBatchTechniqueName(bool hardware, bool diffuse, bool specular, bool normal, bool withVersion = true);

// The copies of a merged model of mergedVertices vertices of vertexSize bytes that one shader-
// instancing draw holds: at most 21, within the buffer limit and 16-bit indices; 0 when not one fits.
uint32_t ModelBatchInstancesPerDraw(uint32_t vertexSize, uint32_t mergedVertices);
