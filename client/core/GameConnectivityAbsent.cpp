// Absent until the client library's peer routing is built: nobody is routed through a peer,
// and no message can be sent.
#include "client/multiplayer/GameConnectivity.h"

#include "engine/foundation/DebugLog.h"

bool IsPlayerRoutedThroughPeer(int32_t)
{
    return false;
}

void SendOtherPlayersConnected(int32_t, int32_t addresseeID, const std::u16string&, int32_t, int32_t connectedID)
{
    TimeStampedDebugMessage("Proxying-Via-Peer: no connectivity to tell player %d about player %d", addresseeID,
                            connectedID);
}
