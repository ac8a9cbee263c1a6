// Small geometry and number helpers of the scenes and controls: rectangle conversions, rounding,
// comparison at a number of decimals, an angle from two components and a cosmetic random float.
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

// A rectangle of float sides (the integer one is RECT).
struct FloatRect {
    float left, top, right, bottom;
};

// (a x 10^digits truncated toward zero) - (b x 10^digits truncated toward zero): 0 when the two
// agree to that many decimals.
int32_t CompareAtDecimals(float a, float b, uint32_t digits);
FloatRect* ToFloatRect(FloatRect* out, const RECT* in);
FloatRect* CopyFloatRect(FloatRect* out, const FloatRect* in);
// Each side truncated toward zero.
void ToIntRect(RECT* out, const FloatRect* in);
FloatRect* OffsetFloatRect(FloatRect* rect, float dx, float dy);
// Halves are rounded away from zero: 2.5 gives 3, -2.5 gives -3.
int32_t RoundHalfAway(double x);
// The direction angle of (x, y) in [0, 2 pi), piecewise linear in the ratio of the smaller to the
// larger component within each 45-degree octant (exact on the axes and the diagonals).
float AngleFromComponents(float x, float y);
// A value between low and high (either order) from the cosmetic generator: never a draw of the
// game rules' sequence.
float RandomFloatInRange(float low, float high);
