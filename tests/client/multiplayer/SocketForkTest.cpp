// The socket fork: local proxies opened once, slots, the sender header to the engine, game
// traffic both ways, forged senders refused, the engine side closed, shut-down within a bound,
// and two library peers talking through forked ports beside the game's traffic.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/multiplayer/LibrarySocketLayer.h"
#include "client/multiplayer/PeerProxy.h"
#include "client/multiplayer/SocketFork.h"
#include "platform/raknet/ReceiveEvent.h"
#include "platform/win32/WinSock2.h"

using namespace RakNet;

namespace {

// Runs during static initialisation, before any test, because Winsock calls fail until WSAStartup
// has succeeded.
const bool g_winsock = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}();

// A plain socket of the Windows layer on a loopback address, reads with a 1 s timeout.
struct Socket {
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    u_short port = 0;
    // The port is left at 0 in the zeroed address, so the system picks a free one; getsockname
    // then reads it back, and it is kept in host byte order.
    explicit Socket(const char* host = "127.0.0.1")
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = static_cast<ULONG>(inet_addr(host));
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        int length = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
        Timeout(1000);
    }
    ~Socket()
    {
        if (s != INVALID_SOCKET) closesocket(s);
    }
    // On Windows SO_RCVTIMEO takes a DWORD of milliseconds, not a timeval.
    void Timeout(DWORD ms) { setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms); }
    SOCKET Release()
    {
        const SOCKET r = s;
        s = INVALID_SOCKET;
        return r;
    }
};

// Returns the payload of the next datagram, or an empty string on a timeout or an error, so tests
// send non-empty data to tell the cases apart.
std::string ReceiveFrom(SOCKET s, sockaddr_in* from = nullptr, int waitMs = 1000)
{
    // Larger than any UDP datagram, whose length field stops at 65535, so nothing is cut off.
    std::string buffer(70000, '\0');
    sockaddr_in a{};
    int length = sizeof a;
    int n = -1;
    // The substitute socket does not block: poll it until the time is up.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (n < 0 && std::chrono::steady_clock::now() < end) {
        n = recvfrom(s, buffer.data(), static_cast<int>(buffer.size()), 0, reinterpret_cast<sockaddr*>(&a), &length);
        // Only "would block" is worth another try; any other error ends the wait early.
        if (n < 0 && WSAGetLastError() != WSAEWOULDBLOCK) break;
        if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Filled in even when nothing arrived, in which case address and port stay 0.
    if (from) *from = a;
    return n >= 0 ? buffer.substr(0, static_cast<size_t>(n)) : std::string();
}

// Takes the port in host byte order and converts it, so values from PortOf and Socket::port can be
// passed straight in.
void SendTo(SOCKET s, const char* host, u_short to, const std::string& data)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(to);
    a.sin_addr.s_addr = static_cast<ULONG>(inet_addr(host));
    sendto(s, data.data(), static_cast<int>(data.size()), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
}

// Builds the 12-byte header that goes before the data on the real port: the kind in the first
// byte, zeros in the rest. "game out" behind it makes 12 + 8 = 20 bytes.
std::string Header(uint8_t kind)
{
    std::string h(12, '\0');
    h[0] = static_cast<char>(kind);
    return h;
}

