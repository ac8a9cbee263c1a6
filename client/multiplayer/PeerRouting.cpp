// The peer-routing side of the client's game operations: whether a player is reached through
// another peer, and the relay's message telling a player whom it is connected to.
#include "client/multiplayer/GameConnectivity.h"

#include "client/multiplayer/CurrentEngineOperations.h"
#include "client/multiplayer/PeerProxy.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "client/multiplayer/CMultiplayerEngineLibrary.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/raknet/RakClock.h"

// Tells whether a player is currently reached through another peer, and sends the message in which
// a relay names one player another is connected to. The query turns the id into an address with
// the proxy's player table and then looks for an active route to that address, so id 0 and
// unregistered players count as not relayed. The sender hands its bit stream to the current
// engine.
bool IsPlayerRoutedThroughPeer(int32_t playerID)
{
    PeerProxy& proxy = PeerProxy::Instance();
    PeerProxy::Address address;
    if (playerID == 0 || !proxy.FindPlayerById(PeerProxy::Table::Players, static_cast<uint32_t>(playerID), &address))
        return false;
    PeerProxy::Address relay;
    uint32_t destination = 0;
    return proxy.FindRoute(address, relay, destination);
}

void SendOtherPlayersConnected(int32_t relayID, int32_t addresseeID, const std::u16string& address, int32_t port,
                               int32_t connectedID)
{
    TimeStampedDebugMessage("Proxying-Via-Peer: Sending MP_MSG_OTHER_PLAYERS_CONNECTED to player %ld regarding us being "
                            "connected to player %ld",
                            static_cast<long>(addresseeID), static_cast<long>(connectedID));
    CMultiplayerEngine* engine = CurrentEngine::Get();
    RakNet::SystemAddress target;
    // The line above is logged even when nothing is sent: no started engine or an address that
    // does not parse ends the call here. The addressee's id appears only in that log line.
    if (!engine || !engine->IsStarted() || !target.SetBinaryAddress(ToUtf8(address.c_str()).c_str())) return;
    target.SetPort(static_cast<uint16_t>(port));
    RakNet::BitStream message;
    // RakNet expects the timestamp id and the time ahead of the real message id.
    message.Write(static_cast<uint8_t>(RakNet::ID_TIMESTAMP));
    message.Write(static_cast<uint64_t>(RakNet::GetTime()));
    message.Write(static_cast<uint8_t>(MP_MSG_OTHER_PLAYERS_CONNECTED));
    message.Write(static_cast<uint32_t>(relayID));
    message.Write(static_cast<uint32_t>(1));
    message.Write(static_cast<uint32_t>(connectedID));
    engine->SendBitStream(message, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 5, target, false, false);
}
