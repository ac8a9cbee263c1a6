// Posting a finished game through the exports against the HTTPS test service: which player and
// character take each entry, the fields each form reaches, the winning team and the game data,
// and the players' results in the posted document.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LobbyExportSession.h"
#include "client/api/Norvask.h"

using namespace exporttest;
using lobbytest::LobbyExports;

namespace {

// Each test starts with a current game holding the session's own player and an added bot. The
// tests post results through the exports, then read the game, the character and the requests the
// service received.
class ResultsExports : public LobbyExports {
protected:
    void SetUp() override
    {
        LobbyExports::SetUp();
        ASSERT_EQ(QPLCreateGameA(nullptr), 1);
        // The lock covers the direct changes to the client's game below. It is recursive, so a
        // call that takes it again on this thread does not block.
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        CQPL_PlayerData bot;
        bot.PlayerName = u"Bot";
        bot.PlayerID = 424242;
        // The values set here are nonzero, so a test can tell a field that was kept from one that
        // was overwritten with 0.
        bot.AllyID = 5;
        bot.VictoryStatusID = 6;
        bot.ChampionID = 7;
        bot.VictoryCondition = 9;
        client->CurrentGame().AddPlayer(bot);
        client->CurrentGame().GameData = u"kept";
        client->CurrentGame().WinningTeamID = 4;
        // Reading the list here discards the requests made during set-up, so a later reading holds
        // just the test's own posts.
        Sent();
    }
    // Returns a copy taken under the lock. The caller can inspect it after the lock is gone, but
    // must call again to see later changes.
    CQPL_PlayerData GamePlayer(const std::u16string& name)
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        return client->CurrentGame().GetPlayerDataByName(name.c_str());
    }
    // The character is a separate record from the game's player of the same name, so results have
    // to be checked in both places.
    CQPL_PlayerData Character()
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        return client->FindCharacterById(Me());
    }
};

TEST_F(ResultsExports, WinningTeamGameDataAndThePostedResults)
{
    char bot[] = "Bot";
    char me[] = "Harriet";
    char condition[] = "Electoral majority";
    _QPL_Player_EndGameDataA entries[2] = {};
    entries[0].PlayerName = bot;
    entries[0].Score = 77;
    entries[0].VictoryCondition = 0xFFFFFFFFu;
    entries[0].AIPlayer = 1;
    entries[1].PlayerName = me;
    entries[1].Score = 270;
    entries[1].TeamScore = 300;
    entries[1].VictoryCondition = 2;
    entries[1].VictoryConditionName = condition;
    // Both entries are applied before the document is sent. The null game data and winning team 0
    // mean no change, so the set-up's text and team 4 remain.
    ASSERT_EQ(QPLPostCompletedGameA(entries, 2, nullptr, 0), 1);
    EXPECT_EQ(Current().WinningTeamID, 4) << "winning team 0 keeps the game's";
    EXPECT_EQ(Current().GameData, u"kept");
    EXPECT_EQ(GamePlayer(u"Bot").Score, 77);
    EXPECT_EQ(GamePlayer(u"Bot").VictoryCondition, 9) << "0xFFFFFFFF keeps the condition";
    EXPECT_EQ(GamePlayer(u"Harriet").VictoryCondition, 2);
    EXPECT_EQ(Character().Score, 270) << "the active character of that name takes it too";
    EXPECT_EQ(Character().VictoryConditionName, u"Electoral majority");

    // One export call makes one request, and that request carries the results of both players.
    const std::vector<std::string> bodies = clienttest::Bodies(service, "PostCompletedGame");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_NE(bodies[0].find("<Score>77</Score>"), std::string::npos) << bodies[0];
    EXPECT_NE(bodies[0].find("<Score>270</Score>"), std::string::npos);
    EXPECT_NE(bodies[0].find("<TeamScore>300</TeamScore>"), std::string::npos);

    // The count of 3 is ignored because there is no array to read. The winning team and the game
    // data are still taken, and the bot keeps its 77 from the first post.
    ASSERT_EQ(QPLPostCompletedGameW(nullptr, 3, u"<state turn=\"9\"/>", 2), 1) << "null entries with a count";
    EXPECT_EQ(Current().WinningTeamID, 2);
    EXPECT_EQ(Current().GameData, u"<state turn=\"9\"/>");
    EXPECT_EQ(GamePlayer(u"Bot").Score, 77);
    ASSERT_EQ(QPLPostIncompleteGameA(nullptr, 0, ""), 1);
    EXPECT_EQ(Current().GameData, u"<state turn=\"9\"/>") << "an empty text keeps the game data";
    EXPECT_EQ(Sent(), (std::vector<std::string>{"PostCompletedGame", "PostCompletedGame", "PostIncompleteGame"}));
    EXPECT_EQ(Leaked(), 0u);
}

