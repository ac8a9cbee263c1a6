// The engine's packet pass, network thread and delivery; its messages as they travel between two
// engines; the game table between a database server and its clients; the LAN engine.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <memory>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/GameTableDescription.h"
#include "engine/multiplayer/LANMultiplayerEngineHolder.h"
#include "platform/raknet/LightweightDatabaseServer.h"
#include "platform/raknet/PacketLogger.h"
#include "platform/raknet/RakPeer.h"
#include "tests/engine/multiplayer/EngineTestSupport.h"

using mp_test::Inject;
using mp_test::LogCapture;
using mp_test::Stamped;
using mp_test::WaitFor;

namespace {

struct Received {
    std::vector<std::vector<uint8_t>> packets;
    // Entry i describes the packet at packets[i]; Record appends to both under one lock, so the
    // indexes stay in step.
    std::vector<MultiplayerPacket> meta;
};
Received* g_received = nullptr;
std::mutex g_receivedLock;   // a network thread of mode 1 delivers on its own thread

// Serves as a plain function callback, so it reaches the current test's storage through
// g_received. With no storage set it returns 0 and records nothing.
int Record(const MultiplayerPacket* packet)
{
    std::lock_guard<std::mutex> guard(g_receivedLock);
    if (!g_received) return 0;
    g_received->packets.emplace_back(packet->data, packet->data + packet->length);
    g_received->meta.push_back(*packet);
    // The bytes were copied above. Clearing the pointer in the stored copy keeps a later check
    // from reading through an address whose lifetime nobody here controls.
    g_received->meta.back().data = nullptr;
    return 1;
}

// Adds each comparison as 0 or 1. Unlike Record it takes no lock, so a test with a mode 1 network
// thread must guard its own access to the recording.
size_t CountId(const Received& r, uint8_t id)
{
    size_t n = 0;
    for (const auto& p : r.packets) n += GetMessageIdentifier(p.data(), p.size(), nullptr) == id;
    return n;
}

std::vector<uint8_t> Ids(const Received& r)
{
    std::vector<uint8_t> ids;
    for (const auto& p : r.packets) ids.push_back(GetMessageIdentifier(p.data(), p.size(), nullptr));
    return ids;
}

class EnginePackets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are global to the process. The whole structure is saved because the ports
        // are overwritten next, and TearDown puts it back for whatever test follows.
        saved = GetMultiplayerEngineSettings();
        GetMultiplayerEngineSettings().serverPort = mp_test::FreeUdpPort();
        GetMultiplayerEngineSettings().databasePort = mp_test::FreeUdpPort();
        g_received = &received;
    }
    void TearDown() override
    {
        // The recording is a member of the fixture and dies with it, so the global pointer must
        // not outlive this test.
        g_received = nullptr;
        GetMultiplayerEngineSettings() = saved;
    }
    // A host (server role) and a guest client connected to it, both with recorded servers.
    void Connect(CMultiplayerEngine& host, CMultiplayerEngine& guest)
    {
        // A failed ASSERT in this helper leaves only the helper. The calling test carries on, so
        // its later expectations fail as well.
        MultiplayerStartupSettings settings;
        settings.role = MultiplayerStartupSettings::Server;
        settings.maximumConnections = 4;
        ASSERT_TRUE(host.Startup(&settings));
        ASSERT_TRUE(guest.StartAsClient("127.0.0.1", GetMultiplayerEngineSettings().serverPort));
        // Both ends must agree: the guest knows its server and the host counts one connection.
        // Both engines are pumped in the same step because each side has to process the other's
        // part of the handshake.
        ASSERT_TRUE(WaitFor([&] { return guest.IsConnectedToServer(FALSE) && host.GetPeer()->NumberOfConnections() == 1; },
                            [&] { host.ProcessPackets(); guest.ProcessPackets(); }));
    }
    MultiplayerEngineSettings saved;
    Received received;
};

