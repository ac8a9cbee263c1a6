// The campaign start told to the other player of a network game (its own file: the campaign's
// set-up calls it, and it needs nothing of the controller but the engine).
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/foundation/DebugLog.h"
#include "game/campaign/classGame.h"

namespace {
// The engine's own messages travel on this ordering channel.
constexpr int kEngineMessageChannel = 5;
}  // namespace

bool classGame::SendPlayerReady()
{
    if (!m_engine || !m_multiplayer) return false;
    CRakPeerWrapper* peer = m_engine->GetPeer();
    if (!peer) return false;
    // The match's peer is the connection that joined (the host's guest, the guest's host). A
    // host's recorded server is the lobby server, which has no use for it.
    RakNet::SystemAddress target = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    if (m_remoteSystemSlot >= 0) target = peer->GetSystemAddressFromIndex(static_cast<unsigned>(m_remoteSystemSlot));
    if (target == RakNet::UNASSIGNED_SYSTEM_ADDRESS) {
        if (!m_host) return m_engine->SendSimpleMessage(kPacketPlayerReady, TRUE, FALSE, RakNet::HIGH_PRIORITY) != FALSE;
        DebugMessage("The campaign start was not announced: no other player is connected.");
        return false;
    }
    RakNet::BitStream stream;
    stream.Write(static_cast<uint8_t>(RakNet::ID_TIMESTAMP));
    stream.Write(static_cast<uint64_t>(peer->GetTime()));
    stream.Write(static_cast<uint8_t>(kPacketPlayerReady));
    return m_engine->SendBitStream(stream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, kEngineMessageChannel, target,
                                   false, false);
}
