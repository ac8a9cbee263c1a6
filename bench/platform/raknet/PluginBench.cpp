// The plugins' costs: a 100-row, 16-column table's update-and-query round trip beside a reliable
// request and answer of the same sizes; the serializer's write and read beside memcpy of the
// same bytes; reliable messages per second with packet file loggers on both peers and without;
// in the namespace lab (root), the median time of 20 punches per pair of NAT kinds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/raknet/LightweightDatabaseClient.h"
#include "platform/raknet/LightweightDatabaseServer.h"
#include "platform/raknet/NatPunchthroughClient.h"
#include "platform/raknet/NatPunchthroughServer.h"
#include "platform/raknet/PacketFileLogger.h"
#include "platform/raknet/RakPeer.h"
#include "platform/raknet/TableSerializer.h"
#include "tests/support/NatLab.h"

using namespace RakNet;
using DataStructures::Table;
using Steady = std::chrono::steady_clock;

namespace {

constexpr unsigned ROWS = 100, COLUMNS = 16;

// Port 0 in the descriptor lets the system choose a free port, which is read back once the peer
// has started. A result of 0 means the start failed, so callers can test the port as a flag.
uint16_t Start(RakPeer& peer, const char* address = "127.0.0.1")
{
    SocketDescriptor d(0, address);
    if (peer.Startup(8, 5, &d, 1) != RAKNET_STARTED) return 0;
    peer.SetMaximumIncomingConnections(8);
    return peer.GetBoundAddress(0).port;
}

// Success needs both ends to agree: 'from' must see the connection and, if a server is given, the
// server must count at least 'serverCount' connections. Without the second test a benchmark could
// begin while the server is still finishing the handshake. Packets queued on 'from' by then are
// dropped. It gives up after 10 seconds.
bool Connect(RakPeer& from, const SystemAddress& to, RakPeer* server = nullptr, unsigned serverCount = 1)
{
    if (!from.Connect(to.ToString(false).c_str(), to.port, nullptr, 0, 0, 20, 100)) return false;
    const auto end = Steady::now() + std::chrono::seconds(10);
    while (Steady::now() < end) {
        if (from.IsConnected(to) && (!server || server->NumberOfConnections() >= serverCount)) {
            while (Packet* p = from.Receive()) from.DeallocatePacket(p);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The next packet with identifier 'id'; false on time-out. Its length goes to 'length'.
bool WaitFor(RakPeer& peer, unsigned char id, size_t* length = nullptr, int timeoutMs = 5000)
{
    const auto end = Steady::now() + std::chrono::milliseconds(timeoutMs);
    while (Steady::now() < end) {
        Packet* p = peer.Receive();
        if (!p) {
            // Yielding instead of sleeping keeps the poll from adding a sleep's length to each
            // measured round trip.
            std::this_thread::yield();
            continue;
        }
        const bool match = p->data[0] == id;
        if (match && length) *length = p->length;
        // A packet with another identifier is dropped as well, so a caller cannot wait for two
        // kinds of message one after the other if they may arrive in the other order.
        peer.DeallocatePacket(p);
        if (match) return true;
    }
    return false;
}

// Even columns hold numbers and odd ones text, and the row keys run from 1000 to 1099. Row 3 gets
// 12 in column 4 (3 * 4) and "text 3" in column 5.
void FillTable(Table& t)
{
    for (unsigned c = 0; c < COLUMNS; ++c)
        t.AddColumn("Column" + std::to_string(c), c % 2 ? Table::STRING : Table::NUMERIC);
    for (unsigned r = 0; r < ROWS; ++r) {
        Table::Row* row = t.AddRow(1000 + r);
        // The loop asks the table for its columns instead of using COLUMNS, so it stays correct if
        // the table had columns before this call. Cells of a type other than number or text are
        // left untouched.
        for (unsigned c = 0; c < t.GetColumnCount(); ++c) {
            if (t.GetColumnType(c) == Table::NUMERIC) row->cells[c].Set(double(r * c));
            else if (t.GetColumnType(c) == Table::STRING) row->cells[c].Set(("text " + std::to_string(r)).c_str());
        }
    }
}

// Names and types follow the same even and odd pattern as FillTable, and must keep doing so for
// the update to fit the table. With value 7, Column0 is 7, Column1 is "value 7" and Column2 is 9.
std::vector<DatabaseCellUpdate> RowUpdate(unsigned value)
{
    std::vector<DatabaseCellUpdate> cells(COLUMNS);
    for (unsigned c = 0; c < COLUMNS; ++c) {
        std::snprintf(cells[c].columnName, sizeof cells[c].columnName, "Column%u", c);
        cells[c].columnType = c % 2 ? Table::STRING : Table::NUMERIC;
        if (c % 2) cells[c].cellValue.Set(("value " + std::to_string(value)).c_str());
        else cells[c].cellValue.Set(double(value + c));
    }
    return cells;
}

// Answers each ID_USER_PACKET_ENUM with a message of 'answerBytes'.
class Echo : public PluginInterface {
public:
    // Atomic because the benchmark's thread sets it while the server's peer may be handling a
    // packet on its own thread. It must stay at least 1, as the first byte of the answer is
    // overwritten with the identifier.
    std::atomic<size_t> answerBytes{1};
    PluginReceiveResult OnReceive(Packet* packet) override
    {
        if (packet->data[0] != ID_USER_PACKET_ENUM) return PluginReceiveResult::Continue;
        std::string answer(answerBytes.load(), 'a');
        // The answer's identifier is one above the request's, so the client's WaitFor can tell the
        // two apart.
        answer[0] = char(ID_USER_PACKET_ENUM + 1);
        GetPeer()->Send(answer.data(), int(answer.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, packet->systemAddress,
                        false);
        return PluginReceiveResult::ConsumedAndFree;
    }
};

// The plugins are declared before the peers, and members are destroyed in reverse order, so both
// peers are gone before the plugins they point to. Keep that order when adding a plugin.
struct DatabasePair {
    LightweightDatabaseServer serverDatabase;
    LightweightDatabaseClient clientDatabase;
    Echo echo;
    RakPeer server, client;
    SystemAddress to;
    bool ok = false;
    DatabasePair()
    {
        server.AttachPlugin(&serverDatabase);
        server.AttachPlugin(&echo);
        client.AttachPlugin(&clientDatabase);
        Table* t = serverDatabase.AddTable("Games", true, true, true, "", "", "", false, false, false, false, true);
        FillTable(*t);   // the server's own rows, before its thread runs
        const uint16_t port = Start(server);
        to = SystemAddress("127.0.0.1", port);
        // The chain stops at the first step that fails and leaves 'ok' false, which each benchmark
        // checks before it uses the pair.
        ok = port && Start(client) && Connect(client, to, &server);
    }
    size_t requestBytes = 0;
};

void BM_DatabaseUpdateAndQuery(benchmark::State& state)
{
    DatabasePair pair;
    if (!pair.ok) return state.SkipWithError("no connection");
    unsigned value = 0;
    size_t replyBytes = 0;
    for (auto _ : state) {
        // A new value on each pass makes every update change the row's contents. Building the
        // cells is part of the measured time.
        const auto cells = RowUpdate(++value);
        // Key 5000 lies outside the 1000 to 1099 that FillTable used, so the update never touches
        // one of the prepared rows.
        pair.clientDatabase.UpdateRow("Games", "", RUM_UPDATE_OR_ADD_ROW, true, 5000, cells.data(), COLUMNS, pair.to,
                                      false);
        pair.clientDatabase.QueryTable("Games", "", nullptr, 0, nullptr, 0, nullptr, 0, pair.to, false);
        // Only the query's reply is awaited; the update has no wait of its own. The length is
        // written on each pass, so the counter below shows the last reply.
        if (!WaitFor(pair.client, ID_DATABASE_QUERY_REPLY, &replyBytes)) return state.SkipWithError("no reply");
    }
    state.counters["reply_bytes"] = double(replyBytes);
}
// Much of the work happens on the peers' threads, which the CPU time of the benchmark's thread
// would miss, so wall-clock time is used here and in the other networked cases.
BENCHMARK(BM_DatabaseUpdateAndQuery)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same bytes as one reliable request (an update of 16 cells and a query) and one answer.
void BM_ReliableMessageOfTheSameBytes(benchmark::State& state)
{
    DatabasePair pair;
    if (!pair.ok) return state.SkipWithError("no connection");
    // Measure the sizes once: the update and query messages, and the reply.
    size_t replyBytes = 0;
    // One query outside the timed loop finds the reply's size, which Echo then uses for its
    // answers. This must happen before the first request is sent.
    pair.clientDatabase.QueryTable("Games", "", nullptr, 0, nullptr, 0, nullptr, 0, pair.to, false);
    if (!WaitFor(pair.client, ID_DATABASE_QUERY_REPLY, &replyBytes)) return state.SkipWithError("no reply");
    pair.echo.answerBytes = replyBytes;
    // The update's bytes as the client writes them, and the query's.
    BitStream update;
    // This stream is never sent. It is filled only so that its length can be taken.
    update.Write(uint8_t(ID_DATABASE_UPDATE_ROW));
    update.WriteString("Games");
    update.WriteString("");
    update.Write(uint8_t(0));
    update.Write(uint8_t(1));
    update.Write(uint32_t(5000));
    update.Write(uint16_t(COLUMNS));
    for (const DatabaseCellUpdate& cell : RowUpdate(1)) {
        update.WriteString(cell.columnName, std::strlen(cell.columnName));
        update.Write(uint8_t(cell.columnType));
        TableSerializer::SerializeCell(&update, cell.cellValue, cell.columnType);
    }
    // The query's size is summed by hand: 18 bytes, added to the length of the update above. A
    // change to the query's arguments needs a change here too.
    const size_t queryBytes = 1 + 7 + 2 + 2 + 2 + 4;
    // Every byte is the user identifier. Only the first matters, since Echo looks at nothing else;
    // the rest is filler of the right length.
    const std::string request(update.GetNumberOfBytesUsed() + queryBytes, char(ID_USER_PACKET_ENUM));
    state.counters["request_bytes"] = double(request.size());
    for (auto _ : state) {
        pair.client.Send(request.data(), int(request.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, pair.to, false);
        if (!WaitFor(pair.client, ID_USER_PACKET_ENUM + 1)) return state.SkipWithError("no answer");
    }
    state.counters["reply_bytes"] = double(replyBytes);
}
BENCHMARK(BM_ReliableMessageOfTheSameBytes)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SerializeTable(benchmark::State& state)
{
    Table t;
    FillTable(t);
    BitStream out;
    for (auto _ : state) {
        // Without the reset each pass would append another table, and the byte count taken after
        // the loop would cover all of them instead of one.
        out.Reset();
        TableSerializer::SerializeTable(&t, &out);
        benchmark::DoNotOptimize(out.GetData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.GetNumberOfBytesUsed()));
}
BENCHMARK(BM_SerializeTable);

void BM_DeserializeTable(benchmark::State& state)
{
    Table t;
    FillTable(t);
    BitStream out;
    TableSerializer::SerializeTable(&t, &out);
    for (auto _ : state) {
        // A new table for each pass keeps rows from piling up, so the time includes building and
        // destroying it.
        Table back;
        benchmark::DoNotOptimize(TableSerializer::DeserializeTable(out.GetData(), out.GetNumberOfBytesUsed(), &back));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.GetNumberOfBytesUsed()));
}
BENCHMARK(BM_DeserializeTable);

void BM_MemcpyOfTheSameBytes(benchmark::State& state)
{
    Table t;
    FillTable(t);
    BitStream out;
    TableSerializer::SerializeTable(&t, &out);
    std::vector<unsigned char> copy(out.GetNumberOfBytesUsed());
    for (auto _ : state) {
        std::memcpy(copy.data(), out.GetData(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        // Together with DoNotOptimize this forces the copied bytes to count as used; otherwise the
        // compiler could drop the copy, as nothing reads it.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(copy.size()));
}
BENCHMARK(BM_MemcpyOfTheSameBytes);

// 1,000 reliable ordered messages of 64 bytes from one peer to another, per iteration.
void BM_MessagesPerSecond(benchmark::State& state)
{
    const bool logging = state.range(0) != 0;
    // Declared before the peers so that they outlive them, even on an early return.
    PacketFileLogger senderLog, receiverLog;
    RakPeer sender, receiver;
    // The process number in the name keeps two runs at the same time from writing into one folder.
    const std::string folder = "/tmp/bx-bench-logger-" + std::to_string(getpid());
    std::system(("mkdir -p " + folder).c_str());
    if (logging) {
        sender.AttachPlugin(&senderLog);
        receiver.AttachPlugin(&receiverLog);
        senderLog.StartLog((folder + "/sender").c_str());
        receiverLog.StartLog((folder + "/receiver").c_str());
    }
    const uint16_t port = Start(receiver);
    const SystemAddress to("127.0.0.1", port);
    if (!Start(sender) || !Connect(sender, to, &receiver)) return state.SkipWithError("no connection");
    std::string message(64, 'm');
    message[0] = char(ID_USER_PACKET_ENUM);
    constexpr int COUNT = 1000;
    for (auto _ : state) {
        // The whole batch is queued before the first receive, so this measures throughput and not
        // 1,000 separate round trips.
        for (int i = 0; i < COUNT; ++i)
            sender.Send(message.data(), int(message.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, to, false);
        for (int i = 0; i < COUNT; ++i)
            if (!WaitFor(receiver, ID_USER_PACKET_ENUM)) return state.SkipWithError("lost");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * COUNT);
    // Both peers stop before the folder is removed, so no more traffic reaches the loggers while
    // their files are being deleted.
    sender.Shutdown(0);
    receiver.Shutdown(0);
    std::system(("rm -rf " + folder).c_str());
}
BENCHMARK(BM_MessagesPerSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The median of 20 punches (each in a fresh lab) from OpenNAT to the success, per pair of kinds.
void BM_PunchInTheLab(benchmark::State& state)
{
    std::string why;
    if (!bx_test::NetworkLab::Available(why)) return state.SkipWithError(why.c_str());
    const auto a = static_cast<bx_test::NatLab::Kind>(state.range(0)), b = static_cast<bx_test::NatLab::Kind>(state.range(1));
    std::vector<double> times;
    for (auto _ : state) {
        times.clear();
        for (int run = 0; run < 20; ++run) {
            // One host sits behind each of the two NATs. The lab is declared before the peers and
            // so is torn down after them.
            bx_test::NatLab lab({{a, 1}, {b, 1}});
            NatPunchthroughServer facilitatorNat;
            NatPunchthroughClient natA, natB;
            RakPeer facilitator, peerA, peerB;
            facilitator.AttachPlugin(&facilitatorNat);
            peerA.AttachPlugin(&natA);
            peerB.AttachPlugin(&natB);
            uint16_t port = 0;
            // Each peer is started inside its own part of the lab, on the lab's address instead of
            // the default loopback one. The port set in the lambda is needed for the address built
            // below.
            lab.RunInFacilitator([&] { port = Start(facilitator, bx_test::NatLab::FACILITATOR_ADDRESS); });
            lab.RunInHost(0, 0, [&] { Start(peerA, bx_test::NatLab::HostAddress(0, 0).c_str()); });
            lab.RunInHost(1, 0, [&] { Start(peerB, bx_test::NatLab::HostAddress(1, 0).c_str()); });
            const SystemAddress f(bx_test::NatLab::FACILITATOR_ADDRESS, port);
            // The second call waits until the facilitator counts two connections, so both peers
            // are known to it before the punch is asked for.
            if (!lab.Ok() || !Connect(peerA, f) || !Connect(peerB, f, &facilitator, 2))
                return state.SkipWithError("lab not ready");
            // The clock starts after the lab and the connections are ready. The time the library
            // reports includes that set-up, so the punch itself is read from the counters.
            const auto begin = Steady::now();
            natA.OpenNAT(peerB.GetMyGUID(), f);
            if (!WaitFor(peerA, ID_NAT_PUNCHTHROUGH_SUCCEEDED, nullptr, 20000)) return state.SkipWithError("no punch");
            times.push_back(std::chrono::duration<double, std::milli>(Steady::now() - begin).count());
        }
    }
    std::sort(times.begin(), times.end());
    // With 20 sorted times this takes index 10, the eleventh smallest, without averaging the
    // middle two.
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
}
using K = bx_test::NatLab::Kind;
// One iteration is enough, as it already holds 20 punches, each with a new lab to build.
BENCHMARK(BM_PunchInTheLab)
    ->Args({K::FullCone, K::FullCone})
    ->Args({K::FullCone, K::PortRestricted})
    ->Args({K::PortRestricted, K::PortRestricted})
    ->Args({K::FullCone, K::Symmetric})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