TEST_F(EnginePackets, OnlyTheLastOfThreeQueryRepliesIsHandledAndOthersKeepTheirOrder)
{
    LogCapture log;
    CMultiplayerEngine engine;
    engine.SetPacketCallback(&Record);
    ASSERT_TRUE(engine.StartAsClient("", 0));
    // Builds a reply of 25 bytes: one for the id and six 32-bit numbers, the first being the tick.
    // BitStream writes numbers high byte first, so a tick of 3 is stored as 0, 0, 0, 3 in bytes 1
    // to 4.
    auto reply = [](uint32_t tick) {
        RakNet::BitStream s;
        s.Write(uint8_t(RakNet::ID_DATABASE_QUERY_REPLY));
        s.Write(tick);
        s.Write(uint32_t(0));
        s.Write(uint32_t(0));
        s.Write(uint32_t(0));
        s.Write(uint32_t(0));   // no columns
        s.Write(uint32_t(0));   // no rows
        return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
    };
    Inject(engine, reply(1));
    Inject(engine, Stamped(140));
    Inject(engine, reply(2));
    Inject(engine, Stamped(141));
    Inject(engine, reply(3));
    engine.ProcessPackets();
    // The surviving reply is handled ahead of 140 and 141, although it was injected last. Byte 4
    // is the low byte of its tick, which tells it apart from replies 1 and 2.
    EXPECT_EQ(Ids(received), (std::vector<uint8_t>{76, 140, 141}));
    EXPECT_EQ(received.packets[0][4], 3);   // the newest
    EXPECT_EQ(log.Count("ID_DATABASE_QUERY_REPLY RECIEVED"), 1u);
}

TEST_F(EnginePackets, ShutdownRequestedOnTheThirdOfFivePacketsEndsThePassAndRestarts)
{
    // The callback is a lambda without captures, as a function pointer requires, so what it uses
    // has to be static. The counter is set to zero separately because a static keeps its value
    // when the test runs again in the same process.
    static CMultiplayerEngine* engine = nullptr;
    static int handled = 0;
    handled = 0;
    CMultiplayerEngine e;
    engine = &e;
    e.SetPacketCallback([](const MultiplayerPacket*) {
        // The request is made from inside delivery, while packets four and five are still queued.
        // The pass ends after this packet, and with TRUE, TRUE the engine is running again when
        // ProcessPackets returns; with FALSE, FALSE further down it stays stopped.
        if (++handled == 3) engine->RequestShutdown(TRUE, TRUE);
        return 1;
    });
    ASSERT_TRUE(e.StartAsClient("", 0));
    // Taken as text before the restart, so that a different value afterwards proves the peer was
    // replaced and not merely kept running.
    const std::string guid = e.GetOwnGuidText();
    for (uint8_t i = 0; i < 5; ++i) Inject(e, Stamped(140 + i));
    e.ProcessPackets();
    EXPECT_EQ(handled, 3);
    EXPECT_TRUE(e.IsStarted());
    EXPECT_NE(e.GetOwnGuidText(), guid);   // a new peer
    e.ProcessPackets();
    EXPECT_EQ(handled, 3);                 // four and five went with the old peer
    e.RequestShutdown(FALSE, FALSE);
    e.ProcessPackets();
    EXPECT_FALSE(e.IsStarted());
}

TEST_F(EnginePackets, DeliveryPrefersHandlerThenCallbackThenDataCallback)
{
    // Declared before the engine, so it is destroyed after it and the handler pointer given to the
    // engine stays valid for the engine's whole life.
    struct Helper : IMPPacketHelper {
        int count = 0;
        void HandleEnginePacket(RakNet::Packet*) override { ++count; }
    } helper;
    static int dataCalls = 0;
    dataCalls = 0;
    CMultiplayerEngine engine;
    ASSERT_TRUE(engine.StartAsClient("", 0));
    Inject(engine, {});                      // length 0: nobody
    engine.SetDataCallback([](int32_t, BOOL, uint8_t, const uint8_t*, uint32_t) { return ++dataCalls; });
    // An empty packet again, this time with a receiver in place. One pass then sees two empty
    // packets and one of id 150, and a count of 1 shows that neither empty one was delivered.
    Inject(engine, {});
    Inject(engine, Stamped(150));
    engine.ProcessPackets();
    EXPECT_EQ(dataCalls, 1);
    engine.SetPacketCallback(&Record);
    Inject(engine, Stamped(150));
    engine.ProcessPackets();
    EXPECT_EQ(received.packets.size(), 1u);
    // Receivers are added without removing the earlier ones. The unchanged counts of the callback
    // and the data callback therefore show that the handler takes the packet alone, rather than
    // being first in a chain.
    engine.SetPacketHandler(&helper);
    Inject(engine, Stamped(150));
    engine.ProcessPackets();
    EXPECT_EQ(helper.count, 1);
    EXPECT_EQ(received.packets.size(), 1u);
    EXPECT_EQ(dataCalls, 1);
}

