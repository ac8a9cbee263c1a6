// MT19937 with the 69069 seeding rule; the same seed gives the same sequence everywhere.
#include "engine/foundation/MersenneTwister.h"

namespace {
// Produces 32-bit random numbers from 624 state words. Seed fills the state and marks it used up;
// NextUInt32 calls Regenerate when no word is left, then tempers one word per call. The two shared
// generators keep separate states.
constexpr int kN = 624;
constexpr int kM = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpper = 0x80000000u;
constexpr uint32_t kLower = 0x7FFFFFFFu;
}  // namespace

void MersenneTwister::Seed(unsigned long seed)
{
    m_state[0] = static_cast<uint32_t>(seed);
    for (int i = 1; i < kN; ++i) m_state[i] = m_state[i - 1] * 69069u;
    m_index = kN;
    m_seed = static_cast<uint32_t>(seed);
}

void MersenneTwister::Regenerate()
{
    for (int k = 0; k < kN; ++k) {
        // Works in place: from k = 227 on, (k + 397) % 624 points at words already renewed in this
        // pass, so the order of the loop matters.
        const uint32_t y = (m_state[k] & kUpper) | (m_state[(k + 1) % kN] & kLower);
        m_state[k] = m_state[(k + kM) % kN] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    }
    m_index = 0;
}

uint32_t MersenneTwister::NextUInt32()
{
    if (m_index >= kN) {
        // Seed leaves the index at 624, so this happens once at most.
        if (m_index == kN + 1) Seed(kDefaultSeed);
        Regenerate();
    }
    uint32_t y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

unsigned long MersenneTwister::RandomBelow(unsigned long n)
{
    if (n == 0) return 0;
    return NextUInt32() % n;
}

MersenneTwister& GlobalMersenneTwister()
{
    static MersenneTwister generator;
    return generator;
}

MersenneTwister& CosmeticMersenneTwister()
{
    static MersenneTwister generator;
    return generator;
}