// What the engine reads through the fork within a second: sender and data, or nothing.
struct EngineDatagram {
    int result = 0;
    std::string data;
    uint32_t address = 0;
    uint16_t port = 0;
};
// Polls ReceiveForEngine as long as it returns 0, which means nothing has arrived yet. A result of
// 1 is a datagram and -1 a refused one; either ends the wait. The data keeps the 16-byte sender
// header in front, which is why the tests compare from offset 16.
EngineDatagram ReadForEngine(int real, int waitMs = 1000)
{
    EngineDatagram d;
    char buffer[2048];
    size_t length = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (std::chrono::steady_clock::now() < end) {
        d.result = SocketFork::ReceiveForEngine(real, buffer, sizeof buffer, length, d.address, d.port);
        if (d.result != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The buffer is copied only for a delivered datagram, so data stays empty after a refusal or a
    // timeout.
    if (d.result == 1) d.data.assign(buffer, length);
    return d;
}

// Collects the fork's log lines for the tests to search. The forks, the log sink and the peer
// proxy outlive a single test, so they are reset around each one.
class SocketForkTest : public ::testing::Test {
protected:
    // Guards lines, since the listener threads log while the test thread searches.
    std::mutex linesMutex;
    std::vector<std::string> lines;
    void SetUp() override
    {
        PeerProxy::Instance().Clear();
        PeerProxy::Instance().SetLogSink([](void*, const std::string&) {}, nullptr);
        SocketFork::SetLogSink([](void* self, const std::string& line) {
            auto* test = static_cast<SocketForkTest*>(self);
            std::lock_guard<std::mutex> lock(test->linesMutex);
            test->lines.push_back(line);
        }, this);
    }
    void TearDown() override
    {
        // The forks must end before the sink is removed and the fixture destroyed: their threads
        // log through a pointer to this object.
        ShutdownAllForks();
        SocketFork::SetLogSink(nullptr, nullptr);
        // These settings also outlive the test, so one that changed them would otherwise alter the
        // next.
        SocketFork::SetDatagramLogging(false);
        SetBindingAddress(std::string());
        PeerProxy::Instance().Clear();
    }
    // Compares only the start of each line, so callers can leave out a tail they cannot predict,
    // such as a port number.
    bool Logged(const std::string& start)
    {
        std::lock_guard<std::mutex> lock(linesMutex);
        for (const std::string& l : lines)
            if (l.rfind(start, 0) == 0) return true;
        return false;
    }
    // A real socket as the engine binds it; the fork owns it from OpenLocalProxy on.
    static int RealSocket() { return CreateBoundUdpSocket(0, "127.0.0.1"); }
    // Returns 0 when getsockname fails, because the address stays zeroed; a nonzero result
    // therefore also shows that the socket is still open.
    static u_short PortOf(SOCKET s)
    {
        sockaddr_in a{};
        int length = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
        return ntohs(a.sin_port);
    }
};

} // namespace

// The header has the layout of a 16-byte sockaddr_in: the family 2 with its low byte first, the
// port with its high byte first, the address, then eight zero bytes. Port 0x1234 becomes 0x12,
// 0x34.
TEST(SenderHeader, WritesAndReadsTheSocketAddressForm)
{
    char header[16];
    // The address goes in as inet_addr gives it, in network byte order, but the port in host
    // order; the reader returns both the same way.
    SocketFork::WriteSenderHeader(header, inet_addr("10.1.2.3"), 0x1234);
    const unsigned char expected[16] = {2, 0, 0x12, 0x34, 10, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(header, expected, 16), 0);
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(SocketFork::ReadSenderHeader(header, 16, address, port));
    EXPECT_EQ(address, static_cast<uint32_t>(inet_addr("10.1.2.3")));
    EXPECT_EQ(port, 0x1234);

    // Each case starts from a valid header and breaks one thing: the length, a family byte or a
    // padding byte. The reader must refuse all of them, so it accepts only a full header with the
    // exact family and zero padding.
    struct Case {
        const char* name;
        size_t length;
        int index;   // a byte to spoil, -1 none
    } cases[] = {{"short", 15, -1}, {"empty", 0, -1}, {"family", 16, 0}, {"family high byte", 16, 1},
                 {"padding", 16, 8}, {"last padding byte", 16, 15}};
    for (const Case& c : cases) {
        char copy[16];
        std::memcpy(copy, header, 16);
        // Flips one bit, so family byte 2 becomes 0x42 and a padding byte 0 becomes 0x40.
        if (c.index >= 0) copy[c.index] ^= 0x40;
        EXPECT_FALSE(SocketFork::ReadSenderHeader(copy, c.length, address, port)) << c.name;
    }
}

// The switch counts only as a whole word with its slash, in any letter case: "/LOGFORK" turns
// logging on, "/logforks" and "logfork" do not.
TEST_F(SocketForkTest, LogforkOnTheCommandLineSwitchesTheDatagramLinesOn)
{
    struct Case {
        const char* line;
        bool on;
    } cases[] = {{"game.exe /logfork", true}, {"game.exe /LOGFORK /other", true}, {"/logfork", true},
                 {"game.exe /logforks", false}, {"game.exe logfork", false}, {"", false}};
    for (const Case& c : cases) {
        // Cleared for each case, so that a flag left on by the case before cannot decide this one.
        SocketFork::SetDatagramLogging(false);
        EXPECT_EQ(SocketFork::DetectDatagramLogging(c.line), c.on) << c.line;
        EXPECT_EQ(SocketFork::DatagramLogging(), c.on) << c.line;
    }
    // This test program was started without it.
    SocketFork::SetDatagramLogging(false);
    EXPECT_FALSE(SocketFork::DetectDatagramLogging());
    EXPECT_FALSE(SocketFork::DatagramLogging());
}

// A fork belongs to one real socket and has one substitute socket; within it each remote address
// and port gets its own local proxy. Port 4001 therefore yields a new local port but the same
// substitute.
TEST_F(SocketForkTest, SameRemoteGivesTheSameProxyAndOneSubstituteServesAll)
{
    const int real = RealSocket();
    ASSERT_GE(real, 0);
    int substitute = -1, again = -1, other = -1;
    uint16_t port = 0, portAgain = 0, otherPort = 0;
    bool opened = false;
    ASSERT_TRUE(OpenLocalProxy(u"127.0.0.9", real, nullptr, 4000, &substitute, &port, &opened));
    EXPECT_TRUE(opened);
    // The second call only says where the proxy is: its substitute went to the first caller.
    ASSERT_TRUE(OpenLocalProxy(u"127.0.0.9", real, nullptr, 4000, &again, &portAgain, &opened));
    EXPECT_FALSE(opened);
    EXPECT_EQ(again, substitute);
    EXPECT_EQ(portAgain, port);
    // Still one after two calls, so the second found the existing proxy instead of adding another.
    EXPECT_EQ(SocketFork::LocalProxyCount(real), 1u);
    ASSERT_TRUE(OpenLocalProxy(u"127.0.0.9", real, nullptr, 4001, &other, &otherPort, &opened));
    EXPECT_TRUE(opened);
    EXPECT_EQ(other, substitute);
    EXPECT_NE(otherPort, port);
    EXPECT_EQ(SocketFork::ForkCount(), 1u);
    EXPECT_NE(SocketFork::AuxiliaryPort(real), 0);
    EXPECT_TRUE(Logged("SocketFork: Opening fork for port " + std::to_string(PortOf(real))));
    EXPECT_TRUE(Logged("SocketFork: -Forked output now going to aux port "));
    EXPECT_TRUE(Logged("SocketFork: Opening localproxy."));

    // Bad arguments open nothing.
    EXPECT_FALSE(OpenLocalProxy(u"127.0.0.9", -1, nullptr, 4000, &other, &otherPort));
    EXPECT_FALSE(OpenLocalProxy(u"127.0.0.9", real, nullptr, 4000, nullptr, &otherPort));
    EXPECT_FALSE(OpenLocalProxy(u"not an address", real, nullptr, 4000, &other, &otherPort));
    // The successful calls all returned this same socket, so it is closed once; closing it is the
    // caller's task, unlike the real socket.
    closesocket(static_cast<SOCKET>(substitute));
}

TEST_F(SocketForkTest, DatagramsReachTheEngineAndTheGameBothWays)
{
    Socket remote("127.0.0.5");
    const int real = RealSocket();
    const u_short realPort = PortOf(real);
    int substitute = -1;
    uint16_t localPort = 0;
    ASSERT_TRUE(OpenLocalProxy(u"127.0.0.5", real, nullptr, remote.port, &substitute, &localPort));
    // The byte-count lines checked in this test are the per-datagram ones, so logging has to be on
    // before the first send.
    SocketFork::SetDatagramLogging(true);

    // Kind 0: to the engine behind the sender header.
    SendTo(remote.s, "127.0.0.1", realPort, Header(0) + "engine");
    EngineDatagram d = ReadForEngine(real);
    ASSERT_EQ(d.result, 1);
    // The 12-byte kind header is gone by now; the 16 bytes skipped here are the sender header put
    // in its place.
    EXPECT_EQ(d.data.substr(16), "engine");
    EXPECT_EQ(d.address, static_cast<uint32_t>(inet_addr("127.0.0.5")));
    EXPECT_EQ(d.port, remote.port);

    // Kind 1: to the substitute socket, from the local proxy's port.
    SendTo(remote.s, "127.0.0.1", realPort, Header(1) + "game in");
    sockaddr_in from{};
    EXPECT_EQ(ReceiveFrom(static_cast<SOCKET>(substitute), &from), "game in");
    EXPECT_EQ(ntohs(from.sin_port), localPort);

    // What the game sends leaves the real port with a kind-1 header.
    SendTo(static_cast<SOCKET>(substitute), "127.0.0.1", localPort, "game out");
    sockaddr_in out{};
    // The remote sees the game's data come from the real port, not from the local proxy, so both
    // kinds of traffic share one port on the wire.
    EXPECT_EQ(ReceiveFrom(remote.s, &out), Header(1) + "game out");
    EXPECT_EQ(ntohs(out.sin_port), realPort);

    // Game traffic from a host without a local proxy goes nowhere.
    Socket stranger("127.0.0.6");
    // Sent before "after" through the same real port, so reading "after" first shows that this one
    // was dropped and not merely late.
    SendTo(stranger.s, "127.0.0.1", realPort, Header(1) + "lost");
    SendTo(remote.s, "127.0.0.1", realPort, Header(1) + "after");
    EXPECT_EQ(ReceiveFrom(static_cast<SOCKET>(substitute)), "after");
    EXPECT_TRUE(Logged("4 bytes of data read from 127.0.0.6:"));

    // Bogus kinds are dropped; short datagrams are the engine's, unchanged.
    SendTo(remote.s, "127.0.0.1", realPort, Header(7) + "bogus");
    SendTo(remote.s, "127.0.0.1", realPort, "short");
    d = ReadForEngine(real);
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.data.substr(16), "short");
    // The listeners have written their lines once they are joined.
    ShutdownAllForks();
    // The peer-proxied line counts the header, 12 + 8 = 20 bytes, while the line for reading from
    // the game counts just the 8 bytes of "game out".
    EXPECT_TRUE(Logged("Sending 20 PEER-PROXIED bytes of data to 127.0.0.5:"));
    EXPECT_TRUE(Logged("8 PROXIED bytes of data read from 127.0.0.1:"));
    closesocket(static_cast<SOCKET>(substitute));
}

