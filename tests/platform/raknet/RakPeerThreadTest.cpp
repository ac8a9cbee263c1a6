// The packet queue between the network thread and callers on several threads, under
// ThreadSanitizer: out-of-band messages arrive while callers receive, push back and deallocate,
// and a plugin is attached and detached.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/raknet/RakPeer.h"
#include "tests/platform/raknet/PeerTestSupport.h"

using namespace RakNet;
using raknet_test::StartOnLoopback;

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
