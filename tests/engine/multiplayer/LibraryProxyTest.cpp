// The library engine's UDP proxy roles on loopback: "Setup" read by a relay host, a coordinator,
// relay hosts logging in with the right and a wrong password, two players connected through a
// forwarding, and the relay host's reconnect after its coordinator went away.
#include <gtest/gtest.h>

#include "tests/engine/multiplayer/EngineTestSupport.h"
#include "tests/engine/multiplayer/LockedLogCapture.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/multiplayer/CurrentEngineOperations.h"
#include "client/multiplayer/ProxyRegistry.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "client/multiplayer/CMultiplayerEngineLibrary.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringUtils.h"
#include "platform/raknet/UDPProxyCoordinator.h"
#include "platform/raknet/UDPProxyServer.h"
#include "tests/support/TempDir.h"

using LogCapture = mp_test::LockedLogCapture;
using mp_test::WaitFor;
using RakNet::SystemAddress;

namespace {

// Runs several engines in one process over loopback sockets and judges them by their getters, the
// captured log and the packets that arrive. The fixture owns the engines and drives them: nothing
// moves in a test unless Until pumps the started ones while it waits. The settings file, the
// engine settings, the proxy timings, the proxy registry and the current engine are shared by the
// whole process. A test therefore installs the right file just before it starts an engine, and
// TearDown puts the shared state back.
SystemAddress Loopback(uint16_t port) { return SystemAddress("127.0.0.1", port); }

// Copies the bytes of each packet, so a test can still look for one after the engine is done with
// it. Has matches a whole packet, not a part of one.
class Recorder : public IMPPacketHelper {
public:
    void HandleEnginePacket(RakNet::Packet* packet) override
    {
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

// A settings file of the library with a "Setup" section.
class Settings {
public:
    // The order of the members matters: m_path is declared first, so it is already built when
    // m_file opens the file by that path.
    Settings(const bxtest::TempDir& dir, const std::string& name, const std::string& setup)
        : m_path(dir.write(name, "[Setup]\n" + setup).string()), m_file(ToUtf16(m_path.c_str()).c_str(), false)
    {
    }
    PrefsFile* File() { return &m_file; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    PrefsFile m_file;
};

class LibraryProxy : public ::testing::Test {
protected:
    // Saves the process-wide values that tests overwrite. The registry starts empty because the
    // forwarding test waits for an exact number of entries.
    void SetUp() override
    {
        saved = GetMultiplayerEngineSettings();
        savedTimings[0] = GetProxyServerTimings().reconnectWaitMs;
        savedTimings[1] = GetProxyServerTimings().reconnectSecondWaitMs;
        savedTimings[2] = GetProxyServerTimings().watchdogIntervalMs;
        ClearProxyRegistry();
    }
    void TearDown() override
    {
        // The current engine points at one of the engines destroyed on the next line, so it is
        // unset first.
        CurrentEngine::Set(nullptr);
        // Engines end before the settings and timings are restored, so none of them runs on while
        // those values change.
        engines.clear();
        SetLibrarySettingsFile(nullptr);
        GetMultiplayerEngineSettings() = saved;
        GetProxyServerTimings().reconnectWaitMs = savedTimings[0];
        GetProxyServerTimings().reconnectSecondWaitMs = savedTimings[1];
        GetProxyServerTimings().watchdogIntervalMs = savedTimings[2];
        ClearProxyRegistry();
    }
    CMultiplayerEngine& NewEngine(const char16_t* name)
    {
        // Held by pointer, so a reference returned earlier stays valid when the vector grows;
        // tests keep several engines at once.
        engines.push_back(std::make_unique<CMultiplayerEngine>());
        engines.back()->SetName(name);
        return *engines.back();
    }
    // A database server on a port of its own.
    CMultiplayerEngine& StartDatabaseServer(const char16_t* name, uint16_t port = 0)
    {
        CMultiplayerEngine& engine = NewEngine(name);
        // The chosen port stays in the shared settings, where callers read it back. The next call
        // overwrites it, so a port needed later must be copied first.
        GetMultiplayerEngineSettings().databasePort = port ? port : mp_test::FreeUdpPort();
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(engine.StartAsDatabaseServer(16));
        return engine;
    }
    void Pump()
    {
        // An engine shut down by its test stays in the list until TearDown and is passed over
        // here.
        for (auto& engine : engines)
            if (engine->IsStarted()) engine->ProcessPackets();
    }
    // Pumps all started engines during the wait, not just the one being watched: the other end of
    // its connection lives in this process too and must answer.
    bool Until(const std::function<bool()>& done, int ms = 8000) { return WaitFor(done, [&] { Pump(); }, ms); }

    MultiplayerEngineSettings saved;
    uint32_t savedTimings[3] = {};
    bxtest::TempDir dir;
    std::vector<std::unique_ptr<CMultiplayerEngine>> engines;
};

} // namespace

TEST_F(LibraryProxy, CoordinatorsAreReadInNumberOrderUntilTheFirstEmptyOne)
{
    LogCapture log;
    Settings setup(dir, "relay.ini",
                   "ProxyCoordinatorIP=127.0.0.1\nProxyCoordinatorPort=7001\n"
                   "ProxyCoordinatorIP2=255.255.255.255\nProxyCoordinatorPort2=7002\n"
                   "ProxyCoordinatorIP3=no-such-host.invalid\nProxyCoordinatorPort3=7003\n"
                   "ProxyCoordinatorIP4=127.0.0.1\nProxyCoordinatorPort4=70000\n"
                   "ProxyCoordinatorIP5=0.0.0.0\nProxyCoordinatorPort5=7005\n"
                   "ProxyCoordinatorIP6=127.0.0.2\nProxyCoordinatorPort6=7006\n"
                   "ProxyCoordinatorIP7=\nProxyCoordinatorPort7=0\n"
                   "ProxyCoordinatorIP8=127.0.0.3\nProxyCoordinatorPort8=7008\n");
    SetLibrarySettingsFile(setup.File());
    CMultiplayerEngine& relay = StartDatabaseServer(u"Relay");
    const std::vector<SystemAddress> expected = {Loopback(7001), SystemAddress("127.0.0.2", 7006)};
    EXPECT_EQ(relay.GetCoordinators(), expected);
    EXPECT_TRUE(relay.IsCoordinatorAddress(Loopback(7001)));
    // The address is the same as entry 1's, so this shows that the port is compared as well.
    EXPECT_FALSE(relay.IsCoordinatorAddress(Loopback(7002)));
    EXPECT_TRUE(log.Has("Relay: Not running as UDP Proxy Coordinator."));
    EXPECT_TRUE(log.Has("coordinator 3 skipped: \"no-such-host.invalid\" does not resolve"));
    EXPECT_TRUE(log.Has("coordinator 4 skipped: port 70000 out of range"));
    EXPECT_TRUE(log.Has("UDP ProxyServer is atempting to connect to coordinator at 127.0.0.1:7001."));
    EXPECT_TRUE(log.Has("UDP ProxyServer is atempting to connect to coordinator at 127.0.0.2:7006."));
    EXPECT_FALSE(log.Has("127.0.0.3"));
    EXPECT_TRUE(IsProxyServerEnabled());
    EXPECT_NE(relay.GetUDPProxyServer(), nullptr);
    // The coordinator keys are read straight from the file: nothing is written back.
    EXPECT_EQ(bxtest::readFile(setup.Path()).find("ProxyCoordinatorPassword"), std::string::npos);
}

TEST_F(LibraryProxy, RolesGetTheirProxyPlugins)
{
    LogCapture log;
    Settings coordinatorSetup(dir, "coordinator.ini",
                              "IsProxyCoordinator=1\nProxyCoordinatorIP=127.0.0.1\nProxyCoordinatorPort=7001\n");
    SetLibrarySettingsFile(coordinatorSetup.File());
    // A server (role 0) gets a proxy server, and a coordinator, but reads no coordinators.
    CMultiplayerEngine& server = NewEngine(u"Server");
    GetMultiplayerEngineSettings().serverPort = mp_test::FreeUdpPort();
    MultiplayerStartupSettings serverRole;
    serverRole.role = MultiplayerStartupSettings::Server;
    ASSERT_TRUE(server.Startup(&serverRole));
    EXPECT_NE(server.GetUDPProxyServer(), nullptr);
    EXPECT_NE(server.GetUDPProxyCoordinator(), nullptr);
    EXPECT_EQ(server.GetUDPProxyClient(), nullptr);
    // The file does name a coordinator at port 7001, so the empty list comes from the role and not
    // from a missing key.
    EXPECT_TRUE(server.GetCoordinators().empty());
    EXPECT_TRUE(log.Has("Server: UDP Proxy Coordinator is enabled [Server]."));
    EXPECT_FALSE(log.Has("UDP ProxyServer is ENABLED"));

    // An empty section: without the flag there is no coordinator, and without an address the proxy
    // server is not enabled.
    Settings plain(dir, "plain.ini", "");
    SetLibrarySettingsFile(plain.File());
    CMultiplayerEngine& database = StartDatabaseServer(u"Database");
    EXPECT_EQ(database.GetUDPProxyCoordinator(), nullptr);
    EXPECT_TRUE(log.Has("Database: UDP ProxyServer is not enabled from this server [Server]."));

    CMultiplayerEngine& client = NewEngine(u"Client");
    // StartDatabaseServer left the database's port in the settings. The plugins are checked right
    // after the start, without waiting for the connection.
    ASSERT_TRUE(client.StartAsDatabaseClient("127.0.0.1", GetMultiplayerEngineSettings().databasePort));
    EXPECT_NE(client.GetUDPProxyClient(), nullptr);
    EXPECT_NE(client.GetProxyClientResultHandler(), nullptr);
    EXPECT_EQ(client.GetUDPProxyServer(), nullptr);
    client.Shutdown(FALSE);
    // Shutdown takes the plugin away, so a pointer fetched before it must not be used afterwards.
    EXPECT_EQ(client.GetUDPProxyClient(), nullptr);
}

TEST_F(LibraryProxy, PlayersConnectThroughARelayHostAndTheRelayComesBackAfterItsCoordinator)
{
    // Short waits let the reconnect at the end of the test happen within its 10 s limit.
    GetProxyServerTimings().reconnectWaitMs = 50;
    GetProxyServerTimings().reconnectSecondWaitMs = 50;
    // A reconnect that finds the old connection still closing leaves the next try to the watchdog.
    GetProxyServerTimings().watchdogIntervalMs = 300;
    LogCapture log;

    // The coordinator: a database server with "IsProxyCoordinator".
    Settings coordinatorSetup(dir, "coordinator.ini", "IsProxyCoordinator=1\n");
    SetLibrarySettingsFile(coordinatorSetup.File());
    CMultiplayerEngine& coordinator = StartDatabaseServer(u"Coordinator");
    // Copied now, because starting the relay puts its own port into the same setting.
    const uint16_t coordinatorPort = GetMultiplayerEngineSettings().databasePort;
    ASSERT_NE(coordinator.GetUDPProxyCoordinator(), nullptr);

    // A relay host that names it.
    Settings relaySetup(dir, "relay.ini",
                        "ProxyCoordinatorIP=127.0.0.1\nProxyCoordinatorPort=" + std::to_string(coordinatorPort) + "\n");
    SetLibrarySettingsFile(relaySetup.File());
    CMultiplayerEngine& relay = StartDatabaseServer(u"Relay");
    // The coordinator lists the relay once it has accepted the login; the relay learns of it only
    // from the reply, hence the second wait below for its own log line.
    ASSERT_TRUE(Until([&] { return coordinator.GetUDPProxyCoordinator()->GetServers().size() == 1; }));
    EXPECT_TRUE(log.Has("Relay: UDP ProxyServer is atempting to log into coordinator 127.0.0.1:" +
                        std::to_string(coordinatorPort)));
    ASSERT_TRUE(Until([&] { return log.Has("ProxyServer - Server login success."); }));

    // A relay host with the wrong password never serves.
    Settings wrongSetup(dir, "wrong.ini",
                        "ProxyCoordinatorPassword=guessed\nProxyCoordinatorIP=127.0.0.1\nProxyCoordinatorPort=" +
                            std::to_string(coordinatorPort) + "\n");
    SetLibrarySettingsFile(wrongSetup.File());
    CMultiplayerEngine& wrong = StartDatabaseServer(u"Wrong");
    ASSERT_TRUE(Until([&] { return log.Has("ProxyServer - Failure: Bad login password. (CONNECTION ACTIVITY)"); }));
    // Still only the first relay: a host whose login was refused is not added to the list.
    EXPECT_EQ(coordinator.GetUDPProxyCoordinator()->GetServers().size(), 1u);
    EXPECT_FALSE(log.Has("guessed"));
    EXPECT_FALSE(log.Has("tralvek"));
    // With this engine stopped, the later lines about a lost coordinator cannot come from it.
    wrong.Shutdown(TRUE);
    SetLibrarySettingsFile(relaySetup.File());

    // Two players, database clients of the coordinator.
    Recorder aPackets, bPackets;
    CMultiplayerEngine& a = NewEngine(u"A");
    CMultiplayerEngine& b = NewEngine(u"B");
    a.SetPacketHandler(&aPackets);
    b.SetPacketHandler(&bPackets);
    ASSERT_TRUE(a.StartAsDatabaseClient("127.0.0.1", coordinatorPort));
    ASSERT_TRUE(Until([&] { return a.IsConnectedToServer(FALSE) != FALSE; }));
    ASSERT_TRUE(b.StartAsDatabaseClient("127.0.0.1", coordinatorPort));
    ASSERT_TRUE(Until([&] { return b.IsConnectedToServer(FALSE) != FALSE; }));

    // RequestProxyForwarding takes only the target, so the engine set here is the one that asks.
    CurrentEngine::Set(&a);
    // On loopback no router changes the port, so the coordinator sees B under the port B is bound
    // to.
    const SystemAddress bSeen = Loopback(b.GetPeer()->GetBoundAddress(0).GetPort());
    // The coordinator forwards only to a system it holds as connected.
    ASSERT_TRUE(Until([&] { return coordinator.GetPeer()->IsConnected(bSeen); }));
    ASSERT_TRUE(CurrentEngine::RequestProxyForwarding(bSeen));
    // Both record a proxy address and connect to it: the coordinator and the proxy port each.
    ASSERT_TRUE(Until([&] {
        // The registry is shared by the process and both players live in it, so their two entries
        // add up here.
        return ProxyRegistryCount() == 2 && a.GetPeer()->NumberOfConnections() == 2 &&
               b.GetPeer()->NumberOfConnections() == 2;
    }, 10000)) << log.Text();
    EXPECT_EQ(relay.GetUDPProxyServer()->GetForwarder().GetForwardingCount(), 2u);
    SystemAddress systems[4];
    // Goes in as the room in the array and comes back as the number of addresses filled in.
    unsigned short count = 4;
    ASSERT_TRUE(a.GetPeer()->GetConnectionList(systems, &count));
    SystemAddress proxy;
    // A has two connections, so the one that is not the coordinator is the proxy port.
    for (unsigned i = 0; i < count; ++i)
        if (systems[i] != Loopback(coordinatorPort)) proxy = systems[i];
    // Text and port go in as the proxy's address and are overwritten with the target behind it, so
    // port must then equal B's.
    std::u16string text = ToUtf16(proxy.ToString(false).c_str());
    uint32_t port = proxy.GetPort();
    ASSERT_TRUE(FindProxiedTarget(text, port));
    EXPECT_EQ(port, bSeen.GetPort());
    // The first byte is the message identifier. 200 lies above 134, the last one with an engine
    // name, so it counts as a game message.
    const char message[] = {char(200), 'v', 'i', 'a'};
    // Addressed to the proxy port, not to B: its arrival at B's handler shows that the relay
    // forwards.
    ASSERT_TRUE(a.GetPeer()->Send(message, 4, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, proxy, false));
    EXPECT_TRUE(Until([&] { return bPackets.Has(std::string(message, 4)); }));

    // The coordinator goes: the relay host tries again and logs in once it is back.
    coordinator.Shutdown(TRUE);
    // Either wording will do: the relay may see an orderly disconnect or a lost connection.
    ASSERT_TRUE(Until([&] {
        return log.Has("Disconnected from proxy coordinator. Attempting to reconnect.") ||
               log.Has("Lost connection to proxy coordinator. Attempting to reconnect.");
    }));
    // The restart needs the coordinator's file for its flag and its old port, because the relay
    // was given that address. By now the port setting holds the one picked for the wrong-password
    // host.
    SetLibrarySettingsFile(coordinatorSetup.File());
    GetMultiplayerEngineSettings().databasePort = coordinatorPort;
    ASSERT_TRUE(coordinator.StartAsDatabaseServer(16));
    SetLibrarySettingsFile(relaySetup.File());
    // The first success line is from the relay's start and is still in the log, so the second one
    // proves the new login.
    EXPECT_TRUE(Until([&] { return log.Count("ProxyServer - Server login success.") >= 2; }, 10000)) << log.Text();
    EXPECT_EQ(coordinator.GetUDPProxyCoordinator()->GetServers().size(), 1u);
}

TEST_F(LibraryProxy, TheWatchdogTriesAgainAndShutDownEndsItsThreadsAtOnce)
{
    GetProxyServerTimings().watchdogIntervalMs = 100;
    LogCapture log;
    // Nobody listens on this port, so each connection attempt has to run out.
    const uint16_t nobody = mp_test::FreeUdpPort();
    Settings setup(dir, "relay.ini", "ProxyCoordinatorIP=127.0.0.1\nProxyCoordinatorPort=" + std::to_string(nobody) + "\n");
    SetLibrarySettingsFile(setup.File());
    CMultiplayerEngine& relay = StartDatabaseServer(u"Relay");
    // The first attempt gives up after its 7 tries; the watchdog starts the next.
    const std::string line = "UDP ProxyServer is atempting to connect to coordinator at 127.0.0.1:" + std::to_string(nobody);
    EXPECT_TRUE(Until([&] { return log.Count(line) >= 2; }, 10000));
    // With the long interval again, shut-down wakes the sleeping watchdog.
    GetProxyServerTimings().watchdogIntervalMs = 120000;
    // The watchdog may still be in a 100 ms sleep begun under the old interval. Waiting 150 ms
    // lets that one end, so that the next sleep is the 120 s one which shut-down has to interrupt.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    relay.Shutdown(TRUE);
    EXPECT_FALSE(log.Has("did not end in time"));
    EXPECT_FALSE(relay.IsStarted());
}