TEST_F(SocketForkTest, ForgedSendersAreRefused)
{
    Socket remote("127.0.0.5");
    const int real = RealSocket();
    int substitute = -1;
    uint16_t localPort = 0;
    ASSERT_TRUE(OpenLocalProxy(u"127.0.0.5", real, nullptr, remote.port, &substitute, &localPort));
    // The auxiliary port is where the engine's datagrams arrive after the fork has read them from
    // the real port.
    const u_short auxiliaryPort = SocketFork::AuxiliaryPort(real);

    // Another local program writing to the auxiliary port cannot pose as a remote host.
    Socket intruder;
    char header[16];
    // The header is well formed and names the true remote, so nothing but the datagram's actual
    // source port can give it away.
    SocketFork::WriteSenderHeader(header, inet_addr("127.0.0.5"), remote.port);
    SendTo(intruder.s, "127.0.0.1", auxiliaryPort, std::string(header, 16) + "forged");
    // The result must be -1 and not 0: the datagram was read and refused, rather than never having
    // arrived.
    EXPECT_EQ(ReadForEngine(real).result, -1);

    // Nor send through the local proxy as the game.
    SendTo(intruder.s, "127.0.0.1", localPort, "forged");
    // Silence is the expected result here, so the waits are kept short.
    remote.Timeout(100);
    EXPECT_EQ(ReceiveFrom(remote.s, nullptr, 300), "");
    closesocket(static_cast<SOCKET>(substitute));
}

