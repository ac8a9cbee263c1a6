// The texts the overlay's matchmaking window stand-in was asked to show.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace clienttest {

struct MatchmakingTexts {
    std::mutex lock;
    std::vector<std::u16string> shown;
    void Clear()
    {
        std::lock_guard<std::mutex> hold(lock);
        shown.clear();
    }
    std::vector<std::u16string> Copy()
    {
        std::lock_guard<std::mutex> hold(lock);
        return shown;
    }
};

MatchmakingTexts& MatchmakingWindowTexts();

} // namespace clienttest
