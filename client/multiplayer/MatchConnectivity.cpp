// What a match in play asks of the connection manager: ending the lobby's connection session
// before the match's, and a kick the host made.
#include "client/multiplayer/MatchConnectivity.h"

#include "client/multiplayer/ConnectionPackets.h"
#include "client/multiplayer/QPLConnectionManager.h"

void EndConnectionAttempt(int kind)
{
    QPLConnectionManager& manager = QPLConnectionManager::Instance();
    if (manager.IsSessionRunning()) manager.StopMultiplayerClient(kind);
}

void RemoveKickedPlayer(int32_t playerID, uint32_t action)
{
    OnPlayerKicked(static_cast<uint32_t>(playerID), action, 1);
}