TEST_F(EnginePackets, LoopbackGameDataArrivesWithNothingConnectedInEveryThreadMode)
{
    for (int mode : {-1, 0, 1}) {
        // Each mode starts from an empty recording, since the checks below look at index 0. The
        // engine of the previous round has already been destroyed at the end of its scope.
        received = Received();
        CMultiplayerEngine engine;
        engine.SetPacketCallback(&Record);
        // The value -1 stands for a run without EnableNetworkThread, so the loop covers the
        // engine's default as well as modes 0 and 1.
        if (mode >= 0) engine.EnableNetworkThread(mode);
        ASSERT_TRUE(engine.StartAsClient("", 0));
        EXPECT_TRUE(engine.SendGameData("abc", 3, 2, TRUE, 1));
        // Mode 1 handles on its own thread: the owner only waits.
        ASSERT_TRUE(WaitFor([&] {
            std::lock_guard<std::mutex> guard(g_receivedLock);
            return !received.packets.empty();
        }, [&] { if (mode != 1) engine.ProcessPackets(); })) << mode;
        // In mode 1 the recording is filled from another thread. The engine is shut down first
        // because the checks below read the recording without the lock.
        if (mode == 1) engine.Shutdown(TRUE);
        // The body is the id 109, the length 3 as four bytes high byte first, and the three
        // characters, 8 bytes in all. A prefix of 9 bytes stands before it, the byte 25 and eight
        // more, so the packet has 17.
        const std::vector<uint8_t> body = {109, 0, 0, 0, 3, 'a', 'b', 'c'};
        const auto& p = received.packets[0];
        ASSERT_EQ(p.size(), 9 + body.size());
        EXPECT_EQ(p[0], 25);
        EXPECT_EQ(std::vector<uint8_t>(p.begin() + 9, p.end()), body);
        // A looped packet comes from no connected system, so it carries 65535 instead of a real
        // slot such as 0.
        EXPECT_EQ(received.meta[0].systemSlot, 65535);
    }
}

TEST_F(EnginePackets, QueuedModeUnderConcurrentTraffic)
{
    CMultiplayerEngine host, guest;
    host.EnableNetworkThread(0);
    guest.EnableNetworkThread(0);
    guest.SetPacketCallback(&Record);
    Connect(host, guest);
    // Drops what the handshake delivered, so that the count and the last metadata entry concern
    // traffic sent from here on.
    received = Received();
    for (uint32_t i = 0; i < 200; ++i) ASSERT_TRUE(host.SendGameData(&i, sizeof i, 1, FALSE, 2));
    ASSERT_TRUE(WaitFor([&] { return CountId(received, 109) >= 200; },
                        [&] { guest.ProcessPackets(); host.ProcessPackets(); }));
    uint32_t expected = 0;
    for (const auto& p : received.packets) {
        if (GetMessageIdentifier(p.data(), p.size(), nullptr) != 109) continue;
        uint32_t value;
        // The payload starts at 14: 9 bytes of prefix, 1 of id and 4 of length. The sender passed
        // the raw memory of its counter, so the value is copied back as it is, without the byte
        // swap the length would need.
        std::memcpy(&value, p.data() + 14, 4);
        // Comparing with a running counter catches loss, duplicates and reordering together. If
        // value 7 were missing, 8 would meet an expected 7 and each later comparison would be off
        // too.
        EXPECT_EQ(value, expected++);
    }
    EXPECT_EQ(expected, 200u);
    EXPECT_TRUE(received.meta.back().fromHost);
    EXPECT_EQ(received.meta.back().senderAddress, guest.GetServerAddress());
}

// What the engine sends, as the receiving engine gets it: layouts, channels and reliability.
class ChannelRecorder : public RakNet::PacketLogger {
public:
    void OnReliabilityLayerPacket(const RakNet::ReliabilityMessage& m, bool sent) override
    {
        // 80 bits are 10 bytes, the least for which data[9] exists. That byte is the message id
        // behind the 9-byte prefix. Received messages are skipped because only the host's choice
        // of channel is of interest.
        if (!sent || m.bitLength < 80) return;
        // The hook can run on the peer's own network thread, while the map belongs to the test.
        std::lock_guard<std::mutex> guard(lock);
        channels[m.data[9]] = {m.orderingChannel, m.reliability};
    }
    std::mutex lock;
    std::map<uint8_t, std::pair<uint8_t, uint8_t>> channels;
};