// Closing the engine's side leaves the real port, the local proxies and the substitute working;
// just the path to the auxiliary port ends.
TEST_F(SocketForkTest, AfterCloseForkedSocketsTheEngineGetsNothingAndTheGameGoesOn)
{
    Socket remote("127.0.0.5");
    const int real = RealSocket();
    const u_short realPort = PortOf(real);
    int substitute = -1;
    uint16_t localPort = 0;
    ASSERT_TRUE(OpenLocalProxy(u"127.0.0.5", real, nullptr, remote.port, &substitute, &localPort));
    CloseForkedSockets();
    EXPECT_TRUE(Logged("SocketFork: Closing RakNet auxillary socket-fork (on local-port "));
    EXPECT_EQ(SocketFork::AuxiliaryPort(real), 0);
    // The engine datagram goes first, so once "game" has come through the fork has already dealt
    // with it, and a short 200 ms wait for the engine is enough.
    SendTo(remote.s, "127.0.0.1", realPort, Header(0) + "engine");
    SendTo(remote.s, "127.0.0.1", realPort, Header(1) + "game");
    EXPECT_EQ(ReceiveFrom(static_cast<SOCKET>(substitute)), "game");
    EXPECT_EQ(ReadForEngine(real, 200).result, 0);
    closesocket(static_cast<SOCKET>(substitute));
}

