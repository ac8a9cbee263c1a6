// The lobby's random generator: a Mersenne twister behind a lock, seeded once from the system.
#include "client/api/LobbyRandom.h"

#include <mutex>
#include <random>

namespace {

// Keeps one engine and its lock together for the whole process; shuffling and reseeding both reach
// it through Shared and hold the lock while they use it.
struct Generator {
    std::mutex lock;
    std::mt19937 engine{std::random_device{}()};
};

Generator& Shared()
{
    // Built on the first call, and C++ lets only one thread do that; later use of the engine still
    // needs the lock.
    static Generator generator;
    return generator;
}

} // namespace

std::vector<uint32_t> ShuffledPositions(uint32_t n)
{
    std::vector<uint32_t> order(n);
    for (uint32_t i = 0; i < n; ++i)
        order[i] = i;
    Generator& generator = Shared();
    std::lock_guard<std::mutex> hold(generator.lock);
    // For n = 3 there are 2 choices, then 3, which gives the 6 possible orders equal chances. With
    // n of 0 or 1 nothing is drawn.
    for (uint32_t i = 1; i < n; ++i) {
        std::uniform_int_distribution<uint32_t> pick(0, i);
        std::swap(order[i], order[pick(generator.engine)]);
    }
    return order;
}

void SeedLobbyRandom(uint32_t seed)
{
    Generator& generator = Shared();
    std::lock_guard<std::mutex> hold(generator.lock);
    generator.engine.seed(seed);
}
