// Bit streams against memcpy, and the peer's offline traffic on loopback against raw UDP
// sendto/recvfrom.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/raknet/RakPeer.h"

using namespace RakNet;

namespace {

// Each group here sets a library operation beside the plainest way to move the same data: writing
// and reading a mixed message against one memcpy, and pings and out-of-band messages between two
// peers against bare sockets. The stream cases share one message layout, so the writer and the
// reader must change together. The network cases run over loopback on ports the system picks.
// Round trips send one message and wait for its answer, while the throughput cases send batches of
// 64 and count only what arrives.
constexpr size_t kMessageBytes = 1200;

// A message of mixed fields, 1,200 bytes: a time-stamped header, then records of integers,
// flags, an address, a GUID, a text and raw bytes.
void WriteMessage(BitStream& s)
{
    s.Write(uint8_t(25));
    s.Write(uint64_t(1234567890123ull));
    s.Write(uint8_t(109));
    const SystemAddress address(0x0100007F, 6112);
    const RakNetGUID guid(1, 2, 3, 4);
    // Fifteen characters and the closing zero fill the 16 bytes exactly.
    static const char raw[16] = "0123456789abcde";
    for (int record = 0; record < 17; ++record) {
        s.Write(uint32_t(record));
        s.Write(uint16_t(record * 3));
        s.Write(record % 2 == 0);
        s.Write(record % 3 == 0);
        // The two flags before this leave the stream in the middle of a byte. Aligning puts the
        // address and all that follows on whole bytes, and the reader must align at the same point
        // or every later field is misread.
        s.AlignWriteToByteBoundary();
        s.Write(address);
        s.Write(guid);
        s.WriteString("player name", 11);
        s.Write(raw, sizeof raw);
    }
    const size_t used = s.GetNumberOfBytesUsed();
    // Filler brings the message up to exactly 1,200 bytes, the figure the benchmarks report as
    // processed. If new fields pushed the records past that, nothing would be added and the
    // reported rate would be too low.
    if (used < kMessageBytes) s.Write(std::string(kMessageBytes - used, 'p').data(), kMessageBytes - used);
}

// Reads the fields in the order and with the types WriteMessage used. The values are overwritten
// and never compared; the result tells only whether each read succeeded.
bool ReadMessage(BitStream& s)
{
    uint8_t u8;
    uint64_t u64;
    uint32_t u32;
    uint16_t u16;
    bool flag;
    SystemAddress address;
    RakNetGUID guid;
    std::string text;
    char raw[16];
    bool ok = s.Read(u8) && s.Read(u64) && s.Read(u8);
    // The first failed read ends both the chain and the loop, so nothing is read after an error.
    for (int record = 0; record < 17 && ok; ++record) {
        ok = s.Read(u32) && s.Read(u16) && s.Read(flag) && s.Read(flag) && s.AlignReadToByteBoundary() &&
             s.Read(address) && s.Read(guid) && s.ReadString(text) && s.Read(raw, sizeof raw);
    }
    // Whatever remains after the 17 records is the filler, skipped as whole bytes.
    return ok && s.IgnoreBytes(s.GetNumberOfUnreadBits() / 8);
}

void BM_BitStreamWrite(benchmark::State& state)
{
    BitStream s(kMessageBytes);
    for (auto _ : state) {
        // The one stream is reused for all passes, and the reset makes each message start again at
        // its first bit.
        s.Reset();
        WriteMessage(s);
        benchmark::DoNotOptimize(s.GetData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMessageBytes));
}
BENCHMARK(BM_BitStreamWrite);

void BM_BitStreamRead(benchmark::State& state)
{
    BitStream written;
    WriteMessage(written);
    for (auto _ : state) {
        // A new reader for each pass starts at the beginning of the message. 'written' outlives
        // all of them, so the bytes stay valid.
        BitStream s(written.GetData(), written.GetNumberOfBytesUsed(), false);
        if (!ReadMessage(s)) state.SkipWithError("read failed");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMessageBytes));
}
BENCHMARK(BM_BitStreamRead);

void BM_Memcpy(benchmark::State& state)
{
    std::vector<char> from(kMessageBytes, 'x'), to(kMessageBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kMessageBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMessageBytes));
}
BENCHMARK(BM_Memcpy);

// Returns the port the system chose, or 0 if the peer did not start.
uint16_t Start(RakPeer& peer)
{
    SocketDescriptor d(0, "127.0.0.1");
    if (peer.Startup(4, 30, &d, 1) != RAKNET_STARTED) return 0;
    return peer.GetBoundAddress(0).port;
}

