// The engine's object, roles, start-up, connections and shut-down; its NAT set-up and packet log.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/MPEnginePacketLogger.h"
#include "engine/foundation/SystemInfo.h"
#include "platform/raknet/LightweightDatabaseServer.h"
#include "platform/raknet/NatPunchthroughClient.h"
#include "tests/engine/multiplayer/EngineTestSupport.h"
#include "tests/support/TempDir.h"

using mp_test::LogCapture;

namespace {

// Runs real CMultiplayerEngine objects on loopback sockets and checks what each role sets up, how
// connections are made, retried and given up, and what shut-down leaves behind. The fixture saves
// the engine-wide settings, puts free ports in them and restores them afterwards, because every
// engine in the process reads the same settings. Engines advance when a test calls ProcessPackets,
// except where the engine's own thread does the packet pass. Where waiting for the network would
// be slow, packets are injected into the engine instead.
class EngineStartup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied before the ports are changed; otherwise TearDown would restore the test's own
        // values.
        saved = GetMultiplayerEngineSettings();
        GetMultiplayerEngineSettings().serverPort = mp_test::FreeUdpPort();
        GetMultiplayerEngineSettings().databasePort = mp_test::FreeUdpPort();
    }
    void TearDown() override { GetMultiplayerEngineSettings() = saved; }
    MultiplayerEngineSettings saved;
};

TEST_F(EngineStartup, EachRoleStartsItsPeerWithItsSocketsConnectionsAndPlugins)
{
    struct Case {
        int32_t role;
        const char* line;
        bool listening;
        // The maximum is 8 in all rows. The servers and the peer accept 8 incoming connections,
        // the plain client none, and the database client 7, one fewer than its total.
        unsigned incoming;
        bool databaseServer, databaseClient, natServer, natClient;
    } cases[] = {
        {0, "E Startup in Server mode.", true, 8, false, false, false, false},
        {1, "E starting as database server with port", true, 8, true, false, true, false},
        {2, "E starting as client", false, 0, false, false, false, false},
        {3, "E starting as database client", false, 7, false, true, false, true},
        {4, "E starting as peer", false, 8, false, false, false, false},
    };
    for (const Case& c : cases) {
        // A new capture for each role, so a line that is found belongs to this start-up and not to
        // an earlier one.
        LogCapture log;
        CMultiplayerEngine engine;
        engine.SetName("E");
        MultiplayerStartupSettings settings;
        settings.role = c.role;
        settings.maximumConnections = 8;
        ASSERT_TRUE(engine.Startup(&settings)) << c.role;
        EXPECT_TRUE(log.Has(c.line)) << log.Text();
        EXPECT_EQ(engine.IsListening() != FALSE, c.listening) << c.role;
        EXPECT_EQ(engine.GetPeer()->GetMaximumIncomingConnections(), c.incoming) << c.role;
        // The plain client gets a single connection even though 8 were asked for.
        EXPECT_EQ(engine.GetPeer()->GetMaximumNumberOfPeers(), c.role == 2 ? 1u : 8u) << c.role;
        EXPECT_EQ(engine.GetDatabaseServer() != nullptr, c.databaseServer) << c.role;
        EXPECT_EQ(engine.GetDatabaseClient() != nullptr, c.databaseClient) << c.role;
        EXPECT_EQ(engine.GetNatServer() != nullptr, c.natServer) << c.role;
        EXPECT_EQ(engine.GetNatClient() != nullptr, c.natClient) << c.role;
        EXPECT_FALSE(engine.GetOwnGuidText().empty());
        // The two server roles take their port from different settings: serverPort for role 0 and
        // databasePort for role 1.
        if (c.role == 0)
            EXPECT_EQ(engine.GetPeer()->GetBoundAddress(0).GetPort(), GetMultiplayerEngineSettings().serverPort);
        if (c.role == 1)
            EXPECT_EQ(engine.GetPeer()->GetBoundAddress(0).GetPort(), GetMultiplayerEngineSettings().databasePort);
        // After this the engine has no peer and no GUID text, so nothing may be asked through
        // GetPeer() any more.
        EXPECT_TRUE(engine.Shutdown(TRUE));
        EXPECT_FALSE(engine.IsStarted());
        EXPECT_EQ(engine.GetPeer(), nullptr);
        EXPECT_TRUE(engine.GetOwnGuidText().empty());
    }
}

