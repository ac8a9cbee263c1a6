// Relay hosts on the internet of a NAT lab: a coordinator and proxy servers (one with the wrong
// password) as processes, two library engines behind symmetric NATs. A's request gives both a
// forwarding and they exchange reliable messages through it; the serving host is stopped and
// the next forwarding comes from the other one; the wrong password never serves. Needs root.
#include <gtest/gtest.h>

#include "tests/engine/multiplayer/EngineTestSupport.h"
#include "tests/support/NatLab.h"
#include "tests/tools/relay-host/RelayHostProcess.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "client/multiplayer/CDefaultUDPProxyClientResultHandler.h"
#include "client/multiplayer/CurrentEngineOperations.h"
#include "client/multiplayer/ProxyRegistry.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "tests/support/TempDir.h"

using bx_test::NatLab;
using mp_test::WaitFor;
using relay_test::RelayHostProcess;
using RakNet::SystemAddress;

namespace {

// Plays one scenario across a NAT lab: two engines of this process, each started inside its own
// lab host, reach each other through relay-host processes running in the facilitator's namespace.
// The coordinator comes first, because the port it prints goes into the proxy servers' settings,
// and both good servers must have logged in before a player asks for a forwarding. Waits on engine
// state are given a pump that calls ProcessPackets on both engines. Payloads that arrive are kept
// in the recorders and compared byte for byte, while refusals go to a shared atomic counter that
// the request loop reads.
class Recorder : public IMPPacketHelper {
public:
    void HandleEnginePacket(RakNet::Packet* packet) override
    {
        std::lock_guard lock(m_mutex);
        // The constructor with a length copies the whole payload, zero bytes included, so the
        // record does not depend on how long the packet lives.
        m_packets.emplace_back(reinterpret_cast<char*>(packet->data), packet->length);
    }
    // Matches a complete payload, not a prefix. Nothing is removed from the record, so a repeated
    // message also matches an earlier arrival.
    bool Has(const std::string& bytes)
    {
        std::lock_guard lock(m_mutex);
        for (const std::string& p : m_packets)
            if (p == bytes) return true;
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_packets;
};

// With the coordinator left out, what remains is the connection through a relay host. For example,
// a list of coordinator and relay with 'except' holding the coordinator gives one entry.
std::vector<SystemAddress> OthersThan(CMultiplayerEngine& engine, const std::vector<SystemAddress>& except)
{
    SystemAddress systems[8];
    // Goes in as the capacity of the array and comes back as the number of entries filled.
    unsigned short count = 8;
    std::vector<SystemAddress> others;
    if (!engine.GetPeer()->GetConnectionList(systems, &count)) return others;
    for (unsigned i = 0; i < count; ++i)
        if (std::find(except.begin(), except.end(), systems[i]) == except.end()) others.push_back(systems[i]);
    return others;
}

// Asks for a forwarding until one is answered other than by a refusal (the coordinator may not
// yet hold the target as connected when the target already holds the coordinator).
std::atomic<int> g_refusals{0};
void CountRefusal(const std::u16string&, uint32_t, const std::u16string&) { ++g_refusals; }
// Makes up to five attempts and returns true only once 'opened' holds. A refusal ends the wait
// early, a silent attempt costs the full 15 seconds, and a request that cannot be issued gives up
// at once. The requester stays the current engine afterwards, so the caller has to clear it.
bool RequestUntilOpened(CMultiplayerEngine& requester, const SystemAddress& target, const std::function<bool()>& opened,
                        const std::function<void()>& pump)
{
    requester.GetProxyClientResultHandler()->SetFailureCallback(&CountRefusal);
    CurrentEngine::Set(&requester);
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Read before the request goes out, so that a refusal arriving at any moment afterwards
        // shows as a changed count.
        const int before = g_refusals.load();
        if (!CurrentEngine::RequestProxyForwarding(target)) return false;
        if (WaitFor([&] { return opened() || g_refusals.load() != before; }, pump, 15000) && opened()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

} // namespace

TEST(RelayHostLab, PlayersBehindSymmetricNatsMeetThroughRelayHosts)
{
    std::string why;
    if (!bx_test::NetworkLab::Available(why)) GTEST_SKIP() << why;
    NatLab lab({{NatLab::Symmetric, 1}, {NatLab::Symmetric, 1}});
    ASSERT_TRUE(lab.Ok());
    bxtest::TempDir dir;
    // Port 0 leaves the choice of port to the system; the real one is learned from the READY line.
    const auto host = [&](const std::string& name, const std::string& setup) {
        const std::string path = dir.write(name, "[Setup]\n" + setup).string();
        return std::make_unique<RelayHostProcess>(std::vector<std::string>{BX_RELAY_HOST, path, "--port", "0"},
                                                  lab.FacilitatorNamespace());
    };
    auto coordinator = host("coordinator.ini", "IsProxyCoordinator=1\n");
    unsigned port = 0;
    std::string guid;
    ASSERT_TRUE(coordinator->Ready(port, guid));
    const std::string names = std::string("ProxyCoordinatorIP=") + NatLab::FACILITATOR_ADDRESS +
                              "\nProxyCoordinatorPort=" + std::to_string(port) + "\n";
    auto first = host("first.ini", names);
    ASSERT_FALSE(first->WaitLine("ProxyServer - Server login success.").empty());
    auto second = host("second.ini", names);
    ASSERT_FALSE(second->WaitLine("ProxyServer - Server login success.").empty());
    auto wrong = host("wrong.ini", names + "ProxyCoordinatorPassword=guessed\n");
    // Waiting for the rejection matters for the last check: the count of zero forwardings then
    // speaks of a host that did try to log in.
    ASSERT_FALSE(wrong->WaitLine("ProxyServer - Failure: Bad login password.").empty());

    const MultiplayerEngineSettings saved = GetMultiplayerEngineSettings();
    ClearProxyRegistry();
    // Declared before the engines and so destroyed after them, since the engines are given
    // pointers to these recorders.
    Recorder aPackets, bPackets;
    CMultiplayerEngine a, b;
    a.SetName(u"A");
    b.SetName(u"B");
    a.SetPacketHandler(&aPackets);
    b.SetPacketHandler(&bPackets);
    bool started = false;
    // A socket stays in the network namespace it was created in, so only the start has to run
    // inside the lab host; the pump can run outside.
    lab.RunInHost(0, 0, [&] { started = a.StartAsDatabaseClient(NatLab::FACILITATOR_ADDRESS, port) != FALSE; });
    ASSERT_TRUE(started);
    lab.RunInHost(1, 0, [&] { started = b.StartAsDatabaseClient(NatLab::FACILITATOR_ADDRESS, port) != FALSE; });
    ASSERT_TRUE(started);
    const auto pump = [&] {
        a.ProcessPackets();
        b.ProcessPackets();
    };
    ASSERT_TRUE(WaitFor([&] { return a.IsConnectedToServer(FALSE) && b.IsConnectedToServer(FALSE); }, pump, 10000));
    const SystemAddress coordinatorAddress(NatLab::FACILITATOR_ADDRESS, static_cast<uint16_t>(port));
    // B as the coordinator sees it: its router's address and the port the NAT chose.
    const SystemAddress bSeen = b.GetPeer()->GetExternalID(coordinatorAddress);
    // The port is left out of the comparison because the NAT picks it.
    ASSERT_EQ(bSeen.ToString(false), NatLab::RouterWanAddress(1));

    ASSERT_TRUE(RequestUntilOpened(a, bSeen, [&] {
        return OthersThan(a, {coordinatorAddress}).size() == 1 && OthersThan(b, {coordinatorAddress}).size() == 1;
    }, pump));
    // The symmetric NATs gave both players new ports towards the relay host.
    RelayHostProcess& serving = first->CountLines("UDPForwarder - StartForwarding") > 0 ? *first : *second;
    RelayHostProcess& standby = &serving == first.get() ? *second : *first;
    // A symmetric NAT maps a new destination to a new port, so the port the coordinator saw is not
    // the one the relay host receives from.
    EXPECT_FALSE(serving.WaitLine("(ADDRESS UPDATED)", 2000).empty());
    const SystemAddress viaFirst = OthersThan(a, {coordinatorAddress})[0];
    const SystemAddress bViaFirst = OthersThan(b, {coordinatorAddress})[0];
    ASSERT_TRUE(WaitFor([&] { return a.GetPeer()->IsConnected(viaFirst) && b.GetPeer()->IsConnected(bViaFirst); }, pump,
                        15000));
    for (int i = 0; i < 20; ++i) {
        const char message[] = {char(202), 'a', char('0' + i % 10)};
        ASSERT_TRUE(a.GetPeer()->Send(message, 3, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, viaFirst, false));
        const char answer[] = {char(203), 'b', char('0' + i % 10)};
        ASSERT_TRUE(b.GetPeer()->Send(answer, 3, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, bViaFirst, false));
    }
    // The payload ending in 9 is the tenth of a run; ordered delivery on one channel means the
    // nine before it have arrived too. The literals are split because 'a9' and 'b9' would
    // otherwise be read as part of the hex escape.
    EXPECT_TRUE(WaitFor([&] { return bPackets.Has(std::string("\xca" "a9", 3)) && aPackets.Has(std::string("\xcb" "b9", 3)); },
                        pump, 10000));

    // The serving host stops: the next forwarding comes from the other host.
    EXPECT_EQ(serving.Stop(), 0);
    ASSERT_FALSE(standby.WaitLine("UDPForwarder - StartForwarding", 15000).empty());
    // No second request is made here. The old address is excluded as well, since it may still be
    // listed when the new one appears.
    ASSERT_TRUE(WaitFor([&] { return OthersThan(a, {coordinatorAddress, viaFirst}).size() == 1; }, pump, 15000));
    const SystemAddress viaSecond = OthersThan(a, {coordinatorAddress, viaFirst})[0];
    ASSERT_TRUE(WaitFor([&] { return a.GetPeer()->IsConnected(viaSecond); }, pump, 15000));
    const char again[] = {char(204), 'x'};
    ASSERT_TRUE(a.GetPeer()->Send(again, 2, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, viaSecond, false));
    EXPECT_TRUE(WaitFor([&] { return bPackets.Has(std::string(again, 2)); }, pump, 10000));
    EXPECT_EQ(wrong->CountLines("UDPForwarder - StartForwarding"), 0u);

    CurrentEngine::Set(nullptr);
    a.Shutdown(TRUE);
    b.Shutdown(TRUE);
    GetMultiplayerEngineSettings() = saved;
    ClearProxyRegistry();
}