TEST_F(EnginePackets, MessagesTravelInTheirLayoutsOnTheirChannels)
{
    CMultiplayerEngine host, guest;
    guest.SetPacketCallback(&Record);
    static Received hostReceived;
    // Static for the sake of the captureless callback below, so it is emptied here in case an
    // earlier run left packets in it.
    hostReceived = Received();
    host.SetPacketCallback([](const MultiplayerPacket* p) {
        hostReceived.packets.emplace_back(p->data, p->data + p->length);
        return 1;
    });
    Connect(host, guest);
    ChannelRecorder recorder;
    // Attached after the connection is made, so the handshake's own messages do not reach the map.
    host.GetPeer()->AttachPlugin(&recorder);
    received = Received();
    // A count of 0 is refused before anything is sent; the same text with its real count of 2 goes
    // out.
    EXPECT_FALSE(host.SendLobbyChat("hi", 0));
    EXPECT_TRUE(host.SendLobbyChat("hi", 2));
    EXPECT_TRUE(host.SendGameChat("yo", 2, RakNet::UNASSIGNED_SYSTEM_ADDRESS));
    EXPECT_TRUE(host.SendEngineMessage(117, 1));
    EXPECT_TRUE(host.SendSimpleMessage(113, FALSE, FALSE, 1));
    EXPECT_TRUE(host.SendGameData("g", 1, 3, FALSE, 1));
    ASSERT_TRUE(WaitFor([&] {
        for (uint8_t id : {111, 112, 117, 113, 109})
            if (CountId(received, id) == 0) return false;
        return true;
    }, [&] { guest.ProcessPackets(); host.ProcessPackets(); }));
    // Detached before the map is read without the lock. It is also required for lifetime: the
    // recorder is declared after the host and so is destroyed before it.
    host.GetPeer()->DetachPlugin(&recorder);
    std::map<uint8_t, std::vector<uint8_t>> bodies;
    // Files each body under its id, with the 9-byte prefix and the id cut off. A later message
    // with the same id replaces an earlier one.
    for (const auto& p : received.packets)
        if (p.size() >= 10 && p[0] == 25) bodies[p[9]] = std::vector<uint8_t>(p.begin() + 10, p.end());
    EXPECT_EQ(bodies[111], (std::vector<uint8_t>{0, 0, 0, 2, 0, 0, 0, 2, 'h', 'i'}));
    EXPECT_EQ(bodies[112], (std::vector<uint8_t>{0, 0, 0, 2, 0, 0, 0, 2, 'y', 'o'}));
    EXPECT_EQ(bodies[117], (std::vector<uint8_t>{0, 0, 0, 1}));
    // The map's index operator would also yield an empty body for a message that never came. This
    // check means something only because the wait above has already seen id 113.
    EXPECT_EQ(bodies[113], std::vector<uint8_t>{});
    EXPECT_EQ(bodies[109], (std::vector<uint8_t>{0, 0, 0, 1, 'g'}));
    // Both kinds of chat share channel 6 and the two engine messages share channel 5, whereas game
    // data goes out on the channel its caller passed, here 3.
    const std::map<uint8_t, uint8_t> channel = {{111, 6}, {112, 6}, {117, 5}, {113, 5}, {109, 3}};
    for (auto [id, ch] : channel) {
        EXPECT_EQ(recorder.channels[id].first, ch) << int(id);
        EXPECT_EQ(recorder.channels[id].second, RakNet::RELIABLE_ORDERED) << int(id);
    }
    // A server gets no copy of its own chat; chat to one target always copies to the sender.
    const std::vector<uint8_t> hostIds = Ids(hostReceived);
    EXPECT_EQ(std::count(hostIds.begin(), hostIds.end(), 111), 0);
    hostReceived = Received();
    EXPECT_TRUE(host.SendGameChat("to", 2, host.GetPeer()->GetSystemAddressFromIndex(0)));
    // Only the host is pumped, because the sender's copy does not travel through the guest.
    ASSERT_TRUE(WaitFor([&] { return !hostReceived.packets.empty(); }, [&] { host.ProcessPackets(); }));
}

