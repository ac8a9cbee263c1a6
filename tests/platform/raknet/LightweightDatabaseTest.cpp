// The lightweight database over real connections: a server and two clients, one of them a
// second process, each seeing both rows; rows owned by the connection that made them; the
// system cells written by the server whatever a client claims; bad requests answered clearly.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "platform/raknet/LightweightDatabaseClient.h"
#include "platform/raknet/LightweightDatabaseServer.h"
#include "platform/raknet/RakPeer.h"
#include "platform/raknet/TableSerializer.h"
#include "tests/platform/raknet/PeerTestSupport.h"

// Runs the database plugins over loopback connections, with Server and Client each bundling a
// plugin and its peer. Since replies arrive later as packets, the helpers poll with a time limit
// instead of expecting an answer at once. The two-process test starts this same program again with
// the port in an environment variable, which turns SecondClient from a skipped test into the
// child's work. Parent and child then keep in step only through the table: A waits for B's row and
// renames its own, and B waits for that name before it leaves. The last two tests check answer
// codes for hand-written requests and the bytes of a reply.
extern char** environ;

using namespace RakNet;
using DataStructures::Table;
using raknet_test::StartOnLoopback;

namespace {

// Doubles as the sign that a process is the spawned child: SecondClient skips itself when it is
// not set.
constexpr const char* PORT_VARIABLE = "BX_RAKNET_DATABASE_PORT";
constexpr const char* TABLE = "Players";

DatabaseCellUpdate TextCell(const char* column, const char* value)
{
    DatabaseCellUpdate u;
    // Copies at most one character less than the array holds, so its last byte is left as the
    // struct initialised it; a longer name would be cut.
    std::strncpy(u.columnName, column, sizeof u.columnName - 1);
    u.columnType = Table::STRING;
    u.cellValue.Set(value);
    return u;
}

DatabaseCellUpdate NumberCell(const char* column, double value)
{
    DatabaseCellUpdate u;
    std::strncpy(u.columnName, column, sizeof u.columnName - 1);
    u.columnType = Table::NUMERIC;
    u.cellValue.Set(value);
    return u;
}

DatabaseCellUpdate ForgedAddressCell()
{
    DatabaseCellUpdate u;
    std::strncpy(u.columnName, SYSTEM_ADDRESS_COLUMN_NAME, sizeof u.columnName - 1);
    u.columnType = Table::BINARY;
    // Eight bytes, the size of a real address cell, so its size does not give the forgery away.
    // The length is passed explicitly because the value contains zero bytes.
    u.cellValue.Set("\x01\x02\x03\x04\x05\x06\x00\x00", 8);
    return u;
}

// A client peer with the database plugin, connected to the server.
struct Client {
    LightweightDatabaseClient database;   // before the peer, which detaches it when it goes
    RakPeer peer;
    SystemAddress server;
    bool Connect(uint16_t port)
    {
        peer.AttachPlugin(&database);
        server = SystemAddress("127.0.0.1", port);
        // Connect only starts the attempt; its outcome arrives as a packet, which is why success
        // is judged on the first packet received below. Any other first packet, or none within
        // five seconds, counts as failure.
        if (!StartOnLoopback(peer) || !peer.Connect("127.0.0.1", port, nullptr, 0)) return false;
        Packet* p = raknet_test::WaitForPacket(peer, 5000);
        const bool ok = p && p->data[0] == ID_CONNECTION_REQUEST_ACCEPTED;
        if (p) peer.DeallocatePacket(p);
        return ok;
    }
    // The next packet with one of 'ids' (others are dropped); its bytes, or empty on time-out.
    std::string WaitFor(std::initializer_list<unsigned char> ids, int timeoutMs = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            Packet* p = peer.Receive();
            if (!p) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // The bytes are copied out before the packet is given back, because its data may not
            // be used afterwards.
            std::string bytes(reinterpret_cast<char*>(p->data), p->length);
            peer.DeallocatePacket(p);
            for (unsigned char id : ids)
                if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) == id) return bytes;
        }
        // Packets passed over on the way here are gone, so callers must wait for answers in the
        // order in which they arrive.
        return {};
    }
    bool Query(Table& table, const char* password = "q")
    {
        // The three null lists ask for every column and row with no filter. A true result here
        // means only that the request was sent.
        if (!database.QueryTable(TABLE, password, nullptr, 0, nullptr, 0, nullptr, 0, server, false)) return false;
        const std::string reply = WaitFor({ID_DATABASE_QUERY_REPLY});
        DatabaseQueryReply header;
        return LightweightDatabaseClient::ReadQueryReply(reinterpret_cast<const unsigned char*>(reply.data()),
                                                         reply.size(), header, table);
    }
    // Queries until the table has 'rows' rows.
    bool QueryUntil(Table& table, unsigned rows)
    {
        // The pauses alone add up to 200 * 20 ms = 4 s, and each query may also wait for its
        // reply. The count must match exactly, so this can wait for rows to vanish as well as to
        // appear.
        for (int i = 0; i < 200; ++i) {
            if (Query(table) && table.GetRowCount() == rows) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool Update(unsigned rowId, std::vector<DatabaseCellUpdate> cells, const char* password = "u")
    {
        // True means the request went out, not that the server accepted it: a refusal comes back
        // later as a packet, which the tests collect with WaitFor.
        return database.UpdateRow(TABLE, password, RUM_UPDATE_OR_ADD_ROW, true, rowId, cells.data(),
                                  static_cast<unsigned>(cells.size()), server, false);
    }
};

struct Server {
    // Declared before the peer for the same reason as in Client: members are destroyed in reverse
    // order, so the peer goes first.
    LightweightDatabaseServer database;
    RakPeer peer;
    uint16_t port = 0;
    Server()
    {
        peer.AttachPlugin(&database);
        Table* t = database.AddTable(TABLE, true, true, true, "q", "u", "r", true, true, true, true, true);
        // A fatal ASSERT cannot be used in a constructor, because it expands to a return with a
        // value.
        EXPECT_NE(t, nullptr);
        t->AddColumn("Name", Table::STRING);
        t->AddColumn("Score", Table::NUMERIC);
        // Made like the first table but with its first three flags false; a complete query on it
        // is answered with ID_DATABASE_NOT_ALLOWED.
        database.AddTable("Closed", false, false, false, "", "", "", true, true, true, true, true);
        port = StartOnLoopback(peer, 8);
        peer.SetMaximumIncomingConnections(8);
    }
};

std::string NameOf(const Table& t, unsigned row)
{
    const Table::Cell* c = t.GetCell(row, t.ColumnIndex("Name"));
    // A missing cell gives a text that no test writes, so a comparison fails with a readable
    // message instead of following a null pointer.
    return c ? c->c : "<none>";
}

std::string AddressCell(const SystemAddress& a)
{
    unsigned char bytes[8];
    LightweightDatabaseServer::EncodeSystemAddress(a, bytes);
    // The length is given because an encoded address may contain zero bytes, which would otherwise
    // end the string early.
    return std::string(reinterpret_cast<char*>(bytes), 8);
}

pid_t SpawnSelf(uint16_t port)
{
    const std::string variable = std::string(PORT_VARIABLE) + "=" + std::to_string(port);
    std::vector<char*> env;
    // Only pointers are copied; the strings they refer to, including the added variable, need to
    // live until posix_spawn returns.
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    std::string self = "/proc/self/exe";
    // The filter keeps the child to its one test; without it the child would also run the test
    // that spawns children.
    std::string filter = "--gtest_filter=LightweightDatabase.SecondClient";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    // posix_spawn returns an error number, not -1, so any nonzero result is a failure; callers see
    // -1 and check for a pid above 0.
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()) != 0) return -1;
    return child;
}

} // namespace

