// Players of one game behind real NATs: a lab of network namespaces per case (an internet with
// the facilitator as UDP proxy coordinator and two relay hosts, homes behind routers of a chosen
// NAT kind), a driver program per player in its home. The status each player's entry ends with
// tells which rung of the ladder connected them. Needs root, iproute2 and nftables.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/client/multiplayer/ConnectionLab.h"

using bx_test::NatLab;
using mp_test::ConnectionLab;
using mp_test::LabPlayer;

namespace {

#define SKIP_WITHOUT_LAB()                                                                                              \
    do {                                                                                                                \
        std::string why;                                                                                                \
        if (!bx_test::NetworkLab::Available(why)) GTEST_SKIP() << why;                                                  \
    } while (0)

struct PairCase {
    const char* name;
    std::vector<NatLab::Router> routers;
    LabPlayer a, b;                 // a is the host
    std::vector<uint32_t> statuses; // the status the entries may end with (empty: never connected)
    bool relayed;                   // through a relay host
};

// Two players: each reaches the other and both hand it to the game, or (a mode that cannot
// connect them) the failure reaches the other side through the facilitator.
void RunPair(const PairCase& c)
{
    ConnectionLab lab(c.routers);
    ASSERT_TRUE(lab.Ok()) << c.name << ": " << lab.Why();
    mp_test::Child& a = lab.Join(1, c.a);
    mp_test::Child& b = lab.Join(2, c.b);
    if (c.statuses.empty()) {
        // Whichever side gives up first tells the other through the facilitator (the guest hears
        // its own failure too): the notice may reach either, so both are watched in turn.
        std::string failure;
        for (int i = 0; i < 300 && failure.empty(); ++i) {
            failure = a.Next("NOTICE 116", 100);
            if (failure.empty()) failure = b.Next("NOTICE 116", 100);
        }
        EXPECT_NE(failure, "") << c.name;
        EXPECT_EQ(a.Next("NATCOMPLETE", 1), "") << c.name;
        EXPECT_EQ(b.Next("NATCOMPLETE", 1), "") << c.name;
        EXPECT_EQ(lab.Forwardings(), 0u) << c.name;
        // Whichever side gave up first, the guest's session ends on its failure; the host's stays.
        EXPECT_EQ(b.Next("DISCONNECTED"), "DISCONNECTED 1") << c.name;
        EXPECT_EQ(a.Next("DISCONNECTED", 1000), "") << c.name;
        return;
    }
    EXPECT_EQ(a.Next("NATCOMPLETE 2", 60000), "NATCOMPLETE 2 1") << c.name;
    EXPECT_EQ(b.Next("NATCOMPLETE 1", 60000), "NATCOMPLETE 1 1") << c.name;
    for (mp_test::Child* side : {&a, &b}) {
        const uint32_t status = lab.SettledStatus(*side, side == &a ? 2 : 1);
        EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), status), c.statuses.end())
            << c.name << ": status " << status;
    }
    EXPECT_EQ(lab.Forwardings() > 0, c.relayed) << c.name;
}

// A forced mode marks every rung tried at its first attempt, so its entries end with status 4
// whichever rung it used: the relay hosts tell the punchthrough from the proxy.
const PairCase kPairs[] = {
    {"same LAN", {{NatLab::PortRestricted, 2}}, {0, 0, {}}, {0, 1, {}}, {2}, false},
    {"full cone and symmetric", {{NatLab::FullCone, 1}, {NatLab::Symmetric, 1}}, {0, 0, {}}, {1, 0, {}}, {2}, false},
    // Ports kept on both sides: the simultaneous direct attempts or the punchthrough, never a relay.
    {"two port-restricted cones", {{NatLab::PortRestricted, 1}, {NatLab::PortRestricted, 1}}, {0, 0, {}}, {1, 0, {}},
     {2, 3}, false},
    {"symmetric and symmetric", {{NatLab::Symmetric, 1}, {NatLab::Symmetric, 1}}, {0, 0, {}}, {1, 0, {}}, {4}, true},
    {"symmetric and port-restricted", {{NatLab::Symmetric, 1}, {NatLab::PortRestricted, 1}}, {0, 0, {}}, {1, 0, {}},
     {4}, true},
    {"NAT only between cones", {{NatLab::PortRestricted, 1}, {NatLab::PortRestricted, 1}}, {0, 0, {"/natonly"}},
     {1, 0, {}}, {4}, false},
    {"proxy only between cones", {{NatLab::PortRestricted, 1}, {NatLab::PortRestricted, 1}}, {0, 0, {"--mode=3"}},
     {1, 0, {}}, {4}, true},
    {"direct only between symmetric NATs", {{NatLab::Symmetric, 1}, {NatLab::Symmetric, 1}},
     {0, 0, {"/directconnectonly"}}, {1, 0, {"/directconnectonly"}}, {}, false},
};

