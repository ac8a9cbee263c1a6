// The UDP proxy plugins' message handling over any bytes: the input is a run of messages, each a
// kind byte and a 16-bit length with the bytes, handed (after the identifier 102) to a client, a
// coordinator and a server that is logging in to the sender. The peers are not started, so
// nothing leaves the process; nothing may crash.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/raknet/RakPeer.h"
#include "platform/raknet/UDPProxyClient.h"
#include "platform/raknet/UDPProxyCoordinator.h"
#include "platform/raknet/UDPProxyServer.h"

using namespace RakNet;

namespace {
// Feeds one input to three proxy plugins, each attached to its own peer, with result handlers that
// do nothing so that reported outcomes need no further setup. The entry point cuts the input into
// messages, and the bits of each kind byte choose the receiver, the sender's address and whether
// the sender has a system index. The plugins live for the whole input, so a message meets whatever
// state earlier ones left behind, while each new input starts afresh.
struct NullClientHandler : UDPProxyClientResultHandler {
    void OnForwardingSuccess(const char*, uint16_t, uint16_t, SystemAddress, SystemAddress, SystemAddress,
                             UDPProxyClient*) override {}
    void OnForwardingNotification(const char*, uint16_t, uint16_t, SystemAddress, SystemAddress, SystemAddress,
                                  UDPProxyClient*) override {}
    void OnNoServersOnline(SystemAddress, SystemAddress, SystemAddress, UDPProxyClient*) override {}
    void OnAllServersBusy(SystemAddress, SystemAddress, SystemAddress, UDPProxyClient*) override {}
    void OnForwardingInProgress(SystemAddress, SystemAddress, SystemAddress, UDPProxyClient*) override {}
};
struct NullServerHandler : UDPProxyServerResultHandler {
    void OnLoginSuccess(const std::string&, UDPProxyServer*) override {}
    void OnAlreadyLoggedIn(const std::string&, UDPProxyServer*) override {}
    void OnNoPasswordSet(const std::string&, UDPProxyServer*) override {}
    void OnWrongPassword(const std::string&, UDPProxyServer*) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NullClientHandler clientHandler;
    NullServerHandler serverHandler;
    UDPProxyClient client;
    UDPProxyCoordinator coordinator;
    UDPProxyServer server;
    client.SetResultHandler(&clientHandler);
    server.SetResultHandler(&serverHandler);
    coordinator.SetRemoteLoginPassword("pw");
    // Declared after the plugins, so the peers are destroyed first, while the plugins attached to
    // them still exist.
    RakPeer clientPeer, coordinatorPeer, serverPeer;
    clientPeer.AttachPlugin(&client);
    coordinatorPeer.AttachPlugin(&coordinator);
    serverPeer.AttachPlugin(&server);
    const SystemAddress first(0x0100007Fu, 6000), second(0x0200007Fu, 7000);
    // Messages with bit 0x20 clear come from this same address, so they can pass for the
    // coordinator's answers to the login.
    server.LoginToCoordinator("pw", first);

    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t kind = data[at];
        // A claimed length is cut to what is left: 0x01 0x00 claims 256, but with 10 bytes
        // remaining it gives 10. The loop condition keeps the subtraction from going below zero.
        const size_t length = std::min<size_t>(size_t(data[at + 1]) << 8 | data[at + 2], size - at - 3);
        at += 3;
        std::vector<unsigned char> bytes;
        bytes.push_back(ID_UDP_PROXY_GENERAL);
        bytes.insert(bytes.end(), data + at, data + at + length);
        at += length;
        Packet packet;
        packet.data = bytes.data();
        packet.length = static_cast<uint32_t>(bytes.size());
        packet.bitSize = packet.length * 8;
        packet.deleteData = false;
        packet.systemIndex = (kind & 0x40) ? UNASSIGNED_SYSTEM_INDEX : 0;
        packet.systemAddress = (kind & 0x20) ? second : first;
        // For example, kind 0x61 goes to the coordinator, from the second address and without a
        // system index.
        switch (kind & 3) {
        case 0: client.OnReceive(&packet); break;
        case 1: coordinator.OnReceive(&packet); break;
        case 2: server.OnReceive(&packet); break;
        default:
            // Kind 3 stands for a lost connection; the message's bytes have been consumed but go
            // unused.
            coordinator.OnClosedConnection(packet.systemAddress, UNASSIGNED_RAKNET_GUID, ConnectionCloseReason::ConnectionLost);
            server.OnClosedConnection(packet.systemAddress, UNASSIGNED_RAKNET_GUID, ConnectionCloseReason::ConnectionLost);
            break;
        }
        server.Update(0);
    }
    return 0;
}
