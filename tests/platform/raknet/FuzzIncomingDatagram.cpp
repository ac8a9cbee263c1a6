// Any bytes as a datagram reaching a started peer: handled or dropped without a read past its
// end; what the peer delivers and sends stays within its limits. The peer has pinged the sender
// (at time 0 of a clock that stands still), so pongs are accepted and go the whole way.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <cstdlib>

#include "platform/raknet/OfflineMessage.h"
#include "platform/raknet/RakPeer.h"
#include "tests/platform/raknet/PeerTestSupport.h"

using namespace RakNet;

namespace {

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
        peer.Ping("127.0.0.1", 9, false);
        layer.TakeSent();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness* harness = new Harness;
    // Copied so that a read past the end is caught by the address sanitizer.
    char* copy = static_cast<char*>(std::malloc(size ? size : 1));
    for (size_t i = 0; i < size; ++i) copy[i] = static_cast<char>(data[i]);
    ProcessIncomingDatagram(htonl(INADDR_LOOPBACK), 9, copy, size, &harness->peer, 0);
    std::free(copy);
    while (Packet* packet = harness->peer.Receive()) {
        if (packet->length > size || packet->systemIndex != UNASSIGNED_SYSTEM_INDEX) abort();
        harness->peer.DeallocatePacket(packet);
    }
    for (const auto& sent : harness->layer.TakeSent())
        if (sent.data.size() > MAX_OFFLINE_DATAGRAM_SIZE) abort();
    return 0;
}
