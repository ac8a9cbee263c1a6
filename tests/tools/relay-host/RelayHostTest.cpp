// The relay-host program on loopback: a coordinator and proxy servers as processes, two players
// (library engines of this process) connected through a forwarding, a served-by host stopped
// and its players moved to the other host, a host with the wrong password that never serves.
#include <gtest/gtest.h>

#include "tests/engine/multiplayer/EngineTestSupport.h"
#include "tests/tools/relay-host/RelayHostProcess.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "client/multiplayer/CDefaultUDPProxyClientResultHandler.h"
#include "client/multiplayer/CurrentEngineOperations.h"
#include "client/multiplayer/ProxyRegistry.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "client/multiplayer/CMultiplayerEngineLibrary.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/foundation/StringUtils.h"
#include "tests/support/TempDir.h"

using mp_test::WaitFor;
using relay_test::RelayHostProcess;
using RakNet::SystemAddress;

namespace {

SystemAddress Loopback(uint16_t port) { return SystemAddress("127.0.0.1", port); }

class Recorder : public IMPPacketHelper {
public:
    void HandleEnginePacket(RakNet::Packet* packet) override
    {
        // Guards the list against a reader and a writer on different threads, whichever thread
        // delivers the packet.
        std::lock_guard lock(m_mutex);
        m_packets.emplace_back(reinterpret_cast<char*>(packet->data), packet->length);
    }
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

// The name becomes the settings file in 'dir', so hosts sharing a directory need different names.
// The lines in 'setup' must each end in a newline, as they are appended to the section header
// unchanged.
std::unique_ptr<RelayHostProcess> StartHost(const bxtest::TempDir& dir, const std::string& name, const std::string& setup)
{
    const std::string path = dir.write(name, "[Setup]\n" + setup).string();
    return std::make_unique<RelayHostProcess>(std::vector<std::string>{BX_RELAY_HOST, path, "--port", "0"});
}

// The connected systems of an engine other than 'except'.
std::vector<SystemAddress> OthersThan(CMultiplayerEngine& engine, const std::vector<SystemAddress>& except)
{
    SystemAddress systems[8];
    unsigned short count = 8;
    std::vector<SystemAddress> others;
    // A failed query looks the same as having no connections, which the callers' test for a size
    // of one treats as not there yet.
    if (!engine.GetPeer()->GetConnectionList(systems, &count)) return others;
    for (unsigned i = 0; i < count; ++i)
        if (std::find(except.begin(), except.end(), systems[i]) == except.end()) others.push_back(systems[i]);
    return others;
}

// Asks for a forwarding until one is answered other than by a refusal (the coordinator may not
// yet hold the target as connected when the target already holds the coordinator).
std::atomic<int> g_refusals{0};
void CountRefusal(const std::u16string&, uint32_t, const std::u16string&) { ++g_refusals; }
// The condition is checked again after the wait because a refusal also ends it. With a count of 0
// before and 1 after, the wait succeeds but 'opened' is still false, so the loop pauses 200 ms and
// asks again.
bool RequestUntilOpened(CMultiplayerEngine& requester, const SystemAddress& target, const std::function<bool()>& opened,
                        const std::function<void()>& pump)
{
    requester.GetProxyClientResultHandler()->SetFailureCallback(&CountRefusal);
    // RequestProxyForwarding takes no engine argument, so the engine that asks has to be made
    // current first.
    CurrentEngine::Set(&requester);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int before = g_refusals.load();
        if (!CurrentEngine::RequestProxyForwarding(target)) return false;
        if (WaitFor([&] { return opened() || g_refusals.load() != before; }, pump, 15000) && opened()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

} // namespace

TEST(RelayHost, RefusesAMissingSettingsFileOrABadPort)
{
    RelayHostProcess none({BX_RELAY_HOST});
    // Wait sends no signal, so the program must end by itself. One that kept running would be
    // killed after the wait and give -1, not 2.
    EXPECT_EQ(none.Wait(), 2);
    RelayHostProcess missing({BX_RELAY_HOST, "/nonexistent/relay.ini"});
    EXPECT_EQ(missing.Wait(), 2);
    bxtest::TempDir dir;
    const std::string path = dir.write("relay.ini", "[Setup]\n").string();
    // The settings file exists this time, which leaves the port as the reason for the refusal:
    // 70000 is above 65535, the highest UDP port.
    RelayHostProcess badPort({BX_RELAY_HOST, path, "--port", "70000"});
    EXPECT_EQ(badPort.Wait(), 2);
}

TEST(RelayHost, PlayersMeetThroughRelayHostsAndMoveOnWhenTheirHostStops)
{
    bxtest::TempDir dir;
    auto coordinator = StartHost(dir, "coordinator.ini", "IsProxyCoordinator=1\n");
    unsigned coordinatorPort = 0;
    std::string guid;
    ASSERT_TRUE(coordinator->Ready(coordinatorPort, guid));
    const std::string names = "ProxyCoordinatorIP=127.0.0.1\nProxyCoordinatorPort=" + std::to_string(coordinatorPort) + "\n";
    auto first = StartHost(dir, "first.ini", names);
    auto second = StartHost(dir, "second.ini", names);
    auto wrong = StartHost(dir, "wrong.ini", names + "ProxyCoordinatorPassword=guessed\n");
    ASSERT_FALSE(first->WaitLine("ProxyServer - Server login success.").empty());
    ASSERT_FALSE(second->WaitLine("ProxyServer - Server login success.").empty());
    ASSERT_FALSE(wrong->WaitLine("ProxyServer - Failure: Bad login password.").empty());

    const MultiplayerEngineSettings saved = GetMultiplayerEngineSettings();
    // The registry outlives a single test, so it is emptied before and after to keep entries from
    // passing between tests.
    ClearProxyRegistry();
    Recorder aPackets, bPackets;
    CMultiplayerEngine a, b;
    a.SetName(u"A");
    b.SetName(u"B");
    a.SetPacketHandler(&aPackets);
    b.SetPacketHandler(&bPackets);
    const auto pump = [&] {
        a.ProcessPackets();
        b.ProcessPackets();
    };
    ASSERT_TRUE(a.StartAsDatabaseClient("127.0.0.1", coordinatorPort));
    ASSERT_TRUE(WaitFor([&] { return a.IsConnectedToServer(FALSE) != FALSE; }, pump));
    ASSERT_TRUE(b.StartAsDatabaseClient("127.0.0.1", coordinatorPort));
    ASSERT_TRUE(WaitFor([&] { return b.IsConnectedToServer(FALSE) != FALSE; }, pump));
    // The GUID the program printed is the one its peer speaks with.
    EXPECT_EQ(a.GetPeer()->GetGuidFromSystemAddress(Loopback(coordinatorPort)).ToString(), guid);

    const SystemAddress coordinatorAddress = Loopback(coordinatorPort);
    // There is no NAT on loopback, so the port B is bound to is also the port the coordinator sees
    // it at.
    ASSERT_TRUE(RequestUntilOpened(a, Loopback(b.GetPeer()->GetBoundAddress(0).GetPort()), [&] {
        return OthersThan(a, {coordinatorAddress}).size() == 1 && OthersThan(b, {coordinatorAddress}).size() == 1;
    }, pump));
    // Remembered before the host is stopped, so that the later search can tell the new relay
    // address from this one.
    const SystemAddress viaFirst = OthersThan(a, {coordinatorAddress})[0];
    const char hello[] = {char(201), 'o', 'n', 'e'};
    ASSERT_TRUE(a.GetPeer()->Send(hello, 4, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, viaFirst, false));
    ASSERT_TRUE(WaitFor([&] { return bPackets.Has(std::string(hello, 4)); }, pump));

    // The host that serves them stops: their request moves on to the other host.
    const bool firstServes = first->CountLines("UDPForwarder - StartForwarding") > 0;
    // Either logged-in host may have been given the forwarding, so its printed lines decide which
    // one to stop.
    RelayHostProcess& serving = firstServes ? *first : *second;
    RelayHostProcess& standby = firstServes ? *second : *first;
    EXPECT_EQ(serving.Stop(), 0);
    // The process has already ended; the short wait lets the reader thread take the last lines out
    // of the pipe.
    EXPECT_FALSE(serving.WaitLine("STOPPED", 100).empty());
    // The test sends no new request. The standby has to start forwarding as a result of the other
    // host's stop alone.
    ASSERT_FALSE(standby.WaitLine("UDPForwarder - StartForwarding").empty());
    ASSERT_TRUE(WaitFor([&] { return OthersThan(a, {coordinatorAddress, viaFirst}).size() == 1; }, pump, 10000));
    const SystemAddress viaSecond = OthersThan(a, {coordinatorAddress, viaFirst})[0];
    ASSERT_TRUE(WaitFor([&] { return a.GetPeer()->IsConnected(viaSecond); }, pump, 10000));
    const char again[] = {char(201), 't', 'w', 'o'};
    ASSERT_TRUE(a.GetPeer()->Send(again, 4, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, viaSecond, false));
    EXPECT_TRUE(WaitFor([&] { return bPackets.Has(std::string(again, 4)); }, pump));
    EXPECT_EQ(wrong->CountLines("UDPForwarder - StartForwarding"), 0u);

    // The engines are local objects, so the current-engine pointer is cleared before they go away.
    CurrentEngine::Set(nullptr);
    a.Shutdown(TRUE);
    b.Shutdown(TRUE);
    GetMultiplayerEngineSettings() = saved;
    ClearProxyRegistry();
    // The remaining hosts stop after the players have shut down. Status 0 means a normal exit on
    // SIGTERM, as a process killed by the signal would give -1, and this is expected of the
    // rejected host too.
    EXPECT_EQ(standby.Stop(), 0);
    EXPECT_EQ(wrong->Stop(), 0);
    EXPECT_EQ(coordinator->Stop(), 0);
}