TEST(ConnectionLab, PairsOfNatKindsAndModes)
{
    SKIP_WITHOUT_LAB();
    // The cases wait on timers more than on the machine: they run side by side.
    std::vector<std::future<void>> runs;
    for (const PairCase& c : kPairs) runs.push_back(std::async(std::launch::async, [&c] { RunPair(c); }));
    for (auto& run : runs) run.get();
}

// Three and four players in separate homes: every pair connects (the guests once both reach the
// host), and each player is handed every other one.
TEST(ConnectionLab, ThreeAndFourPlayers)
{
    SKIP_WITHOUT_LAB();
    const auto run = [](unsigned count) {
        std::vector<NatLab::Router> routers{{NatLab::FullCone, 1}, {NatLab::PortRestricted, 1}, {NatLab::Symmetric, 1},
                                            {NatLab::PortRestricted, 1}};
        routers.resize(count);
        ConnectionLab lab(routers);
        ASSERT_TRUE(lab.Ok()) << lab.Why();
        std::vector<mp_test::Child*> players;
        for (unsigned i = 0; i < count; ++i) players.push_back(&lab.Join(static_cast<int>(i + 1), {i, 0, {}}));
        for (unsigned i = 0; i < count; ++i)
            for (unsigned j = 0; j < count; ++j)
                if (i != j) {
                    const std::string line = "NATCOMPLETE " + std::to_string(j + 1);
                    EXPECT_EQ(players[i]->Next(line, 90000), line + " 1") << count << " players: " << i + 1;
                }
    };
    auto three = std::async(std::launch::async, [&] { run(3); });
    run(4);
    three.get();
}

// Peer-proxy mode: the guests reach the host directly, and their routers drop what they send
// each other: B and C meet through the host alone, whose peer proxy forwards between them with
// the routing header; each guest routes to the other through the host it learned is connected
// to both, and the exchange in each other's name completes. No relay host
// serves them; the forced mode leaves status 4 in the entries.
TEST(ConnectionLab, GuestsThroughTheHostInPeerProxyMode)
{
    SKIP_WITHOUT_LAB();
    ConnectionLab lab({{NatLab::FullCone, 1}, {NatLab::PortRestricted, 1}, {NatLab::PortRestricted, 1}});
    ASSERT_TRUE(lab.Ok()) << lab.Why();
    ASSERT_TRUE(lab.Lab().DropBetween(1, 2));
    mp_test::Child& host = lab.Join(1, {0, 0, {"/peerproxyonly", "/logpeerproxy"}});
    mp_test::Child& b = lab.Join(2, {1, 0, {"/peerproxyonly"}});
    mp_test::Child& c = lab.Join(3, {2, 0, {"/peerproxyonly"}});
    EXPECT_EQ(b.Next("NATCOMPLETE 1", 60000), "NATCOMPLETE 1 1");
    EXPECT_EQ(c.Next("NATCOMPLETE 1", 60000), "NATCOMPLETE 1 1");
    EXPECT_EQ(host.Next("NATCOMPLETE 2", 60000), "NATCOMPLETE 2 1");
    EXPECT_EQ(host.Next("NATCOMPLETE 3", 60000), "NATCOMPLETE 3 1");
    EXPECT_EQ(b.Next("NATCOMPLETE 3", 60000), "NATCOMPLETE 3 1");
    EXPECT_EQ(c.Next("NATCOMPLETE 2", 60000), "NATCOMPLETE 2 1");
    EXPECT_EQ(lab.SettledStatus(b, 3), 4u);
    EXPECT_EQ(lab.SettledStatus(c, 2), 4u);
    EXPECT_EQ(lab.Forwardings(), 0u);
    // Both ways through the host, each guest's traffic in its own name.
    const std::string bAddress = NatLab::RouterWanAddress(1), cAddress = NatLab::RouterWanAddress(2);
    EXPECT_FALSE(lab.LogLines(1, "(PlayerID# 2) destined for " + cAddress).empty());
    EXPECT_FALSE(lab.LogLines(1, "(PlayerID# 3) destined for " + bAddress).empty());
    EXPECT_FALSE(lab.LogLines(3, "Learned player 1 is directly connected to player 2").empty());
    EXPECT_FALSE(lab.LogLines(2, "Learned player 1 is directly connected to player 3").empty());
}