// Client B, in its own process: adds row 2 with a forged address cell, sees both rows, cannot
// change or remove row 1 (A's), is refused a wrong password, then leaves.
TEST(LightweightDatabase, SecondClient)
{
    const char* port = std::getenv(PORT_VARIABLE);
    if (!port) GTEST_SKIP() << "run by LightweightDatabase.OwnedRowsAcrossTwoProcesses";
    Client b;
    ASSERT_TRUE(b.Connect(static_cast<uint16_t>(std::atoi(port))));
    // The forged cell travels with two legitimate ones: the update must still go through, with
    // only the address replaced by the server's.
    ASSERT_TRUE(b.Update(2, {TextCell("Name", "B"), NumberCell("Score", 2), ForgedAddressCell()}));
    Table t;
    ASSERT_TRUE(b.QueryUntil(t, 2));
    EXPECT_EQ(NameOf(t, 1), "A");
    EXPECT_EQ(NameOf(t, 2), "B");
    // Our address cell is our address as the server sees it, not the forged one.
    EXPECT_EQ(t.GetCell(2, t.ColumnIndex(SYSTEM_ADDRESS_COLUMN_NAME))->c, AddressCell(b.peer.GetExternalID(b.server)));

    ASSERT_TRUE(b.Update(1, {TextCell("Name", "hijacked")}));
    const std::string refused = b.WaitFor({ID_DATABASE_ROW_NOT_OWNED});
    ASSERT_FALSE(refused.empty());
    ASSERT_TRUE(b.database.RemoveRow(TABLE, "r", 1, b.server, false));
    // The first refusal was already taken by the wait above, so this one can only answer the
    // removal.
    EXPECT_FALSE(b.WaitFor({ID_DATABASE_ROW_NOT_OWNED}).empty());
    // The trailing space checks that the password must match in full and not just begin correctly.
    ASSERT_TRUE(b.Update(2, {TextCell("Name", "B2")}, "u "));
    EXPECT_FALSE(b.WaitFor({ID_DATABASE_INCORRECT_PASSWORD}).empty());
    ASSERT_TRUE(b.database.RemoveRow(TABLE, "", 2, b.server, false));
    EXPECT_FALSE(b.WaitFor({ID_DATABASE_INCORRECT_PASSWORD}).empty());

    // A renames its row once it has seen ours: then both of us have seen both rows.
    bool renamed = false;
    for (int i = 0; i < 500 && !renamed; ++i) {
        renamed = b.Query(t) && NameOf(t, 1) == "A saw B";
        if (!renamed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(renamed);
    EXPECT_EQ(NameOf(t, 2), "B");
    // Closing the connection is what makes the server drop row 2, which the parent waits for after
    // this process has ended.
    b.peer.Shutdown(500);
}

TEST(LightweightDatabase, OwnedRowsAcrossTwoProcesses)
{
    Server server;
    ASSERT_NE(server.port, 0);
    Client a;
    ASSERT_TRUE(a.Connect(server.port));
    ASSERT_TRUE(a.Update(1, {TextCell("Name", "A"), NumberCell("Score", 1)}));
    Table t;
    // Row 1 is confirmed before the child starts, so a later count of two can only mean that B's
    // row has arrived.
    ASSERT_TRUE(a.QueryUntil(t, 1));

    const pid_t child = SpawnSelf(server.port);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(a.QueryUntil(t, 2));
    EXPECT_EQ(NameOf(t, 2), "B");
    // This is the signal B polls for; until it sees the name, B stays connected and its row stays
    // in the table.
    ASSERT_TRUE(a.Update(1, {TextCell("Name", "A saw B")}));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended normally. Failed expectations in the
    // child make its exit code nonzero, so they surface here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // B's row went with its connection; A's is as A wrote it.
    ASSERT_TRUE(a.QueryUntil(t, 1));
    EXPECT_EQ(NameOf(t, 1), "A saw B");
    EXPECT_EQ(t.GetCell(1, t.ColumnIndex("Score"))->i, 1);
    EXPECT_EQ(t.GetCell(1, t.ColumnIndex(SYSTEM_ADDRESS_COLUMN_NAME))->c, AddressCell(a.peer.GetExternalID(a.server)));
    unsigned char guid[16];
    LightweightDatabaseServer::EncodeSystemGuid(a.peer.GetMyGUID(), guid);
    EXPECT_EQ(t.GetCell(1, t.ColumnIndex(SYSTEM_GUID_COLUMN_NAME))->c, std::string(reinterpret_cast<char*>(guid), 16));

    // A's own update and removal pass; its disconnect removes its row.
    ASSERT_TRUE(a.Update(1, {NumberCell("Score", 7)}));
    // A third client owns no row and only watches, so it can still query the table once A has
    // gone.
    Client c;
    ASSERT_TRUE(c.Connect(server.port));
    // Column 3 is Score: two system columns come first, then Name and Score as Server adds them.
    // The query and row count are tested before GetCell so that the cell exists when it is read.
    for (int i = 0; i < 200 && !(c.Query(t) && t.GetRowCount() == 1 && t.GetCell(1, 3)->i == 7); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(t.GetCell(1, t.ColumnIndex("Score"))->i, 7);
    a.peer.Shutdown(500);
    EXPECT_TRUE(c.QueryUntil(t, 0));
}

TEST(LightweightDatabase, BadRequestsGetClearAnswers)
{
    Server server;
    ASSERT_NE(server.port, 0);
    Client a;
    ASSERT_TRUE(a.Connect(server.port));
    // Writes the part that all requests here share: identifier, table name and password. Sent
    // alone, it is a request that ends too early.
    auto header = [](unsigned char id, const char* table, const char* password) {
        BitStream s;
        s.Write(uint8_t(id));
        s.WriteString(table, std::strlen(table));
        s.WriteString(password, std::strlen(password));
        return s;
    };
    // Builds an update by hand, because the client plugin refuses to send some of these. After the
    // header come the mode, a flag byte, row id 5 and the cell count, then the cells.
    auto update = [&](uint16_t cells, const char* column, uint8_t type) {
        BitStream s = header(ID_DATABASE_UPDATE_ROW, TABLE, "u");
        s.Write(uint8_t(RUM_UPDATE_OR_ADD_ROW));
        s.Write(uint8_t(1));
        s.Write(uint32_t(5));
        s.Write(cells);
        // Every announced cell is really written, so the 256-cell message is refused for its count
        // and not for ending early.
        for (unsigned i = 0; i < cells; ++i) {
            s.WriteString(column, std::strlen(column));
            s.Write(type);
            s.Write(uint8_t(1));
            s.Write(uint64_t(0));
        }
        return s;
    };
    const std::string longName(65, 'n');
    struct Case {
        const char* what;
        BitStream message;
        unsigned char answer;
    } cases[] = {
        {"over 255 cells", update(256, "Score", Table::NUMERIC), ID_DATABASE_MALFORMED_REQUEST},
        {"an unknown column", update(1, "Nope", Table::NUMERIC), ID_DATABASE_MALFORMED_REQUEST},
        {"a wrong type", update(1, "Name", Table::NUMERIC), ID_DATABASE_MALFORMED_REQUEST},
        {"an overlong column name", update(1, longName.c_str(), Table::NUMERIC), ID_DATABASE_MALFORMED_REQUEST},
        {"an unknown table", header(ID_DATABASE_REMOVE_ROW, "Nope", "r"), ID_DATABASE_MALFORMED_REQUEST},
        {"a wrong password", header(ID_DATABASE_QUERY_REQUEST, TABLE, "Q"), ID_DATABASE_MALFORMED_REQUEST},
        {"a closed table", header(ID_DATABASE_QUERY_REQUEST, "Closed", ""), ID_DATABASE_MALFORMED_REQUEST},
    };
    // The last three are cut short first (so malformed), then completed below.
    for (Case& c : cases) {
        ASSERT_TRUE(a.peer.Send(&c.message, HIGH_PRIORITY, RELIABLE_ORDERED, 0, a.server, false));
        // All the answers the server might give are listed, so a wrong one fails at once with its
        // own code instead of as a time-out.
        const std::string answer = a.WaitFor({ID_DATABASE_MALFORMED_REQUEST, ID_DATABASE_UNKNOWN_TABLE,
                                              ID_DATABASE_INCORRECT_PASSWORD, ID_DATABASE_NOT_ALLOWED,
                                              ID_DATABASE_ROW_NOT_OWNED, ID_DATABASE_QUERY_REPLY});
        ASSERT_FALSE(answer.empty()) << c.what;
        EXPECT_EQ(static_cast<unsigned char>(answer[0]), c.answer) << c.what;
    }
    struct Complete {
        const char* what;
        unsigned char id;
        const char* table;
        const char* password;
        unsigned char answer;
    } complete[] = {
        {"an unknown table", ID_DATABASE_REMOVE_ROW, "Nope", "r", ID_DATABASE_UNKNOWN_TABLE},
        {"a wrong password", ID_DATABASE_QUERY_REQUEST, TABLE, "Q", ID_DATABASE_INCORRECT_PASSWORD},
        {"a password's prefix", ID_DATABASE_QUERY_REQUEST, TABLE, "", ID_DATABASE_INCORRECT_PASSWORD},
        {"a closed table", ID_DATABASE_QUERY_REQUEST, "Closed", "", ID_DATABASE_NOT_ALLOWED},
        {"a right one", ID_DATABASE_QUERY_REQUEST, TABLE, "q", ID_DATABASE_QUERY_REPLY},
    };
    for (const Complete& c : complete) {
        BitStream s = header(c.id, c.table, c.password);
        // A removal is completed by a row id, and a query by three zeros, the same empty request
        // that Client::Query makes with its null lists.
        if (c.id == ID_DATABASE_REMOVE_ROW) {
            s.Write(uint32_t(1));
        } else {
            s.Write(uint16_t(0));
            s.Write(uint16_t(0));
            s.Write(uint32_t(0));
        }
        ASSERT_TRUE(a.peer.Send(&s, HIGH_PRIORITY, RELIABLE_ORDERED, 0, a.server, false));
        const std::string answer = a.WaitFor({ID_DATABASE_MALFORMED_REQUEST, ID_DATABASE_UNKNOWN_TABLE,
                                              ID_DATABASE_INCORRECT_PASSWORD, ID_DATABASE_NOT_ALLOWED,
                                              ID_DATABASE_QUERY_REPLY});
        ASSERT_FALSE(answer.empty()) << c.what;
        EXPECT_EQ(static_cast<unsigned char>(answer[0]), c.answer) << c.what;
    }
    // The client refuses what it cannot send: an unterminated name, too many cells or filters.
    DatabaseCellUpdate unterminated = TextCell("Name", "x");
    // Every byte of the name is filled, leaving no terminator; the call must return false without
    // searching beyond the array.
    std::memset(unterminated.columnName, 'n', sizeof unterminated.columnName);
    EXPECT_FALSE(a.database.UpdateRow(TABLE, "u", RUM_UPDATE_OR_ADD_ROW, true, 1, &unterminated, 1, a.server, false));
    std::vector<DatabaseCellUpdate> cells(256, NumberCell("Score", 1));
    // One cell more than the 255 that the server accepts, so the client stops the request before
    // it is sent.
    EXPECT_FALSE(a.database.UpdateRow(TABLE, "u", RUM_UPDATE_OR_ADD_ROW, true, 1, cells.data(), 256, a.server, false));
    std::vector<DatabaseFilter> filters(257);
    for (DatabaseFilter& f : filters) std::strcpy(f.columnName, "Score");
    EXPECT_FALSE(a.database.QueryTable(TABLE, "q", nullptr, 0, filters.data(), 257, nullptr, 0, a.server, false));
    // The limit itself is allowed: 257 filters are refused and 256 pass, and the reply awaited
    // next shows that the server takes them too.
    EXPECT_TRUE(a.database.QueryTable(TABLE, "q", nullptr, 0, filters.data(), 256, nullptr, 0, a.server, false));
    EXPECT_FALSE(a.WaitFor({ID_DATABASE_QUERY_REPLY}).empty());
}

TEST(LightweightDatabase, QueryReplyFraming)
{
    Server server;
    Client a;
    ASSERT_TRUE(a.Connect(server.port));
    ASSERT_TRUE(a.Update(3, {TextCell("Name", "A"), NumberCell("Score", 5)}));
    ASSERT_TRUE(a.Update(4, {TextCell("Name", "A")}));   // one row per system: refused
    EXPECT_FALSE(a.WaitFor({ID_DATABASE_ROW_NOT_OWNED}).empty());
    DatabaseFilter filter;
    std::strcpy(filter.columnName, "Score");
    // Row 3 has a Score of 5, so a filter for values above 4 must return exactly that row.
    filter.operation = Table::QF_GREATER_THAN;
    filter.cellValue.Set(4.0);
    const char* columns[] = {"Score"};
    ASSERT_TRUE(a.database.QueryTable(TABLE, "q", columns, 1, &filter, 1, nullptr, 0, a.server, false));
    const std::string reply = a.WaitFor({ID_DATABASE_QUERY_REPLY});
    // The fixed part is 1 identifier byte and four 32-bit fields, 1 + 4 * 4 = 17 bytes.
    ASSERT_GE(reply.size(), 17u);
    const auto* d = reinterpret_cast<const unsigned char*>(reply.data());
    // u32 tick, u32 rows, u32 low and high file time, then the table from byte 17.
    EXPECT_EQ((d[5] << 24) | (d[6] << 16) | (d[7] << 8) | d[8], 1);
    // The high word comes second on the wire. The low word is cast to uint32_t before it is
    // combined: the shifts work on int, and a set top bit would otherwise spread ones over the
    // high half.
    const uint64_t fileTime = (uint64_t((d[13] << 24) | (d[14] << 16) | (d[15] << 8) | d[16]) << 32) |
                              uint32_t((d[9] << 24) | (d[10] << 16) | (d[11] << 8) | d[12]);
    // After 2020-01-01 (132223104000000000) and before 2100.
    EXPECT_GT(fileTime, 132223104000000000ull);
    EXPECT_LT(fileTime, 157469184000000000ull);
    Table t;
    ASSERT_TRUE(TableSerializer::DeserializeTable(d + 17, reply.size() - 17, &t));
    ASSERT_EQ(t.GetColumnCount(), 1u);
    // The row keeps its id 3 in the reply, while Score, the only column asked for, becomes column
    // 0.
    EXPECT_EQ(t.GetCell(3, 0)->i, 5);
}
