// Sums of campaign amounts that stop at the ends of the 32-bit range instead of wrapping: funds,
// stamina, capital and clout may come from a peer's record or a saved game.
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
