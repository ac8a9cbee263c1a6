// The 15-bit random generator that the game's rules were written for, in place of the C
// library's rand(): state = state * 214013 + 2531011 (mod 2^32), result = (state >> 16) &
// 0x7FFF, RAND_MAX 32767, one state per thread starting at 1; srand sets the calling thread's
// state. Code that includes this header and writes rand()/srand() gets this generator; the C
// library's own rand() is never called.
#pragma once

#include <cstdlib>
#include <stdlib.h>

int bx_rand();
void bx_srand(unsigned int seed);

namespace std {
using ::bx_rand;
using ::bx_srand;
}

#undef RAND_MAX
#define RAND_MAX 32767
#define rand bx_rand
#define srand bx_srand
