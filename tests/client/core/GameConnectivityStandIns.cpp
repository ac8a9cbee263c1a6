// Stand-in until the connectivity side is built: the connection sessions, the peer-routing
// table, the peers' messages and the default player-data handler, recorded for the tests.
#include "GameConnectivityStandIn.h"

#include "client/api/ConnectionListRows.h"
#include "client/multiplayer/GameConnectivity.h"
#include "engine/foundation/StringUtils.h"

namespace clienttest {

FakeGameConnectivity& GameConnectivity()
{
    static FakeGameConnectivity fake;
    return fake;
}

} // namespace clienttest

using clienttest::GameConnectivity;

void EndConnectionSession(int reason)
{
    std::lock_guard<std::mutex> hold(GameConnectivity().lock);
    GameConnectivity().endedSessions.push_back(reason);
}

bool IsPlayerRoutedThroughPeer(int32_t playerID)
{
    std::lock_guard<std::mutex> hold(GameConnectivity().lock);
    return GameConnectivity().routedThroughPeer.count(playerID) != 0;
}

void SendOtherPlayersConnected(int32_t relayID, int32_t addresseeID, const std::u16string& address, int32_t port,
                               int32_t connectedID)
{
    std::lock_guard<std::mutex> hold(GameConnectivity().lock);
    GameConnectivity().sent.push_back({relayID, addresseeID, port, connectedID, ToUtf8(address.c_str())});
}

void QPLDefaultPlayerDataUpdatedCallback() { ++GameConnectivity().defaultHandlerCalls; }
