// The TCP interface against a plain loopback listener: connects, bytes both ways in order,
// a peer's close reported once, refusals, restarts and sends from several threads.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/raknet/TCPInterface.h"

using namespace RakNet;

namespace {

// A listening socket on 127.0.0.1 at a port the system picks.
class Listener {
public:
    Listener()
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The address starts zeroed, and port 0 asks the system for a free one; getsockname then
        // tells which it chose.
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
        listen(m_fd, 8);
        socklen_t size = sizeof at;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&at), &size);
        m_port = ntohs(at.sin_port);
    }
    ~Listener() { close(m_fd); }
    uint16_t Port() const { return m_port; }
    // Waits up to 5 s, so a connect that never comes gives -1 instead of a hang. The caller owns
    // the descriptor and closes it.
    int Accept()
    {
        pollfd wait{m_fd, POLLIN, 0};
        if (poll(&wait, 1, 5000) != 1)
            return -1;
        return accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

// Reads from the socket until 'bytes' arrived or 10 s passed.
std::string ReadExactly(int fd, size_t bytes)
{
    std::string got;
    char buffer[65536];
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.size() < bytes && std::chrono::steady_clock::now() < until) {
        pollfd wait{fd, POLLIN, 0};
        // Waiting in slices of 100 ms lets the loop look at its deadline again.
        if (poll(&wait, 1, 100) != 1)
            continue;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        // recv gives 0 once the other end has closed, so the result is then whatever came before
        // and may be shorter than asked. It may also be longer, as a read is not cut at 'bytes'.
        if (n <= 0)
            break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

// Collects received chunks until 'bytes' arrived or 10 s passed.
std::string ReceiveExactly(TCPInterface& tcp, size_t bytes, const SystemAddress& from)
{
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.size() < bytes && std::chrono::steady_clock::now() < until) {
        Packet* packet = tcp.Receive();
        if (!packet) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        // TCP keeps no message borders, so chunk sizes mean nothing beyond these limits; the bytes
        // are copied out before the packet goes back.
        EXPECT_EQ(packet->systemAddress, from);
        EXPECT_GT(packet->length, 0u);
        EXPECT_LE(packet->length, TCPInterface::kReceiveChunkBytes);
        got.append(reinterpret_cast<const char*>(packet->data), packet->length);
        tcp.DeallocatePacket(packet);
    }
    return got;
}

// Polls for about 5 s and answers the unassigned address if no loss was reported. Taking a report
// uses it up, as the close test checks with a second call.
SystemAddress WaitForLost(TCPInterface& tcp)
{
    for (int i = 0; i < 1000; ++i) {
        const SystemAddress lost = tcp.HasLostConnection();
        if (lost != UNASSIGNED_SYSTEM_ADDRESS)
            return lost;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return UNASSIGNED_SYSTEM_ADDRESS;
}

// The bytes repeat after 251 places, a prime, so blocks of round or power-of-two size that are
// lost or swapped do not line up again. Seed 7 starts 7, 138, 18.
std::string Pattern(size_t bytes, unsigned seed)
{
    std::string s(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        s[i] = static_cast<char>((i * 131 + seed) % 251);
    return s;
}

} // namespace

TEST(TCPInterfaceTest, BytesCrossBothWaysInOrderAndACloseIsReportedOnce)
{
    Listener listener;
    TCPInterface tcp;
    ASSERT_TRUE(tcp.Start(0, 0));
    const SystemAddress server = tcp.Connect("127.0.0.1", listener.Port());
    ASSERT_NE(server, UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_EQ(server.ToString(), "127.0.0.1:" + std::to_string(listener.Port()));
    // The system completes a connection while it waits in the listen queue, so one thread can
    // connect first and accept afterwards.
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    EXPECT_EQ(tcp.GetConnectionCount(), 1u);

    // Several megabytes each way: chunks arrive whole and in order, nothing is lost.
    const std::string up = Pattern(3u << 20, 7);
    // 3 MiB makes 31 sends of 100,000 bytes and a last one of 45,728. Nothing is read until all
    // are handed over, so a Send that waited for the peer to read would hang here.
    for (size_t at = 0; at < up.size(); at += 100000)
        tcp.Send(up.data() + at, static_cast<unsigned>(std::min<size_t>(100000, up.size() - at)), server);
    EXPECT_EQ(ReadExactly(peer, up.size()), up);

    const std::string down = Pattern(2u << 20, 11);
    // A blocking send of 2 MiB may have to wait for room, so it gets its own thread while this one
    // receives. send can take less than offered, hence the running offset.
    std::thread writer([&] {
        size_t at = 0;
        while (at < down.size()) {
            const ssize_t n = send(peer, down.data() + at, down.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            at += static_cast<size_t>(n);
        }
    });
    EXPECT_EQ(ReceiveExactly(tcp, down.size(), server), down);
    writer.join();

    // Asked before the close as well, so that the report found afterwards can be put down to it.
    EXPECT_EQ(tcp.HasLostConnection(), UNASSIGNED_SYSTEM_ADDRESS);
    close(peer);
    EXPECT_EQ(WaitForLost(tcp), server);
    EXPECT_EQ(tcp.HasLostConnection(), UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_EQ(tcp.GetConnectionCount(), 0u);
    // Sending to a connection that is gone does nothing.
    tcp.Send("x", 1, server);
    tcp.Stop();
}

TEST(TCPInterfaceTest, RefusedAndUnstartedConnectsAnswerTheUnassignedAddress)
{
    TCPInterface tcp;
    EXPECT_EQ(tcp.Connect("127.0.0.1", 1), UNASSIGNED_SYSTEM_ADDRESS);   // not started
    EXPECT_FALSE(tcp.Start(6667, 0));                                  // listening is not offered
    EXPECT_FALSE(tcp.Start(0, 4));
    ASSERT_TRUE(tcp.Start(0, 0));
    // Starting again while already started counts as success.
    EXPECT_TRUE(tcp.Start(0, 0));

    uint16_t closedPort;
    {
        Listener gone;
        // The listener closes at the end of this block, which leaves a port that was free a moment
        // ago with nobody listening.
        closedPort = gone.Port();
    }
    EXPECT_EQ(tcp.Connect("127.0.0.1", closedPort), UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_EQ(tcp.Connect("", 80), UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_EQ(tcp.Connect(nullptr, 80), UNASSIGNED_SYSTEM_ADDRESS);
    // Names ending in .invalid are reserved and do not resolve, so this fails at the lookup and
    // not at the connect.
    EXPECT_EQ(tcp.Connect("no-such-host.invalid", 80), UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_EQ(tcp.Connect("127.0.0.1", 0), UNASSIGNED_SYSTEM_ADDRESS);
    // A refused connect is no lost connection.
    EXPECT_EQ(tcp.HasLostConnection(), UNASSIGNED_SYSTEM_ADDRESS);

    // An address that never answers is given up after the time-out.
    tcp.SetConnectTimeout(200);
    EXPECT_EQ(tcp.Connect("192.0.2.1", 9), UNASSIGNED_SYSTEM_ADDRESS);

    // A name resolves.
    Listener listener;
    // The listener is bound to IPv4 alone, so the name has to lead to that loopback address. The
    // shortened time-out still applies.
    const SystemAddress server = tcp.Connect("localhost", listener.Port());
    ASSERT_NE(server, UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_TRUE(server.IsLoopback());
}

TEST(TCPInterfaceTest, StopClosesConnectionsAndDropsQueuedDataAndStartRunsAgain)
{
    Listener listener;
    TCPInterface tcp;
    ASSERT_TRUE(tcp.Start(0, 0));
    const SystemAddress server = tcp.Connect("127.0.0.1", listener.Port());
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_EQ(send(peer, "hello", 5, MSG_NOSIGNAL), 5);
    for (int i = 0; i < 200 && !tcp.Receive(); ++i) {
    }
    // Leave some data queued (not taken) and stop: the peer sees the close, nothing leaks.
    ASSERT_EQ(send(peer, "again", 5, MSG_NOSIGNAL), 5);
    // Gives the second message time to reach the interface, so that Stop finds it untaken.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    tcp.Stop();
    EXPECT_FALSE(tcp.IsStarted());
    EXPECT_EQ(ReadExactly(peer, 1), "");
    // The bytes of the second message were never taken, yet none may come out after Stop.
    EXPECT_EQ(tcp.Receive(), nullptr);
    EXPECT_EQ(tcp.GetConnectionCount(), 0u);
    close(peer);

    ASSERT_TRUE(tcp.Start(0, 0));
    const SystemAddress again = tcp.Connect("127.0.0.1", listener.Port());
    ASSERT_NE(again, UNASSIGNED_SYSTEM_ADDRESS);
    // The first connection has already been accepted from the same listener, so this one can only
    // be the new one.
    const int second = listener.Accept();
    tcp.Send("abc", 3, again);
    EXPECT_EQ(ReadExactly(second, 3), "abc");
    tcp.CloseConnection(again);
    EXPECT_EQ(ReadExactly(second, 1), "");
    EXPECT_EQ(tcp.HasLostConnection(), UNASSIGNED_SYSTEM_ADDRESS);   // closed by us: not lost
    close(second);
    (void)server;
}

TEST(TCPInterfaceTest, SendsFromSeveralThreadsArriveWholeWhileTheCallerReceives)
{
    Listener listener;
    TCPInterface tcp;
    ASSERT_TRUE(tcp.Start(0, 0));
    const SystemAddress server = tcp.Connect("127.0.0.1", listener.Port());
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);

    // Each thread sends fixed 8-byte records; records never interleave inside one Send.
    constexpr int kThreads = 4, kRecords = 2000;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (int r = 0; r < kRecords; ++r) {
                char record[8];
                // One digit for the thread and six for the record, with the closing zero in byte 7
                // replaced by a newline: thread 2, record 15 gives 2000015. This needs thread
                // numbers below 10.
                std::snprintf(record, sizeof record, "%d%06d", t, r);
                record[7] = '\n';
                tcp.Send(record, 8, server);
            }
        });
    }
    // Echo back from the peer while the sends run, and receive on this thread.
    std::atomic<bool> echoDone{false};
    std::string seen;
    std::thread echo([&] {
        // Takes in all 64,000 bytes before sending any back. The main thread reads 'seen' after
        // joining this thread, so the string needs no lock.
        seen = ReadExactly(peer, 8u * kThreads * kRecords);
        size_t at = 0;
        while (at < seen.size()) {
            const ssize_t n = send(peer, seen.data() + at, seen.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            at += static_cast<size_t>(n);
        }
        echoDone = true;
    });
    const std::string back = ReceiveExactly(tcp, 8u * kThreads * kRecords, server);
    for (auto& s : senders)
        s.join();
    echo.join();
    // The loop below cuts records at fixed offsets of 8, so the full length must be certain before
    // it starts.
    ASSERT_EQ(back.size(), 8u * kThreads * kRecords);
    EXPECT_EQ(back, seen);
    std::vector<int> next(kThreads, 0);
    for (size_t at = 0; at < back.size(); at += 8) {
        const int t = back[at] - '0';
        // The digit is used as an index into 'next', so a torn record has to stop the test here.
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        // Records of different threads may mix, but each thread's own must count up by one; stoi
        // reads 000015 as decimal 15.
        EXPECT_EQ(std::stoi(back.substr(at + 1, 6)), next[t]++);
        EXPECT_EQ(back[at + 7], '\n');
    }
    close(peer);
}
