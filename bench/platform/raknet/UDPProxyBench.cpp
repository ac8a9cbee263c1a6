// The UDP proxy's costs on loopback: round trips of a 200-byte datagram between pairs of users
// (127.0.0.1 and 127.0.0.2) directly and through the forwarder, with 1 and 16 pairs sending at
// once (datagrams per second and the time of one round trip); forwarding requests a coordinator
// answers per second, each with a new pair opened by a proxy server.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/raknet/RakPeer.h"
#include "platform/raknet/UDPForwarder.h"
#include "platform/raknet/UDPProxyClient.h"
#include "platform/raknet/UDPProxyCoordinator.h"
#include "platform/raknet/UDPProxyServer.h"

using namespace RakNet;

namespace {

// Round trips between plain UDP sockets are timed twice, once straight and once through a
// forwarder, and a second benchmark times how fast a coordinator answers forwarding requests. The
// socket wrapper here binds to a free port, keeps its own address for others to send to, and
// closes its descriptor when destroyed. RoundTrips runs both variants with one loop; only the
// destination addresses differ. The coordinator case builds its peers outside the timed section,
// then sends all the requests and waits until a shared counter has reached their number.
class Socket {
public:
    explicit Socket(const char* ip)
    {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, ip, &a.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t size = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
        // The IP stays in network byte order while the port is turned to host order. SendTo relies
        // on exactly this, converting only the port back.
        address = SystemAddress(a.sin_addr.s_addr, ntohs(a.sin_port));
        // One mebibyte of room is asked for, so that a burst is less likely to overflow the queue.
        // The system may grant less.
        const int buffer = 1 << 20;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    }
    // Copying a Socket would close one descriptor twice. Pairs are therefore held by unique_ptr
    // below, so the list can grow without copying them.
    ~Socket() { ::close(fd); }
    void SendTo(const SystemAddress& to, const char* data, size_t length) const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = to.binaryAddress;
        a.sin_port = htons(to.port);
        ::sendto(fd, data, length, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // False stands for a time-out, an error or an empty datagram alike. A datagram longer than
    // 'room' is cut short.
    bool Receive(char* data, size_t room, int waitMs = 1000) const
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0) return false;
        return ::recv(fd, data, room, 0) > 0;
    }
    int fd;
    SystemAddress address;
};

// The two ends use different loopback addresses, so they differ by IP and not only by port.
struct Pair {
    Socket a{"127.0.0.1"};
    Socket b{"127.0.0.2"};
    SystemAddress aToB, bToA;   // where each sends
};

