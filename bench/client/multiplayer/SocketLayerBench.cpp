// Loopback costs of the library's socket layer: raw UDP round trips beside the peer's reliable
// ordered round trips and messages per second, on plain sockets, on the library's layer, and
// for the game's plain peers through two socket forks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "client/multiplayer/LibrarySocketLayer.h"
#include "client/multiplayer/PeerProxy.h"
#include "client/multiplayer/SocketFork.h"
#include "platform/win32/WinSock2.h"

using namespace RakNet;

namespace {

// Measures loopback latency and throughput at rising levels of machinery: bare UDP sockets, two
// connected peers on plain sockets or the library's layer, and plain peers talking through forks
// of the library peers' sockets. The pair types connect in their constructors and report the
// outcome in ok, which the benchmarks check before timing. Pair::Wait is the common way to
// receive. This constant starts Winsock during static initialisation, before main runs and so
// before the first socket is made.
const bool g_winsock = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}();

// Binds to port 0, left by the zeroed address, so the system picks a free port. getsockname then
// writes the real port back into address, which the caller needs as a destination.
SOCKET BoundSocket(sockaddr_in& address)
{
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    return s;
}

void BM_RawUdpRoundTrip(benchmark::State& state)
{
    sockaddr_in a{}, b{};
    const SOCKET sa = BoundSocket(a), sb = BoundSocket(b);
    std::string message(static_cast<size_t>(state.range(0)), 'r');
    char buffer[2048];
    for (auto _ : state) {
        // One thread plays both ends: it sends from one socket, blocks in recvfrom on the other,
        // echoes the n bytes and waits for their return. The 2048-byte buffer holds both message
        // sizes used, 64 and 1200.
        sendto(sa, message.data(), int(message.size()), 0, reinterpret_cast<sockaddr*>(&b), sizeof b);
        const int n = recvfrom(sb, buffer, sizeof buffer, 0, nullptr, nullptr);
        sendto(sb, buffer, n, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
        recvfrom(sa, buffer, sizeof buffer, 0, nullptr, nullptr);
    }
    closesocket(sa);
    closesocket(sb);
}
BENCHMARK(BM_RawUdpRoundTrip)->Arg(64)->Arg(1200)->UseRealTime();

// Two connected peers, on plain sockets or on the library's layer.
struct Pair {
    // Declared before the peers, so destroyed after them: the peers are set up with references to
    // these layers. Both stay null for plain sockets.
    std::unique_ptr<LibrarySocketLayer> layerA, layerB;
    RakPeer a, b;
    SystemAddress toA, toB;
    bool ok = false;
    explicit Pair(bool library)
    {
        if (library) {
            layerA = std::make_unique<LibrarySocketLayer>();
            layerB = std::make_unique<LibrarySocketLayer>();
            ConfigureLibraryPeer(a, *layerA);
            ConfigureLibraryPeer(b, *layerB);
            a.SetConnectionLog(nullptr);
            b.SetConnectionLog(nullptr);
        }
        // Each peer has its own loopback address and a port chosen by the system, which can be
        // read back only after Startup.
        SocketDescriptor da(0, "127.0.0.2"), db(0, "127.0.0.3");
        if (a.Startup(2, 1, &da, 1) != RAKNET_STARTED || b.Startup(2, 1, &db, 1) != RAKNET_STARTED) return;
        // Must come before Connect, or the second peer would have no room for the incoming
        // connection.
        b.SetMaximumIncomingConnections(2);
        toA = a.GetBoundAddress(0);
        toB = b.GetBoundAddress(0);
        a.Connect("127.0.0.3", toB.port, nullptr, 0);
        ok = Wait(a, ID_CONNECTION_REQUEST_ACCEPTED) && Wait(b, ID_NEW_INCOMING_CONNECTION);
    }
    ~Pair()
    {
        a.Shutdown(0);
        b.Shutdown(0);
    }
    // Polls for up to five seconds for a packet whose first byte is id. Packets with other ids are
    // dropped on the way, so a caller must wait for messages in the order they arrive. Each packet
    // goes back to its peer, and the id is compared before that, as the data is gone afterwards.
    // It yields instead of sleeping to keep the added delay small.
    static bool Wait(RakPeer& peer, unsigned char id)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            if (Packet* p = peer.Receive()) {
                const bool match = p->data[0] == id;
                peer.DeallocatePacket(p);
                if (match) return true;
            } else {
                std::this_thread::yield();
            }
        }
        return false;
    }
};