TEST_F(EngineStartup, UnknownRoleFailsAndAMaximumBelowTwoBecomesTwo)
{
    CMultiplayerEngine engine;
    MultiplayerStartupSettings settings;
    // No role has this number, so the start-up has to fail.
    settings.role = 9;
    EXPECT_FALSE(engine.Startup(&settings));
    EXPECT_NE(engine.GetPeer(), nullptr);   // kept until the next shut-down or start-up
    for (uint32_t maximum : {0u, 1u}) {
        settings.role = 4;
        settings.maximumConnections = maximum;
        // Starting again needs no shut-down in between: the first pass follows a failed start, the
        // second a running engine.
        ASSERT_TRUE(engine.Startup(&settings));
        EXPECT_EQ(engine.GetMaximumConnections(), 2u);
        // The raised value is stored in the engine's settings and handed to the peer too, so all
        // three agree.
        EXPECT_EQ(engine.GetSettings().maximumConnections, 2u);
        EXPECT_EQ(engine.GetPeer()->GetMaximumNumberOfPeers(), 2u);
    }
}

TEST_F(EngineStartup, DefaultNatPortsAreTakenLastFirstAndKeptOnlyOverARestart)
{
    const uint16_t a = mp_test::FreeUdpPort(), b = mp_test::FreeUdpPort(), c = mp_test::FreeUdpPort();
    CMultiplayerEngine engine;
    // Ports are taken from the back of the list. The first start uses c and leaves {a, b}, and the
    // restart uses b and leaves {a}.
    engine.SetDefaultNATPorts({a, b, c}, TRUE);
    ASSERT_TRUE(engine.StartAsClient("", 0));
    EXPECT_EQ(engine.GetPeer()->GetBoundAddress(0).GetPort(), c);
    EXPECT_EQ(engine.GetDefaultNATPorts(), (std::vector<uint32_t>{a, b}));
    engine.RequestShutdown(TRUE, TRUE);
    // The restart is complete after this call, and the new peer is then bound to the next port of
    // the list.
    engine.ProcessPackets();
    ASSERT_TRUE(engine.IsStarted());
    EXPECT_EQ(engine.GetPeer()->GetBoundAddress(0).GetPort(), b);
    EXPECT_EQ(engine.GetDefaultNATPorts(), (std::vector<uint32_t>{a}));
    // A shut-down without a restart drops the ports that are left.
    engine.Shutdown(TRUE);
    EXPECT_TRUE(engine.GetDefaultNATPorts().empty());
}

TEST_F(EngineStartup, ServerTextsAndPorts)
{
    CMultiplayerEngine engine;
    // An empty server text is allowed: the client starts, but it has no server and its address
    // stays unassigned.
    ASSERT_TRUE(engine.StartAsClient("", 0));
    EXPECT_EQ(engine.GetSettings().serverCount, 0u);
    EXPECT_FALSE(engine.GetServerAddress().IsAssigned());
    // The port may be part of the text; it is used when the separate number is 0.
    ASSERT_TRUE(engine.StartAsClient("127.0.0.1:7000", 0));
    ASSERT_EQ(engine.GetSettings().servers.size(), 1u);
    EXPECT_EQ(engine.GetSettings().servers[0].address.GetPort(), 7000);
    EXPECT_EQ(engine.GetServerAddress().GetPort(), 7000);
    EXPECT_EQ(engine.GetServerHost(), "127.0.0.1");
    // With no port in either place, a database client falls back to the databasePort setting.
    ASSERT_TRUE(engine.StartAsDatabaseClient("127.0.0.1", 0));
    EXPECT_EQ(engine.GetSettings().servers[0].address.GetPort(), GetMultiplayerEngineSettings().databasePort);

    MultiplayerStartupSettings settings;
    settings.AddServer("127.0.0.1", 0, 0);   // port 0: nothing
    settings.AddServer("", 6112, 0);
    settings.AddServer(RakNet::UNASSIGNED_SYSTEM_ADDRESS, 0);
    // The only entry that is added. The calls before it lack a port, a host or an address. The one
    // after it names the same address and port, and its different last argument does not make it a
    // new server.
    settings.AddServer("127.0.0.1:5", 0, 0);
    settings.AddServer("127.0.0.1", 5, 1);   // already listed
    EXPECT_EQ(settings.serverCount, 1u);
}

