// Pixel counts the screens' draw tests read from a frame copied back as one 32-bit word a pixel
// (red in the low byte).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ui/MWin.h"

namespace screenpixels {

// All three channels above 0xC0: parchment, cream, white.
inline bool IsLight(uint32_t p)
{
    return (p & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && ((p >> 16) & 0xFF) > 0xC0;
}

// How many pixels along the middle row of the control's rectangle are light: a field box or
// panel drawn behind the control's text.
inline int LightAcrossMiddle(const std::vector<uint32_t>& pixels, int width, int height, MWin* control)
{
    if (!control) return 0;
    const POINT at = control->LocalToScreen(0, 0);
    const int y = at.y + control->GetHeight() / 2;
    if (y < 0 || y >= height) return 0;
    int n = 0;
    for (int x = std::max<int>(0, at.x); x < std::min<int>(width, at.x + control->GetWidth()); ++x)
        n += IsLight(pixels[size_t(y) * width + x]);
    return n;
}

}  // namespace screenpixels
