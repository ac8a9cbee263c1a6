// The client's side of the game's player connections: the reset of the current game, the check
// and removal of unconnected players, the connection data the connectivity side reports, and
// the announcement of a new peer, with the connectivity stand-ins recording what they are asked.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "GameConnectivityStandIn.h"
#include "SessionFixture.h"
#include "client/multiplayer/ConnectionCallbacks.h"
#include "client/api/Norvask.h"
#include "client/multiplayer/PlayerDataUpdatedCallback.h"
#include "engine/foundation/DebugLog.h"

using namespace clienttest;

namespace {

// Every time-stamped log line while it lives.
class LogCapture {
public:
    // Sends the console echo into a string stream, which Has then searches. The stream is set
    // before the echo is switched on, so no line goes to the real console.
    LogCapture()
    {
        SetDebugLogPath("");
        SetConsoleEchoStream(&m_stream);
        SetConsoleDebugEcho(true);
    }
    // Undoes the constructor in reverse. The echo must let go of m_stream before the member is
    // destroyed, or later log lines would be written to a dead stream.
    ~LogCapture()
    {
        SetConsoleDebugEcho(false);
        SetConsoleEchoStream(nullptr);
        SetDebugLogPath(static_cast<const char*>(nullptr));
    }
    bool Has(const std::string& text) const { return m_stream.str().find(text) != std::string::npos; }

private:
    std::ostringstream m_stream;
};

// Globals, because the callbacks are plain function pointers and have nowhere to carry a test's
// own state.
std::vector<uint32_t> g_reasons;
void RecordReason(uint32_t reason) { g_reasons.push_back(reason); }

std::vector<uint32_t> g_asked;
// Plays the application: it says that player 20 is already connected in the game and 23 is not, so
// both branches of ConnectPlayers are taken in one run.
int32_t ConnectedAnswer(uint32_t playerID, const char16_t*, uint32_t, uint32_t)
{
    g_asked.push_back(playerID);
    return playerID == 20 ? 1 : 0;
}

PlayerConnectionData Entry(int32_t id, const char16_t* ip, int32_t port, bool connected)
{
    PlayerConnectionData c;
    c.PlayerID = id;
    c.SetAddress(ip, port);
    c.SetSystemGUID(u"guid");
    c.SetConnectionStatus(connected ? 1 : 0);
    return c;
}

class Connections : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        GameConnectivity().Reset();
        g_reasons.clear();
        g_asked.clear();
    }
    // The user (12) as character and game player, and game players of the given ids.
    CQPL_PlayerData& Arrange(const std::vector<int32_t>& others)
    {
        auto record = std::make_unique<CQPL_PlayerData>(12);
        record->PlayerName = u"Harriet";
        // The reference stays good after the move below, because moving a unique_ptr does not move
        // the record it owns. It ends when the character list is rebuilt.
        CQPL_PlayerData& me = *record;
        client->Characters().push_back(std::move(record));
        client->SetPlayerID(12);
        // Called for its effect: looking up the user's ID puts the user into the game, which is
        // why the result is dropped.
        client->FindGamePlayer(12);
        for (int32_t id : others) {
            CQPL_PlayerData p(id);
            // The name is P and the last digit of the ID, so 21 is "P1", the name the log check
            // looks for.
            p.PlayerName = u"P" + std::u16string(1, static_cast<char16_t>(u'0' + id % 10));
            client->CurrentGame().AddPlayer(p);
        }
        return me;
    }
};