TEST_F(EngineStartup, ConnectToServerOnAnIdleEngineStartsAClientThatConnects)
{
    CMultiplayerEngine server;
    ASSERT_TRUE(server.StartAsDatabaseServer(4));
    LogCapture log;
    CMultiplayerEngine client;
    client.SetName("C");
    const uint32_t port = GetMultiplayerEngineSettings().databasePort;
    // The engine has not been started; this call does that itself before it begins the attempt.
    ASSERT_TRUE(client.ConnectToServer("127.0.0.1", port, 0, FALSE));
    EXPECT_TRUE(client.IsStarted());
    EXPECT_TRUE(log.Has("C attempting to connect to 127.0.0.1:" + std::to_string(port)));
    // With TRUE an attempt still under way counts as well; with FALSE only an established
    // connection does.
    EXPECT_TRUE(client.IsConnectedToServer(TRUE));
    // Both engines are pumped while waiting, since the client takes note of its acceptance only
    // when it processes that packet.
    EXPECT_TRUE(mp_test::WaitFor([&] { return client.IsConnectedToServer(FALSE) != FALSE; },
                                 [&] { client.ProcessPackets(); server.ProcessPackets(); }));
    EXPECT_FALSE(client.ReconnectToServer());   // connected: nothing to do
}

// A client knocking at its server by two roads (the first nobody answers) takes the road that
// connected as its server: its packets count as the server's. With the packet pass on the
// engine's own thread (mode 1) the switch happens there while the owner keeps asking.
TEST_F(EngineStartup, AClientKnockingByTwoRoadsTakesTheOneThatConnectedAsItsServer)
{
    for (int mode : {-1, 1}) {
        CMultiplayerEngine server;
        ASSERT_TRUE(server.StartAsDatabaseServer(4));
        CMultiplayerEngine client;
        // Mode -1 leaves the network thread alone, so the owner pumps the packets itself.
        if (mode >= 0) client.EnableNetworkThread(mode);
        ASSERT_TRUE(client.StartAsClient("", 0));
        const uint16_t dead = mp_test::FreeUdpPort();
        // The dead port is tried first and is the server's address at this point, so the later
        // change to the live port can be seen.
        ASSERT_TRUE(client.ConnectToServer("127.0.0.1", dead, 0, FALSE));
        const uint32_t port = GetMultiplayerEngineSettings().databasePort;
        // A reader of its own that asks without ever meeting the engine's thread otherwise.
        std::atomic<bool> switched{false};
        // Asks for the address from a third thread while the engine may be changing it. It ends
        // when it has seen both the new port and the host, or when the flag is set from outside.
        std::thread reader([&] {
            while (!switched.load(std::memory_order_relaxed))
                if (client.GetServerAddress().GetPort() == port && client.GetServerHost() == "127.0.0.1")
                    switched.store(true, std::memory_order_relaxed);
        });
        ASSERT_TRUE(client.ConnectTo("127.0.0.1", port, 0, FALSE));
        EXPECT_TRUE(mp_test::WaitFor([&] { return client.IsConnectedToServer(FALSE) != FALSE; },
                                     [&] {
                                         // In mode 1 the owner leaves the packets alone, so the
                                         // switch can only come from the engine's own thread.
                                         if (mode != 1) client.ProcessPackets();
                                         server.ProcessPackets();
                                     }))
            << mode;
        EXPECT_TRUE(mp_test::WaitFor([&] { return switched.load(std::memory_order_relaxed); })) << mode;
        // Ends the reader even if it never saw the switch; without this a failed expectation would
        // leave join() waiting forever.
        switched.store(true, std::memory_order_relaxed);
        // The reader uses the client, so it has to finish before the client is shut down.
        reader.join();
        EXPECT_EQ(client.GetServerAddress().GetPort(), port) << mode;
        EXPECT_EQ(client.GetServerHost(), "127.0.0.1") << mode;
        client.Shutdown(TRUE);
    }
}