TEST_F(SocketForkTest, SlotsRunOutAtOneHundred)
{
    std::vector<int> reals;
    int substitute = -1;
    uint16_t port = 0;
    // Each round forks a new real socket and so takes a new slot; repeating one socket would only
    // reuse its fork.
    for (unsigned i = 0; i < SocketFork::MAX_FORKS; ++i) {
        reals.push_back(RealSocket());
        ASSERT_TRUE(OpenLocalProxy(u"127.0.0.9", reals.back(), nullptr, 4000, &substitute, &port)) << i;
        closesocket(static_cast<SOCKET>(substitute));
    }
    const int extra = RealSocket();
    EXPECT_FALSE(OpenLocalProxy(u"127.0.0.9", extra, nullptr, 4000, &substitute, &port));
    EXPECT_TRUE(Logged("SOCKETFILTER ERROR: Out of slots of for socket filtering - aborting filter creation"));
    // The refused fork never took this socket over, so the test still has to close it.
    closesocket(static_cast<SOCKET>(extra));
    // Gives all fork slots back, without which the second half could not open its fork.
    ShutdownAllForks();

    const int real = RealSocket();
    // Now the real socket stays the same and the remote port changes, which fills the proxy table
    // of a single fork.
    for (unsigned i = 0; i < SocketFork::MAX_LOCAL_PROXIES; ++i)
        ASSERT_TRUE(OpenLocalProxy(u"127.0.0.9", real, nullptr, static_cast<uint16_t>(5000 + i), &substitute, &port)) << i;
    // The refusal needs a remote that has no proxy yet, since a known one would be answered with
    // its existing proxy even when the table is full.
    EXPECT_FALSE(OpenLocalProxy(u"127.0.0.9", real, nullptr, 6000, &substitute, &port));
    EXPECT_TRUE(Logged("SOCKETFILTER ERROR: Out of slots of for local proxies - aborting localproxy creation"));
    closesocket(static_cast<SOCKET>(substitute));
}

TEST_F(SocketForkTest, ReadEventIsMovedOrTheForkRefusedLeavingTheSocketOpen)
{
    const int real = RealSocket();
    int substitute = -1;
    uint16_t port = 0;
    // A null event is accepted, as the other tests show; this marker instead says that an event
    // was expected but is missing, and the fork is refused before it takes a slot.
    EXPECT_FALSE(OpenLocalProxy(u"127.0.0.9", real, FORK_MISSING_READ_EVENT, 4000, &substitute, &port));
    EXPECT_TRUE(Logged("SOCKETFILTER ERROR: Associated read event from RakNet required - aborting filter creation"));
    EXPECT_EQ(SocketFork::ForkCount(), 0u);
    // A failed fork leaves the caller's socket as it was.
    EXPECT_NE(PortOf(real), 0);
    sockaddr_in a{};
    int length = sizeof a;
    // The same socket is forked successfully below, which also shows that the refusal left it
    // usable.
    EXPECT_EQ(getsockname(static_cast<SOCKET>(real), reinterpret_cast<sockaddr*>(&a), &length), 0);

    ReceiveEvent wait([] {});
    ASSERT_TRUE(OpenLocalProxy(u"127.0.0.9", real, &wait, 4000, &substitute, &port));
    // After the fork the engine's data arrives on the auxiliary socket, so the event has to wait
    // on that one. Left on the real socket, it would compete with the fork's listener for
    // datagrams.
    const int redirect = wait.GetRedirect(real);
    ASSERT_GE(redirect, 0);
    EXPECT_EQ(PortOf(static_cast<SOCKET>(redirect)), SocketFork::AuxiliaryPort(real));
    closesocket(static_cast<SOCKET>(substitute));
}

