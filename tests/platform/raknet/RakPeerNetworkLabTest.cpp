// Peers in network namespaces: a client on a LAN behind a masquerading router connects to a
// server on the WAN, and each side learns the address the other sees; then the router's kernel
// drops a tenth of what it forwards while 10,000 ordered messages cross. Skipped, with the
// reason, where the lab cannot be made (not root, no nftables).
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "platform/raknet/RakPeer.h"
#include "tests/support/NetworkLab.h"

using namespace RakNet;
using bx_test::NetworkLab;

namespace {

// Starts one peer in each namespace and connects them across the router. A constructor cannot
// return a failure, so tests must check lab.Ok() and then started before they call Connect.
struct LabPeers {
    NetworkLab lab;
    RakPeer client, server;
    uint16_t serverPort = 0;
    bool started = false;
    LabPeers()
    {
        if (!lab.Ok()) return;
        // A socket stays in the network namespace it was created in, so only Startup has to run
        // inside RunIn; later calls on the peers can come from the test's own namespace.
        lab.RunIn(NetworkLab::Wan, [&] {
            SocketDescriptor d(0, NetworkLab::WAN_ADDRESS);
            if (server.Startup(4, 5, &d, 1) == RAKNET_STARTED) serverPort = server.GetBoundAddress(0).port;
        });
        server.SetMaximumIncomingConnections(2);
        lab.RunIn(NetworkLab::Lan, [&] {
            SocketDescriptor d(0, NetworkLab::LAN_ADDRESS);
            // A server that failed to start leaves serverPort at 0, which skips the client's
            // start-up and leaves started false.
            started = serverPort != 0 && client.Startup(4, 5, &d, 1) == RAKNET_STARTED;
        });
    }
    SystemAddress Server() const { return SystemAddress(NetworkLab::WAN_ADDRESS, serverPort); }
    // Polls the peers' state instead of receiving, so the notices of the new connection stay
    // queued for whoever calls Receive next. The server is asked for a count, because the address
    // the router maps for the client is not known in advance.
    bool Connect()
    {
        if (!client.Connect(NetworkLab::WAN_ADDRESS, serverPort, nullptr, 0, 0, 20, 100)) return false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            if (client.IsConnected(Server()) && server.NumberOfIncomingConnections() == 1) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
};

// A macro because GTEST_SKIP returns from the function it stands in: within a helper it would
// leave only the helper and the test would run on. It must come before LabPeers is built.
#define SKIP_WITHOUT_LAB()                                                                                             \
    do {                                                                                                               \
        std::string why;                                                                                               \
        if (!NetworkLab::Available(why)) GTEST_SKIP() << why;                                                          \
    } while (0)

} // namespace

TEST(RakPeerNetworkLab, BothSidesLearnTheirExternalAddressThroughANat)
{
    SKIP_WITHOUT_LAB();
    LabPeers peers;
    ASSERT_TRUE(peers.lab.Ok());
    ASSERT_TRUE(peers.started);
    ASSERT_TRUE(peers.Connect());
    // The server sees the router's address and the port it mapped.
    SystemAddress seen[2];
    // Goes in as the capacity of the array and comes back as the number of connections, which must
    // be 1.
    unsigned short count = 2;
    ASSERT_TRUE(peers.server.GetConnectionList(seen, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(seen[0].ToString(false), NetworkLab::ROUTER_WAN_ADDRESS);
    // The client cannot observe its mapped address itself, so this shows that the server's view
    // travelled back to it.
    EXPECT_EQ(peers.client.GetExternalID(peers.Server()), seen[0]);
    // If these were equal, no translation would have taken place and the other checks would say
    // little.
    EXPECT_NE(peers.client.GetInternalID(), seen[0]);
    // In the other direction nothing is rewritten: the client sees the server at the very address
    // it connected to.
    EXPECT_EQ(peers.server.GetExternalID(seen[0]), peers.Server());
}

TEST(RakPeerNetworkLab, TenThousandOrderedMessagesCrossARouterThatDropsATenth)
{
    SKIP_WITHOUT_LAB();
    LabPeers peers;
    ASSERT_TRUE(peers.lab.Ok());
    ASSERT_TRUE(peers.started);
    ASSERT_TRUE(peers.Connect());
    // The drops begin only once the connection stands, so this test measures message delivery and
    // not the handshake.
    ASSERT_TRUE(peers.lab.DropInRouter(10));
    constexpr unsigned COUNT = 10000, CHANNELS = 4;
    for (unsigned i = 0; i < COUNT; ++i) {
        BitStream s;
        s.Write(uint8_t(ID_USER_PACKET_ENUM));
        s.Write(uint32_t(i));
        ASSERT_TRUE(peers.client.Send(&s, HIGH_PRIORITY, RELIABLE_ORDERED, char(i % CHANNELS), peers.Server(), false));
    }
    std::map<unsigned, unsigned> next;
    unsigned received = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (received < COUNT && std::chrono::steady_clock::now() < end) {
        Packet* p = peers.server.Receive();
        if (!p) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Skips the connection notice that Connect left in the queue.
        if (p->data[0] == ID_USER_PACKET_ENUM) {
            BitStream in(p->data, p->length, false);
            uint8_t id;
            uint32_t sequence = 0;
            ASSERT_TRUE(in.Read(id) && in.Read(sequence));
            const unsigned channel = sequence % CHANNELS;
            if (!next.count(channel)) {
                // Each channel starts at its own number and advances by four: channel 3 expects 3,
                // 7, 11 and ends at 9999.
                next[channel] = channel;
            }
            ASSERT_EQ(sequence, next[channel]);
            next[channel] += CHANNELS;
            ++received;
        }
        peers.server.DeallocatePacket(p);
    }
    // Falls short when the 60 seconds run out first, since the loop then ends without an error of
    // its own.
    EXPECT_EQ(received, COUNT);
}
