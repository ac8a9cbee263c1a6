// Connected traffic on loopback: reliable ordered messages of 64 B, 1,200 B and 64 KB beside raw
// UDP datagrams of the same sizes, at 0 and 10 % loss (a seeded decorator drops what each side
// sends); 64 B round trips with median and 99th percentile; connections per second.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/raknet/RakPeer.h"
#include "tests/support/LossySocketLayer.h"

using namespace RakNet;

namespace {

// The multiplayer engine's sleep between the peer's passes.
constexpr int kThreadSleepMs = 30;

// Port 0 lets the system choose a free port, so peers on one machine do not collide. Returns the
// port chosen, or 0 if startup failed.
uint16_t Start(RakPeer& peer, unsigned connections = 4)
{
    SocketDescriptor d(0, "127.0.0.1");
    if (peer.Startup(connections, kThreadSleepMs, &d, 1) != RAKNET_STARTED) return 0;
    return peer.GetBoundAddress(0).port;
}

// A connected pair on loopback, with a calling b. The constructor blocks until both ends report
// the connection or 10 seconds pass, so users must check ok before sending.
struct Connected {
    // Declared before the peers because members are destroyed in reverse order: the peers, which
    // were given pointers to these layers, go first.
    bx_test::LossySocketLayer layerA, layerB;
    RakPeer a, b;
    SystemAddress toB, toA;
    bool ok = false;
    explicit Connected(double drop) : layerA({drop, 0, 0, 20, 1}), layerB({drop, 0, 0, 20, 2})
    {
        // The layers go in before Start, so the connection handshake is also subject to the loss.
        a.SetSocketLayer(&layerA);
        b.SetSocketLayer(&layerB);
        const uint16_t portA = Start(a), portB = Start(b);
        b.SetMaximumIncomingConnections(1);
        toB = SystemAddress("127.0.0.1", portB);
        toA = SystemAddress("127.0.0.1", portA);
        a.Connect("127.0.0.1", portB, nullptr, 0, 0, 20, 100);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Both ends are polled, as one can see the connection before the other does.
        while (!(a.IsConnected(toB) && b.IsConnected(toA)) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ok = a.IsConnected(toB) && b.IsConnected(toA);
        // Discards what connecting left in the queues, so a benchmark starts with both empty.
        Drain(a);
        Drain(b);
    }
    static void Drain(RakPeer& peer)
    {
        while (Packet* p = peer.Receive()) peer.DeallocatePacket(p);
    }
};

// Counts messages of the user's identifier arriving at 'peer', up to 'count', within 'ms'.
int64_t Collect(RakPeer& peer, int64_t count, int ms)
{
    // A result below count means the time ran out. Packets with another identifier are freed
    // without being counted.
    int64_t got = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got < count && std::chrono::steady_clock::now() < end) {
        Packet* p = peer.Receive();
        if (!p) {
            // Yields instead of sleeping, since a sleep would add its own length to the round
            // trips measured through this function.
            std::this_thread::yield();
            continue;
        }
        // Adds 1 or 0, from the comparison of the packet's first byte.
        got += p->data[0] == ID_USER_PACKET_ENUM;
        peer.DeallocatePacket(p);
    }
    return got;
}

// Arguments: message bytes, loss in percent.
void BM_ReliableOrdered(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    Connected pair(state.range(1) / 100.0);
    if (!pair.ok) {
        state.SkipWithError("no connection");
        return;
    }
    std::string message(size, 'r');
    // The first byte is the message identifier; without this one Collect would not count the
    // message.
    message[0] = char(ID_USER_PACKET_ENUM);
    // Fewer large messages keep a round moderate: 8 * 65536 is 512 KiB, and 256 * 1200 is 300 KiB.
    const int batch = size >= 65536 ? 8 : 256;
    int64_t received = 0;
    for (auto _ : state) {
        // Spreads messages over ordering channels 0 to 3. Each channel is ordered by itself, so a
        // lost message holds back only the later ones on its own channel.
        for (int i = 0; i < batch; ++i)
            pair.a.Send(message.data(), static_cast<int>(size), HIGH_PRIORITY, RELIABLE_ORDERED, char(i % 4), pair.toB,
                        false);
        // Waits for the whole batch, so the time includes delivery and no backlog passes into the
        // next round.
        const int64_t got = Collect(pair.b, batch, 30000);
        received += got;
        if (got < batch) {
            state.SkipWithError("messages missing");
            break;
        }
    }
    state.SetItemsProcessed(received);
    state.SetBytesProcessed(received * static_cast<int64_t>(size));
}
// Runs every size at both loss rates, six cases. Rates use wall time because CPU time would leave
// out the waiting for delivery.
BENCHMARK(BM_ReliableOrdered)
    ->ArgsProduct({{64, 1200, 65536}, {0, 10}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Binds to a loopback port picked by the kernel, reads it back with getsockname and stores it in
// host byte order. The caller closes the descriptor.
int RawSocket(uint16_t& port)
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    // Asks for 4 MiB so that a whole batch can wait unread, as BM_RawUdp sends all of it before it
    // reads; the system may grant less.
    const int buffer = 4 << 20;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    port = ntohs(a.sin_port);
    return s;
}

// Raw datagrams of the same sizes (64 KB: the largest UDP payload), the loss drawn at the sender;
// what arrives is counted.
void BM_RawUdp(benchmark::State& state)
{
    // 65507 is 65535 less 20 bytes of IP header and 8 of UDP header, so the 65536 argument is cut
    // to what one datagram can carry.
    const size_t size = std::min<size_t>(static_cast<size_t>(state.range(0)), 65507);
    const double drop = state.range(1) / 100.0;
    uint16_t receiverPort, senderPort;
    const int receiver = RawSocket(receiverPort);
    const int sender = RawSocket(senderPort);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(receiverPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string payload(size, 'd');
    std::vector<char> buffer(65536);
    // A fixed seed gives the same sequence of losses on every run.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(0, 1);
    const int batch = size >= 65507 ? 8 : 256;
    int64_t received = 0;
    pollfd fd{receiver, POLLIN, 0};
    for (auto _ : state) {
        int sent = 0;
        for (int i = 0; i < batch; ++i) {
            // A dropped datagram is not counted in sent, so the receiving loop does not wait for
            // it.
            if (unit(random) < drop) continue;
            sendto(sender, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            ++sent;
        }
        for (int i = 0; i < sent; ++i) {
            // Datagrams may also vanish in the kernel; 200 ms without one ends the round, and only
            // arrivals are counted.
            if (poll(&fd, 1, 200) <= 0) break;
            if (recv(receiver, buffer.data(), buffer.size(), 0) > 0) ++received;
        }
    }
    state.SetItemsProcessed(received);
    state.SetBytesProcessed(received * static_cast<int64_t>(size));
    close(receiver);
    close(sender);
}
BENCHMARK(BM_RawUdp)->ArgsProduct({{64, 1200, 65536}, {0, 10}})->UseRealTime()->Unit(benchmark::kMillisecond);

// Sorts the caller's samples in place. With 200 samples the median is index 100 and the 99th
// percentile index 198; with none, no counters are set.
void Percentiles(benchmark::State& state, std::vector<double>& samples)
{
    if (samples.empty()) return;
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

// A 64 B reliable ordered message there and its echo back. Argument: loss in percent.
void BM_ReliableRoundTrip64(benchmark::State& state)
{
    Connected pair(state.range(0) / 100.0);
    if (!pair.ok) {
        state.SkipWithError("no connection");
        return;
    }
    std::atomic<bool> stop{false};
    // While this thread runs, only it receives on b, and the timed loop uses only a.
    std::thread echo([&] {
        while (!stop.load()) {
            Packet* p = pair.b.Receive();
            if (!p) {
                std::this_thread::yield();
                continue;
            }
            // Echoes only the benchmark's own messages, not the peer's notices.
            if (p->data[0] == ID_USER_PACKET_ENUM)
                pair.b.Send(reinterpret_cast<char*>(p->data), static_cast<int>(p->length), HIGH_PRIORITY,
                            RELIABLE_ORDERED, 0, pair.toA, false);
            // Freed after Send, which reads from the packet's data.
            pair.b.DeallocatePacket(p);
        }
    });
    std::string message(64, 'e');
    message[0] = char(ID_USER_PACKET_ENUM);
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pair.a.Send(message.data(), 64, HIGH_PRIORITY, RELIABLE_ORDERED, 0, pair.toB, false);
        if (Collect(pair.a, 1, 10000) != 1) {
            state.SkipWithError("echo lost");
            // Leaves by break, not return: destroying a std::thread that has not been joined ends
            // the program.
            break;
        }
        samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    stop.store(true);
    echo.join();
    Percentiles(state, samples);
}
BENCHMARK(BM_ReliableRoundTrip64)->Arg(0)->Arg(10)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_RawUdpRoundTrip64(benchmark::State& state)
{
    uint16_t echoPort, clientPort;
    const int echoSocket = RawSocket(echoPort);
    const int client = RawSocket(clientPort);
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        char buffer[2048];
        pollfd fd{echoSocket, POLLIN, 0};
        while (!stop.load()) {
            // The 30 ms limit lets the thread notice stop when no datagram comes, so the join
            // below is not held up for long.
            if (poll(&fd, 1, 30) <= 0) continue;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = recvfrom(echoSocket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (n > 0) sendto(echoSocket, buffer, size_t(n), 0, reinterpret_cast<sockaddr*>(&from), length);
        }
    });
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(echoPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    char message[64] = {1};
    char buffer[2048];
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sendto(client, message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        recv(client, buffer, sizeof buffer, 0);
        samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    stop.store(true);
    echo.join();
    // Closed only after the join, because the echo thread polls and reads this socket.
    close(echoSocket);
    close(client);
    Percentiles(state, samples);
}
BENCHMARK(BM_RawUdpRoundTrip64)->UseRealTime()->Unit(benchmark::kMicrosecond);

// 100 clients connect, are accepted, and close.
void BM_ConnectionsPerSecond(benchmark::State& state)
{
    constexpr int kClients = 100;
    RakPeer server;
    const uint16_t port = Start(server, kClients + 8);
    server.SetMaximumIncomingConnections(kClients + 8);
    // Held by pointer, so the peers stay at their addresses while the vector grows.
    std::vector<std::unique_ptr<RakPeer>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<RakPeer>());
        Start(*clients.back(), 1);
    }
    const SystemAddress target("127.0.0.1", port);
    int64_t made = 0;
    for (auto _ : state) {
        // Starts all the connections before waiting for any, so the handshakes overlap.
        for (auto& client : clients) client->Connect("127.0.0.1", port, nullptr, 0);
        int accepted = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (accepted < kClients && std::chrono::steady_clock::now() < end) {
            // Counted afresh on each poll; carrying the sum over would count a connected client
            // again.
            accepted = 0;
            for (auto& client : clients) accepted += client->IsConnected(target);
            if (accepted < kClients) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (accepted < kClients) {
            state.SkipWithError("connections missing");
            break;
        }
        // Only complete rounds add to the total, since a short one has already left the loop.
        made += accepted;
        for (auto& client : clients) client->CloseConnection(target, true);
        const auto closing = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // A round is over when the server has no connections and no client reports one. In RakNet
        // the two flags also include connections in progress and those still closing. Closing lies
        // inside the timed loop, so the rate covers connecting and disconnecting.
        const auto anyLeft = [&] {
            if (server.NumberOfConnections() > 0) return true;
            for (auto& client : clients)
                if (client->IsConnected(target, true, true)) return true;
            return false;
        };
        while (anyLeft() && std::chrono::steady_clock::now() < closing)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Returns the notices queued during the round to their peers, so they do not pile up over
        // the iterations.
        Connected::Drain(server);
        for (auto& client : clients) Connected::Drain(*client);
    }
    state.SetItemsProcessed(made);
}
BENCHMARK(BM_ConnectionsPerSecond)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
