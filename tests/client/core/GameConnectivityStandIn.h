// The game connectivity stand-ins of the lobby tests (GameConnectivityStandIns.cpp): what they
// answer and what they were asked.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace clienttest {

struct SentPeerMessage {
    int32_t relay = 0, addressee = 0, port = 0, connected = 0;
    std::string address;
    bool operator==(const SentPeerMessage&) const = default;
};

struct FakeGameConnectivity {
    std::mutex lock;                     // guards the lists
    std::vector<int> endedSessions;      // reasons, in order
    std::set<int32_t> routedThroughPeer;
    std::vector<SentPeerMessage> sent;
    std::atomic<int> defaultHandlerCalls{0};
    void Reset()
    {
        std::lock_guard<std::mutex> hold(lock);
        endedSessions.clear();
        routedThroughPeer.clear();
        sent.clear();
        defaultHandlerCalls = 0;
    }
};
FakeGameConnectivity& GameConnectivity();

} // namespace clienttest
