// Fuzz target: the engine's read through a socket fork: the 16-byte sender header, then the
// peer's handling of the datagram behind it under the sender it names.
#include <cstddef>
#include <cstdint>

#include "client/multiplayer/LibrarySocketLayer.h"
#include "client/multiplayer/SocketFork.h"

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
        return p;
    }();
    if (size > SocketFork::SENDER_HEADER_SIZE + LibrarySocketLayer::MAX_DATAGRAM) return 0;
    const char* data = reinterpret_cast<const char*>(bytes);
    uint32_t address = 0;
    uint16_t port = 0;
    if (!SocketFork::ReadSenderHeader(data, size, address, port)) return 0;
    const size_t length = size - SocketFork::SENDER_HEADER_SIZE;
    if (length > 0)
        RakNet::ProcessIncomingDatagram(address, port, data + SocketFork::SENDER_HEADER_SIZE, length, peer, 0);
    while (RakNet::Packet* packet = peer->Receive()) peer->DeallocatePacket(packet);
    return 0;
}