// The character is matched by exact letter case here, unlike in a player update entry, where case
// is ignored for it.
TEST_F(ResultsExports, NamesMatchExactlyInTheGameAndTheCharacter)
{
    char16_t lowerBot[] = u"bot";
    char16_t upperMe[] = u"HARRIET";
    _QPL_Player_EndGameDataW entries[3] = {};
    entries[0].PlayerName = lowerBot;
    entries[0].Score = 5;
    entries[1].PlayerName = upperMe;
    entries[1].Score = 6;
    entries[2].PlayerName = nullptr;
    entries[2].Score = 8;
    // Entries that match nobody, and the one with a null name, are passed over without failing the
    // call.
    ASSERT_EQ(QPLPostIncompleteGameW(entries, 3, nullptr), 1);
    EXPECT_EQ(GamePlayer(u"Bot").Score, 0);
    EXPECT_EQ(GamePlayer(u"Harriet").Score, 0);
    EXPECT_EQ(Character().Score, 0);
}

TEST_F(ResultsExports, ExtendedEntriesReachAsFarAsTheirSize)
{
    _QPL_Player_EndGameDataExA shortEntry{};
    char bot[] = "Bot";
    // Size ends before AllyID, so Score 11 is taken while 50, 60 and 70 are not, and the bot keeps
    // 5, 6 and 7.
    shortEntry.Size = offsetof(_QPL_Player_EndGameDataExA, AllyID);
    shortEntry.PlayerName = bot;
    shortEntry.Score = 11;
    shortEntry.AllyID = 50;
    shortEntry.VictoryStatusID = 60;
    shortEntry.ChampionID = 70;
    ASSERT_EQ(QPLPostCompletedGameExA(&shortEntry, 1, "", 0), 1);
    const CQPL_PlayerData p = GamePlayer(u"Bot");
    EXPECT_EQ(p.Score, 11);
    EXPECT_EQ(p.AllyID, 5);
    EXPECT_EQ(p.VictoryStatusID, 6);
    EXPECT_EQ(p.ChampionID, 7);

    char16_t wideBot[] = u"Bot";
    _QPL_Player_EndGameDataExW full{};
    full.Size = sizeof full;
    full.PlayerName = wideBot;
    full.AllyID = 51;
    full.VictoryStatusID = 0;   // 0 keeps
    full.ChampionID = 71;
    ASSERT_EQ(QPLPostCompletedGameExW(&full, 1, nullptr, 0), 1);
    // Fetched again because the earlier copy does not follow the game.
    const CQPL_PlayerData q = GamePlayer(u"Bot");
    EXPECT_EQ(q.AllyID, 51);
    EXPECT_EQ(q.VictoryStatusID, 6);
    EXPECT_EQ(q.ChampionID, 71);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(ResultsExports, AFailedPostKeepsTheResultsWritten)
{
    Json::Value script;
    script["body"] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><QPLPostIncompleteGameResponse><ResponseCode>5135"
                     "</ResponseCode></QPLPostIncompleteGameResponse>";
    // The scripted reply carries the response code 5135, which makes the export return 0 although
    // the service did answer.
    service.script("PostIncompleteGame", script);
    char16_t wideBot[] = u"Bot";
    _QPL_Player_EndGameDataExW entry{};
    entry.Size = 0;   // the whole structure
    entry.PlayerName = wideBot;
    entry.Score = 3;
    EXPECT_EQ(QPLPostIncompleteGameExW(&entry, 1, u""), 0);
    // The entries go into the game before the request is made and are not taken back when it
    // fails. A caller that gets 0 must not assume that the game is unchanged.
    EXPECT_EQ(GamePlayer(u"Bot").Score, 3);
}

} // namespace
