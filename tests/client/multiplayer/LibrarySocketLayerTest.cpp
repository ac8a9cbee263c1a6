// The library's socket layer: peers connected through it over loopback, the routing header on
// the wire, game traffic refused without a fork, oversized datagrams, the binding address and
// the second bind after 100 ms.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "client/multiplayer/LibrarySocketLayer.h"
#include "client/multiplayer/PeerProxy.h"
#include "platform/raknet/OfflineMessage.h"
#include "platform/win32/WinSock2.h"

using namespace RakNet;

namespace {

const bool g_winsock = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}();

// A plain socket of the Windows layer on 127.0.0.1 (or a given port).
struct Socket {
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    u_short port = 0;
    explicit Socket(u_short wanted = 0)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(wanted);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        int length = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
        DWORD timeout = 1000;
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    }
    ~Socket() { Close(); }
    void Close()
    {
        if (s != INVALID_SOCKET) closesocket(s);
        s = INVALID_SOCKET;
    }
    std::string Receive()
    {
        std::string buffer(70000, '\0');
        const int n = recvfrom(s, buffer.data(), static_cast<int>(buffer.size()), 0, nullptr, nullptr);
        return n > 0 ? buffer.substr(0, static_cast<size_t>(n)) : std::string();
    }
    void SendTo(const char* host, u_short to, const std::string& data)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(to);
        a.sin_addr.s_addr = static_cast<ULONG>(inet_addr(host));
        sendto(s, data.data(), static_cast<int>(data.size()), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
};

struct LibraryPeer {
    LibrarySocketLayer layer;
    RakPeer peer;
    uint16_t port = 0;
    explicit LibraryPeer(const char* address = "127.0.0.1")
    {
        ConfigureLibraryPeer(peer, layer);
        SocketDescriptor descriptor(0, address);
        if (peer.Startup(4, 5, &descriptor, 1) == RAKNET_STARTED) port = peer.GetBoundAddress(0).port;
        peer.SetMaximumIncomingConnections(4);
    }
    ~LibraryPeer() { peer.Shutdown(0); }
};

Packet* WaitFor(RakPeer& peer, unsigned char id, int ms = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (Packet* p = peer.Receive()) {
            if (p->data[0] == id) return p;
            peer.DeallocatePacket(p);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

class LibrarySocketLayerTest : public ::testing::Test {
protected:
    void SetUp() override { PeerProxy::Instance().Clear(); }
    void TearDown() override
    {
        PeerProxy::Instance().Clear();
        SetBindingAddress(std::string());
    }
};

} // namespace

TEST_F(LibrarySocketLayerTest, PeersConnectAndEveryDatagramCarriesTheHeader)
{
    LibraryPeer a("127.0.0.2"), b("127.0.0.3");
    ASSERT_NE(a.port, 0);
    ASSERT_NE(b.port, 0);
    EXPECT_EQ(a.peer.GetConnectionThrottle(), RakPeer::LIBRARY_THROTTLE_MS);
    ASSERT_TRUE(a.peer.Connect("127.0.0.3", b.port, nullptr, 0));
    Packet* accepted = WaitFor(a.peer, ID_CONNECTION_REQUEST_ACCEPTED);
    ASSERT_NE(accepted, nullptr);
    a.peer.DeallocatePacket(accepted);
    const std::string message = std::string(1, char(ID_USER_PACKET_ENUM)) + std::string(1200, 'm');
    ASSERT_TRUE(a.peer.Send(message.data(), int(message.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                            SystemAddress("127.0.0.3", b.port), false));
    Packet* got = WaitFor(b.peer, ID_USER_PACKET_ENUM);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(got->data), got->length), message);
    b.peer.DeallocatePacket(got);

    // On the wire: 12 bytes of routing header (no route: kind 0, zeros), then the peer's datagram.
    Socket raw;
    ASSERT_TRUE(a.peer.Ping("127.0.0.1", raw.port, false));
    const std::string ping = raw.Receive();
    ASSERT_GE(ping.size(), 12u + UNCONNECTED_PING_SIZE);
    EXPECT_EQ(ping.substr(0, 12), std::string(12, '\0'));
    EXPECT_EQ(static_cast<unsigned char>(ping[12]), ID_UNCONNECTED_PING);

    // That ping, sent on to b: answered as kind 0, dropped as the game's kind 1 (no fork here).
    std::string asGame = ping;
    asGame[0] = 1;
    raw.SendTo("127.0.0.3", b.port, asGame);
    raw.SendTo("127.0.0.3", b.port, ping);
    const std::string pong = raw.Receive();
    ASSERT_GT(pong.size(), 13u);
    EXPECT_EQ(static_cast<unsigned char>(pong[12]), ID_UNCONNECTED_PONG_INTERNAL);
    DWORD shortWait = 200;
    setsockopt(raw.s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&shortWait), sizeof shortWait);
    EXPECT_EQ(raw.Receive(), "");   // one pong only

    // Oversized and short datagrams change nothing.
    raw.SendTo("127.0.0.3", b.port, std::string(60000, '\0'));
    raw.SendTo("127.0.0.3", b.port, std::string(1493, '\0'));
    raw.SendTo("127.0.0.3", b.port, "x");
    EXPECT_TRUE(b.peer.IsConnected(SystemAddress("127.0.0.2", a.port)));
}