TEST_F(SocketForkTest, BindingAddressReplacesLoopback)
{
    SetBindingAddress(std::string("127.0.0.7"));
    Socket remote("127.0.0.5");
    const int real = RealSocket();
    int substitute = -1;
    uint16_t localPort = 0;
    ASSERT_TRUE(OpenLocalProxy(u"127.0.0.5", real, nullptr, remote.port, &substitute, &localPort));
    sockaddr_in a{};
    int length = sizeof a;
    getsockname(static_cast<SOCKET>(substitute), reinterpret_cast<sockaddr*>(&a), &length);
    EXPECT_EQ(a.sin_addr.s_addr, static_cast<ULONG>(inet_addr("127.0.0.7")));
    SendTo(remote.s, "127.0.0.7", PortOf(real), Header(1) + "game");
    sockaddr_in from{};
    EXPECT_EQ(ReceiveFrom(static_cast<SOCKET>(substitute), &from), "game");
    // The local proxy is bound to the replaced address too, not just the substitute.
    EXPECT_EQ(from.sin_addr.s_addr, static_cast<ULONG>(inet_addr("127.0.0.7")));
    closesocket(static_cast<SOCKET>(substitute));
}

// Five forks with five local proxies each give every kind of listener something to block on.
TEST_F(SocketForkTest, ShutdownEndsEveryListenerWithinABound)
{
    for (int f = 0; f < 5; ++f) {
        const int real = RealSocket();
        int substitute = -1;
        uint16_t port = 0;
        for (int p = 0; p < 5; ++p)
            ASSERT_TRUE(OpenLocalProxy(u"127.0.0.9", real, nullptr, static_cast<uint16_t>(4000 + p), &substitute, &port));
        // The five calls on one real socket return the same substitute, so there is one close per
        // fork.
        closesocket(static_cast<SOCKET>(substitute));
    }
    const auto start = std::chrono::steady_clock::now();
    ShutdownAllForks();
    // Listeners blocked in their reads are woken, not waited out; a generous bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(SocketFork::ForkCount(), 0u);
    unsigned exits = 0;
    // Read without the lock, because the listeners have been joined and nothing else writes to
    // lines.
    for (const std::string& l : lines)
        exits += l.find("Thread Exiting") != std::string::npos;
    // Six threads per fork, five for the local proxies and one for the fork itself: 5 * (5 + 1) =
    // 30.
    EXPECT_EQ(exits, 30u);
}