// The game's start: a guest still trying to reach the host ends its session with reason 3. The
// host starts while the guest's direct attempts (seven tries, several seconds) are under way; a
// guest that has given up ends with reason 1 instead (the pairs above).
TEST(ConnectionLab, StartEndsAGuestNotConnectedToTheHost)
{
    SKIP_WITHOUT_LAB();
    ConnectionLab lab({{NatLab::Symmetric, 1}, {NatLab::Symmetric, 1}, {NatLab::FullCone, 1}});
    ASSERT_TRUE(lab.Ok()) << lab.Why();
    mp_test::Child& host = lab.Join(1, {0, 0, {"/directconnectonly"}});
    mp_test::Child& reachable = lab.Join(3, {2, 0, {}});
    EXPECT_EQ(reachable.Next("NATCOMPLETE 1", 60000), "NATCOMPLETE 1 1");
    mp_test::Child& unreachable = lab.Join(2, {1, 0, {"/directconnectonly"}});
    bool trying = false;
    for (int i = 0; i < 600 && !trying; ++i) {
        trying = !lab.LogLines(2, "Attempting to direct connect to external-IP for player Driver1").empty();
        if (!trying) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(trying);
    host.Ask("stop 0", "STOPPED");
    EXPECT_EQ(unreachable.Next("NOTICE 120"), "NOTICE 120 5 9 1");
    EXPECT_EQ(unreachable.Next("DISCONNECTED"), "DISCONNECTED 3");
    EXPECT_EQ(reachable.Next("NOTICE 120"), "NOTICE 120 5 9 1");
    EXPECT_EQ(reachable.Next("DISCONNECTED", 2000), "");
}

// The facilitator dies and a new one takes its port: each player finds its connection lost
// (a 3 s time-out here), reconnects 1000 ms later and publishes its row again; a kick then
// travels through the new facilitator and ends the kicked player's session.
TEST(ConnectionLab, ReconnectToANewFacilitatorThenAKick)
{
    SKIP_WITHOUT_LAB();
    ConnectionLab lab({{NatLab::PortRestricted, 1}, {NatLab::FullCone, 1}});
    ASSERT_TRUE(lab.Ok()) << lab.Why();
    mp_test::Child& a = lab.Join(1, {0, 0, {"--timeout-ms=3000"}});
    mp_test::Child& b = lab.Join(2, {1, 0, {"--timeout-ms=3000"}});
    ASSERT_EQ(a.Next("NATCOMPLETE 2", 60000), "NATCOMPLETE 2 1");
    ASSERT_EQ(b.Next("NATCOMPLETE 1", 60000), "NATCOMPLETE 1 1");
    lab.KillFacilitator();
    ASSERT_TRUE(lab.StartFacilitator());
    for (mp_test::Child* side : {&a, &b}) {
        EXPECT_EQ(side->Next("FACILITATOR LOST", 20000), "FACILITATOR LOST");
        EXPECT_EQ(side->Next("FACILITATOR BACK", 20000), "FACILITATOR BACK");
    }
    // The kick travels once the new facilitator holds both rows (it relays within a game only).
    std::string kicked;
    for (int i = 0; i < 15 && kicked.empty(); ++i) {
        a.Ask("kick 2", "KICKED");
        kicked = b.Next("NOTICE 117", 2000);
    }
    EXPECT_EQ(kicked, "NOTICE 117 2 7 5");
    EXPECT_EQ(b.Next("DISCONNECTED"), "DISCONNECTED 0");
    EXPECT_EQ(b.Ask("wait-ended", "ENDED"), "ENDED");
    EXPECT_EQ(a.Ask("facilitator", "FACILITATOR"), "FACILITATOR 1");
}

// A router that speaks UPnP: once connected to the facilitator, the player asks it to forward
// the external port the facilitator sees to its own address and port.
TEST(ConnectionLab, PortMappedAtTheRoutersUPnPGateway)
{
    SKIP_WITHOUT_LAB();
    ConnectionLab lab({{NatLab::PortRestricted, 1}}, 0);
    ASSERT_TRUE(lab.Ok()) << lab.Why();
    const std::string log = lab.StartGateway(0);
    ASSERT_FALSE(log.empty());
    lab.Join(1, {0, 0, {}});
    std::string mapping;
    for (int i = 0; i < 200 && mapping.empty(); ++i) {
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.find("#AddPortMapping") != std::string::npos) mapping = line;
        if (mapping.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(mapping.empty());
    EXPECT_NE(mapping.find("<NewInternalClient>" + NatLab::HostAddress(0, 0) + "</NewInternalClient>"), std::string::npos)
        << mapping;
    EXPECT_NE(mapping.find("<NewProtocol>UDP</NewProtocol>"), std::string::npos) << mapping;
    // A port-restricted router keeps the host's port: the external port is the internal one.
    const size_t external = mapping.find("<NewExternalPort>"), internal = mapping.find("<NewInternalPort>");
    ASSERT_NE(external, std::string::npos);
    ASSERT_NE(internal, std::string::npos);
    EXPECT_EQ(std::atoi(mapping.c_str() + external + 17), std::atoi(mapping.c_str() + internal + 17)) << mapping;
    EXPECT_GT(std::atoi(mapping.c_str() + internal + 17), 0) << mapping;
}

} // namespace
