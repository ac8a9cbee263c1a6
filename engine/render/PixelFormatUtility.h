// Small pixel-format and material utilities: the channel masks of 16-bit back buffers, the
// channel widths recorded for the video-to-texture copy, filling a texture with one value,
// and the default material.
#pragma once

#include <cstdint>

#include "platform/d3d9/D3D9Types.h"
#include "platform/win32/WinTypes.h"

class IGFXTexture;

// Engine format 23: 5-6-5; 24 and 25: 5-5-5; anything else 8-8-8. Returns 0.
HRESULT GetChannelMasks(uint32_t* red, uint32_t* green, uint32_t* blue, int32_t backBufferFormat);
// Records the red and green widths of the masks (none of them 0) and logs the format line.
void SetPixelFormatMasks(uint32_t red, uint32_t green, uint32_t blue);
// The widths SetPixelFormatMasks recorded (5 until then).
uint32_t GetPixelFormatRedBits();
uint32_t GetPixelFormatGreenBits();
// Writes value (its low bytes, as many as a texel holds) into width x height texels of level 0;
// the lock's code, E_FAIL without texture, E_INVALIDARG for compressed or wider-than-32-bit texels.
HRESULT FillTexture(IGFXTexture* texture, uint32_t ignored, uint32_t width, uint32_t height, uint32_t value);
// Diffuse and ambient white, specular and emissive black, power 0.
void InitDefaultMaterial(D3DMATERIAL9* material);
