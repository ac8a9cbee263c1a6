// Peers over a lossy path: the seeded socket-layer decorator drops, duplicates, reorders and
// delays the datagrams of both sides; reliable ordered messages still arrive exactly once and in
// order per channel, long messages whole, and connections are made.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "platform/raknet/RakPeer.h"
#include "tests/platform/raknet/PeerTestSupport.h"
#include "tests/support/LossySocketLayer.h"

using namespace RakNet;
using bx_test::LossySocketLayer;
using raknet_test::StartOnLoopback;
using raknet_test::WaitForPacket;

namespace {

// The layers are declared before the peers, so they are destroyed after them, and the pointers
// passed to SetSocketLayer stay valid while the peers are torn down. Each test builds a pair,
// calls Connect once, then sends from a to b and reads at b.
struct LossyPair {
    LossySocketLayer layerA, layerB;
    RakPeer a, b;
    uint16_t portA = 0, portB = 0;
    // A drop of 0 also turns off the two rates after it, which gives a run without loss as a
    // baseline, while the 20 applies to every pair. The second layer takes seed + 1, so the two
    // directions do not share one random sequence.
    LossyPair(double drop, uint32_t seed)
        : layerA({drop, drop > 0 ? 0.05 : 0, drop > 0 ? 0.10 : 0, 20, seed}),
          layerB({drop, drop > 0 ? 0.05 : 0, drop > 0 ? 0.10 : 0, 20, seed + 1})
    {
        a.SetSocketLayer(&layerA);
        b.SetSocketLayer(&layerB);
        portA = StartOnLoopback(a);
        portB = StartOnLoopback(b);
        b.SetMaximumIncomingConnections(2);
    }
    // Connects a to b; false when either side did not see the connection within the wait.
    bool Connect()
    {
        if (!a.Connect("127.0.0.1", portB, nullptr, 0, 0, 20, 100)) return false;
        bool accepted = false, incoming = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Both queues are polled in turn because the two sides learn of the connection at
        // different moments. Each flag latches once set, and other packets read meanwhile are
        // released and lost to the caller.
        while ((!accepted || !incoming) && std::chrono::steady_clock::now() < end) {
            if (Packet* p = a.Receive()) {
                accepted = accepted || p->data[0] == ID_CONNECTION_REQUEST_ACCEPTED;
                a.DeallocatePacket(p);
            }
            if (Packet* p = b.Receive()) {
                incoming = incoming || p->data[0] == ID_NEW_INCOMING_CONNECTION;
                b.DeallocatePacket(p);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return accepted && incoming;
    }
    SystemAddress AddressOfB() const { return SystemAddress("127.0.0.1", portB); }
};

} // namespace

class RakPeerLoss : public ::testing::TestWithParam<double> {};

TEST_P(RakPeerLoss, TenThousandOrderedMessagesOnFourChannelsArriveExactlyOnceInOrder)
{
    LossyPair pair(GetParam(), 4242);
    ASSERT_TRUE(pair.Connect());
    constexpr unsigned COUNT = 10000, CHANNELS = 4;
    for (unsigned i = 0; i < COUNT; ++i) {
        BitStream s;
        s.Write(uint8_t(ID_USER_PACKET_ENUM));
        s.Write(uint32_t(i));
        // The filler varies the size: message 250 carries 50 bytes after the identifier and the
        // four-byte number, 55 in all, and message 0 carries none.
        s.Write(std::string(i % 100, 'm').data(), i % 100);
        // Priority cycles over three values and channel over four, so every channel mixes all
        // priorities. Channel 0 sends 0, 4 and 8 at priorities 1, 2 and 3, and its order must hold
        // regardless.
        ASSERT_TRUE(pair.a.Send(&s, static_cast<PacketPriority>(1 + i % 3), RELIABLE_ORDERED, char(i % CHANNELS),
                                pair.AddressOfB(), false));
    }
    // Holds the number due next on each channel. Order is promised only within a channel, so
    // message 5 may arrive before message 4.
    std::map<unsigned, unsigned> next;
    unsigned received = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (received < COUNT && std::chrono::steady_clock::now() < end) {
        Packet* p = WaitForPacket(pair.b, 100);
        if (!p) continue;
        if (p->data[0] == ID_USER_PACKET_ENUM) {
            BitStream in(p->data, p->length, false);
            uint8_t id;
            uint32_t sequence = 0;
            ASSERT_TRUE(in.Read(id) && in.Read(sequence));
            const unsigned channel = sequence % CHANNELS;
            if (!next.count(channel)) {
                // The first message of a channel bears the channel's own number; later ones follow
                // in steps of four, so channel 2 expects 2, 6, 10.
                next[channel] = channel;
            }
            // One comparison catches loss, repetition and reordering: a second copy of 6 fails
            // because 10 is due by then.
            ASSERT_EQ(sequence, next[channel]) << "channel " << channel;
            ASSERT_EQ(p->length, 5u + sequence % 100);
            next[channel] += CHANNELS;
            ++received;
        }
        pair.b.DeallocatePacket(p);
    }
    EXPECT_EQ(received, COUNT);
    // Nothing more: no duplicate slipped through.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    while (Packet* p = pair.b.Receive()) {
        EXPECT_NE(p->data[0], ID_USER_PACKET_ENUM);
        pair.b.DeallocatePacket(p);
    }
    EXPECT_LE(pair.layerA.LargestDatagram(), ReliabilityLayer::MAX_DATAGRAM_SIZE);
    // Without a dropped datagram the lossy runs would prove nothing about recovery.
    if (GetParam() > 0) {
        EXPECT_GT(pair.layerA.Dropped(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(DropRates, RakPeerLoss, ::testing::Values(0.0, 0.10, 0.20));

TEST(RakPeerLossLarge, AFourMebibyteMessageArrivesWholeAtTenPercent)
{
    LossyPair pair(0.10, 77);
    ASSERT_TRUE(pair.Connect());
    std::string big(4 * 1024 * 1024 + 64, '\0');
    std::mt19937 random(5);
    // Random bytes make a misplaced or repeated piece visible, which uniform filler would hide.
    // The fixed seed keeps the content the same in every run.
    for (char& c : big) c = static_cast<char>(random());
    big[0] = char(ID_USER_PACKET_ENUM);
    ASSERT_TRUE(pair.a.Send(big.data(), static_cast<int>(big.size()), MEDIUM_PRIORITY, RELIABLE_ORDERED, 1,
                            pair.AddressOfB(), false));
    Packet* p = nullptr;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!p && std::chrono::steady_clock::now() < end) {
        p = WaitForPacket(pair.b, 100);
        // Connection notices may still be queued ahead of the message; they are released and p is
        // cleared so that the loop goes on.
        if (p && p->data[0] != ID_USER_PACKET_ENUM) {
            pair.b.DeallocatePacket(p);
            p = nullptr;
        }
    }
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->length, big.size());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both four-mebibyte strings.
    EXPECT_TRUE(std::string(reinterpret_cast<char*>(p->data), p->length) == big);
    pair.b.DeallocatePacket(p);
}

TEST(RakPeerLossConnect, AConnectionIsMadeAtTwentyPercent)
{
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        // A fresh pair for each round, with layer seeds 31 and 32, then 62 and 63, then 93 and 94,
        // so no round repeats another's losses.
        LossyPair pair(0.20, seed * 31);
        EXPECT_TRUE(pair.Connect()) << "seed " << seed;
    }
}