TEST_F(Connections, ResetKeepsOrDropsTheGameButAlwaysClearsThePerGameValues)
{
    for (int keep : {1, 0}) {
        SCOPED_TRACE(keep);
        client = MakeClient(service, dir);
        // Dropping the game asks the service for the player again, which needs a session; keeping
        // it sends nothing, so an arranged client will do.
        if (!keep)
            LogIn();
        CQPL_PlayerData& me = keep ? Arrange({20}) : client->FindCharacterById(client->GetPlayerID());
        ASSERT_TRUE(me.HasIdentity());
        client->FindGamePlayer(me.PlayerID);
        client->CurrentGame().GameID = 600;
        me.TeamScore = 5;
        me.TournamentID = 3;
        me.MMStatus = 2;
        me.FavorPointsEarnedInGame = 9;
        me.AddOrUpdateConnection(Entry(20, u"203.0.113.20", 6220, true));
        client->SetGameStarted(1);
        client->SetQuickStartQueued(1);
        // Empties the request log, so the operations checked below are those of the reset and not
        // those of the login.
        service.requestLog(true);

        client->ResetCurrentGame(keep);
        // Looked up again, because the reset without keep replaces the character records and the
        // earlier reference would dangle.
        CQPL_PlayerData& after = client->FindCharacterById(client->GetPlayerID());
        EXPECT_EQ(after.TeamScore, 0);
        EXPECT_EQ(after.TournamentID, 0);
        EXPECT_EQ(after.MMStatus, 0);
        EXPECT_EQ(after.FavorPointsEarnedInGame, 0);
        EXPECT_EQ(client->IsGameStarted(), 0);
        EXPECT_EQ(client->IsQueued(), 0);
        if (keep) {
            EXPECT_EQ(after.GetConnectionCount(), 1u);
            EXPECT_EQ(client->CurrentGame().GameID, 600);
            EXPECT_TRUE(Operations(service).empty());
        } else {
            EXPECT_EQ(client->CurrentGame().GameID, 0);
            EXPECT_EQ(client->CurrentGame().GetPlayerCount(), 0u);
            EXPECT_EQ(Operations(service), std::vector<std::string>{"GetPlayerInfo"});
            // The refresh made new records; the user's is found again and holds no connections.
            EXPECT_EQ(after.GetConnectionCount(), 0u);
            EXPECT_EQ(after.PlayerName, u"Harriet");
        }
    }
}

TEST_F(Connections, ConnectPlayersRemovesTheUnconnectedHumansAndReports)
{
    for (bool ownCallback : {true, false}) {
        SCOPED_TRACE(ownCallback);
        client = MakeClient(service, dir);
        GameConnectivity().Reset();
        g_reasons.clear();
        g_asked.clear();
        Arrange({20, 21, 23});
        // The AI player has no connection either, but it must stay: removal is for human players.
        CQPL_PlayerData ai(22);
        ai.PlayerName = u"Bot";
        ai.AIPlayer = 1;
        client->UpsertAIPlayer(ai, 1);
        // 20 and 23 get connected entries and 21 gets none, so of the five players (12, 20, 21,
        // 22, 23) just 21 goes and four remain.
        client->FindGamePlayer(12).AddOrUpdateConnection(Entry(20, u"203.0.113.20", 6220, true));
        client->FindGamePlayer(12).AddOrUpdateConnection(Entry(23, u"203.0.113.23", 6223, true));
        // The callback slot is the library's, not the client's.
        ClearPlayerDataUpdatedCallback();
        if (ownCallback)
            QPLSetOnPlayerDataUpdatedCallback(RecordReason);
        // The application's answer, through the export.
        ClearConnectionCallbacks();
        QPLSetIsConnectedCallbackW(ConnectedAnswer);

        // Must exist before the call, as it collects the lines written during its life.
        LogCapture log;
        client->ConnectPlayers();
        const CQPL_GameData& game = client->CurrentGame();
        EXPECT_EQ(game.GetPlayerCount(), 4u);
        EXPECT_FALSE(client->FindGamePlayer(21).HasIdentity());
        EXPECT_TRUE(client->FindGamePlayer(22).HasIdentity());
        EXPECT_TRUE(log.Has("ConnectPlayers: marking player P1 for removal because they are not connected."));
        // Still 5 here, because this line is written before the removal; the count of 4 comes in
        // the later line.
        EXPECT_TRUE(log.Has("RemoveDisconnectedPlayers: num of players: 5 at "));
        EXPECT_TRUE(log.Has("QPLOnPlayerDataUpdatedCallback"));
        EXPECT_TRUE(log.Has("ConnectPlayers: num of players: 4"));
        EXPECT_TRUE(log.Has("ConnectPlayers: QPLIsConnectedCallback says that player ID 20 is already connected in-game"));
        EXPECT_TRUE(log.Has("Now connected to player ID 23 at 203.0.113.23:6223"));
        // The application is asked about the connected peers alone: not about the user, the AI
        // player or the player just removed.
        EXPECT_EQ(g_asked, (std::vector<uint32_t>{20, 23}));
        if (ownCallback) {
            // One report with reason 71 goes to the application's callback. Without a callback the
            // default handler gets the call instead, and the two are never both called.
            EXPECT_EQ(g_reasons, std::vector<uint32_t>{71});
            EXPECT_EQ(GameConnectivity().defaultHandlerCalls.load(), 0);
        } else {
            EXPECT_TRUE(g_reasons.empty());
            EXPECT_EQ(GameConnectivity().defaultHandlerCalls.load(), 1);
        }
        // Nothing left to remove: no report.
        client->RemoveDisconnectedPlayers();
        // The sum covers both ways of reporting, so one check serves both passes: it must still be
        // 1 after a removal that found nobody.
        EXPECT_EQ(g_reasons.size() + static_cast<size_t>(GameConnectivity().defaultHandlerCalls.load()), 1u);
        // The callbacks belong to the library and would otherwise still point at this test's
        // functions in later tests.
        ClearConnectionCallbacks();
    }
}

