// Sums of campaign amounts that stop at the ends of the 32-bit range instead of wrapping: funds,
// stamina, capital and clout may come from a peer's record or a saved game. And whole numbers
// made from floats that may come from there too (a plain cast of a value out of range is
// undefined).
#pragma once

#include <cstdint>
#include <limits>

inline int32_t SaturatingAdd(int32_t a, int32_t b)
{
    int32_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}

inline int32_t SaturatingSub(int32_t a, int32_t b)
{
    int32_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}

// The float truncated towards zero as an Int: NaN gives 0, values beyond the Int's range its
// nearest end.
template <typename Int>
Int SaturatingCast(double v)
{
    if (!(v == v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    if (v >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

// Far beyond any poll, awareness, stance or score the campaign computes, far below what a sum
// of a few of them could overflow.
constexpr int32_t kMaxScoreMagnitude = 1000000;

// The float truncated towards zero within -bound..bound (NaN gives 0): for scores that are added
// to and negated afterwards.
inline int32_t BoundedWhole(double v, int32_t bound)
{
    if (!(v == v)) return 0;
    if (v > bound) return bound;
    if (v < -bound) return -bound;
    return static_cast<int32_t>(v);
}
