// The per-thread 15-bit linear congruential generator behind rand()/srand().
#include "platform/win32/Random.h"

#include <cstdint>

namespace {
thread_local uint32_t t_state = 1;
}

int bx_rand()
{
    t_state = t_state * 214013u + 2531011u;
    return static_cast<int>((t_state >> 16) & 0x7FFF);
}

void bx_srand(unsigned int seed)
{
    t_state = seed;
}
