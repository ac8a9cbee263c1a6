// The first pause of a render thread a test has just started.
#pragma once

#include <chrono>
#include <thread>

#include "engine/foundation/CThread.h"
#include "engine/render/DrawManagerThread.h"

namespace bxtest {

// True once the thread made its device (or failed to) and waits in its first pause. A pause
// waits only the thread layer's limit, and making the device under a sanitizer on a busy
// machine can take longer than that; so the wait for the device comes first, bounded by
// `limit`, and the pause keeps its own limit for the short step after it.
inline bool PauseStartedGfxThread(CThread* thread, std::chrono::seconds limit = std::chrono::seconds(120))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (GetGfxThreadInitResult() == kGfxInitPending) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return thread->Pause() != 0;
}

} // namespace bxtest
