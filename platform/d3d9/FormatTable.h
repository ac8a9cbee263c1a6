// What each Direct3D 9 format is in memory and how it is held in OpenGL.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d9/D3D9Types.h"

namespace bx::d3d9 {

// One row per format. The locked memory layout is always Direct3D's; glFormat/glType read that
// layout directly (no conversion pass), and the swizzle fills channels Direct3D defines and
// GL lacks (luminance, alpha-only, X8 channels).
struct FormatInfo {
    D3DFORMAT format;
    uint32_t bytesPerBlock;   // bytes per pixel, or per 4x4 block when compressed
    bool compressed;          // 4x4 blocks (DXT1..DXT5)
    bool depth;               // a depth or depth-stencil format
    uint32_t stencilBits;
    uint32_t glInternal;      // 0: GL cannot hold the format
    uint32_t glFormat;
    uint32_t glType;
    int swizzle[4];           // GL_RED.. GL_ONE per output channel
    bool renderable;          // may be a colour render target
};

// The row for a format, or null for an unknown value.
const FormatInfo* FindFormat(D3DFORMAT format);
// True when a resource of the format can be created (the GL side can hold it).
bool IsFormatSupported(D3DFORMAT format);
// Bytes of one row of `width` pixels (of 4-pixel block rows for compressed formats).
uint32_t RowPitch(const FormatInfo& info, uint32_t width);
// Number of rows in memory for `height` pixels (block rows for compressed formats).
uint32_t RowCount(const FormatInfo& info, uint32_t height);
// Bytes of a whole width x height image.
size_t ImageSize(const FormatInfo& info, uint32_t width, uint32_t height);

} // namespace bx::d3d9
