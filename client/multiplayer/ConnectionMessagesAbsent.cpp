// Absent until the connection user messages are built: the disconnect message is only logged.
#include "client/multiplayer/QPLConnectionManager.h"

#include "engine/foundation/DebugLog.h"

void ShowDisconnectMessage()
{
    TimeStampedLogLine("QPL: disconnected from the NAT facilitator");
}
