// The library's UDP proxy result handlers and its proxy registry.
#include <gtest/gtest.h>

#include "tests/engine/multiplayer/EngineTestSupport.h"
#include "tests/engine/multiplayer/LockedLogCapture.h"

#include <string>
#include <vector>

#include "client/multiplayer/CDefaultUDPProxyClientResultHandler.h"
#include "client/multiplayer/CDefaultUDPProxyServerResultHandler.h"
#include "client/multiplayer/ProxyRegistry.h"
#include "platform/raknet/RakPeer.h"

using LogCapture = mp_test::LockedLogCapture;
using RakNet::SystemAddress;

namespace {

SystemAddress At(const char* ip, uint16_t port) { return SystemAddress(ip, port); }

// Holds copies of the strings, because the callback receives them by reference and the tests read
// them after the call has returned.
struct FailureCall {
    std::u16string address;
    uint32_t port = 0;
    std::u16string text;
};
// RecordFailure is a free function with no context argument, so its calls land in this global,
// which SetUp empties before each fixture test.
std::vector<FailureCall> g_failures;
void RecordFailure(const std::u16string& address, uint32_t port, const std::u16string& text)
{
    g_failures.push_back({address, port, text});
}

// Runs the client handler against a real peer on loopback. The tests call the handler's callbacks
// directly, with no coordinator behind them, then read the effects from the log, the proxy
// registry, the peer and g_failures.
class ProxyClientHandler : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry is shared by the whole process, so entries from an earlier test would
        // otherwise satisfy or spoil the lookups here.
        ClearProxyRegistry();
        g_failures.clear();
        // Port 0 lets the system pick a free port, so the peer cannot collide with one already in
        // use.
        RakNet::SocketDescriptor descriptor(0, "127.0.0.1");
        ASSERT_EQ(peer.Startup(4, 5, &descriptor, 1), RakNet::RAKNET_STARTED);
    }
    void TearDown() override
    {
        peer.Shutdown(0);
        ClearProxyRegistry();
    }
    RakNet::RakPeer peer;
    // Keeps a pointer to peer, which is declared first and therefore constructed before the
    // handler and destroyed after it.
    CDefaultUDPProxyClientResultHandler handler{&peer};
    RakNet::UDPProxyClient plugin;
    const SystemAddress coordinator = At("127.0.0.1", 6000);
    const SystemAddress me = At("10.0.0.1", 5000);
    const SystemAddress them = At("10.0.0.2", 5001);
};

} // namespace

TEST(ProxyRegistry, TheNewerForwardingToATargetReplacesTheOlderAndMissesChangeNothing)
{
    ClearProxyRegistry();
    const SystemAddress target = At("10.1.1.1", 4000);
    RecordProxiedAddress(target, At("192.0.2.9", 7000));
    RecordProxiedAddress(At("10.1.1.2", 4000), At("192.0.2.9", 7002));
    RecordProxiedAddress(target, At("192.0.2.9", 7004));
    EXPECT_EQ(ProxyRegistryCount(), 2u);

    // Both arguments are input and output. A hit overwrites them with the target, while a miss
    // must leave them alone, which is why address can be reused below with only the port changed.
    std::u16string address = u"192.0.2.9";
    uint32_t port = 7000;
    EXPECT_FALSE(FindProxiedTarget(address, port));   // the older proxy port is gone
    EXPECT_EQ(address, u"192.0.2.9");
    EXPECT_EQ(port, 7000u);
    port = 7004;
    ASSERT_TRUE(FindProxiedTarget(address, port));
    EXPECT_EQ(address, u"10.1.1.1");
    EXPECT_EQ(port, 4000u);

    std::u16string other = u"not an address";
    // Port 7002 does belong to a recorded proxy, so this lookup would wrongly succeed if the port
    // alone decided the match.
    uint32_t otherPort = 7002;
    EXPECT_FALSE(FindProxiedTarget(other, otherPort));
    EXPECT_EQ(other, u"not an address");
    EXPECT_EQ(otherPort, 7002u);
    ClearProxyRegistry();
    EXPECT_EQ(ProxyRegistryCount(), 0u);
}

TEST_F(ProxyClientHandler, AnOpenedForwardingRecordsTheTargetAndConnectsToTheProxyPort)
{
    LogCapture log;
    handler.OnForwardingSuccess("127.0.0.1", 7100, 7101, coordinator, me, them, &plugin);
    EXPECT_TRUE(log.Has("Datagram proxy successfully opened via proxy 127.0.0.1:7100 to target 10.0.0.2:5001. Traffic "
                        "comes back through 127.0.0.1:7101 to us at 10.0.0.1:5000. (CONNECTION ACTIVITY)"))
        << log.Text();
    EXPECT_TRUE(log.Has("ProxyClient - Attempting to open proxied connection to 10.0.0.2:5001 via 127.0.0.1:7100. "
                        "(CONNECTION ACTIVITY)"));
    EXPECT_TRUE(log.Has("UDPProxyClient - SUCCESS! (CONNECTION ACTIVITY)"));
    // The second argument also counts attempts still in progress, which is needed because the test
    // starts nothing that would answer on this port.
    EXPECT_TRUE(peer.IsConnected(At("127.0.0.1", 7100), true));
    std::u16string address = u"127.0.0.1";
    uint32_t port = 7100;
    ASSERT_TRUE(FindProxiedTarget(address, port));
    EXPECT_EQ(address, u"10.0.0.2");
    EXPECT_EQ(port, 5001u);
}

