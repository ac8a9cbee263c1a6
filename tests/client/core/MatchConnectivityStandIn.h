// The match connectivity stand-in of the game-in-play tests (MatchConnectivityStandIn.cpp): the
// connection attempts ended and the kicked players dropped, in order.
#pragma once

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace clienttest {

struct FakeMatchConnectivity {
    std::mutex lock;
    std::vector<int> endedAttempts;
    std::vector<std::pair<int32_t, uint32_t>> kicked;   // player id, action
    void Reset()
    {
        std::lock_guard<std::mutex> hold(lock);
        endedAttempts.clear();
        kicked.clear();
    }
};
FakeMatchConnectivity& MatchConnectivity();

} // namespace clienttest
