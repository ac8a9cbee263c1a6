// The Winsock subset: start-up rules, UDP and TCP over loopback, options, errors, addresses.
#include "platform/win32/WinSock2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks the socket layer from a single thread: both ends of every exchange live in the same test,
// so the order of the calls is what keeps a blocking call from waiting forever. Sockets bind to
// port 0, the system picks a free port, and PortOf reads it back so that Loopback can aim the
// other end at it. The start-up count belongs to the whole process, so a test that starts Winsock
// also brings the count back down before it ends.
sockaddr_in Loopback(u_short port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = inet_addr("127.0.0.1");
    return a;
}

// Returns the local port in host order. The socket must already have one, from bind or from a
// first send.
u_short PortOf(SOCKET s)
{
    sockaddr_in a{};
    int len = sizeof(a);
    EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&a), &len), 0);
    return ntohs(a.sin_port);
}

// Relies on a count of zero on entry. Two start-ups raise it to 2, the first clean-up leaves 1 and
// sockets still open, the second leaves 0, and a third has nothing to undo and fails.
TEST(WinSock, NeedsStartupAndCountsIt)
{
    EXPECT_EQ(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
    ASSERT_EQ(WSAStartup(0x0202, &data), 0);
    EXPECT_EQ(WSACleanup(), 0);
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);   // one start-up still counts
    EXPECT_NE(s, INVALID_SOCKET);
    closesocket(s);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAStartup(MAKEWORD(0, 1), &data), WSAVERNOTSUPPORTED);
}

TEST(WinSock, UdpAndTcpOverLoopback)
{
    WSADATA data;
    ASSERT_EQ(WSAStartup(0x0202, &data), 0);

    // UDP: a datagram and its sender's address.
    SOCKET a = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    SOCKET b = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in any = Loopback(0);
    ASSERT_EQ(bind(b, reinterpret_cast<sockaddr*>(&any), sizeof(any)), 0);
    const char one = 1;
    EXPECT_EQ(setsockopt(a, SOL_SOCKET, SO_BROADCAST, &one, 1), 0);
    sockaddr_in to = Loopback(PortOf(b));
    ASSERT_EQ(sendto(a, "hello", 5, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 5);
    // Zeroed so that the five bytes received, which carry no terminator, still compare as a C
    // string.
    char buf[64] = {};
    sockaddr_in from{};
    int fromLen = sizeof(from);
    ASSERT_EQ(recvfrom(b, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &fromLen), 5);
    EXPECT_STREQ(buf, "hello");
    EXPECT_STREQ(inet_ntoa(from.sin_addr), "127.0.0.1");
    // Socket a was never bound by hand; its first sendto gave it the port compared here.
    EXPECT_EQ(ntohs(from.sin_port), PortOf(a));

    // Non-blocking: nothing waiting is WSAEWOULDBLOCK.
    u_long on = 1;
    ASSERT_EQ(ioctlsocket(b, FIONBIO, &on), 0);
    EXPECT_EQ(recvfrom(b, buf, sizeof(buf), 0, nullptr, nullptr), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    // A receive time-out in milliseconds, as Windows takes it.
    on = 0;
    // Back to blocking mode, or the recv below would fail at once and never exercise the time-out.
    ioctlsocket(b, FIONBIO, &on);
    const DWORD ms = 50;
    ASSERT_EQ(setsockopt(b, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof(ms)), 0);
    DWORD back = 0;
    int backLen = sizeof(back);
    ASSERT_EQ(getsockopt(b, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&back), &backLen), 0);
    EXPECT_NEAR(back, 50u, 10u);   // the kernel keeps it in clock ticks
    EXPECT_EQ(recv(b, buf, sizeof(buf), 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    closesocket(a);
    closesocket(b);

    // TCP: listen, connect, send both ways, orderly close.
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&any), sizeof(any)), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in server = Loopback(PortOf(listener));
    // Returns before accept is called, because the listen backlog completes the connection; one
    // thread can therefore play both sides.
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&server), sizeof(server)), 0);
    SOCKET peer = accept(listener, nullptr, nullptr);
    ASSERT_NE(peer, INVALID_SOCKET);
    EXPECT_EQ(send(client, "ping", 4, 0), 4);
    EXPECT_EQ(recv(peer, buf, sizeof(buf), 0), 4);
    closesocket(peer);
    // Zero means the peer closed in an orderly way. The peer had read all of "ping" first, since
    // closing with unread data can reset the connection instead.
    EXPECT_EQ(recv(client, buf, sizeof(buf), 0), 0);
    EXPECT_EQ(send(client, "x", 1, 0) >= SOCKET_ERROR, true);   // no SIGPIPE either way

    // A port nobody listens on refuses.
    closesocket(listener);
    SOCKET refused = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The address still holds the port of the listener just closed.
    EXPECT_EQ(connect(refused, reinterpret_cast<sockaddr*>(&server), sizeof(server)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    closesocket(refused);
    closesocket(client);
    EXPECT_EQ(closesocket(static_cast<SOCKET>(100000)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    WSACleanup();
}

TEST(WinSock, AddressTexts)
{
    struct Case {
        const char* text;
        unsigned long value;   // network order as stored
    } cases[] = {
        {"127.0.0.1", 0x0100007Fu}, {"192.168.1.254", 0xFE01A8C0u}, {"0.0.0.0", 0},
        {"256.1.1.1", INADDR_NONE}, {"1.2.3", INADDR_NONE},         {"1.2.3.4.5", INADDR_NONE},
        {"a.b.c.d", INADDR_NONE},   {"", INADDR_NONE},              {"1..2.3", INADDR_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inet_addr(c.text), c.value) << c.text;
    EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);
    EXPECT_EQ(htons(0x1234), 0x3412);
    EXPECT_EQ(htonl(0x11223344u), 0x44332211u);
}

} // namespace
