// NAT punchthrough's message handling over any bytes: the input is a run of events, each a kind
// byte and a 16-bit length with the bytes, handed to a client (as connected messages from its
// facilitator or from another system, or as offline datagrams) and to a facilitator, while the
// clock moves on. The peers are not started, so nothing leaves the process; nothing may crash,
// and every attempt the client holds keeps a bounded schedule.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/raknet/NatPunchthroughClient.h"
#include "platform/raknet/NatPunchthroughServer.h"
#include "platform/raknet/RakPeer.h"

using namespace RakNet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ManualClock clock(1000);
    NatPunchthroughClient client;
    NatPunchthroughServer server;
    RakPeer clientPeer, serverPeer;
    clientPeer.SetClock(&clock);
    serverPeer.SetClock(&clock);
    clientPeer.AttachPlugin(&client);
    serverPeer.AttachPlugin(&server);
    const SystemAddress facilitator(0x0100007Fu, 6000), other(0x0200007Fu, 7000);
    client.OnNewConnection(facilitator, RakNetGUID(9, 9, 9, 9), false);

    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t kind = data[at];
        const size_t length = std::min<size_t>(size_t(data[at + 1]) << 8 | data[at + 2], size - at - 3);
        at += 3;
        std::vector<unsigned char> bytes(data + at, data + at + length);
        at += length;
        clock.Advance(kind & 0x0F ? (kind & 0x0F) * 97u : 1u);
        if (bytes.empty()) {
            client.Update(clock.Now());
            server.Update(clock.Now());
            continue;
        }
        Packet packet;
        packet.data = bytes.data();
        packet.length = static_cast<uint32_t>(bytes.size());
        packet.bitSize = packet.length * 8;
        packet.deleteData = false;
        packet.systemIndex = (kind & 0x40) ? UNASSIGNED_SYSTEM_INDEX : 0;
        packet.systemAddress = (kind & 0x20) ? other : facilitator;
        packet.guid = RakNetGUID(kind, 1, 2, 3);
        switch (kind >> 7) {
        case 0: client.OnReceive(&packet); break;
        default:
            client.OnOfflineDatagram(bytes.data(), bytes.size(), packet.systemAddress, 0);
            server.OnReceive(&packet);
            break;
        }
        client.Update(clock.Now());
        server.Update(clock.Now());
    }
    if (client.GetAttemptCount() > 64) abort();
    client.OnClosedConnection(facilitator, RakNetGUID(9, 9, 9, 9), ConnectionCloseReason::ConnectionLost);
    while (Packet* p = clientPeer.Receive()) clientPeer.DeallocatePacket(p);
    return 0;
}