TEST_F(LibrarySocketLayerTest, TheBindingAddressReplacesTheHostGiven)
{
    SetBindingAddress(u"127.0.0.1");
    EXPECT_EQ(GetBindingAddressW(), u"127.0.0.1");
    const int s = CreateBoundUdpSocket(0, "0.0.0.0");
    ASSERT_GE(s, 0);
    LibrarySocketLayer layer;
    SystemAddress bound;
    ASSERT_TRUE(layer.GetBoundAddress(s, bound));
    EXPECT_EQ(bound.ToString(false), "127.0.0.1");
    layer.CloseSocket(s);
}

TEST_F(LibrarySocketLayerTest, APortInUseIsTriedAgainAfterAPause)
{
    auto holder = std::make_unique<Socket>();
    const u_short port = holder->port;
    // Freed before the second try: the bind succeeds.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        holder->Close();
    });
    const int s = CreateBoundUdpSocket(port, "127.0.0.1");
    release.join();
    EXPECT_GE(s, 0);
    if (s >= 0) closesocket(static_cast<SOCKET>(s));

    // Still held: -1, the reason on the standard output.
    Socket held;
    testing::internal::CaptureStdout();
    EXPECT_EQ(CreateBoundUdpSocket(held.port, "127.0.0.1"), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("bind(...) failed:Error code - 10048"), std::string::npos) << out;
    // And a peer that asks for that port learns it is in use.
    LibrarySocketLayer layer;
    RakPeer peer;
    ConfigureLibraryPeer(peer, layer);
    SocketDescriptor descriptor(held.port, "127.0.0.1");
    testing::internal::CaptureStdout();
    EXPECT_EQ(peer.Startup(2, 5, &descriptor, 1), RAKNET_SOCKET_PORT_IN_USE);
    testing::internal::GetCapturedStdout();
}

// A fork makes its real socket blocking and reads it on its own thread: a receive of the peer's
// thread that found the socket unforked just before must never wait on it. With nothing
// waiting the receive comes back at once; a datagram that waits is read and handed on.
TEST_F(LibrarySocketLayerTest, AnUnforkedReceiveNeverWaitsOnItsSocket)
{
    LibraryPeer owner;
    ASSERT_NE(owner.port, 0);
    const int s = CreateBoundUdpSocket(0, "127.0.0.1");
    ASSERT_GE(s, 0);
    ULONG blocking = 0;
    ASSERT_EQ(ioctlsocket(static_cast<SOCKET>(s), FIONBIO, &blocking), 0);
    LibrarySocketLayer layer;
    SystemAddress bound;
    ASSERT_TRUE(layer.GetBoundAddress(s, bound));

    std::atomic<bool> done{false};
    int result = -1, error = -1;
    std::thread receiver([&] {
        result = ReceiveOnPeerSocket(s, &owner.peer, 0, false, error);
        done = true;
    });
    for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool cameBack = done;
    Socket sender;
    if (!cameBack) sender.SendTo("127.0.0.1", bound.GetPort(), std::string(13, '\0'));   // frees it
    receiver.join();
    ASSERT_TRUE(cameBack) << "the receive waited on a socket with nothing to read";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(error, 0);

    sender.SendTo("127.0.0.1", bound.GetPort(), std::string(12, '\0') + "x");
    EXPECT_EQ(ReceiveOnPeerSocket(s, &owner.peer, 0, false, error), 1);
    EXPECT_EQ(ReceiveOnPeerSocket(s, &owner.peer, 0, false, error), 0);
    layer.CloseSocket(s);
}