TEST_F(EnginePackets, ListeningEngineRelaysClientToClientOnlyToItsOwnSystems)
{
    LogCapture log;
    CMultiplayerEngine host, guest;
    guest.SetPacketCallback(&Record);
    Connect(host, guest);
    received = Received();
    const RakNet::SystemAddress guestAddress = host.GetPeer()->GetSystemAddressFromIndex(0);
    // Builds a message of id 106 that asks for another one to be passed on. Texts are preceded by
    // their 32-bit length, and the target is an address written as text.
    auto message = [](const std::string& target) {
        RakNet::BitStream s;
        s.Write(uint8_t(25));
        s.Write(uint64_t(5));
        s.Write(uint8_t(106));
        s.Write(uint32_t(0x1FA));
        s.Write(uint32_t(2));
        s.Write("ab", 2);
        s.Write(uint32_t(target.size()));
        s.Write(target.data(), target.size());
        s.Write(uint32_t(1));
        s.Write("z", 1);
        s.Write(uint32_t(1));
        s.Write(uint32_t(4));
        return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
    };
    Inject(host, message("10.9.9.9:7000"), guestAddress, 0);     // nobody of ours
    // The target is connected, but the sender has no slot here, so this one is dropped as well.
    // Together with the unknown target above that makes the two log lines; only the third message,
    // from slot 0, is relayed.
    Inject(host, message(guestAddress.ToString(true)), guestAddress, RakNet::UNASSIGNED_SYSTEM_INDEX);
    Inject(host, message(guestAddress.ToString(true)), guestAddress, 0);
    host.ProcessPackets();
    EXPECT_EQ(log.Count("dropped: no such system here"), 2u);
    ASSERT_TRUE(WaitFor([&] { return CountId(received, 0xFA) > 0; }, [&] { guest.ProcessPackets(); }));
    const auto& p = *std::find_if(received.packets.begin(), received.packets.end(),
                                  [](const std::vector<uint8_t>& q) { return GetMessageIdentifier(q.data(), q.size(), nullptr) == 0xFA; });
    // The relayed message keeps the prefix, then has 0xFA, the low byte of 0x1FA, and the two
    // texts with their lengths: 10 + 4 + 2 + 4 + 1 = 21 bytes. The target and the two closing
    // numbers are not passed on.
    ASSERT_EQ(p.size(), 10u + 4 + 2 + 4 + 1);
    EXPECT_EQ(p[9], 0xFA);
    EXPECT_EQ(std::vector<uint8_t>(p.begin() + 10, p.end()), (std::vector<uint8_t>{0, 0, 0, 2, 'a', 'b', 0, 0, 0, 1, 'z'}));
}

// --- Game table ----------------------------------------------------------------------------