// Returns the first packet of whatever kind, or null on time-out. The caller owns the packet and
// must give it back to the same peer with DeallocatePacket. The queue is tried before the clock,
// so even a time-out of 0 gets one look.
Packet* Wait(RakPeer& peer, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        if (Packet* p = peer.Receive()) return p;
        if (std::chrono::steady_clock::now() > end) return nullptr;
        std::this_thread::yield();
    }
}

void BM_PeerPingRoundTrip(benchmark::State& state)
{
    RakPeer a, b;
    // The length is given because the data begins with zero bytes and would otherwise measure as
    // empty. The literal is split because a hex escape takes all the digits after it: joined, "12"
    // would become part of the last escape. Eight bytes and two digits make 10.
    b.SetOfflinePingResponse("\0\0\0\x02\0\0\0\x02" "12", 10);
    Start(a);
    const uint16_t port = Start(b);
    for (auto _ : state) {
        a.Ping("127.0.0.1", port, false);
        // Only 'a' is polled; 'b' answers from its own thread. That is the path being timed.
        Packet* p = Wait(a, 1000);
        if (!p) {
            state.SkipWithError("pong lost");
            break;
        }
        a.DeallocatePacket(p);
    }
}
BENCHMARK(BM_PeerPingRoundTrip)->UseRealTime();

void BM_PeerOutOfBand(benchmark::State& state)
{
    RakPeer a, b;
    Start(a);
    const uint16_t port = Start(b);
    const std::string payload(100, 'd');
    constexpr int kBatch = 64;
    int64_t received = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            a.SendOutOfBand("127.0.0.1", port, 140, payload.data(), unsigned(payload.size()));
        // A datagram can be lost, so the first wait that runs out ends the batch, after 200 ms.
        // One that arrives later is counted in the next pass. The rate is based on messages
        // received, not sent.
        for (int i = 0; i < kBatch; ++i) {
            Packet* p = Wait(b, 200);
            if (!p) break;
            ++received;
            b.DeallocatePacket(p);
        }
    }
    state.SetItemsProcessed(received);
}
BENCHMARK(BM_PeerOutOfBand)->UseRealTime();

// The address structure starts zeroed, so the socket is bound to port 0 and the system picks one,
// read back with getsockname. The caller owns the descriptor and must close it.
int RawSocket(uint16_t& port)
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    port = ntohs(a.sin_port);
    return s;
}

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// The floor for the ping: a thread that echoes each datagram, as the peer's thread answers a ping.
void BM_RawUdpEchoRoundTrip(benchmark::State& state)
{
    uint16_t echoPort, clientPort;
    const int echo = RawSocket(echoPort);
    const int client = RawSocket(clientPort);
    std::atomic<bool> stop{false};
    std::thread echoer([&] {
        char buffer[2048];
        pollfd fd{echo, POLLIN, 0};
        while (!stop.load()) {
            // The thread wakes at least every 30 ms to look at 'stop'. A plain blocking receive
            // would leave the join below waiting forever once the client falls silent.
            if (poll(&fd, 1, 30) <= 0) continue;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = recvfrom(echo, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (n > 0) sendto(echo, buffer, size_t(n), 0, reinterpret_cast<sockaddr*>(&from), length);
        }
    });
    const sockaddr_in to = Loopback(echoPort);
    char message[41] = {1};
    char buffer[2048];
    for (auto _ : state) {
        sendto(client, message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        recv(client, buffer, sizeof buffer, 0);
    }
    // The order matters: the echo thread must have ended before its socket is closed, or it could
    // poll a descriptor that is no longer its own.
    stop.store(true);
    echoer.join();
    close(echo);
    close(client);
}
BENCHMARK(BM_RawUdpEchoRoundTrip)->UseRealTime();

void BM_RawUdpDatagrams(benchmark::State& state)
{
    uint16_t receiverPort, senderPort;
    const int receiver = RawSocket(receiverPort);
    const int sender = RawSocket(senderPort);
    const sockaddr_in to = Loopback(receiverPort);
    const std::string payload(135, 'd');    // the size of the peer's out-of-band datagram above
    // The batch size and the 200 ms wait match the out-of-band case above, so the two rates can be
    // compared.
    constexpr int kBatch = 64;
    int64_t received = 0;
    char buffer[2048];
    pollfd fd{receiver, POLLIN, 0};
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            sendto(sender, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        for (int i = 0; i < kBatch; ++i) {
            // A time-out ends the batch, as a lost datagram would otherwise block the receive for
            // good.
            if (poll(&fd, 1, 200) <= 0) break;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            if (recvfrom(receiver, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length) > 0) ++received;
        }
    }
    state.SetItemsProcessed(received);
    close(receiver);
    close(sender);
}
BENCHMARK(BM_RawUdpDatagrams)->UseRealTime();

} // namespace