// Nobody answers on a port that was just free: each attempt fails.
TEST_F(EngineStartup, FourFailuresAreRetriedSilentlyAndTheFifthReachesTheOwner)
{
    // Static so that the callback, a lambda without captures, can reach it. It is cleared because
    // a repeated run in the same process would still hold the old entries.
    static std::vector<uint8_t> seen;
    seen.clear();
    CMultiplayerEngine engine;
    engine.SetPacketCallback([](const MultiplayerPacket* p) {
        seen.push_back(GetMessageIdentifier(p->data, p->length, nullptr));
        return 1;
    });
    GetMultiplayerEngineSettings().timeoutMs = 30000;
    ASSERT_TRUE(engine.StartAsClient("", 0));
    const std::string dead = "127.0.0.1";
    const uint16_t port = mp_test::FreeUdpPort();
    ASSERT_TRUE(engine.ConnectToServer(dead.c_str(), port, 0, FALSE));
    // Failures come in as packets: feed them directly rather than wait 3.5 s each.
    RakNet::SystemAddress target;
    ParseSystemAddress(target, dead.c_str(), port);
    // Stops the real attempt, so that only the injected failures are counted.
    engine.GetPeer()->CancelConnectionAttempt(target);
    for (int i = 1; i <= 5; ++i) {
        // Passes 1 to 4 raise the count to 1, 2, 3 and 4 while the callback sees nothing. Pass 5
        // raises it to 5, the engine gives up, and the packet reaches the callback once.
        mp_test::Inject(engine, {RakNet::ID_CONNECTION_ATTEMPT_FAILED}, target, RakNet::UNASSIGNED_SYSTEM_INDEX);
        engine.ProcessPackets();
        // The engine may have begun a retry while processing the failure; a real failure from it
        // would upset the count.
        engine.GetPeer()->CancelConnectionAttempt(target);
        EXPECT_EQ(engine.GetAttemptCount(), static_cast<uint32_t>(i));
        EXPECT_EQ(engine.HasGivenUp() != FALSE, i == 5);
        EXPECT_EQ(seen.size(), i == 5 ? 1u : 0u);
        // Reconnecting by hand does not add to the count; only a failure does.
        if (i < 5) EXPECT_TRUE(engine.ReconnectToServer());
        engine.GetPeer()->CancelConnectionAttempt(target);
    }
    EXPECT_EQ(seen, std::vector<uint8_t>{RakNet::ID_CONNECTION_ATTEMPT_FAILED});
    EXPECT_FALSE(engine.ReconnectToServer());   // the limit is reached
    // An accepted connection sets the count back to 0, and that lifts the limit for later
    // reconnects.
    mp_test::Inject(engine, {RakNet::ID_CONNECTION_REQUEST_ACCEPTED}, target, 0);
    engine.ProcessPackets();
    EXPECT_EQ(engine.GetAttemptCount(), 0u);
    EXPECT_TRUE(engine.ReconnectToServer());
}

