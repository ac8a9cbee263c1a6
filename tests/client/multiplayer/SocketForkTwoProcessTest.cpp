// Two processes on loopback: library peers connect, each forks its port for the other, and the
// game's plain peers connect through the substitute sockets and exchange game data beside the
// library's traffic. The test starts a copy of itself as the other side; run once more inside a
// network namespace whose firewall records the ports, only the two real ports carry datagrams
// between the processes.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "client/multiplayer/LibrarySocketLayer.h"
#include "client/multiplayer/PeerProxy.h"
#include "client/multiplayer/SocketFork.h"
#include "platform/win32/WinSock2.h"

extern char** environ;

using namespace RakNet;

namespace {

constexpr const char* PORT_VARIABLE = "BX_SOCKET_FORK_TWO_PROCESS_PORT";
// First byte of every message the tests send; both sides test it to tell game data from the peers'
// own notifications.
constexpr unsigned char GAME_DATA = 109;

struct LibrarySide {
    // Declared before the peer, so it is destroyed after the peer that was configured with it.
    LibrarySocketLayer layer;
    RakPeer peer;
    uint16_t port = 0;
    explicit LibrarySide(const char* address)
    {
        ConfigureLibraryPeer(peer, layer);
        peer.SetConnectionLog(nullptr);
        SocketDescriptor descriptor(0, address);
        // A failed start leaves port at 0, which the tests check right after construction. The
        // descriptor asks for port 0, so the system picks a free one and the real number has to be
        // read back.
        if (peer.Startup(4, 5, &descriptor, 1) == RAKNET_STARTED) port = peer.GetBoundAddress(0).port;
        peer.SetMaximumIncomingConnections(4);
        // The fork takes the real socket over.
        peer.SetSocketOwned(0, false);
    }
};

// The game's own peer: plain sockets, its second socket the fork's substitute socket.
struct GameSide {
    RakPeer peer;
    bool Start(int substitute)
    {
        SocketDescriptor descriptor(0, "127.0.0.1");
        if (peer.Startup(4, 5, &descriptor, 1) != RAKNET_STARTED) return false;
        peer.SetMaximumIncomingConnections(4);
        return peer.AdoptSocket(1, substitute, false);
    }
};

// Polls both peers until 'done' says so or the time is up; every packet goes to 'seen'.
bool Pump(std::vector<RakPeer*> peers, const std::function<bool(RakPeer*, Packet*)>& seen, int ms = 8000)
{
    // A steady clock keeps the limit right even if the wall clock is changed during the run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        for (RakPeer* peer : peers)
            while (Packet* p = peer->Receive()) {
                const bool finished = seen(peer, p);
                // The packet is released before the result is acted on, so 'seen' must copy
                // whatever it wants to keep. Packets still queued when it returns true stay with
                // their peer for the next call.
                peer->DeallocatePacket(p);
                if (finished) return true;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool SendGame(RakPeer& peer, const SystemAddress& to, const std::string& text)
{
    // "game data" becomes ten bytes: the tag, then nine characters without a terminating zero.
    // Readers therefore take length - 1 bytes from data + 1.
    const std::string message = std::string(1, char(GAME_DATA)) + text;
    return peer.Send(message.data(), int(message.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, to, false);
}

pid_t SpawnSelf(uint16_t port)
{
    const std::string variable = std::string(PORT_VARIABLE) + "=" + std::to_string(port);
    std::vector<char*> env;
    // The child gets the parent's whole environment plus the port. The vector only borrows the
    // strings, so 'variable' must live until posix_spawn returns.
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    // Resolved in the child before it is replaced, so it names this same test program wherever it
    // was built.
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=SocketForkTwoProcesses.OtherSide";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()) != 0) return -1;
    return child;
}

// Runs during static initialisation, before gtest starts a test, so the socket calls find Winsock
// already started.
const bool g_winsock = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}();

} // namespace

// The spawned side (127.0.0.3): connects its library peer, forks, answers the game's data.
TEST(SocketForkTwoProcesses, OtherSide)
{
    const char* portText = std::getenv(PORT_VARIABLE);
    if (!portText) GTEST_SKIP() << "runs only as the other process of GameAndLibraryShareOnePortEachWay";
    const uint16_t hostPort = static_cast<uint16_t>(std::atoi(portText));
    LibrarySide library("127.0.0.3");
    ASSERT_NE(library.port, 0);
    int substitute = -1;
    uint16_t localPort = 0;
    // Both sides pass the other's address and library port. Here the port came through the
    // environment; the host learns its counterpart from the incoming connection.
    ASSERT_TRUE(OpenLocalProxy(u"127.0.0.2", library.peer.GetSocket(0), &library.peer.GetReceiveEvent(), hostPort,
                               &substitute, &localPort));
    ASSERT_TRUE(library.peer.Connect("127.0.0.2", hostPort, nullptr, 0));
    GameSide game;
    ASSERT_TRUE(game.Start(substitute));
    // Answers every game message, until the host's library peer says goodbye.
    const bool ended = Pump({&library.peer, &game.peer}, [&](RakPeer* peer, Packet* p) {
        // The game peer on this side never connects by itself; it answers whoever reached it
        // through the fork. "game data" comes back as "reply to game data".
        if (peer == &game.peer && p->data[0] == GAME_DATA)
            SendGame(game.peer, p->systemAddress, "reply to " + std::string(reinterpret_cast<char*>(p->data) + 1, p->length - 1));
        if (peer == &library.peer && p->data[0] == GAME_DATA)
            SendGame(library.peer, p->systemAddress, "library reply");
        // Only the library peer's goodbye or lost connection ends the loop. The 20 second limit
        // outlasts the host's 15 second exchange.
        return peer == &library.peer &&
               (p->data[0] == ID_DISCONNECTION_NOTIFICATION || p->data[0] == ID_CONNECTION_LOST);
    }, 20000);
    EXPECT_TRUE(ended);
    game.peer.Shutdown(0);
    library.peer.Shutdown(0);
    CloseForkedSockets();
    ShutdownAllForks();
    // The substitute socket is closed by the test itself, after the peer that used it has shut
    // down.
    closesocket(static_cast<SOCKET>(substitute));
}

TEST(SocketForkTwoProcesses, GameAndLibraryShareOnePortEachWay)
{
    if (std::getenv(PORT_VARIABLE)) GTEST_SKIP();
    PeerProxy::Instance().SetLogSink([](void*, const std::string&) {}, nullptr);
    SocketFork::SetLogSink([](void*, const std::string&) {}, nullptr);
    LibrarySide library("127.0.0.2");
    ASSERT_NE(library.port, 0);
    // Must follow the library peer's start, because the child needs the bound port to connect to.
    const pid_t child = SpawnSelf(library.port);
    ASSERT_GT(child, 0);

    // The other side's library peer connects; its address names the port to fork for.
    SystemAddress other;
    ASSERT_TRUE(Pump({&library.peer}, [&](RakPeer*, Packet* p) {
        if (p->data[0] != ID_NEW_INCOMING_CONNECTION) return false;
        // Kept beyond the packet's life: its port opens the fork and the whole address is the
        // target of the library data.
        other = p->systemAddress;
        return true;
    }));
    int substitute = -1;
    uint16_t localPort = 0;
    ASSERT_TRUE(OpenLocalProxy(u"127.0.0.3", library.peer.GetSocket(0), &library.peer.GetReceiveEvent(), other.port,
                               &substitute, &localPort));
    GameSide game;
    ASSERT_TRUE(game.Start(substitute));
    ASSERT_TRUE(game.peer.Connect("127.0.0.1", localPort, nullptr, 0, 1));

    bool gameReply = false, libraryReply = false;
    const bool both = Pump({&library.peer, &game.peer}, [&](RakPeer* peer, Packet* p) {
        if (peer == &game.peer && p->data[0] == ID_CONNECTION_REQUEST_ACCEPTED) {
            // Both messages go out at the same moment, so game and library traffic share the port
            // while each awaits its reply.
            EXPECT_TRUE(SendGame(game.peer, p->systemAddress, "game data"));
            EXPECT_TRUE(SendGame(library.peer, other, "library data"));
        }
        if (peer == &game.peer && p->data[0] == GAME_DATA)
            gameReply = std::string(reinterpret_cast<char*>(p->data) + 1, p->length - 1) == "reply to game data";
        if (peer == &library.peer && p->data[0] == GAME_DATA)
            libraryReply = std::string(reinterpret_cast<char*>(p->data) + 1, p->length - 1) == "library reply";
        // The replies may arrive in either order; each flag keeps its value across packets until
        // both are set.
        return gameReply && libraryReply;
    }, 15000);
    EXPECT_TRUE(both);
    EXPECT_TRUE(gameReply);
    EXPECT_TRUE(libraryReply);

    game.peer.Shutdown(0);
    // Waits up to 300 ms so the disconnection notice can leave; that notice is what ends the
    // child's loop.
    library.peer.Shutdown(300);
    int status = -1;
    // Polls for at most 200 x 50 ms, about ten seconds. The call that sees the child end also
    // reaps it and fills status.
    for (int i = 0; i < 200 && waitpid(child, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Returns 0 only if the child still runs; for a child already reaped it fails and leaves
    // status alone. A killed child has a signal status, so the check below fails.
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    CloseForkedSockets();
    ShutdownAllForks();
    closesocket(static_cast<SOCKET>(substitute));
}

namespace {

// Runs a shell command; its standard output.
std::string Output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        // Long lines arrive in several pieces and are joined again by appending. The command's
        // exit code is not returned, so a caller that wants it must have the shell print it.
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    return text;
}

// The numbers of an nft listing's "elements = { ... }" (or of its "packets N" for a counter).
std::vector<unsigned> Numbers(const std::string& listing, const std::string& after)
{
    std::vector<unsigned> numbers;
    const size_t at = listing.find(after);
    if (at == std::string::npos) return numbers;
    // Stops at the closing brace or the line's end. "elements = { 4001, 4002 }" gives 4001 and
    // 4002; "packets 0 bytes 0" gives 0 and 0, the packet count first. A listing without the
    // marker gives an empty vector.
    const size_t end = listing.find_first_of("}\n", at + after.size());
    std::string part = listing.substr(at + after.size(), end - at - after.size());
    for (char& c : part)
        if (c < '0' || c > '9') c = ' ';
    std::istringstream in(part);
    for (unsigned n = 0; in >> n;) numbers.push_back(n);
    return numbers;
}

} // namespace

TEST(SocketForkTwoProcesses, OnlyTheRealPortsCarryDatagramsBetweenTheSides)
{
    if (std::getenv(PORT_VARIABLE)) GTEST_SKIP();
    if (geteuid() != 0 || std::system("command -v ip >/dev/null 2>&1 && command -v nft >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs root, iproute2 and nftables";
    if (std::getenv("BX_REAL_PORTS_INSIDE")) GTEST_SKIP() << "already inside the namespace";
    const std::string ns = "bxports" + std::to_string(getpid());
    ASSERT_EQ(std::system(("ip netns add " + ns).c_str()), 0);
    // Removes the namespace on every way out, including a failed ASSERT, which returns early. It
    // is created after the namespace exists, so a failed creation leaves nothing to delete.
    struct Remove {
        std::string ns;
        ~Remove() { std::system(("ip netns del " + ns + " >/dev/null 2>&1").c_str()); }
    } remove{ns};
    const std::string sides = "{ 127.0.0.2, 127.0.0.3 }";
    // A set holds each port once, though it occurs as source one way and destination the other.
    // Two sides with one real port each thus give two elements. The last rule counts UDP sent to a
    // side from any other address.
    const std::string rules =
        "add table ip bx; add set ip bx ports { type inet_service; flags dynamic; }; add counter ip bx stray; "
        "add chain ip bx out { type filter hook output priority 0; }; "
        "add rule ip bx out ip saddr " + sides + " ip daddr " + sides + " meta l4proto udp add @ports { udp sport }; "
        "add rule ip bx out ip saddr " + sides + " ip daddr " + sides + " meta l4proto udp add @ports { udp dport }; "
        "add rule ip bx out ip daddr " + sides + " ip saddr != " + sides + " meta l4proto udp counter name stray";
    // A new namespace starts with its loopback down. The single quotes keep the rules' braces and
    // semicolons from the shell.
    ASSERT_EQ(std::system(("ip -n " + ns + " link set lo up && ip netns exec " + ns + " nft '" + rules + "'").c_str()), 0);

    // The whole two-process exchange, in the namespace.
    const std::string run = "BX_REAL_PORTS_INSIDE=1 ip netns exec " + ns +
                            " /proc/" + std::to_string(getpid()) + "/exe --gtest_color=no "
                            "--gtest_filter=SocketForkTwoProcesses.GameAndLibraryShareOnePortEachWay";
    const std::string inside = Output(run + " 2>&1; echo EXIT=$?");
    // A skipped test is not counted as passed, so this also fails if the inner test did not really
    // run.
    ASSERT_NE(inside.find("[  PASSED  ] 1 test"), std::string::npos) << inside;

    const std::vector<unsigned> ports = Numbers(Output("ip netns exec " + ns + " nft list set ip bx ports"), "elements = {");
    EXPECT_EQ(ports.size(), 2u) << "ports between the sides";
    const std::vector<unsigned> stray = Numbers(Output("ip netns exec " + ns + " nft list counter ip bx stray"), "packets");
    // Guards the index below: an unreadable counter must fail here and not pass as zero.
    ASSERT_FALSE(stray.empty());
    EXPECT_EQ(stray[0], 0u) << "datagrams to a side from elsewhere";
}