TEST_F(Connections, ConnectionInformationReachesTheCharacterAndTheGame)
{
    CQPL_PlayerData& me = Arrange({20});
    CQPL_PlayerData report(12);
    report.IP = u"203.0.113.12";
    report.Port = 6212;
    report.AddOrUpdateConnection(Entry(20, u"203.0.113.20", 6220, true));
    ASSERT_EQ(client->UpdateGamePlayerConnection(report), 1);
    // One report updates two records, the character and the player in the game, and the address
    // must agree in both.
    EXPECT_EQ(me.IP, u"203.0.113.12");
    EXPECT_EQ(me.GetConnectionCount(), 1u);
    EXPECT_EQ(client->FindGamePlayer(12).IP, u"203.0.113.12");

    CQPL_PlayerData newcomer(30);
    newcomer.PlayerName = u"Late";
    // Player 30 is not in the game yet. The update adds it and marks it connected, although the
    // report says 0.
    newcomer.IsConnected = 0;
    ASSERT_EQ(client->UpdateGamePlayerConnection(newcomer), 1);
    EXPECT_EQ(client->FindGamePlayer(30).IsConnected, 1);

    const std::vector<PlayerConnectionData> entries{Entry(21, u"203.0.113.21", 6221, false)};
    EXPECT_EQ(client->SetPlayerConnectionData(20, entries), 1);
    EXPECT_EQ(client->FindGamePlayer(20).GetConnectionCount(), 1u);
    // An ID that is no player of the game is refused with 0 and not added.
    EXPECT_EQ(client->SetPlayerConnectionData(99, entries), 0);

    // The user's entries go to the character, and the character joins a game that lacks it.
    client->CurrentGame().RemovePlayerByID(12, __FILE__, __LINE__);
    EXPECT_EQ(client->SetPlayerConnectionData(12, entries), 1);
    // Still one entry, now for 21 instead of 20: the given list replaces the old one and is not
    // merged into it.
    EXPECT_EQ(me.GetConnectionCount(), 1u);
    EXPECT_EQ(me.GetConnections()[0].PlayerID, 21);
    EXPECT_TRUE(client->CurrentGame().GetPlayerDataByID(12, 0).HasIdentity());
}

TEST_F(Connections, AnnouncementsGoToEachQualifyingPeerAndToTheNewPlayer)
{
    Arrange({20, 21, 22, 30});
    CQPL_PlayerData& mine = client->FindGamePlayer(12);
    mine.AddOrUpdateConnection(Entry(20, u"203.0.113.20", 6220, true));    // qualifies
    mine.AddOrUpdateConnection(Entry(21, u"203.0.113.21", 6221, false));   // not connected
    mine.AddOrUpdateConnection(Entry(22, u"203.0.113.22", 6222, true));    // routed through a peer
    mine.AddOrUpdateConnection(Entry(30, u"203.0.113.30", 6230, true));    // the new player itself
    PlayerConnectionData noGuid = Entry(24, u"203.0.113.24", 6224, true);
    // Connected and with an address, but without a system GUID, so it gets no announcement.
    noGuid.SetSystemGUID(u"");
    mine.AddOrUpdateConnection(noGuid);
    GameConnectivity().routedThroughPeer.insert(22);

    EXPECT_EQ(client->AnnouncePeerConnections(30, u"198.51.100.30", 7030), 0);
    const std::vector<SentPeerMessage> expected{{12, 20, 6220, 30, "203.0.113.20"}, {12, 30, 7030, 20, "198.51.100.30"}};
    EXPECT_EQ(GameConnectivity().sent, expected);

    GameConnectivity().sent.clear();
    // A new player who is reached through a peer is not announced at all, so even 20, which
    // qualified before, gets nothing. The call returns 0 both times; the recorded messages tell
    // the difference.
    GameConnectivity().routedThroughPeer.insert(30);
    EXPECT_EQ(client->AnnouncePeerConnections(30, u"198.51.100.30", 7030), 0);
    EXPECT_TRUE(GameConnectivity().sent.empty());
}

} // namespace