TEST_F(EnginePackets, RowsOfDatabaseClientsReachTheServerAndEachFindsItsOwnRow)
{
    CMultiplayerEngine server;
    ASSERT_TRUE(server.StartAsDatabaseServer(8));
    GameTableDescription description;
    CJoinGameDataHelper columns;
    // The table takes its names and types from the same helper class that later fills the rows, so
    // rows and table cannot disagree about columns.
    DescribeGameDataTable(description, "BXGameDataTable", 16, columns.GetColumnNames(), columns.GetColumnTypes());
    server.AddDatabaseTable(description);
    // The game list consists of row objects made by this function. The server needs it as much as
    // the clients do, because it queries its own table below.
    server.SetRowFactory(&CreateJoinGameDataHelper);

    CMultiplayerEngine a, b;
    for (CMultiplayerEngine* e : {&a, &b}) {
        e->SetRowFactory(&CreateJoinGameDataHelper);
        ASSERT_TRUE(e->StartAsDatabaseClient("127.0.0.1", 0));
    }
    auto pump = [&] { server.ProcessPackets(); a.ProcessPackets(); b.ProcessPackets(); };
    ASSERT_TRUE(WaitFor([&] { return a.IsConnectedToServer(FALSE) && b.IsConnectedToServer(FALSE); }, pump));
    CJoinGameDataHelper rowA, rowB;
    rowA.SetStringByName("GameName", "Alpha");
    rowA.SetNumericByName("NumTurns", 41);
    rowB.SetStringByName("GameName", "Beta");
    a.UpdateDatabaseRecord("BXGameDataTable", "", &rowA);
    b.UpdateDatabaseRecord("BXGameDataTable", "", &rowB);
    // Checked before anything is pumped: the update writes the client's address into the caller's
    // row during the call itself.
    EXPECT_NE(rowA.GetAddressText()[0], '\0');
    // The rows arrive at their own pace, so each attempt repeats the query. Waiting for both here
    // matters, since b asks just once afterwards and could otherwise be answered with a single
    // row.
    ASSERT_TRUE(WaitFor([&] { return server.QueryDatabaseTable("BXGameDataTable", "", 0, nullptr, nullptr) &&
                                     server.GetGameList().size() == 2; }, pump));
    ASSERT_TRUE(b.QueryDatabaseTable("BXGameDataTable", "", 0, nullptr, nullptr));
    // On a client the query only sends the request. The list changes when the reply is processed,
    // which this flag reports.
    ASSERT_TRUE(WaitFor([&] { return b.IsGameListUpdated() != FALSE; }, pump));
    // The map below keeps raw pointers to the list's rows, so the lock is held until the last of
    // them has been used.
    b.LockGameList();
    ASSERT_EQ(b.GetGameList().size(), 2u);
    std::map<std::string, IMPGameDataStruct*> byName;
    for (IMPGameDataStruct* row : b.GetGameList()) byName[row->GetStringByName("GameName")] = row;
    EXPECT_EQ(byName["Alpha"]->GetNumericByName("NumTurns"), 41);
    EXPECT_EQ(b.GetOwnRowId(), byName["Beta"]->GetRowId());
    EXPECT_EQ(byName["Beta"]->GetSystemAddress(), b.GetInternalAddress());
    EXPECT_FALSE(std::string(byName["Alpha"]->GetGuidText()).empty());
    b.UnlockGameList();

    // A filter that does not fit its column fails the query rather than widening it.
    LogCapture log;
    RakNet::DatabaseFilter filter;
    // GameName is a text column, so declaring the filter numeric makes the types disagree. With
    // the type and value corrected below, the same filter object finds one of the two rows.
    std::strcpy(filter.columnName, "GameName");
    filter.columnType = DataStructures::Table::NUMERIC;
    filter.cellValue.Set(1);
    EXPECT_FALSE(server.QueryDatabaseTable("BXGameDataTable", "", 1, &filter, nullptr));
    EXPECT_TRUE(log.Has("does not match the table"));
    filter.columnType = DataStructures::Table::STRING;
    filter.cellValue.Set("Alpha");
    DataStructures::Table result;
    EXPECT_TRUE(server.QueryDatabaseTable("BXGameDataTable", "", 1, &filter, &result));
    EXPECT_EQ(result.GetRowCount(), 1u);

    // A server ignores a row without an id; a client's shut-down removes its row.
    CJoinGameDataHelper orphan;
    server.UpdateDatabaseRecord("BXGameDataTable", "", &orphan);
    a.Shutdown(TRUE);
    // With a gone only Beta is left. Had the orphan been accepted, the count would remain at 2 and
    // this wait would run out.
    ASSERT_TRUE(WaitFor([&] { server.QueryDatabaseTable("BXGameDataTable", "", 0, nullptr, nullptr);
                              return server.GetGameList().size() == 1; }, pump));
}

TEST_F(EnginePackets, QueryRepliesOfAnyShapeLeaveTheListAsItWas)
{
    CMultiplayerEngine engine;
    engine.SetRowFactory(&CreateJoinGameDataHelper);
    ASSERT_TRUE(engine.StartAsClient("", 0));
    // The first two stop before the header is complete. The third has 0xFFFFFFFF where the reply
    // built in the first test carries its column count, with no column data behind it.
    const std::vector<std::vector<uint8_t>> replies = {
        {76}, {76, 0, 0, 0, 1}, {76, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}};
    for (const auto& r : replies) EXPECT_FALSE(engine.ReadQueryReply(r.data(), r.size()));
    EXPECT_TRUE(engine.GetGameList().empty());

    // System cells of the wrong size are left out; other cells still fill the row.
    DataStructures::Table table;
    table.AddColumn("__SystemAddress", DataStructures::Table::BINARY);
    table.AddColumn("__SystemGuid", DataStructures::Table::BINARY);
    table.AddColumn("GameName", DataStructures::Table::STRING);
    table.AddColumn("NumTurns", DataStructures::Table::NUMERIC);
    table.AddColumn("Unknown", DataStructures::Table::STRING);
    // The row gets id 4 and has five cells, of which cell 3, NumTurns, is left unset on purpose.
    DataStructures::Table::Row* row = table.AddRow(4);
    // The length is given explicitly because the value contains zero bytes, and 3 bytes are too
    // few for an address. The row must come out with its address unassigned.
    row->cells[0].Set("\x7F\0\0", 3);
    row->cells[1].Set("0123456789", 10);
    row->cells[2].Set("");
    row->cells[4].Set("x");
    engine.RebuildGameList(table);
    ASSERT_EQ(engine.GetGameList().size(), 1u);
    IMPGameDataStruct* r = engine.GetGameList()[0];
    EXPECT_EQ(r->GetRowId(), 4);
    EXPECT_FALSE(r->GetSystemAddress().IsAssigned());
    EXPECT_STREQ(r->GetGuidText(), "");
    EXPECT_STREQ(r->GetStringByName("GameName"), "");
    EXPECT_EQ(r->GetNumericByName("NumTurns"), 0);   // a numeric cell is always passed
    // Neither system cell was usable, so no row can be recognised as the engine's own and the id
    // is -1.
    EXPECT_EQ(engine.GetOwnRowId(), -1);
}

