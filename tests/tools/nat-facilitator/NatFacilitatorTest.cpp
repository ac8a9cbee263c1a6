// The nat-facilitator program and the availability check against it: free connections, the
// version refusal, silence, server lists; the NAT table's rows bound to their writers; notices
// relayed to the players of the same game only; the dropped-player notice.
#include <gtest/gtest.h>

#include "tests/engine/multiplayer/EngineTestSupport.h"
#include "tests/engine/multiplayer/LockedLogCapture.h"
#include "tests/tools/relay-host/RelayHostProcess.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/multiplayer/CCheckForAvailableConnectionsHelper.h"
#include "client/multiplayer/CQPL_NATDataHelper.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/multiplayer/MultiplayerMessages.h"
#include "platform/raknet/BitStream.h"
#include "platform/raknet/MessageIdentifiers.h"
#include "platform/raknet/RakClock.h"

using mp_test::WaitFor;
using relay_test::RelayHostProcess;
using RakNet::SystemAddress;

namespace {

struct Facilitator {
    explicit Facilitator(std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {BX_NAT_FACILITATOR, "--port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        process = std::make_unique<RelayHostProcess>(args);
        std::string guid;
        ready = process->Started() && process->Ready(port, guid);
    }
    std::unique_ptr<RelayHostProcess> process;
    unsigned port = 0;
    bool ready = false;
};

// A library engine as database client of the facilitator, recording what reaches it.
class Player : public IMPPacketHelper {
public:
    Player(unsigned port, int32_t playerID, int32_t titleID, int32_t gameID)
    {
        engine.SetName(u"TestPlayer");
        engine.SetPacketHandler(this);
        row.SetNumericByName("PlayerID", playerID);
        row.Player().TitleID = titleID;
        row.Player().GameID = gameID;
        started = engine.StartAsDatabaseClient("127.0.0.1", port) &&
                  WaitFor([this] { return engine.IsConnectedToServer(FALSE); }, [this] { engine.ProcessPackets(); });
    }
    void HandleEnginePacket(RakNet::Packet* packet) override
    {
        std::lock_guard lock(mutex);
        packets.emplace_back(packet->data, packet->data + packet->length);
    }
    // The whole row (again): the server may not yet count a system connected whose own side
    // already is, and drops what it sends meanwhile.
    void Publish()
    {
        row.SetAllCellsChanged(true);
        engine.UpdateDatabaseRecord(kNATTableName, kNATTablePassword, &row);
    }
    void SendNotice(uint8_t identifier, const std::vector<uint32_t>& fields)
    {
        RakNet::BitStream stream;
        stream.Write(static_cast<uint8_t>(RakNet::ID_TIMESTAMP));
        stream.Write(static_cast<uint64_t>(RakNet::GetTime()));
        stream.Write(identifier);
        for (uint32_t field : fields) stream.Write(field);
        engine.SendBitStream(stream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 2, engine.GetServerAddress(),
                             false, false);
    }
    // The received packets of one identifier (after the time stamp).
    std::vector<std::vector<uint8_t>> Received(uint8_t identifier)
    {
        std::lock_guard lock(mutex);
        std::vector<std::vector<uint8_t>> out;
        for (const auto& p : packets)
            if (p.size() >= 10 && p[0] == RakNet::ID_TIMESTAMP && p[9] == identifier) out.push_back(p);
        return out;
    }
    static uint32_t Field(const std::vector<uint8_t>& p, size_t offset)
    {
        return (uint32_t(p[offset]) << 24) | (uint32_t(p[offset + 1]) << 16) | (uint32_t(p[offset + 2]) << 8) |
               uint32_t(p[offset + 3]);
    }
    // The table as this player's query sees it: row ids.
    std::vector<int32_t> QueryRows()
    {
        engine.SetRowFactory(&CreateNATDataHelper);
        engine.SetGameListUpdated(FALSE);
        DataStructures::Table result;
        engine.QueryDatabaseTable(kNATTableName, "", 0, nullptr, &result);
        std::vector<int32_t> ids;
        if (!WaitFor([this] { return engine.IsGameListUpdated() != FALSE; }, [this] { engine.ProcessPackets(); }))
            return {-999};
        engine.LockGameList();
        for (IMPGameDataStruct* r : engine.GetGameList()) ids.push_back(r->GetRowId());
        engine.UnlockGameList();
        return ids;
    }

