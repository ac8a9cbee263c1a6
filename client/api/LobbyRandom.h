// The library's own random generator for the lobby's choices (the quick match's order of the
// listed games); the game's 15-bit generator is left to the game state.
#pragma once

#include <cstdint>
#include <vector>

// Positions 0 to n-1 in a uniformly random order (each position, from the second on, exchanged
// with a uniformly chosen earlier or equal one). Any thread.
std::vector<uint32_t> ShuffledPositions(uint32_t n);
// Restarts the generator from the seed (tests); it starts from the system's entropy otherwise.
void SeedLobbyRandom(uint32_t seed);
