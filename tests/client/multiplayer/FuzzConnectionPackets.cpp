// Fuzz target: any packet, from the facilitator, a peer or the user's own engine, handed to the
// connection manager's packet handler in a session with a few known players.
#include <cstddef>
#include <cstdint>

#include "tests/client/multiplayer/ClientThreadSession.h"

#include "client/multiplayer/ConnectionPackets.h"
#include "client/multiplayer/QPLConnectionManager.h"
#include "engine/multiplayer/CRakPeerWrapper.h"

namespace {

clientthread::Session& FuzzSession()
{
    static clientthread::Session* session = new clientthread::Session();
    return *session;
}

void ResetState()
{
    CQPL_NATDataHelper& row = QPLConnectionManager::Instance().UserRow();
    row.Player().ClearConnections();
    for (int32_t id : {2, 3}) {
        PlayerConnectionData e;
        e.PlayerID = id;
        e.SetAddress(u"127.0.0.2", static_cast<int32_t>(40000 + id));
        e.SetLocalAddress(u"10.0.0.2", 40000 + id);
        e.SetSystemGUID(id == 2 ? u"1.2.3.4" : u"5.6.7.8");
        e.SetConnectionStatus(id == 2 ? 2 : 0);
        row.Player().AddOrUpdateConnection(e);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    clientthread::Session& session = FuzzSession();
    if (!session.Started() || size < 1) return 0;
    const uint8_t from = data[0] % 3;
    RakNet::BitStream body;
    body.Write(reinterpret_cast<const char*>(data + 1), size - 1);
    session.Run([&] {
        ResetState();
        MultiplayerPacket packet = from == 0   ? clientthread::Session::FromFacilitator(body)
                                   : from == 1 ? clientthread::Session::FromPeer(body, "127.0.0.2", 40002,
                                                                                RakNet::RakNetGUID(1, 2, 3, 4))
                                               : clientthread::Session::FromPeer(body, "127.0.0.1", 1, RakNet::RakNetGUID());
        OnMultiplayerPacket(&packet);
        // What the handler delivered to the user's own engine waits in its queue: dropped, as
        // no pass runs here to take it.
        if (CMultiplayerEngine* engine = QPLConnectionManager::Instance().GetEngine())
            if (CRakPeerWrapper* peer = engine->GetPeer())
                while (RakNet::Packet* queued = peer->Receive()) peer->DeallocatePacket(queued);
    });
    return 0;
}
