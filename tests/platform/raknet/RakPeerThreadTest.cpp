// The packet queue between the network thread and callers on several threads, under
// ThreadSanitizer: out-of-band messages arrive while callers receive, push back and deallocate,
// and a plugin is attached and detached.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>
#include <thread>

#include "platform/raknet/RakPeer.h"
#include "tests/platform/raknet/PeerTestSupport.h"

using namespace RakNet;
using raknet_test::StartOnLoopback;

// Two tests call RakPeer from many threads at once, each with a sender and a receiver on loopback.
// In the first, three threads feed and disturb the receiver while two others empty its queue; a
// marker byte tells pushed packets from those off the socket, and the consumers are joined before
// Shutdown. In the second, four threads send over one connection, each on its own ordering
// channel, while the main thread checks that each channel's numbers arrive without a gap.
TEST(RakPeerThreads, QueueIsSafeBetweenTheNetworkThreadAndCallers)
{
    RakPeer receiver, sender;
    const uint16_t port = StartOnLoopback(receiver);
    ASSERT_NE(port, 0);
    ASSERT_NE(StartOnLoopback(sender), 0);
    constexpr int kPushed = 2000;
    constexpr int kSent = 2000;
    std::atomic<bool> done{false};
    std::atomic<int> pushedSeen{0}, networkSeen{0};

    std::thread pusher([&] {
        for (int i = 0; i < kPushed; ++i) {
            Packet* p = receiver.AllocatePacket(1);
            // 250 marks a packet made here; the consumers count any other first byte as coming
            // from the network.
            p->data[0] = 250;
            receiver.PushBackPacket(p, i % 2 == 0);
        }
    });
    std::thread sending([&] {
        for (int i = 0; i < kSent; ++i) {
            sender.SendOutOfBand("127.0.0.1", port, 140, "x", 1);
            if (i % 64 == 0) std::this_thread::yield();
        }
    });
    // The plugin lives on this thread's stack, so each attach is paired with a detach before the
    // lambda returns.
    std::thread plugins([&] {
        PluginInterface plugin;
        for (int i = 0; i < 200; ++i) {
            receiver.AttachPlugin(&plugin);
            receiver.DetachPlugin(&plugin);
        }
    });
    auto consume = [&] {
        while (!done.load()) {
            if (Packet* p = receiver.Receive()) {
                (p->data[0] == 250 ? pushedSeen : networkSeen).fetch_add(1);
                receiver.DeallocatePacket(p);
            } else {
                std::this_thread::yield();
            }
        }
    };
    std::thread consumerA(consume), consumerB(consume);
    pusher.join();
    sending.join();
    plugins.join();
    // Waits up to about 3 s. Pushed packets must all turn up, but datagrams may be lost, so one
    // from the network is enough here and below.
    for (int i = 0; i < 3000 && (pushedSeen.load() < kPushed || networkSeen.load() == 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Let the last datagrams in flight arrive, then stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    done.store(true);
    consumerA.join();
    consumerB.join();
    EXPECT_EQ(pushedSeen.load(), kPushed);
    EXPECT_GT(networkSeen.load(), 0);
    EXPECT_LE(networkSeen.load(), kSent);
    receiver.Shutdown(0);   // frees whatever is still queued
}

TEST(RakPeerThreads, SendFromManyThreadsWhileTheNetworkThreadWorks)
{
    RakPeer receiver, sender;
    const uint16_t port = StartOnLoopback(receiver);
    ASSERT_NE(StartOnLoopback(sender), 0);
    receiver.SetMaximumIncomingConnections(1);
    ASSERT_TRUE(sender.Connect("127.0.0.1", port, nullptr, 0));
    const SystemAddress target("127.0.0.1", port);
    for (int i = 0; i < 3000 && !sender.IsConnected(target); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(sender.IsConnected(target));
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // The number goes in as two bytes, low first: i = 300 travels as 44 and 1, and 44
                // | 1 << 8 gives 300 again.
                const char message[] = {char(ID_USER_PACKET_ENUM), char(t), char(i), char(i >> 8)};
                // Order holds within a channel, so giving each thread its own makes its 500
                // messages checkable however the threads interleave.
                EXPECT_TRUE(sender.Send(message, 4, HIGH_PRIORITY, RELIABLE_ORDERED, char(t), target, false));
                if (i % 100 == 0) (void)sender.GetAveragePing(target), (void)sender.NumberOfConnections();
            }
        });
    }
    int next[kThreads] = {};
    int received = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (received < kThreads * kEach && std::chrono::steady_clock::now() < end) {
        Packet* p = receiver.Receive();
        if (!p) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Other packets, such as connection notices, are not counted but still have to be
        // deallocated.
        if (p->data[0] == ID_USER_PACKET_ENUM) {
            const int t = p->data[1];
            EXPECT_EQ(p->data[2] | p->data[3] << 8, next[t]);
            ++next[t];
            ++received;
        }
        receiver.DeallocatePacket(p);
    }
    // The threads use sender by reference, so they are joined even when the deadline cut the loop
    // short, before the connection closes.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(received, kThreads * kEach);
    sender.CloseConnection(target, true);
}