void RoundTrips(benchmark::State& state, bool forwarded)
{
    const int pairs = static_cast<int>(state.range(0));
    UDPForwarder forwarder;
    std::vector<std::unique_ptr<Pair>> list;
    char data[200] = {};
    char in[2048];
    for (int i = 0; i < pairs; ++i) {
        auto pair = std::make_unique<Pair>();
        if (forwarded) {
            // StartForwarding fills in both ports. Each user then sends to the forwarder's port
            // for the other, not to the other's own address.
            uint16_t toB = 0, toA = 0;
            if (!forwarder.StartForwarding(60000, toB, toA, pair->a.address, pair->b.address)) {
                state.SkipWithError("no forwarding");
                return;
            }
            pair->aToB = SystemAddress("127.0.0.1", toB);
            pair->bToA = SystemAddress("127.0.0.1", toA);
            // Both speak once: the first speaker's opener is held back.
            pair->a.SendTo(pair->aToB, data, 1);
            // The pause gives a's opener time to arrive first, so that b's is the one passed on.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            pair->b.SendTo(pair->bToA, data, 1);
            pair->a.Receive(in, sizeof in);
        } else {
            // In the direct case each end sends straight to the other's socket and no opener is
            // needed.
            pair->aToB = pair->b.address;
            pair->bToA = pair->a.address;
        }
        list.push_back(std::move(pair));
    }
    uint64_t lost = 0;
    for (auto _ : state) {
        // Every pair sends before any is read, so with 16 pairs 16 datagrams are on their way at
        // once.
        for (auto& p : list) p->a.SendTo(p->aToB, data, sizeof data);
        for (auto& p : list) {
            if (!p->b.Receive(in, sizeof in)) {
                // Without a request b sends no answer, so the wait at 'a' runs out too. One
                // datagram lost on the way to b thus adds 2 to the count and up to two seconds to
                // the pass.
                ++lost;
                continue;
            }
            p->b.SendTo(p->bToA, data, sizeof data);
        }
        for (auto& p : list)
            if (!p->a.Receive(in, sizeof in)) ++lost;
    }
    // Each pair moves two datagrams per pass, there and back: 16 pairs make 32. Lost ones are not
    // subtracted but shown in their own counter.
    state.SetItemsProcessed(state.iterations() * pairs * 2);
    state.counters["lost"] = static_cast<double>(lost);
    // An inverted rate is the time per iteration: 10,000 passes in 0.5 s give 20,000 per second,
    // inverted 50 microseconds. With 16 pairs this is the time for the whole round of 16.
    state.counters["round_trip_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}

void BM_DatagramsDirect(benchmark::State& state) { RoundTrips(state, false); }
void BM_DatagramsForwarded(benchmark::State& state) { RoundTrips(state, true); }
BENCHMARK(BM_DatagramsDirect)->Arg(1)->Arg(16)->UseRealTime();
BENCHMARK(BM_DatagramsForwarded)->Arg(1)->Arg(16)->UseRealTime();

uint16_t Start(RakPeer& peer)
{
    SocketDescriptor d(0, "127.0.0.1");
    if (peer.Startup(64, 1, &d, 1) != RAKNET_STARTED) return 0;
    // The coordinator takes 17 connections in this benchmark, 16 clients and one server, so 64
    // leaves room.
    peer.SetMaximumIncomingConnections(64);
    return peer.GetBoundAddress(0).port;
}

// The condition is tested before the clock, so one that already holds succeeds without sleeping.
// It is polled every 200 microseconds, which limits how finely the wait can be timed.
bool WaitUntil(const std::function<bool()>& done, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Success and the three refusals each count as one answer, so the total can be compared with the
// requests sent. The counter is atomic because the callbacks can arrive on the peers' threads
// while the benchmark's thread reads it.
struct Counting : UDPProxyClientResultHandler {
    std::atomic<int> answers{0};
    void OnForwardingSuccess(const char*, uint16_t, uint16_t, SystemAddress, SystemAddress, SystemAddress,
                             UDPProxyClient*) override { ++answers; }
    // Deliberately not counted: it is not the outcome of a request, and adding it would end the
    // wait while answers were still due.
    void OnForwardingNotification(const char*, uint16_t, uint16_t, SystemAddress, SystemAddress, SystemAddress,
                                  UDPProxyClient*) override {}
    void OnNoServersOnline(SystemAddress, SystemAddress, SystemAddress, UDPProxyClient*) override { ++answers; }
    void OnAllServersBusy(SystemAddress, SystemAddress, SystemAddress, UDPProxyClient*) override { ++answers; }
    void OnForwardingInProgress(SystemAddress, SystemAddress, SystemAddress, UDPProxyClient*) override { ++answers; }
};

// Each iteration: 16 clients ask for a forwarding to each of the others once (120 new pairs,
// the reversed 120 answered "in progress"), all answers awaited.
void BM_CoordinatorRequests(benchmark::State& state)
{
    constexpr int kClients = 16;
    uint64_t requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto coordinatorPeer = std::make_unique<RakPeer>();
        UDPProxyCoordinator coordinator;
        coordinator.SetRemoteLoginPassword("pw");
        coordinatorPeer->AttachPlugin(&coordinator);
        const uint16_t port = Start(*coordinatorPeer);
        const SystemAddress at("127.0.0.1", port);
        auto serverPeer = std::make_unique<RakPeer>();
        UDPProxyServer server;
        serverPeer->AttachPlugin(&server);
        Start(*serverPeer);
        serverPeer->Connect("127.0.0.1", port, nullptr, 0);
        WaitUntil([&] { return serverPeer->IsConnected(at); });
        server.LoginToCoordinator("pw", at);
        // The server must be logged in before the first request. Otherwise the coordinator would
        // have no server to offer, and those answers would count just the same.
        WaitUntil([&] { return server.IsLoggedIn(at); });
        std::vector<std::unique_ptr<RakPeer>> peers;
        std::vector<std::unique_ptr<UDPProxyClient>> clients;
        Counting counting;
        for (int i = 0; i < kClients; ++i) {
            peers.push_back(std::make_unique<RakPeer>());
            clients.push_back(std::make_unique<UDPProxyClient>());
            clients.back()->SetResultHandler(&counting);
            peers.back()->AttachPlugin(clients.back().get());
            Start(*peers.back());
            peers.back()->Connect("127.0.0.1", port, nullptr, 0);
        }
        for (auto& p : peers) WaitUntil([&] { return p->IsConnected(at); });
        state.ResumeTiming();
        // Only requests the client accepted are counted, so the wait below never expects an answer
        // to one that was refused on the spot. With none refused this reaches 16 * 15 = 240.
        int sent = 0;
        for (int i = 0; i < kClients; ++i)
            for (int j = 0; j < kClients; ++j)
                if (i != j && clients[i]->RequestForwarding(at, UNASSIGNED_SYSTEM_ADDRESS, peers[j]->GetBoundAddress(0)))
                    ++sent;
        if (!WaitUntil([&] { return counting.answers.load() >= sent; }, 30000)) state.SkipWithError("answers missing");
        requests += static_cast<uint64_t>(sent);
        state.PauseTiming();
        // The peers go before the plugins they hold.
        peers.clear();
        serverPeer.reset();
        coordinatorPeer.reset();
        // Each pass begins by pausing the timer, so it has to be running again when the pass ends.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(requests));
}
// The count is fixed because the untimed set-up of 18 peers dominates each pass; left to itself
// the library would repeat it until enough timed work had added up.
BENCHMARK(BM_CoordinatorRequests)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
