// MT19937 random number generator of the game rules, seeded by the 69069 rule.
#pragma once

#include <cstdint>

class MersenneTwister {
public:
    static constexpr uint32_t kDefaultSeed = 4357;   // used by a first draw without Seed

    MersenneTwister() = default;

    void Seed(unsigned long seed);                    // only the low 32 bits count
    // 0 when n is 0 (no output consumed); otherwise the next tempered output modulo n.
    unsigned long RandomBelow(unsigned long n);
    // The next tempered 32-bit output.
    uint32_t NextUInt32();
    unsigned long GetSeed() const { return m_seed; }

private:
    void Regenerate();

    uint32_t m_seed = 1;
    uint32_t m_state[624] = {};
    uint32_t m_index = 625;                           // 625: never seeded
};

// The one generator of the game rules (constructed unseeded before the program starts). Values
// that become game state are drawn only from it, in code that runs on both machines in order.
MersenneTwister& GlobalMersenneTwister();
// The second generator, for cosmetic draws only (sound variants, wordings, icon facing): drawing
// from it never moves the game rules' sequence.
MersenneTwister& CosmeticMersenneTwister();
