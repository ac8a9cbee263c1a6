// What the stand-in effect-script objects counted.
#pragma once

#include <atomic>
#include <cstdint>

namespace bxtest {

struct DXSASCounts {
    void Reset()
    {
        alive = 0;
        engineClears = screenSizeUpdates = textureApplies = 0;
        lastExtra = 0;
    }
    std::atomic<int> alive{0};   // objects are made and freed on two threads
    int engineClears = 0;        // immediate clears
    int screenSizeUpdates = 0;
    int textureApplies = 0;
    intptr_t lastExtra = 0;
};
DXSASCounts& DXSASCalls();

} // namespace bxtest