    CMultiplayerEngine engine;
    CQPL_NATDataHelper row;
    bool started = false;
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> packets;
};

TEST(NatFacilitator, AnswersTheVersionPingWithItsFreeConnections)
{
    Facilitator facilitator({"--max-connections", "7"});
    ASSERT_TRUE(facilitator.ready);
    EXPECT_EQ(GetAvailableConnections(u"127.0.0.1", facilitator.port), 7u);

    // A player connected takes one.
    Player one(facilitator.port, 1, 5, 9);
    ASSERT_TRUE(one.started);
    EXPECT_EQ(GetAvailableConnections(u"127.0.0.1", facilitator.port), 6u);
    EXPECT_FALSE(facilitator.process->WaitLine("Version ping from", 2000).empty());
}

TEST(NatFacilitator, AnotherVersionIsRefusedAtOnce)
{
    Facilitator facilitator({"--version", "9.9.9"});
    ASSERT_TRUE(facilitator.ready);
    CCheckForAvailableConnectionsHelper check(u"127.0.0.1", facilitator.port);
    EXPECT_EQ(check.Check(), 0u);
    EXPECT_TRUE(check.IsDone());
    EXPECT_TRUE(check.WasAnswered());   // refused, not timed out
    EXPECT_FALSE(facilitator.process->WaitLine("incompatible", 2000).empty());
}

TEST(NatFacilitator, SilenceTimesOut)
{
    mp_test::LockedLogCapture log;
    // A port nobody answers on: a socket of a plain peer that never reads its offline messages
    // would still answer, so take a facilitator's port after it has stopped.
    unsigned silent = 0;
    {
        Facilitator gone;
        ASSERT_TRUE(gone.ready);
        silent = gone.port;
        gone.process->Stop();
    }
    CCheckForAvailableConnectionsHelper check(u"127.0.0.1", silent);
    EXPECT_EQ(check.Check(), 0u);
    EXPECT_FALSE(check.WasAnswered());
    EXPECT_TRUE(log.Has("Recieved no response after ")) << log.Text();
    EXPECT_TRUE(log.Has(" ms. Timeout."));
}

TEST(NatFacilitator, ServerListChoosesAServerWithEnoughConnections)
{
    Facilitator small({"--max-connections", "5"});
    Facilitator twenty({"--max-connections", "20"});
    Facilitator thirty({"--max-connections", "30"});
    ASSERT_TRUE(small.ready && twenty.ready && thirty.ready);
    const std::vector<std::u16string> hosts = {u"127.0.0.1", u"127.0.0.1", u"127.0.0.1"};
    const std::vector<uint32_t> ports = {small.port, twenty.port, thirty.port};
    std::u16string host;
    uint32_t port = 0;
    ASSERT_EQ(FindServerWithAvailableConnections(hosts, ports, 10, host, port), 1);
    EXPECT_EQ(host, u"127.0.0.1");
    EXPECT_TRUE(port == twenty.port || port == thirty.port) << port;

    // Nobody has 31: nothing chosen (after the time-out).
    host.clear();
    CCheckForAvailableConnectionsHelper none(hosts, ports, 31);
    none.SetTimeoutMs(1500);
    EXPECT_EQ(none.Check(), 0u);

    // A required count of 0 sends nothing.
    CCheckForAvailableConnectionsHelper zero(hosts, ports, 0);
    EXPECT_EQ(zero.Check(), 0u);
    EXPECT_EQ(FindServerWithAvailableConnections(hosts, ports, 0, host, port), 0);
    EXPECT_EQ(small.process->CountLines("Version ping from"), 2u);   // the first two lists only
}

TEST(NatFacilitator, RowsBelongToTheirWriters)
{
    Facilitator facilitator;
    ASSERT_TRUE(facilitator.ready);
    Player a(facilitator.port, 11, 5, 9), b(facilitator.port, 12, 5, 9);
    ASSERT_TRUE(a.started && b.started);
    ASSERT_TRUE(WaitFor([&] {
        a.Publish();
        b.Publish();
        return b.QueryRows().size() == 2;
    }, {}, 5000));

    // B writes a row with A's id and asks to remove A's row: both refused.
    CQPL_NATDataHelper forged;
    forged.SetNumericByName("PlayerID", 11);
    forged.SetNumericByName("TitleID", 77);
    b.engine.UpdateDatabaseRecord(kNATTableName, kNATTablePassword, &forged);
    b.engine.RemoveDatabaseRecord(kNATTableName, kNATTablePassword, 11);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<int32_t> rows = a.QueryRows();
    EXPECT_EQ(rows.size(), 2u);
    a.engine.LockGameList();
    for (IMPGameDataStruct* row : a.engine.GetGameList()) {
        if (row->GetRowId() == 11) {
            EXPECT_EQ(row->GetNumericByName("TitleID"), 5);
        }
    }
    a.engine.UnlockGameList();

    // A removes its own row.
    a.engine.RemoveDatabaseRecord(kNATTableName, kNATTablePassword, 11);
    EXPECT_TRUE(WaitFor([&] { return b.QueryRows() == std::vector<int32_t>{12}; }, {}, 5000));
}

// A row the facilitator does not hold is made only from the whole row: changed cells alone (sent
// after the facilitator dropped the whole row) are refused, never a row without id or name.
TEST(NatFacilitator, ARowIsWholeOrAbsent)
{
    Facilitator facilitator;
    ASSERT_TRUE(facilitator.ready);
    Player a(facilitator.port, 31, 5, 9), b(facilitator.port, 32, 5, 9);
    ASSERT_TRUE(a.started && b.started);
    ASSERT_TRUE(WaitFor([&] {
        b.Publish();
        return b.QueryRows() == std::vector<int32_t>{32};
    }, {}, 5000));
    const auto refusals = [&] {
        std::lock_guard lock(a.mutex);
        return std::count_if(a.packets.begin(), a.packets.end(), [](const std::vector<uint8_t>& p) {
            return !p.empty() && p[0] == RakNet::ID_DATABASE_NOT_ALLOWED;
        });
    };
    const auto partial = [&] {
        a.row.SetAllCellsChanged(false);
        a.row.Player().ConnectionMode = 2;
        a.row.SetCellChanged(CQPL_NATDataHelper::ConnectionModeColumn, true);
        a.engine.UpdateDatabaseRecord(kNATTableName, kNATTablePassword, &a.row);
    };
    partial();
    EXPECT_TRUE(WaitFor([&] { return refusals() == 1; }, [&] { a.engine.ProcessPackets(); }, 5000));
    EXPECT_EQ(b.QueryRows(), std::vector<int32_t>{32});

    // The whole row makes it; changed cells then update it.
    ASSERT_TRUE(WaitFor([&] {
        a.Publish();
        return b.QueryRows().size() == 2;
    }, {}, 5000));
    partial();
    ASSERT_TRUE(WaitFor([&] {
        if (b.QueryRows().size() != 2) return false;
        b.engine.LockGameList();
        int32_t mode = -1, title = -1;
        for (IMPGameDataStruct* row : b.engine.GetGameList())
            if (row->GetRowId() == 31) {
                mode = row->GetNumericByName("ConnectionMode");
                title = row->GetNumericByName("TitleID");
            }
        b.engine.UnlockGameList();
        return mode == 2 && title == 5;
    }, {}, 5000));
    EXPECT_EQ(refusals(), 1);
}

TEST(NatFacilitator, NoticesReachThePlayersOfTheSameGame)
{
    Facilitator facilitator;
    ASSERT_TRUE(facilitator.ready);
    Player a(facilitator.port, 21, 5, 9), b(facilitator.port, 22, 5, 9), c(facilitator.port, 23, 5, 10);
    ASSERT_TRUE(a.started && b.started && c.started);
    ASSERT_TRUE(WaitFor([&] {
        for (Player* p : {&a, &b, &c}) p->Publish();
        return c.QueryRows().size() == 3;
    }, {}, 5000));
    auto pumpAll = [&] {
        for (Player* p : {&a, &b, &c}) p->engine.ProcessPackets();
    };

    // A's quit (after its row is gone, as a stop sends it) reaches B, not C.
    a.engine.RemoveDatabaseRecord(kNATTableName, kNATTablePassword, 21);
    a.SendNotice(MP_MSG_PLAYER_QUIT, {5, 9, 21});
    ASSERT_TRUE(WaitFor([&] { return b.Received(MP_MSG_PLAYER_QUIT).size() == 1; }, pumpAll, 5000));
    const std::vector<uint8_t> quit = b.Received(MP_MSG_PLAYER_QUIT)[0];
    ASSERT_EQ(quit.size(), 22u);
    EXPECT_EQ(Player::Field(quit, 10), 5u);
    EXPECT_EQ(Player::Field(quit, 14), 9u);
    EXPECT_EQ(Player::Field(quit, 18), 21u);

    // A kick names its game after the player and the action; a notice for another game than
    // the sender's own is dropped.
    b.SendNotice(MP_MSG_PLAYER_KICKED, {23, 1, 5, 9});
    b.SendNotice(MP_MSG_GAME_CANCELLED, {5, 10, 22});
    ASSERT_TRUE(WaitFor([&] { return a.Received(MP_MSG_PLAYER_KICKED).size() == 1; }, pumpAll, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pumpAll();
    EXPECT_TRUE(c.Received(MP_MSG_PLAYER_QUIT).empty());
    EXPECT_TRUE(c.Received(MP_MSG_PLAYER_KICKED).empty());
    EXPECT_TRUE(c.Received(MP_MSG_GAME_CANCELLED).empty());
    EXPECT_FALSE(facilitator.process->WaitLine("not its game: not relayed", 2000).empty());

    // A failed traversal: a guest naming itself hears its own notice back (it ends its session
    // on it) and so does the rest of its game; one naming another player reaches only the others.
    b.SendNotice(MP_MSG_NAT_FAILED, {5, 9, 22, 0x80FFFFFEu});
    ASSERT_TRUE(WaitFor([&] { return a.Received(MP_MSG_NAT_FAILED).size() == 1 && b.Received(MP_MSG_NAT_FAILED).size() == 1; },
                        pumpAll, 5000));
    EXPECT_EQ(Player::Field(b.Received(MP_MSG_NAT_FAILED)[0], 18), 22u);
    a.SendNotice(MP_MSG_NAT_FAILED, {5, 9, 22, 0x80FFFFFEu});
    ASSERT_TRUE(WaitFor([&] { return b.Received(MP_MSG_NAT_FAILED).size() == 2; }, pumpAll, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pumpAll();
    EXPECT_EQ(a.Received(MP_MSG_NAT_FAILED).size(), 1u);
    EXPECT_TRUE(c.Received(MP_MSG_NAT_FAILED).empty());

    // B's connection ends without a notice: A hears of it with B's ids from byte 10; C does not.
    b.engine.Shutdown(TRUE);
    ASSERT_TRUE(WaitFor([&] { return a.Received(MP_MSG_PLAYER_DISCONNECTED_FROM_NAT_FACILITATOR).size() == 1; },
                        pumpAll, 5000));
    const std::vector<uint8_t> dropped = a.Received(MP_MSG_PLAYER_DISCONNECTED_FROM_NAT_FACILITATOR)[0];
    ASSERT_EQ(dropped.size(), 22u);
    EXPECT_EQ(Player::Field(dropped, 10), 5u);
    EXPECT_EQ(Player::Field(dropped, 14), 9u);
    EXPECT_EQ(Player::Field(dropped, 18), 22u);
    EXPECT_TRUE(c.Received(MP_MSG_PLAYER_DISCONNECTED_FROM_NAT_FACILITATOR).empty());
    // Its row went with it.
    EXPECT_TRUE(WaitFor([&] { return a.QueryRows() == std::vector<int32_t>{23}; }, {}, 5000));

    // A quit player's later disconnection says nothing more.
    a.engine.Shutdown(TRUE);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    c.engine.ProcessPackets();
    EXPECT_TRUE(c.Received(MP_MSG_PLAYER_DISCONNECTED_FROM_NAT_FACILITATOR).empty());
    EXPECT_EQ(facilitator.process->Stop(), 0);
}

} // namespace
