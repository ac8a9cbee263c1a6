// Small geometry and number helpers.
#include "engine/scene/GeometryHelpers.h"

#include <cmath>

#include "engine/foundation/MersenneTwister.h"

// Small free functions that keep no state of their own; the rectangle ones work through pointers
// that must not be null, and the random float advances the shared cosmetic generator.
int32_t CompareAtDecimals(float a, float b, uint32_t digits)
{
    const float scale = std::pow(10.0f, static_cast<float>(digits));
    // At 2 digits, 1.239 and 1.231 both truncate to 123 and give 0.
    return static_cast<int32_t>(std::trunc(a * scale)) - static_cast<int32_t>(std::trunc(b * scale));
}

FloatRect* ToFloatRect(FloatRect* out, const RECT* in)
{
    out->left = static_cast<float>(in->left);
    out->top = static_cast<float>(in->top);
    out->right = static_cast<float>(in->right);
    out->bottom = static_cast<float>(in->bottom);
    return out;
}

FloatRect* CopyFloatRect(FloatRect* out, const FloatRect* in)
{
    *out = *in;
    return out;
}

void ToIntRect(RECT* out, const FloatRect* in)
{
    out->left = static_cast<LONG>(in->left);
    out->top = static_cast<LONG>(in->top);
    out->right = static_cast<LONG>(in->right);
    out->bottom = static_cast<LONG>(in->bottom);
}

FloatRect* OffsetFloatRect(FloatRect* rect, float dx, float dy)
{
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return rect;
}

int32_t RoundHalfAway(double x)
{
    // The sign picks the branch: floor(x + 0.5) alone would turn -2.5 into -2.
    return static_cast<int32_t>(x >= 0.0 ? std::floor(x + 0.5) : std::ceil(x - 0.5));
}

float AngleFromComponents(float x, float y)
{
    const float ax = std::fabs(x), ay = std::fabs(y);
    // Tested before the divisions, so neither ratio has a zero divisor; (0, 0) also ends here,
    // giving 3 pi / 2.
    if (ax < 0.00001f) return y > 0.0f ? 1.5707964f : 4.712389f;
    if (ay < 0.00001f) return x > 0.0f ? 0.0f : 3.1415927f;
    const float g = ay / ax, h = ax / ay;
    float octant;
    // For (1, 2), h is 0.5 and octant 1.5, scaled below to about 1.178 radians.
    if (x > 0.0f && y > 0.0f) octant = ax >= ay ? g : 2.0f - h;
    else if (y > 0.0f) octant = ax < ay ? 2.0f + h : 4.0f - g;
    else if (x <= 0.0f) octant = ax > ay ? 4.0f + g : 6.0f - h;
    else octant = ax > ay ? 8.0f - g : 6.0f + h;
    return octant * (0.25f * 3.1415927f);
}

float RandomFloatInRange(float low, float high)
{
    const unsigned long draw = CosmeticMersenneTwister().RandomBelow(32768);   // 15 bits, as rand()
    // Dividing by 32767, the largest draw, lets the result reach high as well as low.
    return low + (high - low) * static_cast<float>(static_cast<double>(draw) / 32767.0);
}
