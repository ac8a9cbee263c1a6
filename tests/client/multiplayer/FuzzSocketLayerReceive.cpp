// Fuzz target: the library's socket layer's receive path (routing header, then the peer's
// datagram handling) for datagrams from a registered player, a relay and strangers.
#include <cstddef>
#include <cstdint>

#include "client/multiplayer/LibrarySocketLayer.h"
#include "client/multiplayer/PeerProxy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static RakNet::RakPeer* peer = [] {
        static LibrarySocketLayer layer;
        auto* p = new RakNet::RakPeer();
        ConfigureLibraryPeer(*p, layer);
        p->SetConnectionLog(nullptr);
        RakNet::SocketDescriptor descriptor(0, "127.0.0.1");
        p->Startup(4, 50, &descriptor, 1);
        p->SetMaximumIncomingConnections(4);
        PeerProxy& proxy = PeerProxy::Instance();
        proxy.SetLogSink([](void*, const std::string&) {}, nullptr);
        proxy.RegisterPlayer(std::string("127.0.0.1"), 9, 1);
        proxy.RegisterConnectedPlayer(std::string("127.0.0.1"), 10, 2);
        proxy.RegisterLink(1, 2);
        return p;
    }();
    if (size < 1 || size > LibrarySocketLayer::MAX_DATAGRAM + 1) return 0;
    const uint16_t port = static_cast<uint16_t>(8 + bytes[0] % 4);
    HandleReceivedDatagram(reinterpret_cast<const char*>(bytes + 1), size - 1, inet_addr("127.0.0.1"), port, -1, peer, 0);
    while (RakNet::Packet* packet = peer->Receive()) peer->DeallocatePacket(packet);
    return 0;
}
