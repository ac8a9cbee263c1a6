// Absent until the connection ladder, the packet handler and the connection processes are
// built: a session reaches the facilitator but connects nobody, and no timed check runs.
#include "client/multiplayer/QPLConnectionManager.h"

#include "engine/foundation/DebugLog.h"

void UpdateConnections() {}

int OnMultiplayerPacket(const MultiplayerPacket* packet)
{
    return packet ? 1 : 0;
}

void OnConnectionAttemptFailed(const std::u16string&, uint16_t port, const std::u16string&)
{
    TimeStampedDebugMessage("OnConnectionAttemptFailed - No retries and no playerid to port %u",
                            static_cast<unsigned>(port));
}

void StartCheckForFailedMatch() {}
