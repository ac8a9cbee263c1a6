// Two copies of the peer library in one process, as the game and the client library have them:
// a module with hidden symbols and its own copy pings and messages a peer of ours, and neither
// copy sees the other's state.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "platform/raknet/RakPeer.h"
#include "tests/platform/raknet/PeerTestSupport.h"

using namespace RakNet;
using raknet_test::StartOnLoopback;
using raknet_test::WaitForPacket;

namespace {

struct Module {
    void* handle = dlopen(BX_RAKNET_MODULE, RTLD_NOW | RTLD_LOCAL);
    ~Module()
    {
        if (handle) dlclose(handle);
    }
    template <typename F> F* Get(const char* name) { return reinterpret_cast<F*>(dlsym(handle, name)); }
};

} // namespace

TEST(RakNetTwoCopies, PeersOfTwoCopiesPingAndMessageEachOther)
{
    Module module;
    ASSERT_NE(module.handle, nullptr) << dlerror();
    auto start = module.Get<uint16_t(const char*)>("module_start");
    auto ping = module.Get<int(uint16_t)>("module_ping");
    auto send = module.Get<int(uint16_t, unsigned char, const char*, unsigned)>("module_send");
    auto wait = module.Get<unsigned(unsigned char*, unsigned, uint16_t*)>("module_wait");
    auto localhost = module.Get<void(char*, unsigned)>("module_localhost");
    auto stop = module.Get<void()>("module_stop");
    ASSERT_TRUE(start && ping && send && wait && localhost && stop);
    // The module's copy of the library exports nothing of it.
    EXPECT_EQ(dlsym(module.handle, "_ZN6RakNet7GetTimeEv"), nullptr);
    EXPECT_EQ(dlsym(module.handle, "_ZN6RakNet7RakPeerC1Ev"), nullptr);

    RakPeer ours;
    ours.SetOfflinePingResponse("ours", 4);
    const uint16_t ourPort = StartOnLoopback(ours);
    const uint16_t theirPort = start("theirs");
    ASSERT_NE(ourPort, 0);
    ASSERT_NE(theirPort, 0);

    // We ping them and message them.
    ASSERT_TRUE(ours.Ping("127.0.0.1", theirPort, false));
    Packet* pong = WaitForPacket(ours);
    ASSERT_NE(pong, nullptr);
    EXPECT_EQ(pong->data[0], ID_PONG);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pong->data) + 9, pong->length - 9), "theirs");
    ours.DeallocatePacket(pong);
    ASSERT_TRUE(ours.SendOutOfBand("127.0.0.1", theirPort, 150, "hello", 5));
    unsigned char buffer[64];
    uint16_t from = 0;
    ASSERT_EQ(wait(buffer, sizeof buffer, &from), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "\x96hello");
    EXPECT_EQ(from, ourPort);

    // They ping us and message us.
    ASSERT_TRUE(ping(ourPort));
    unsigned length = wait(buffer, sizeof buffer, &from);
    ASSERT_EQ(length, 13u);
    EXPECT_EQ(buffer[0], ID_PONG);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer) + 9, 4), "ours");
    ASSERT_TRUE(send(ourPort, 151, "back", 4));
    Packet* p = WaitForPacket(ours);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p->data), p->length), "\x97" "back");
    EXPECT_EQ(p->systemAddress.port, theirPort);
    ours.DeallocatePacket(p);

    // Our forced "localhost" is ours alone.
    SetForcedLocalhostAddress("10.9.8.7");
    char text[32];
    localhost(text, sizeof text);
    EXPECT_STREQ(text, "127.0.0.1");
    EXPECT_EQ(SystemAddress("localhost", 1).ToString(false), "10.9.8.7");
    SetForcedLocalhostAddress(nullptr);
    stop();
}