// --- LAN engine ----------------------------------------------------------------------------

TEST_F(EnginePackets, LanHolderPublishesItsTableAndRelaysChatOnce)
{
    EXPECT_EQ(OnLANEngineData(0, FALSE, 111, nullptr, 0), 0);   // no holder yet
    // Held by pointer so that the test can destroy it before the end and look at what remains
    // registered.
    auto holder = std::make_unique<LANMultiplayerEngineHolder>();
    CMultiplayerEngine* lan = holder->GetEngine();
    ASSERT_NE(lan, nullptr);
    EXPECT_STREQ(lan->GetName(), "LANMultiplayerEngine");
    ASSERT_TRUE(lan->IsListening());
    ASSERT_EQ(lan->GetDatabaseServer()->GetTableCount(), 1u);

    CMultiplayerEngine guest;
    guest.SetPacketCallback(&Record);
    ASSERT_TRUE(guest.StartAsDatabaseClient("127.0.0.1", 0));
    ASSERT_TRUE(WaitFor([&] { return guest.IsConnectedToServer(FALSE) != FALSE; },
                        [&] { lan->ProcessPackets(); guest.ProcessPackets(); }));
    received = Received();
    EXPECT_TRUE(guest.SendLobbyChat("hello", 5));
    // A second message, of id 110, follows the chat on the same ordered channel. One chat is
    // expected back in total, so this one must not come back as another.
    RakNet::BitStream lobby;
    lobby.Write(uint8_t(25));
    lobby.Write(uint64_t(0));
    lobby.Write(uint8_t(110));
    lobby.Write(uint32_t(2));
    lobby.Write("zz", 2);
    guest.SendBitStream(lobby, RakNet::MEDIUM_PRIORITY, RakNet::RELIABLE_ORDERED, 6, guest.GetServerAddress(), false, false);
    ASSERT_TRUE(WaitFor([&] { const auto ids = Ids(received); return std::count(ids.begin(), ids.end(), 111) > 0; },
                        [&] { lan->ProcessPackets(); guest.ProcessPackets(); }));
    // Fifty rounds with 2 ms of sleep give a second copy at least 100 ms to turn up. Counting
    // straight after the first arrival could miss it.
    for (int i = 0; i < 50; ++i) {
        lan->ProcessPackets();
        guest.ProcessPackets();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Once: the client does not send it back (other packets, such as a late acceptance, may come).
    std::vector<std::vector<uint8_t>> chats;
    for (const auto& packet : received.packets)
        if (GetMessageIdentifier(packet.data(), packet.size(), nullptr) == MP_MSG_LOBBY_CHAT_MSG) chats.push_back(packet);
    ASSERT_EQ(chats.size(), 1u);
    const auto& p = chats[0];
    EXPECT_EQ(std::vector<uint8_t>(p.begin() + 9, p.end()), (std::vector<uint8_t>{111, 0, 0, 0, 5, 0, 0, 0, 5, 'h', 'e', 'l', 'l', 'o'}));
    // Destroys the LAN engine too, so the lan pointer must not be used from here on.
    holder.reset();
    EXPECT_EQ(GetRegisteredLANEngine(), nullptr);
    // The call at the top passed no data. This one passes a real chat packet, so the 0 comes from
    // the absent holder and not from an empty message.
    EXPECT_EQ(OnLANEngineData(0, FALSE, 111, p.data(), static_cast<uint32_t>(p.size())), 0);
}

} // namespace
