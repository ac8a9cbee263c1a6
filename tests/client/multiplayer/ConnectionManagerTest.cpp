// The connection manager: the settings read at a start (registry of the Windows layer and the
// command line), and sessions of library clients (one per process) against a nat-facilitator on
// loopback: rows published and seen, stops with their notices, the end of a session, the ready
// event, the socket-fork reset alternating.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/multiplayer/LockedLogCapture.h"
#include "tests/client/multiplayer/DriverProcess.h"
#include "tests/support/TempDir.h"

#include "client/multiplayer/QPLConnectionManager.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"

namespace {

using mp_test::Child;
using mp_test::FacilitatorProcess;
using mp_test::Isolated;

// The driver samples the user's row at the end of each pass of the client thread, so a state read
// right after a connection notice may trail it by a pass: the state is asked again until it reads
// as expected, within a bound.
std::string StateOnceSettled(Child& child, const std::string& expected)
{
    std::string state;
    for (int i = 0; i < 100; ++i) {
        state = child.Ask("state", "STATE");
        if (state == expected) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return state;
}

constexpr const char* kConnectedState = "STATE engine=1 running=1 ready=1 forkreset=0 reason=1 fully=1";

// --- Settings read at a start (in this process, with the registry of a private folder) ------

class ConnectionSettings : public ::testing::Test {
protected:
    // One private registry for the process (the registry layer finds its folder once).
    // The folder is removed when the program ends; a registry write after that fails quietly.
    static const bxtest::TempDir& Folder()
    {
        static const bxtest::TempDir folder;
        static const bool pointed = [] { return setenv("XDG_CONFIG_HOME", folder.str().c_str(), 1) == 0; }();
        (void)pointed;
        return folder;
    }
    void SetUp() override
    {
        Folder();
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Velmora\\Norvask", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr);
        for (const char16_t* name :
             {u"ConnectionMode", u"SkipNAT", u"EnableDefaultNATPorts", u"DefaultNATPortStart", u"DefaultNATPortEnd"})
            RegDeleteValueW(key, name);
        RegCloseKey(key);
    }
    void Set(const char16_t* name, DWORD value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Velmora\\Norvask", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
};

TEST_F(ConnectionSettings, ModeFromRegistryAndSwitches)
{
    struct Case {
        int64_t registry;   // -1: absent
        const char16_t* commandLine;
        int32_t mode;
        const char* line;
    } cases[] = {
        {-1, u"game.exe", 0, "Connection mode is NORMAL"},
        {2, u"game.exe /peerproxyonly", 4, "USE DIRECTCONNECT (to host) / PEERPROXY (to others) ONLY"},
        {-1, u"game.exe /NATONLY /DirectConnectOnly", 1, "USE DIRECTCONNECT ONLY"},
        {3, u"game.exe", 3, "USE SERVERPROXY ONLY"},
        {-1, u"game.exe /natonly", 2, "USE NAT ONLY"},
        {7, u"game.exe", 0, "QPL: Connection mode is UNKNOWN. Defaulting to USE ALL."},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.registry >= 0) Set(u"ConnectionMode", static_cast<DWORD>(c.registry));
        mp_test::LockedLogCapture log;
        EXPECT_EQ(QPLConnectionManager::ReadConnectionMode(c.commandLine), c.mode) << c.registry;
        EXPECT_TRUE(log.Has(c.line)) << log.Text();
    }
    EXPECT_EQ(QPLConnectionManager::ReadSkipNAT(u"x"), 0);
    EXPECT_EQ(QPLConnectionManager::ReadSkipNAT(u"x /SkipNAT"), 1);
    Set(u"SkipNAT", 1);
    EXPECT_EQ(QPLConnectionManager::ReadSkipNAT(u"x"), 1);
}

TEST_F(ConnectionSettings, DefaultNATPorts)
{
    struct Case {
        int64_t enable, start, end;   // -1: absent
        bool result;
        std::vector<uint32_t> first;  // the first ports of the list
        size_t count;
    } cases[] = {
        {-1, -1, -1, true, {6200, 6198, 6196}, 45},
        {0, -1, -1, false, {}, 0},
        {-1, 6200, 6100, true, {}, 0},
        {-1, 7000, 7001, true, {7000}, 1},
        {-1, 7000, 7004, true, {7004, 7002, 7000}, 3},
        {-1, 65530, 70000, true, {65534, 65532, 65530}, 3},   // cut at 65535
        {-1, 0, 100, true, {}, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.enable >= 0) Set(u"EnableDefaultNATPorts", static_cast<DWORD>(c.enable));
        if (c.start >= 0) Set(u"DefaultNATPortStart", static_cast<DWORD>(c.start));
        if (c.end >= 0) Set(u"DefaultNATPortEnd", static_cast<DWORD>(c.end));
        std::vector<uint32_t> ports;
        EXPECT_EQ(QPLConnectionManager::GetDefaultNATPorts(ports), c.result) << c.start << "-" << c.end;
        ASSERT_EQ(ports.size(), c.count) << c.start << "-" << c.end;
        for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(ports[i], c.first[i]);
        if (c.count == 45) {
            EXPECT_EQ(ports.back(), 6112u);
        }
    }
}

// --- Library clients against the facilitator -------------------------------------------------

TEST(ConnectionManager, SwitchesOfTheProcessCommandLine)
{
    bxtest::TempDir dir;
    FacilitatorProcess facilitator;
    ASSERT_TRUE(facilitator.ready);
    Child child({BX_MANAGER_DRIVER, "127.0.0.1", std::to_string(facilitator.port), "5", "3", "4", "/PeerProxyOnly",
                 "/logfork", "/skipnat"},
                Isolated(dir));
    const std::string started = child.Ask("start 0", "STARTED");
    EXPECT_NE(started.find("STARTED 1 "), std::string::npos) << started;
    EXPECT_NE(started.find(" mode 4 skip 1 logfork 1"), std::string::npos) << started;
    // Room for every player of the application's largest game and the facilitator.
    EXPECT_EQ(child.Ask("maxconn", "MAXCONN"), "MAXCONN 11");
    Child four({BX_MANAGER_DRIVER, "127.0.0.1", std::to_string(facilitator.port), "6", "3", "4", "--anyport",
                "--maxplayers=4"},
               Isolated(dir));
    EXPECT_EQ(four.Ask("start 0", "STARTED").rfind("STARTED 1 ", 0), 0u);
    EXPECT_EQ(four.Ask("maxconn", "MAXCONN"), "MAXCONN 5");
}

TEST(ConnectionManager, TwoClientsMeetAtTheFacilitator)
{
    bxtest::TempDir dir;
    FacilitatorProcess facilitator;
    ASSERT_TRUE(facilitator.ready);
    const std::string port = std::to_string(facilitator.port);
    Child a({BX_MANAGER_DRIVER, "127.0.0.1", port, "1", "5", "9", "--anyport"}, Isolated(dir));
    Child b({BX_MANAGER_DRIVER, "127.0.0.1", port, "2", "5", "9", "--anyport"}, Isolated(dir));

    EXPECT_EQ(a.Ask("start 0", "STARTED").rfind("STARTED 1 ", 0), 0u);
    EXPECT_EQ(b.Ask("start 0", "STARTED").rfind("STARTED 1 ", 0), 0u);
    EXPECT_EQ(a.Next("ROW"), "ROW 2");
    EXPECT_EQ(b.Next("ROW"), "ROW 1");
    EXPECT_EQ(a.Next("CONNECTED 2"), "CONNECTED 2 1");
    EXPECT_EQ(StateOnceSettled(a, kConnectedState), kConnectedState);

    // A quits: its row goes, B hears the quit; a second stop does nothing.
    a.Ask("stop 1", "STOPPED");
    EXPECT_EQ(b.Next("NOTICE"), "NOTICE 118 5 9 1");
    EXPECT_EQ(b.Next("GONE"), "GONE 1");
    a.Ask("stop 1", "STOPPED");
    EXPECT_EQ(a.Ask("wait-ended", "ENDED"), "ENDED");
    // The session's end: no engine, the ready event signalled, the forks reset at once.
    EXPECT_EQ(a.Ask("state", "STATE"), "STATE engine=0 running=0 ready=1 forkreset=0 reason=1 fully=0");
    EXPECT_EQ(facilitator.process->CountLines("MP_MSG_PLAYER_QUIT from"), 1u);

    // A rejoins, then the game starts once B is connected to A, the host: the start notice
    // leaves B's session as it is, and the forks stay for the game.
    EXPECT_EQ(a.Ask("start 0", "STARTED").rfind("STARTED 1 ", 0), 0u);
    EXPECT_EQ(b.Next("ROW"), "ROW 1");
    EXPECT_EQ(a.Next("ROW"), "ROW 2");
    EXPECT_EQ(b.Next("CONNECTED 1"), "CONNECTED 1 1");
    EXPECT_EQ(b.Next("NATCOMPLETE 1"), "NATCOMPLETE 1 1");
    a.Ask("stop 0", "STOPPED");
    EXPECT_EQ(b.Next("NOTICE"), "NOTICE 120 5 9 1");
    a.Ask("wait-ended", "ENDED");
    EXPECT_EQ(a.Ask("state", "STATE"), "STATE engine=0 running=0 ready=1 forkreset=1 reason=0 fully=0");

    // The next start resets them; a stop of reason 4 closes the ready event, a start makes one.
    // B keeps the game's connection to A (the game started), A finds B again.
    a.Ask("start 0", "STARTED");
    EXPECT_NE(a.Ask("state", "STATE").find("forkreset=0"), std::string::npos);
    EXPECT_EQ(a.Next("ROW"), "ROW 2");
    EXPECT_EQ(a.Next("CONNECTED 2"), "CONNECTED 2 1");
    a.Ask("stop 4", "STOPPED");
    EXPECT_EQ(b.Next("NOTICE"), "NOTICE 118 5 9 1");
    a.Ask("wait-ended", "ENDED");
    EXPECT_NE(a.Ask("state", "STATE").find("ready=0"), std::string::npos);

    // B cancels: A (not in a session) hears nothing; a start right after a stop waits for the
    // end of the stopped session (300 ms at least).
    a.Ask("start 0", "STARTED");
    EXPECT_NE(a.Ask("state", "STATE").find("ready=1"), std::string::npos);
    a.Send("stop 1");
    const std::string restarted = a.Ask("start 0", "STARTED");
    int result = 0;
    long waited = 0;
    ASSERT_EQ(std::sscanf(restarted.c_str(), "STARTED %d %ld", &result, &waited), 2) << restarted;
    EXPECT_EQ(result, 1);
    EXPECT_GE(waited, 300);
}

// The ladder between two players of one machine: a direct connection, the player-id exchange on
// both sides, the game handed each other player; then the host's kick reaches the guest, whose
// session ends with the kick's reason, and the host drops the guest.
TEST(ConnectionManager, PlayersConnectAndAKickEndsTheGuestsSession)
{
    bxtest::TempDir dir;
    FacilitatorProcess facilitator;
    ASSERT_TRUE(facilitator.ready);
    const std::string port = std::to_string(facilitator.port);
    Child a({BX_MANAGER_DRIVER, "127.0.0.1", port, "1", "5", "9", "--anyport"}, Isolated(dir));
    Child b({BX_MANAGER_DRIVER, "127.0.0.1", port, "2", "5", "9", "--anyport"}, Isolated(dir));
    EXPECT_EQ(a.Ask("start 0", "STARTED").rfind("STARTED 1 ", 0), 0u);
    EXPECT_EQ(b.Ask("start 0", "STARTED").rfind("STARTED 1 ", 0), 0u);
    EXPECT_EQ(a.Next("CONNECTED"), "CONNECTED 2 1");
    EXPECT_EQ(b.Next("CONNECTED"), "CONNECTED 1 1");
    EXPECT_EQ(a.Next("NATCOMPLETE"), "NATCOMPLETE 2 1");
    EXPECT_EQ(b.Next("NATCOMPLETE"), "NATCOMPLETE 1 1");
    EXPECT_EQ(StateOnceSettled(b, kConnectedState), kConnectedState);
    EXPECT_EQ(b.Ask("playerdata", "PLAYERDATA"), "PLAYERDATA 1");

    // Both sides greet each other: the second exchange's completes may still be on the way and
    // would raise the connection again after the kick dropped it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    a.Ask("kick 2", "KICKED");
    EXPECT_EQ(a.Next("LOST"), "LOST 2");
    EXPECT_EQ(b.Next("NOTICE 117"), "NOTICE 117 2 7 5");
    EXPECT_EQ(b.Next("DISCONNECTED"), "DISCONNECTED 0");
    EXPECT_EQ(b.Ask("wait-ended", "ENDED"), "ENDED");
    EXPECT_EQ(facilitator.process->CountLines("MP_MSG_PLAYER_KICKED from"), 1u);
}

// Three players: the guests meet each other once both are connected to the host, and each
// ends fully connected.
TEST(ConnectionManager, ThreePlayersConnectThroughTheHostFirst)
{
    bxtest::TempDir dir;
    FacilitatorProcess facilitator;
    ASSERT_TRUE(facilitator.ready);
    const std::string port = std::to_string(facilitator.port);
    std::vector<std::unique_ptr<Child>> players;
    for (const char* id : {"1", "2", "3"}) {
        players.push_back(
            std::make_unique<Child>(std::vector<std::string>{BX_MANAGER_DRIVER, "127.0.0.1", port, id, "5", "9", "--anyport"},
                                    Isolated(dir)));
        EXPECT_EQ(players.back()->Ask("start 0", "STARTED").rfind("STARTED 1 ", 0), 0u);
    }
    const char* const expected[3][2] = {{"CONNECTED 2", "CONNECTED 3"}, {"CONNECTED 1", "CONNECTED 3"},
                                         {"CONNECTED 1", "CONNECTED 2"}};
    for (int i = 0; i < 3; ++i)
        for (const char* line : expected[i]) EXPECT_EQ(players[i]->Next(line, 20000).rfind(line, 0), 0u) << i << line;
    for (auto& p : players)
        EXPECT_EQ(StateOnceSettled(*p, kConnectedState), kConnectedState);
}

// A namespace of its own with two addresses on two networks: the address of the route toward
// the probe becomes the binding address; within 2000 ms of a choice the choice stands.
TEST(ConnectionManager, LocalAddressChoiceFollowsTheRoute)
{
    if (geteuid() != 0 || std::system("ip netns list > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs root and ip";
    const std::string ns = "bx75lab" + std::to_string(getpid());
    const std::string in = "ip -n " + ns + " ";
    ASSERT_EQ(std::system(("ip netns add " + ns).c_str()), 0);
    struct Remove {
        std::string ns;
        ~Remove() { std::system(("ip netns del " + ns + " > /dev/null 2>&1").c_str()); }
    } remove{ns};
    ASSERT_EQ(std::system((in + "link set lo up && " + in + "link add d0 type veth peer name d1 && " + in + "link set d1 up && " + in +
                           "addr add 10.75.1.2/24 dev d0 && " + in + "addr add 10.75.2.2/24 dev d0 && " + in +
                           "link set d0 up")
                              .c_str()),
              0);
    bxtest::TempDir dir;
    std::vector<std::string> environment = Isolated(dir);
    Child child({"/usr/sbin/ip", "netns", "exec", ns, BX_MANAGER_DRIVER, "127.0.0.1", "6000", "1", "1", "1"},
                environment);
    EXPECT_EQ(child.Ask("bind 10.75.2.9", "BIND"), "BIND 10.75.2.2");
    EXPECT_EQ(child.Ask("bind 10.75.1.9", "BIND"), "BIND 10.75.2.2");   // within 2000 ms
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_EQ(child.Ask("bind 10.75.1.9", "BIND"), "BIND 10.75.1.2");
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_EQ(child.Ask("bind 127.0.0.1", "BIND"), "BIND ");              // loopback is no choice
}

} // namespace