// The game's plain peers, each on the substitute socket of a fork of a library peer's port.
struct ForkedPair {
    // The first member, so the library peers are connected before the constructor body opens forks
    // on their sockets, and are destroyed last.
    Pair library{true};
    RakPeer a, b;
    SystemAddress toA, toB;
    int substituteA = -1, substituteB = -1;
    bool ok = false;
    ForkedPair()
    {
        // An empty sink, so that writing log lines does not weigh on the figures.
        SocketFork::SetLogSink([](void*, const std::string&) {}, nullptr);
        if (!library.ok) return;
        // Ownership of socket 0 is taken from both library peers before the forks are opened on
        // it.
        library.a.SetSocketOwned(0, false);
        library.b.SetSocketOwned(0, false);
        uint16_t localA = 0, localB = 0;
        // Each call opens a way to the other library peer's address and port, and gives back a
        // substitute socket for the game's peer and a local port that stands for the far side.
        if (!OpenLocalProxy(u"127.0.0.3", library.a.GetSocket(0), &library.a.GetReceiveEvent(), library.toB.port,
                            &substituteA, &localA) ||
            !OpenLocalProxy(u"127.0.0.2", library.b.GetSocket(0), &library.b.GetReceiveEvent(), library.toA.port,
                            &substituteB, &localB))
            return;
        SocketDescriptor da(0, "127.0.0.1"), db(0, "127.0.0.1");
        if (a.Startup(2, 1, &da, 1) != RAKNET_STARTED || b.Startup(2, 1, &db, 1) != RAKNET_STARTED) return;
        b.SetMaximumIncomingConnections(2);
        // The substitute becomes socket 1 of each game peer, and the final 1 in Connect below
        // picks that socket, so the traffic takes the fork and not the peer's own socket 0.
        if (!a.AdoptSocket(1, substituteA, false) || !b.AdoptSocket(1, substituteB, false)) return;
        toB = SystemAddress("127.0.0.1", localA);
        toA = SystemAddress("127.0.0.1", localB);
        a.Connect("127.0.0.1", localA, nullptr, 0, 1);
        ok = Pair::Wait(a, ID_CONNECTION_REQUEST_ACCEPTED) && Pair::Wait(b, ID_NEW_INCOMING_CONNECTION);
    }
    // Users stop before what they use: the game's peers, the library peers, then the forks, and
    // last the substitute sockets. A value of -1 means that socket was never opened, as when the
    // constructor returned early.
    ~ForkedPair()
    {
        a.Shutdown(0);
        b.Shutdown(0);
        library.a.Shutdown(0);
        library.b.Shutdown(0);
        ShutdownAllForks();
        if (substituteA >= 0) closesocket(static_cast<SOCKET>(substituteA));
        if (substituteB >= 0) closesocket(static_cast<SOCKET>(substituteB));
    }
};

