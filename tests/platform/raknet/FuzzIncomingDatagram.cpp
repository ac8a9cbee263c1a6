// Any bytes as a datagram reaching a started peer, twice: from a system the peer pinged (at time
// 0 of a clock that stands still, so pongs are accepted and go the whole way), and from a system
// connected to it, so that the bytes reach that system's reliability layer. Everything is handled
// or dropped without a read past its end; what the peer delivers and sends stays within its limits.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/raknet/OfflineMessage.h"
#include "platform/raknet/RakPeer.h"
#include "tests/platform/raknet/PeerTestSupport.h"

using namespace RakNet;

namespace {

constexpr uint16_t PINGED_PORT = 9;
constexpr uint16_t CONNECTED_PORT = 7;

void Put32(std::string& s, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(v >> shift));
}

// One reliable message in a datagram of its own, as a connecting system would send it.
std::string Datagram(uint32_t number, uint8_t reliability, const std::string& payload)
{
    std::string d(1, static_cast<char>(0xA0));
    Put32(d, number);
    d.push_back(static_cast<char>(reliability));
    d.push_back(static_cast<char>(payload.size() >> 8));
    d.push_back(static_cast<char>(payload.size()));
    Put32(d, number);
    if (reliability == RELIABLE_ORDERED) {
        d.push_back(0);
        Put32(d, 0);
    }
    return d + payload;
}

struct Harness {
    ManualClock clock{0};
    raknet_test::CapturingSocketLayer layer;
    RakPeer peer;
    Harness()
    {
        peer.SetClock(&clock);
        peer.SetSocketLayer(&layer);
        SocketDescriptor descriptor(0, "127.0.0.1");
        if (peer.Startup(4, 1000, &descriptor, 1) != RAKNET_STARTED) abort();
        peer.SetMaximumIncomingConnections(2);
        peer.SetOfflinePingResponse("fuzz", 4);
        peer.Ping("127.0.0.1", PINGED_PORT, false);
        layer.TakeSent();
    }
    void Feed(uint16_t port, const std::string& d)
    {
        ProcessIncomingDatagram(htonl(INADDR_LOOPBACK), port, d.data(), d.size(), &peer, 0);
    }
    // The connecting system's side of the handshake, written by hand.
    void Connect()
    {
        const SystemAddress system("127.0.0.1", CONNECTED_PORT);
        if (peer.IsConnected(system)) return;
        Feed(CONNECTED_PORT, raknet_test::OpenConnectionRequest());
        BitStream request;
        request.Write(uint8_t(ID_CONNECTION_REQUEST));
        request.Write(RakNetGUID(1, 2, 3, 4));
        request.Write(uint64_t(0));
        request.WriteString("");
        Feed(CONNECTED_PORT, Datagram(0, RELIABLE, std::string(reinterpret_cast<const char*>(request.GetData()),
                                                               request.GetNumberOfBytesUsed())));
        BitStream confirmation;
        confirmation.Write(uint8_t(ID_NEW_INCOMING_CONNECTION));
        confirmation.Write(peer.GetBoundAddress(0));
        confirmation.Write(uint64_t(0));
        confirmation.Write(uint64_t(0));
        Feed(CONNECTED_PORT, Datagram(1, RELIABLE_ORDERED,
                                      std::string(reinterpret_cast<const char*>(confirmation.GetData()),
                                                  confirmation.GetNumberOfBytesUsed())));
        if (!peer.IsConnected(system)) abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness* harness = new Harness;
    harness->Connect();
    // Copied so that a read past the end is caught by the address sanitizer.
    char* copy = static_cast<char*>(std::malloc(size ? size : 1));
    for (size_t i = 0; i < size; ++i) copy[i] = static_cast<char>(data[i]);
    ProcessIncomingDatagram(htonl(INADDR_LOOPBACK), PINGED_PORT, copy, size, &harness->peer, 0);
    ProcessIncomingDatagram(htonl(INADDR_LOOPBACK), CONNECTED_PORT, copy, size, &harness->peer, 0);
    std::free(copy);
    while (Packet* packet = harness->peer.Receive()) {
        if (packet->length > ReliabilityLayer::MAX_MESSAGE_SIZE) abort();
        if (packet->systemIndex != UNASSIGNED_SYSTEM_INDEX && packet->systemIndex >= 4) abort();
        if (packet->systemIndex == UNASSIGNED_SYSTEM_INDEX && packet->length > size &&
            packet->systemAddress.port == PINGED_PORT)
            abort();
        harness->peer.DeallocatePacket(packet);
    }
    for (const auto& sent : harness->layer.TakeSent())
        if (sent.data.size() > MAX_OFFLINE_DATAGRAM_SIZE) abort();
    return 0;
}