// A server reached from a socket other than the first (a substitute socket that speaks through a
// local proxy, which answers no other) is asked again from that socket after a failed attempt.
TEST_F(EngineStartup, AFailedAttemptIsRetriedFromTheSocketItLeftFrom)
{
    // A bare UDP socket plays the server. It receives requests but never answers, and the sender's
    // port tells which of the engine's sockets a request left from.
    const int server = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    // The socket was bound to port 0, so the system chose the port; this reads it back.
    socklen_t length = sizeof at;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&at), &length);
    // Receiving gives up after 5 seconds, so a request that never comes fails the test instead of
    // hanging it.
    const timeval wait{5, 0};
    ::setsockopt(server, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // The port of the next open-connection request the server receives (0: none came).
    const auto nextRequestFrom = [&] {
        unsigned char data[64];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(server, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        // A datagram of another kind gives 0 too, just like a timeout.
        return n > 0 && data[0] == RakNet::ID_OPEN_CONNECTION_REQUEST ? ntohs(from.sin_port) : 0;
    };

    CMultiplayerEngine engine;
    ASSERT_TRUE(engine.StartAsClient("", 0));
    ASSERT_TRUE(engine.AddSocket(mp_test::FreeUdpPort(), -1));
    const uint16_t second = engine.GetPeer()->GetBoundAddress(1).GetPort();
    // If both sockets had the same port, the checks below would prove nothing.
    ASSERT_NE(second, engine.GetPeer()->GetBoundAddress(0).GetPort());
    const uint16_t port = ntohs(at.sin_port);
    // The third argument is the index of the socket to send from; 1 is the one just added.
    ASSERT_TRUE(engine.ConnectToServer("127.0.0.1", port, 1, FALSE));
    EXPECT_EQ(nextRequestFrom(), second);

    RakNet::SystemAddress target;
    ParseSystemAddress(target, "127.0.0.1", port);
    // Has to come before the draining loop, which could go on for as long as the attempt keeps
    // sending requests.
    engine.GetPeer()->CancelConnectionAttempt(target);
    const timeval brief{0, 200000};
    ::setsockopt(server, SOL_SOCKET, SO_RCVTIMEO, &brief, sizeof brief);
    // Throws away requests the first attempt has already sent, until 200 ms pass without one.
    // Otherwise an old request could be taken for the retry.
    while (nextRequestFrom() != 0) {
    }
    ::setsockopt(server, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    mp_test::Inject(engine, {RakNet::ID_CONNECTION_ATTEMPT_FAILED}, target, RakNet::UNASSIGNED_SYSTEM_INDEX);
    // Handling the failure is what starts the retry; the owner has not called ReconnectToServer
    // yet.
    engine.ProcessPackets();
    EXPECT_EQ(engine.GetAttemptCount(), 1u);
    EXPECT_EQ(nextRequestFrom(), second) << "the retry";
    engine.GetPeer()->CancelConnectionAttempt(target);
    EXPECT_TRUE(engine.ReconnectToServer());
    EXPECT_EQ(nextRequestFrom(), second) << "the owner's reconnect";
    engine.Shutdown(FALSE);
    ::close(server);
}

TEST_F(EngineStartup, AddSocketCases)
{
    CMultiplayerEngine engine;
    EXPECT_FALSE(engine.AddSocket(7000, -1));   // no peer
    ASSERT_TRUE(engine.StartAsClient("", 0));
    const uint16_t port = mp_test::FreeUdpPort();
    EXPECT_TRUE(engine.AddSocket(port, -1));
    const uint32_t first = engine.GetPeer()->GetBoundAddress(0).GetPort();
    // The settings list the ports in the order of the peer's sockets, beginning with the one
    // opened at start-up.
    EXPECT_EQ(engine.GetSettings().ports, (std::vector<uint32_t>{first, port}));
    EXPECT_EQ(engine.GetPeer()->GetBoundAddress(1).GetPort(), port);
    EXPECT_TRUE(engine.AddSocket(port, -1));    // listed already: nothing asked of the peer
    EXPECT_EQ(engine.GetSettings().ports.size(), 2u);
    const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
    const uint16_t adopted = mp_test::FreeUdpPort();
    EXPECT_FALSE(engine.AddSocket(adopted, handle));   // adopted: the flag says false
    // The handle now stands behind the two earlier sockets although the call returned false, so
    // that result alone does not mean the socket was turned down.
    EXPECT_EQ(engine.GetPeer()->GetSocket(2), handle);
}

TEST_F(EngineStartup, ShutdownOfANeverStartedEngineLogsNothing)
{
    LogCapture log;
    CMultiplayerEngine engine;
    // With no peer, each of these calls has to answer false, or with an unassigned address, and
    // must not fail.
    EXPECT_FALSE(engine.Shutdown(TRUE));
    EXPECT_EQ(log.Text(), "");
    EXPECT_FALSE(engine.IsConnectedToServer(TRUE));
    EXPECT_FALSE(engine.SendGameData("x", 1, 0, TRUE, 1));
    EXPECT_FALSE(engine.GetInternalAddress().IsAssigned());
}

TEST_F(EngineStartup, NatSetupByRoleWithItsTimingAndADebugLoggerEvenWithoutLogging)
{
    LogCapture log;
    CMultiplayerEngine engine;
    engine.SetName("N");
    MultiplayerStartupSettings settings;
    settings.role = 7;   // set up as a client; the start-up itself then fails
    settings.natEnabled = 1;
    // The result is ignored because the start fails for this role. The NAT set-up is done before
    // that and outlives the failure, which is what the checks below rely on.
    engine.Startup(&settings);
    ASSERT_NE(engine.GetNatClient(), nullptr);
    EXPECT_NE(engine.GetUPnP(), nullptr);
    // The NAT debug logger is there although packet logging is off and the packet logger is null.
    ASSERT_NE(engine.GetNatDebugLogger(), nullptr);
    EXPECT_EQ(engine.GetPacketLogger(), nullptr);
    const RakNet::PunchthroughConfiguration* timing = engine.GetNatClient()->GetPunchthroughConfiguration();
    EXPECT_EQ(timing->TIME_BETWEEN_PUNCH_ATTEMPTS_EXTERNAL, 800u);
    EXPECT_EQ(timing->EXTERNAL_IP_WAIT_BETWEEN_PORTS, 800u);
    EXPECT_EQ(timing->MAX_PREDICTIVE_PORT_RANGE, 3u);
    EXPECT_EQ(timing->TIME_BETWEEN_PUNCH_ATTEMPTS_INTERNAL, 50u);
    EXPECT_FALSE(timing->retryOnFailure);
    EXPECT_TRUE(log.Has("N: setting up NAT Punchthrough Client"));
    // Calling it again is harmless: it reports success and logs that the set-up is already in
    // place.
    EXPECT_TRUE(engine.SetupNATPunchthrough());
    EXPECT_TRUE(log.Has("N: NAT Punchthrough already setup"));
}

TEST_F(EngineStartup, PacketLogNamesEngineAndCustomMessages)
{
    bxtest::TempDir dir;
    CMultiplayerEngine engine;
    engine.SetName("BXMultiplayerEngine");
    // Asked for before the start; the logger is there once the client runs.
    engine.SetPacketLogging(TRUE, dir.str().c_str());
    ASSERT_TRUE(engine.StartAsClient("", 0));
    const std::string file = engine.GetPacketLogger()->GetFileName();
    // The name begins with the folder, the engine's name and an underscore, and ends in .csv. What
    // lies between is left unchecked.
    EXPECT_EQ(file.rfind(dir.str() + "/BXMultiplayerEngine_", 0), 0u) << file;
    EXPECT_EQ(file.substr(file.size() - 4), ".csv");
    EXPECT_STREQ(engine.GetPacketLogger()->UserIDTOString(109), "MP_MSG_GENERIC_GAMEDATA_MSG");
    EXPECT_STREQ(engine.GetPacketLogger()->UserIDTOString(140), "MP_MSG_CUSTOM_MSG");
    // Without a naming callback a custom message is shown as its plain number; the logger below is
    // given one and uses the name it fills in.
    EXPECT_EQ(engine.GetPacketLogger()->GetCustomMessageName(7), "7");

    MPEnginePacketLogger named([](uint32_t id, std::string& name) { name = "Custom" + std::to_string(id); });
    EXPECT_EQ(named.GetCustomMessageName(7), "Custom7");
    // A logged custom message carries its name in the CSV.
    const std::vector<uint8_t> bytes = mp_test::Stamped(255, {0, 0, 0, 7});
    RakNet::ReliabilityMessage message;
    message.data = bytes.data();
    // The length is counted in bits, so the number of bytes is multiplied by 8.
    message.bitLength = static_cast<RakNet::BitSize_t>(bytes.size() * 8);
    // Handed straight to the logger, so no connection is needed. The row is expected to be marked
    // Snd, as a sent message.
    engine.GetPacketLogger()->OnReliabilityLayerPacket(message, true);
    // Read while the logger still exists, so the row has to be in the file already and not just in
    // a buffer.
    std::ifstream in(file);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("Snd,Tms,"), std::string::npos) << all;
    // The four bytes 0, 0, 0, 7 are read as the number 7, and this engine has no naming callback,
    // so the digits stand in the row.
    EXPECT_NE(all.find(",7,"), std::string::npos) << all;
}

TEST_F(EngineStartup, LocalAddressesAnswerBeforeAnyStartup)
{
    CMultiplayerEngine engine;
    ASSERT_NE(engine.GetLocalAddress(0), nullptr);
    // An index past the last address gives null, so callers can count up until they meet it.
    EXPECT_EQ(engine.GetLocalAddress(1000), nullptr);
}

TEST_F(EngineStartup, LocalAddressChoiceWithoutARouteLeavesLocalhostAtLoopback)
{
    LogCapture log;
    CMultiplayerEngine engine;
    // A client of a loopback server: the route is loopback, which is never forced.
    ASSERT_TRUE(engine.StartAsClient("127.0.0.1", mp_test::FreeUdpPort()));
    EXPECT_EQ(GetForcedLocalAddress(), nullptr);
    EXPECT_TRUE(log.Has("Multiple IP protection: No local ip to force to could be found (CONNECTION ACTIVITY)"));
    RakNet::SystemAddress address;
    // With no address forced, the name localhost still resolves to loopback.
    ASSERT_TRUE(ParseSystemAddress(address, "localhost", 1));
    EXPECT_EQ(address.ToString(false), "127.0.0.1");
}

} // namespace
