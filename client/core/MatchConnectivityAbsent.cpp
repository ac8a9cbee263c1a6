// Absent until the connection manager is built: no connection attempt runs to be ended, and a
// kicked player has no connection to drop (logged, so a kick that removed nobody shows).
#include "client/multiplayer/MatchConnectivity.h"

#include "engine/foundation/DebugLog.h"

void EndConnectionAttempt(int) {}

void RemoveKickedPlayer(int32_t playerID, uint32_t action)
{
    TimeStampedDebugMessage("QPL: no connection manager to drop player %d (action %u)", playerID, action);
}