// One iteration is a message from a to b and one of the same size back, each sent only after the
// previous one has arrived, so this gives latency and not throughput. It works with either pair
// type, as both have a, b, toA, toB and ok.
template <class P>
void RoundTrips(benchmark::State& state, P& pair)
{
    if (!pair.ok) {
        state.SkipWithError("peers did not connect");
        return;
    }
    std::string message(static_cast<size_t>(state.range(0)), 'm');
    // The first byte is the message id. RakNet keeps the lower ids for itself, so the program's
    // own start at ID_USER_PACKET_ENUM; the size given includes this byte.
    message[0] = char(ID_USER_PACKET_ENUM);
    for (auto _ : state) {
        pair.a.Send(message.data(), int(message.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, pair.toB, false);
        if (!Pair::Wait(pair.b, ID_USER_PACKET_ENUM)) break;
        pair.b.Send(message.data(), int(message.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, pair.toA, false);
        if (!Pair::Wait(pair.a, ID_USER_PACKET_ENUM)) break;
    }
}

// Queues 1000 messages without waiting, then takes 1000 from the other end, which shows throughput
// where RoundTrips shows latency. Items are counted as iterations times 1000, so the rate reads as
// messages per second.
template <class P>
void Messages(benchmark::State& state, P& pair)
{
    if (!pair.ok) {
        state.SkipWithError("peers did not connect");
        return;
    }
    constexpr int kBatch = 1000;
    std::string message(static_cast<size_t>(state.range(0)), 'm');
    message[0] = char(ID_USER_PACKET_ENUM);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            pair.a.Send(message.data(), int(message.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, pair.toB, false);
        for (int i = 0; i < kBatch; ++i)
            if (!Pair::Wait(pair.b, ID_USER_PACKET_ENUM)) break;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
}

void BM_GameRoundTripThroughForks(benchmark::State& state)
{
    // The connection is made here, before the loop, so setting up peers and forks is not timed.
    ForkedPair pair;
    RoundTrips(state, pair);
}
void BM_GameMessagesThroughForks(benchmark::State& state)
{
    ForkedPair pair;
    Messages(state, pair);
}
BENCHMARK(BM_GameRoundTripThroughForks)->Arg(64)->Arg(1200)->UseRealTime();
BENCHMARK(BM_GameMessagesThroughForks)->Arg(64)->Arg(1200)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same exchange as RoundTrips on a directly connected Pair; library chooses between the
// library's layer and plain sockets, so the two results differ only by the layer.
void PeerRoundTrip(benchmark::State& state, bool library)
{
    Pair pair(library);
    if (!pair.ok) {
        state.SkipWithError("peers did not connect");
        return;
    }
    std::string message(static_cast<size_t>(state.range(0)), 'm');
    message[0] = char(ID_USER_PACKET_ENUM);
    for (auto _ : state) {
        pair.a.Send(message.data(), int(message.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, pair.toB, false);
        if (!Pair::Wait(pair.b, ID_USER_PACKET_ENUM)) break;
        pair.b.Send(message.data(), int(message.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, pair.toA, false);
        if (!Pair::Wait(pair.a, ID_USER_PACKET_ENUM)) break;
    }
}

void PeerMessagesPerSecond(benchmark::State& state, bool library)
{
    Pair pair(library);
    if (!pair.ok) {
        state.SkipWithError("peers did not connect");
        return;
    }
    constexpr int kBatch = 1000;
    std::string message(static_cast<size_t>(state.range(0)), 'm');
    message[0] = char(ID_USER_PACKET_ENUM);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            pair.a.Send(message.data(), int(message.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, pair.toB, false);
        for (int i = 0; i < kBatch; ++i)
            if (!Pair::Wait(pair.b, ID_USER_PACKET_ENUM)) break;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
}

// These wrappers fix the flag, as a registered benchmark function takes only the state.
void BM_PeerRoundTripPlain(benchmark::State& state) { PeerRoundTrip(state, false); }
void BM_PeerRoundTripLibrary(benchmark::State& state) { PeerRoundTrip(state, true); }
void BM_PeerMessagesPlain(benchmark::State& state) { PeerMessagesPerSecond(state, false); }
void BM_PeerMessagesLibrary(benchmark::State& state) { PeerMessagesPerSecond(state, true); }
BENCHMARK(BM_PeerRoundTripPlain)->Arg(64)->Arg(1200)->UseRealTime();
BENCHMARK(BM_PeerRoundTripLibrary)->Arg(64)->Arg(1200)->UseRealTime();
BENCHMARK(BM_PeerMessagesPlain)->Arg(64)->Arg(1200)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerMessagesLibrary)->Arg(64)->Arg(1200)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, which runs every benchmark registered in the program, including those from other
// source files linked with it. A source with its own main, such as ConnectionLabBench.cpp, has to
// be a separate program.
BENCHMARK_MAIN();