// Opens and closes forks under steady traffic. What arrives depends on timing, so no data is
// checked; the test has to get through all rounds without hanging and leave no fork behind.
TEST_F(SocketForkTest, ForksOpenAndShutDownWhileDatagramsFlow)
{
    std::atomic<bool> stop{false};
    Socket remote("127.0.0.5");
    std::vector<std::thread> senders;
    // Stays 0 until the first fork is open, and the sender skips its turn while it is.
    std::atomic<u_short> target{0};
    senders.emplace_back([&] {
        const std::string engine = Header(0) + "e";
        const std::string game = Header(1) + "g";
        while (!stop.load()) {
            // Read once per turn, so both datagrams go to the same port even if a new round stores
            // another in between.
            const u_short to = target.load();
            if (to) {
                SendTo(remote.s, "127.0.0.1", to, engine);
                SendTo(remote.s, "127.0.0.1", to, game);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int round = 0; round < 20; ++round) {
        const int real = RealSocket();
        int substitute = -1;
        uint16_t port = 0;
        ASSERT_TRUE(OpenLocalProxy(u"127.0.0.5", real, nullptr, remote.port, &substitute, &port));
        target.store(PortOf(real));
        // Plays the engine's part. It captures real by reference, so it must be joined before the
        // round ends.
        std::thread reader([&] {
            char buffer[2048];
            size_t length = 0;
            uint32_t address = 0;
            uint16_t senderPort = 0;
            // Fifty reads with 300 microseconds between them take at least 15 ms, longer than the
            // 5 ms pause below, so the forked sockets are closed while reads are still going on.
            for (int i = 0; i < 50; ++i) {
                SocketFork::ReceiveForEngine(real, buffer, sizeof buffer, length, address, senderPort);
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });
        SendTo(static_cast<SOCKET>(substitute), "127.0.0.1", port, "out");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Rounds 0, 3, 6 and so on up to 18 close the engine's side first; the others go straight
        // to the full shut-down.
        if (round % 3 == 0) CloseForkedSockets();
        // The reader uses the real socket, which belongs to the fork, so it has to finish before
        // the forks are shut down.
        reader.join();
        ShutdownAllForks();
        closesocket(static_cast<SOCKET>(substitute));
    }
    stop.store(true);
    // A std::thread still joinable when destroyed ends the program, so the sender is told to stop
    // and then joined.
    for (std::thread& t : senders) t.join();
    EXPECT_EQ(SocketFork::ForkCount(), 0u);
}

TEST_F(SocketForkTest, LibraryPeersTalkThroughForkedPortsBesideTheGame)
{
    struct Side {
        // Declared before the peer and therefore destroyed after it, since the peer is set up to
        // work through this layer.
        LibrarySocketLayer layer;
        RakPeer peer;
        uint16_t port = 0;
        explicit Side(const char* address)
        {
            ConfigureLibraryPeer(peer, layer);
            peer.SetConnectionLog(nullptr);
            SocketDescriptor descriptor(0, address);
            // The port stays 0 when Startup fails; a constructor cannot use ASSERT, so the test
            // checks the port instead.
            if (peer.Startup(4, 5, &descriptor, 1) == RAKNET_STARTED) port = peer.GetBoundAddress(0).port;
            peer.SetMaximumIncomingConnections(4);
        }
    };
    // Each side has its own loopback address, so each fork sees its remote under a different host,
    // as between two machines.
    auto a = std::make_unique<Side>("127.0.0.2");
    auto b = std::make_unique<Side>("127.0.0.3");
    ASSERT_NE(a->port, 0);
    ASSERT_NE(b->port, 0);
    int substituteA = -1, substituteB = -1;
    uint16_t localA = 0, localB = 0;
    // The forks own the real sockets from now on.
    a->peer.SetSocketOwned(0, false);
    b->peer.SetSocketOwned(0, false);
    // Both sides are forked before the connection starts, so the handshake already runs through
    // the forks. Passing the peer's own event moves its waiting to the auxiliary socket.
    ASSERT_TRUE(OpenLocalProxy(u"127.0.0.3", a->peer.GetSocket(0), &a->peer.GetReceiveEvent(), b->port, &substituteA,
                               &localA));
    ASSERT_TRUE(OpenLocalProxy(u"127.0.0.2", b->peer.GetSocket(0), &b->peer.GetReceiveEvent(), a->port, &substituteB,
                               &localB));

    ASSERT_TRUE(a->peer.Connect("127.0.0.3", b->port, nullptr, 0));
    bool accepted = false;
    std::string game;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end && !accepted) {
        if (Packet* p = a->peer.Receive()) {
            // Other packets may come before the acceptance, so each is looked at and given back to
            // the peer that delivered it until the right one appears or 5 s have passed.
            accepted = p->data[0] == ID_CONNECTION_REQUEST_ACCEPTED;
            a->peer.DeallocatePacket(p);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(accepted);
    // The game on A reaches the game on B beside the peers' traffic.
    SendTo(static_cast<SOCKET>(substituteA), "127.0.0.1", localA, "game data");
    sockaddr_in from{};
    EXPECT_EQ(ReceiveFrom(static_cast<SOCKET>(substituteB), &from), "game data");
    // To B's game the data seems to come from B's own local proxy for A, so a reply to that
    // address would travel back to A.
    EXPECT_EQ(ntohs(from.sin_port), localB);

    // RakNet reads the first byte as the message id; ids from ID_USER_PACKET_ENUM on are free for
    // applications, lower ones belong to the library.
    const std::string message = std::string(1, char(ID_USER_PACKET_ENUM)) + "reliable";
    ASSERT_TRUE(a->peer.Send(message.data(), int(message.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                             SystemAddress("127.0.0.3", b->port), false));
    bool got = false;
    const auto end2 = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end2 && !got) {
        if (Packet* p = b->peer.Receive()) {
            // B's queue can also hold library notices, such as the one for the new connection, so
            // the id is checked before the text.
            got = p->data[0] == ID_USER_PACKET_ENUM &&
                  std::string(reinterpret_cast<char*>(p->data), p->length) == message;
            b->peer.DeallocatePacket(p);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(got);
    // The peers go first, while their sockets are still open, then the engine's side of the forks,
    // then the forks with the real sockets; the substitutes are the test's own and go last.
    a->peer.Shutdown(0);
    b->peer.Shutdown(0);
    CloseForkedSockets();
    ShutdownAllForks();
    closesocket(static_cast<SOCKET>(substituteA));
    closesocket(static_cast<SOCKET>(substituteB));
}