// Here them is the source and me the target, the reverse of the success case, so the handler
// connects to 7101 and records the requester's address behind that port.
TEST_F(ProxyClientHandler, ANotificationRecordsTheRequesterBehindTheOtherPort)
{
    LogCapture log;
    handler.OnForwardingNotification("127.0.0.1", 7100, 7101, coordinator, them, me, &plugin);
    EXPECT_TRUE(log.Has("NOTIFICATION: Datagram proxy successfully opened via proxy 127.0.0.1:7101 to target "
                        "10.0.0.2:5001. Traffic comes back through 127.0.0.1:7100 to us at 10.0.0.1:5000."))
        << log.Text();
    EXPECT_TRUE(log.Has("ProxyClient - Attempting to open (corresponding) proxied connection to 10.0.0.2:5001 via "
                        "127.0.0.1:7101."));
    EXPECT_TRUE(peer.IsConnected(At("127.0.0.1", 7101), true));
    std::u16string address = u"127.0.0.1";
    uint32_t port = 7101;
    ASSERT_TRUE(FindProxiedTarget(address, port));
    EXPECT_EQ(address, u"10.0.0.2");
}

TEST_F(ProxyClientHandler, InProgressNeitherConnectsNorFails)
{
    LogCapture log;
    handler.SetFailureCallback(&RecordFailure);
    handler.OnForwardingInProgress(coordinator, me, them, &plugin);
    // The plugin pointer may be null; the handler then logs a variant of the line instead.
    handler.OnForwardingInProgress(coordinator, me, them, nullptr);
    EXPECT_TRUE(log.Has("UDPProxyClient - Notification: Forwarding already in progress. (CONNECTION ACTIVITY)"));
    EXPECT_TRUE(log.Has("UDPProxyClient - Notification: Forwarding already in progress. (No client plugin) "
                        "(CONNECTION ACTIVITY)"));
    EXPECT_TRUE(g_failures.empty());
    EXPECT_EQ(peer.NumberOfConnections(), 0u);
    EXPECT_EQ(ProxyRegistryCount(), 0u);
}

TEST_F(ProxyClientHandler, RefusalsReachTheFailureCallbackOnceItIsSet)
{
    LogCapture log;
    handler.OnNoServersOnline(coordinator, me, them, &plugin);
    EXPECT_TRUE(log.Has("UDPProxyClient - Failure: No servers logged into coordinator. (CONNECTION ACTIVITY)"));
    EXPECT_TRUE(log.Has("UDPProxyClient - FAILURE (CONNECTION ACTIVITY)"));
    EXPECT_TRUE(g_failures.empty());

    handler.SetFailureCallback(&RecordFailure);
    handler.OnAllServersBusy(coordinator, me, them, &plugin);
    EXPECT_TRUE(log.Has("UDPProxyClient - Failure: No servers have available forwarding ports. (CONNECTION ACTIVITY)"));
    ASSERT_EQ(g_failures.size(), 1u);
    EXPECT_EQ(g_failures[0].address, u"10.0.0.2");
    EXPECT_EQ(g_failures[0].port, 5001u);
    EXPECT_TRUE(g_failures[0].text.empty());
}

TEST(ProxyServerHandler, OneLineForEachLoginResult)
{
    LogCapture log;
    CDefaultUDPProxyServerResultHandler handler;
    handler.OnLoginSuccess("pw", nullptr);
    handler.OnAlreadyLoggedIn("pw", nullptr);
    handler.OnNoPasswordSet("pw", nullptr);
    handler.OnWrongPassword("pw", nullptr);
    EXPECT_TRUE(log.Has("ProxyServer - Server login success.\nClients can requesting forwarding from the coordinator. "
                        "(CONNECTION ACTIVITY)"));
    EXPECT_TRUE(log.Has("ProxyServer - Notification: Already logged in. (CONNECTION ACTIVITY)"));
    EXPECT_TRUE(log.Has("ProxyServer - Failure: No password was set on the coordinator, so all logins rejected."));
    EXPECT_TRUE(log.Has("ProxyServer - Failure: Bad login password. (CONNECTION ACTIVITY)"));
    // Each callback above was handed the password, and none may copy it into the log.
    EXPECT_FALSE(log.Has("pw"));
}
