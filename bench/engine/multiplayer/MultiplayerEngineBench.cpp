// The multiplayer engine's costs beside the bare peer on loopback.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "platform/raknet/RakPeer.h"

namespace {

// Compares the engine's message cost with that of the bare peer, then times two of the engine's
// inner jobs alone. EnginePair and PeerPair connect in their constructors, outside the timed
// loops, and the benchmarks then send equal payloads through either pair. Delivery is seen only by
// polling: the engine loops call ProcessPackets until g_received, raised in the callback and reset
// for every iteration, reaches its target, while the peer loops go by what Drain returns. The last
// two benchmarks need no partner, as they hand one engine ready-made packets or a ready-made
// table.
uint64_t g_received = 0;
int Count(const MultiplayerPacket* packet)
{
    // The length test must come first: byte 9, the identifier after a nine-byte header, exists
    // only in packets of ten bytes or more.
    if (packet->length > 9 && packet->data[9] == MP_MSG_GENERIC_GAMEDATA_MSG) ++g_received;
    return 1;
}

// A host and a guest engine connected on loopback.
struct EnginePair {
    CMultiplayerEngine host, guest;
    EnginePair()
    {
        // Port 0 lets the system pick a free port, so the real one can be read back only after
        // Startup.
        GetMultiplayerEngineSettings().serverPort = 0;
        MultiplayerStartupSettings settings;
        settings.role = MultiplayerStartupSettings::Server;
        host.Startup(&settings);
        const uint16_t port = host.GetPeer()->GetBoundAddress(0).GetPort();
        guest.SetPacketCallback(&Count);
        host.SetPacketCallback(&Count);
        guest.StartAsClient("127.0.0.1", port);
        // The handshake needs answers from both ends, so both are pumped in turn on this one
        // thread.
        while (!guest.IsConnectedToServer(FALSE)) {
            host.ProcessPackets();
            guest.ProcessPackets();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The loop ends on the guest's word; one more pass lets the host handle what has reached
        // it by then.
        host.ProcessPackets();
    }
};

void BM_EngineGameDataThroughput(benchmark::State& state)
{
    EnginePair pair;
    std::vector<char> payload(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        g_received = 0;
        for (int i = 0; i < 200; ++i) pair.host.SendGameData(payload.data(), static_cast<uint32_t>(payload.size()), 1, FALSE, 1);
        while (g_received < 200) {
            pair.guest.ProcessPackets();
            pair.host.ProcessPackets();
        }
    }
    state.SetItemsProcessed(state.iterations() * 200);
    // Payload only, without the 14 bytes in front: 200 messages of 64 bytes count as 12,800.
    state.SetBytesProcessed(state.iterations() * 200 * static_cast<int64_t>(payload.size()));
}
BENCHMARK(BM_EngineGameDataThroughput)->Arg(64)->Arg(1200)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_EngineGameDataRoundTrip(benchmark::State& state)
{
    EnginePair pair;
    char payload[64] = {};
    for (auto _ : state) {
        g_received = 0;
        pair.host.SendGameData(payload, sizeof payload, 1, FALSE, 1);
        while (g_received < 1) pair.guest.ProcessPackets();
        // The count is now 1; the guest's answer, counted by the same callback in the host, brings
        // it to 2.
        pair.guest.SendGameData(payload, sizeof payload, 1, FALSE, 1);
        while (g_received < 2) pair.host.ProcessPackets();
    }
}
BENCHMARK(BM_EngineGameDataRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same bytes (header, identifier, length, payload) through two bare peers.
struct PeerPair {
    RakNet::RakPeer a, b;
    RakNet::SystemAddress toB, toA;
    PeerPair()
    {
        RakNet::SocketDescriptor d(0, "127.0.0.1");
        a.Startup(4, 30, &d, 1);
        b.Startup(4, 30, &d, 1);
        // Must precede Connect: a peer takes no incoming connections until it is given a limit.
        b.SetMaximumIncomingConnections(4);
        toB = b.GetBoundAddress(0);
        a.Connect("127.0.0.1", toB.GetPort(), nullptr, 0);
        while (a.NumberOfConnections() == 0 || b.NumberOfConnections() == 0) {
            Drain(a);
            Drain(b);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Valid only once the connection stands; a is the only peer connected to b, so it has
        // index 0.
        toA = b.GetSystemAddressFromIndex(0);
    }
    // Empties the receive queue without blocking and returns how many game messages were in it;
    // connection notices are freed uncounted.
    static unsigned Drain(RakNet::RakPeer& peer)
    {
        unsigned n = 0;
        while (RakNet::Packet* p = peer.Receive()) {
            if (p->length > 9 && p->data[9] == 109) ++n;
            peer.DeallocatePacket(p);
        }
        return n;
    }
    static std::vector<char> Message(size_t size)
    {
        // 14 is nine header bytes, one identifier and four length bytes, so a 64-byte payload
        // makes 78. The length bytes keep their 'x' filler, as Drain doesn't read them.
        std::vector<char> m(14 + size, 'x');
        m[0] = 25;
        m[9] = 109;
        return m;
    }
};

void BM_PeerSameBytesThroughput(benchmark::State& state)
{
    PeerPair pair;
    const std::vector<char> message = PeerPair::Message(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        unsigned got = 0;
        for (int i = 0; i < 200; ++i)
            pair.a.Send(message.data(), static_cast<int>(message.size()), RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 1,
                        pair.toB, false);
        while (got < 200) got += PeerPair::Drain(pair.b);
    }
    state.SetItemsProcessed(state.iterations() * 200);
    state.SetBytesProcessed(state.iterations() * 200 * state.range(0));
}
BENCHMARK(BM_PeerSameBytesThroughput)->Arg(64)->Arg(1200)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PeerSameBytesRoundTrip(benchmark::State& state)
{
    PeerPair pair;
    const std::vector<char> message = PeerPair::Message(64);
    for (auto _ : state) {
        pair.a.Send(message.data(), static_cast<int>(message.size()), RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 1,
                    pair.toB, false);
        while (PeerPair::Drain(pair.b) == 0) {}
        pair.b.Send(message.data(), static_cast<int>(message.size()), RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 1,
                    pair.toA, false);
        while (PeerPair::Drain(pair.a) == 0) {}
    }
}
BENCHMARK(BM_PeerSameBytesRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

int Ignore(const MultiplayerPacket*) { return 1; }

void BM_ProcessPackets1000Queued(benchmark::State& state)
{
    CMultiplayerEngine engine;
    engine.SetPacketCallback(&Ignore);
    engine.StartAsClient("", 0);
    const uint8_t bytes[] = {25, 0, 0, 0, 0, 0, 0, 0, 0, 140, 1, 2, 3, 4};
    for (auto _ : state) {
        // Queueing the 1,000 packets is kept out of the time, which covers ProcessPackets alone.
        state.PauseTiming();
        for (int i = 0; i < 1000; ++i) {
            RakNet::Packet* p = engine.GetPeer()->AllocatePacket(sizeof bytes);
            std::memcpy(p->data, bytes, sizeof bytes);
            p->length = sizeof bytes;
            p->bitSize = p->length * 8;
            engine.GetPeer()->PushBackPacket(p, false);
        }
        state.ResumeTiming();
        engine.ProcessPackets();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ProcessPackets1000Queued)->Unit(benchmark::kMicrosecond);

void BM_RebuildGameList100Rows(benchmark::State& state)
{
    CMultiplayerEngine engine;
    engine.SetRowFactory(&CreateJoinGameDataHelper);
    DataStructures::Table table;
    CJoinGameDataHelper columns;
    // These two columns come first, so the helper's column c lands in cell c + 2.
    table.AddColumn("__SystemAddress", DataStructures::Table::BINARY);
    table.AddColumn("__SystemGuid", DataStructures::Table::BINARY);
    for (uint32_t c = 0; c < columns.GetColumnCount(); ++c)
        table.AddColumn(columns.GetColumnName(c), static_cast<DataStructures::Table::ColumnType>(columns.GetColumnType(c)));
    for (unsigned r = 0; r < 100; ++r) {
        DataStructures::Table::Row* row = table.AddRow(r);
        // Only the fourth byte differs from row to row. The zeros inside are why Set gets an
        // explicit length instead of relying on a terminator.
        const unsigned char address[8] = {10, 0, 0, static_cast<unsigned char>(r), 0xE0, 0x17, 0, 0};
        row->cells[0].Set(reinterpret_cast<const char*>(address), 8);
        row->cells[1].Set(std::string(16, 'g').c_str(), 16);
        for (uint32_t c = 0; c < columns.GetColumnCount(); ++c) {
            if (columns.GetColumnType(c) == 0) row->cells[c + 2].Set(static_cast<int>(r));
            else row->cells[c + 2].Set("A game of the local network");
        }
    }
    for (auto _ : state) engine.RebuildGameList(table);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RebuildGameList100Rows)->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies main for the program, so only one of the linked benchmark files may hold it.
BENCHMARK_MAIN();
