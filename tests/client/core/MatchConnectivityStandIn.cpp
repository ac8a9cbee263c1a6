// Stand-in until the connection manager is built: the match's connection requests, recorded.
#include "MatchConnectivityStandIn.h"

#include "client/multiplayer/MatchConnectivity.h"

namespace clienttest {

FakeMatchConnectivity& MatchConnectivity()
{
    static FakeMatchConnectivity fake;
    return fake;
}

} // namespace clienttest

using clienttest::MatchConnectivity;

void EndConnectionAttempt(int kind)
{
    std::lock_guard<std::mutex> hold(MatchConnectivity().lock);
    MatchConnectivity().endedAttempts.push_back(kind);
}

void RemoveKickedPlayer(int32_t playerID, uint32_t action)
{
    std::lock_guard<std::mutex> hold(MatchConnectivity().lock);
    MatchConnectivity().kicked.emplace_back(playerID, action);
}
