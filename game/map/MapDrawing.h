// What the map's graphics share when they draw: binding a strip buffer of a game vertex kind,
// the basic effect's constants, and packed colours.
#pragma once

#include <cstdint>

#include "game/map/IStateMeshGraphic.h"
#include "platform/win32/WinTypes.h"

class CTextureWrapper;
class CVertexBufferWrapper;
struct D3DXMATRIX;

namespace mapdraw {

// Topology (5 triangle strip, 2 line list, 3 line strip, 1 points), the kind's input layout and
// the buffer on stream 0 with the kind's stride; E_FAIL when the buffer is missing or not loaded.
HRESULT BindBuffer(CVertexBufferWrapper* buffer, int32_t kind, int32_t topology = 5);
// One draw of the bound buffer; a failure is logged with the given text.
HRESULT Draw(uint32_t count, uint32_t start, const char* failureText);

// The basic effect's constants (nothing before the effect is ready).
void SetColorize(float r, float g, float b, float a);
void SetColorize(const StateColor& colour);
void SetWorld(const D3DXMATRIX& world);
void SetViewProjection(const D3DXMATRIX& viewProjection);
void SetTexture(CTextureWrapper* texture);   // null or not loaded: none
void BeginTechnique(int32_t technique);
void EndTechnique();
bool EffectReady();

StateColor UnpackColor(uint32_t argb);
// Sampler 0's address mode in u and v: 1 wrap, 2 mirror.
void SetAddressMode(uint32_t mode);

} // namespace mapdraw
