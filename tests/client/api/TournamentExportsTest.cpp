// Tournaments through the exports against the HTTPS test service: the lists in every form, the
// caller's tournament structure filled and refilled, tournament players and rankings, joining
// and leaving the queue.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "ExportSession.h"
#include "client/api/Norvask.h"
#include "client/core/CQPL_GameData.h"
#include "client/core/CQPL_PlayerData.h"

using namespace exporttest;

namespace {

// Tournament 41 is complete, 43 has next to nothing and 0 has an ID that must not give a list
// element. Ada, Bo and Cy hold 50, 70 and 60 points, so the ranking Bo, Cy, Ada differs from the
// order listed here. Entity 12 has no team and the server has no port, so defaults have to fill
// in.
const char* const kTournaments = R"([
  {"TournamentID": 41, "TournamentName": "Spring Primaries", "TitleID": 77, "TournamentStatus": 2,
   "StartDate": "2026-03-01", "PlayersOnline": 12, "Server": {"Address": "10.1.2.3"},
   "SpecialtyItems": {"501": 10, "502": 10, "503": 500},
   "Teams": [
     {"TeamID": 1, "TeamName": "Blue", "TournamentTeamID": 9001, "Wins": 3, "EarnedPoints": 40, "GoalPoints": 100,
      "Entities": [{"EntityID": 11, "EntityName": "Ohio", "TeamID": 1, "TotalPlayers": 4}, {"EntityID": 12}]},
     {"TeamID": 2, "TeamName": "Red", "Entities": [{"EntityID": 21, "EntityName": "Utah", "TeamID": 2}]}],
   "Players": [{"PlayerID": 9101, "PlayerName": "Ada", "TournamentPlayerID": 7101, "EarnedFavorPoints": 50},
               {"PlayerID": 9102, "PlayerName": "Bo", "TournamentPlayerID": 7102, "EarnedFavorPoints": 70},
               {"PlayerID": 9103, "PlayerName": "Cy", "TournamentPlayerID": 7103, "EarnedFavorPoints": 60}]},
  {"TournamentID": 43, "TournamentStatus": 1},
  {"TournamentID": 0, "TournamentName": "Nameless"}
])";

// Seeds the service with kTournaments, as it stands or with the user added as a player, and gives
// the tests a view of the request bodies, so they can check what was sent as well as what the
// exports returned.
class TournamentExports : public ExportSession {
protected:
    void SeedTournaments()
    {
        Json::Value seed;
        Json::Reader().parse(kTournaments, seed["tournaments"]);
        service.control("seed", seed);
    }
    size_t SentOf(const std::string& operation) { return clienttest::Bodies(service, operation).size(); }
    // The user in tournament 41 with favor points to spend, joined through the export (the
    // tournament becomes the current one) and out of the queue again.
    void JoinWithPoints(int points)
    {
        Json::Value seed;
        Json::Reader().parse(kTournaments, seed["tournaments"]);
        Json::Value me;
        // The ID is the signed-in user's own, which lets the service find the favor points when
        // that user joins or spends.
        me["PlayerID"] = client->GetPlayerID();
        me["TournamentPlayerID"] = 7200;
        me["CurrentFavorPoints"] = points;
        // Index 0 is tournament 41, the one joined below; reordering kTournaments would put the
        // user into another one.
        seed["tournaments"][0]["Players"].append(me);
        service.control("seed", seed);
        // A failed ASSERT leaves just this helper and not the test, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(QPLJoinTournament(41, 11, 1), 1);
        ASSERT_EQ(QPLExitTournamentQueue(), 1);
        service.requestLog(true);
    }
    // Builds the root element from the operation's name, so the reply counts as that operation's
    // answer. inner goes in as it is and must already be well-formed XML.
    void Script(const std::string& operation, const std::string& inner)
    {
        Json::Value script;
        script["body"] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><QPL" + operation + "Response>" + inner +
                         "</QPL" + operation + "Response>";
        service.script(operation, script);
    }
    // Gives an empty text when nothing was sent, so a missing request shows as a failed comparison
    // and not as a read from an empty vector.
    std::string LastBody(const std::string& operation)
    {
        const std::vector<std::string> bodies = clienttest::Bodies(service, operation);
        return bodies.empty() ? std::string() : bodies.back();
    }
    // Returns a copy made while the lock is held, so the caller can look at the fields after the
    // lock is gone.
    CQPL_PlayerData GamePlayer()
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        return client->CurrentGame().GetPlayerDataByName(u"Harriet");
    }
};

TEST_F(TournamentExports, ListsInEveryForm)
{
    // The fixture's own address serves as a non-null start value that is never followed. The call
    // has to replace it with null, and having no tournaments counts as success.
    _QPL_TournamentDataA* list = reinterpret_cast<_QPL_TournamentDataA*>(this);
    uint32_t count = 5;
    ASSERT_EQ(QPLGetTournamentListA(&list, &count, 0), 1) << "no tournaments yet";
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0u);

    SeedTournaments();
    ASSERT_EQ(QPLGetTournamentListA(&list, &count, 0), 1);
    ASSERT_EQ(count, 2u) << "the tournament with id 0 gives no element";
    EXPECT_EQ(list[0].TournamentID, 41u);
    EXPECT_EQ(Str(list[0].TournamentName), "Spring Primaries");
    EXPECT_EQ(Str(list[0].ServerAddress), "10.1.2.3");
    // The seed gives an address but no port, so 6000 is filled in on the way.
    EXPECT_EQ(list[0].ServerPort, 6000u);
    EXPECT_EQ(Str(list[1].TournamentName), "") << "texts are never null";
    EXPECT_EQ(QPLFreeTournamentListA(list, count), 1);

    service.requestLog(true);
    _QPL_TournamentDataExW* wide = nullptr;
    ASSERT_EQ(QPLGetTournamentListExW(&wide, &count, 1), 1);
    // With 1 as its last argument the list call asks for 41 and 43 separately, hence at least two
    // requests. The bound is a lower one, so a request for ID 0 as well would not fail the test.
    EXPECT_GE(SentOf("GetTournamentData"), 2u) << "details ask for each tournament";
    EXPECT_EQ(wide[1].Size, sizeof(_QPL_TournamentDataExW));
    EXPECT_EQ(wide[1].TournamentStatus, 1u);
    EXPECT_EQ(QPLFreeTournamentDataListExW(wide, count, 1), 1);

    _QPL_TeamDataExA* teams = nullptr;
    ASSERT_EQ(QPLGetTournamentTeamsListExA(41, &teams, &count), 1);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(teams[0].Size, sizeof(_QPL_TeamDataExA));
    EXPECT_EQ(Str(teams[0].TeamName), "Blue");
    EXPECT_EQ(teams[0].EarnedPoints, 40u);
    // ReservedNumber carries the same value as EarnedPoints, 40 for the Blue team.
    EXPECT_EQ(teams[0].ReservedNumber, 40u);
    EXPECT_EQ(teams[1].TournamentID, 41u) << "the requested tournament when the reply has none";
    EXPECT_EQ(QPLFreeTeamDataListExA(teams, count, 1), 1);
    _QPL_TeamDataW* plainTeams = nullptr;
    ASSERT_EQ(QPLGetTournamentTeamsListW(41, &plainTeams, &count), 1);
    EXPECT_EQ(Narrow(plainTeams[1].TeamName), "Red");
    EXPECT_EQ(QPLFreeTeamDataListW(plainTeams, count), 1);

    _QPL_Entity_DataW* entities = nullptr;
    ASSERT_EQ(QPLGetTournamentTeamEntityListW(41, 1, &entities, &count), 1);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(Narrow(entities[0].EntityName), "Ohio");
    EXPECT_EQ(entities[0].TotalPlayers, 4u);
    EXPECT_EQ(entities[1].TeamID, 1u) << "the requested team when the reply has none";
    EXPECT_EQ(QPLFreeEntityDataListW(entities, count), 1);
    _QPL_Entity_DataExA* exEntities = reinterpret_cast<_QPL_Entity_DataExA*>(this);
    // Unlike an empty tournament list, which returns 1, an unknown team is a failure. The outputs
    // are cleared to null and 0 all the same.
    EXPECT_EQ(QPLGetTournamentTeamEntityListExA(41, 9, &exEntities, &count), 0) << "no such team";
    EXPECT_EQ(exEntities, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(Leaked(), 0u);
}

// The caller owns the structure and the library owns the texts it puts there. The test checks both
// sides of that: which fields a call may write, and which texts a refill or a release may free.
TEST_F(TournamentExports, TheCallersStructureIsFilledAndRefilled)
{
    SeedTournaments();
    _QPL_TournamentDataExA ex{};
    // Size 0: every field is read and written all the same, and the Size stays.
    ex.TitleID = 7;
    ASSERT_EQ(QPLGetTournamentDataExA(41, &ex), 1);
    EXPECT_EQ(ex.Size, 0u);
    // The extended form keeps the caller's 7 although the seed says 77, while the plain form
    // further down sets the field to 0.
    EXPECT_EQ(ex.TitleID, 7u);
    EXPECT_EQ(ex.TournamentID, 41u);
    EXPECT_EQ(Str(ex.TournamentName), "Spring Primaries");
    // Refilling releases the texts the library handed out before (nothing leaks).
    ASSERT_EQ(QPLGetTournamentDataExA(41, &ex), 1);
    EXPECT_EQ(Str(ex.StartDate), "2026-03-01");
    EXPECT_EQ(QPLFreeTournamentDataExA(&ex, 0), 1);
    EXPECT_EQ(Leaked(), 0u);
    // A Size that ends early: nothing is written (or handed out) past it.
    _QPL_TournamentDataExW shortW{};
    // The limit falls exactly at EndDate: the name lies before it and is filled, while EndDate
    // stays null and TitleTypeID keeps its 9. Size 0 above did not act as such a limit.
    shortW.Size = offsetof(_QPL_TournamentDataExW, EndDate);
    shortW.TitleTypeID = 9;
    ASSERT_EQ(QPLGetTournamentDataExW(41, &shortW), 1);
    EXPECT_EQ(Narrow(shortW.TournamentName), "Spring Primaries");
    EXPECT_EQ(shortW.EndDate, nullptr);
    EXPECT_EQ(shortW.TitleTypeID, 9u);
    EXPECT_EQ(QPLFreeTournamentDataExW(&shortW, 0), 1);
    EXPECT_EQ(Leaked(), 0u);

    // The plain form: TitleID 0; the caller's name stays when the reply has none; another
    // structure starts afresh (no text of tournament 41 in it).
    _QPL_TournamentDataA a{};
    char name[] = "My Cup";
    a.TournamentName = name;
    a.TitleID = 7;
    // Tournament 43 has no name in the seed, so the caller's text is taken over as a library copy.
    // The structure can then be released as a whole without touching the array on the stack.
    ASSERT_EQ(QPLGetTournamentDataA(43, &a), 1);
    EXPECT_EQ(a.TitleID, 0u);
    EXPECT_EQ(Str(a.TournamentName), "My Cup");
    EXPECT_NE(a.TournamentName, name) << "a copy of the library's";
    EXPECT_EQ(Str(a.StartDate), "");
    EXPECT_EQ(a.TournamentStatus, 1u);
    EXPECT_EQ(std::string(name), "My Cup") << "the caller's text is left alone";
    EXPECT_EQ(QPLFreeTournamentDataA(&a), 1);

    // A refusal leaves the structure as it was but for its TournamentID.
    _QPL_TournamentDataW w{};
    w.TitleID = 3;
    w.TournamentStatus = 9;
    // Nothing but the requested ID is written on a refusal, so a caller cannot take a changed
    // TournamentID as a sign of success and has to look at the result.
    EXPECT_EQ(QPLGetTournamentDataW(555, &w), 0);
    EXPECT_EQ(w.TournamentID, 555u);
    EXPECT_EQ(w.TournamentStatus, 9u);
    EXPECT_EQ(w.TournamentName, nullptr);
    EXPECT_EQ(QPLGetTournamentDataW(41, nullptr), 0);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(TournamentExports, PlayersAndRankings)
{
    SeedTournaments();
    _QPL_PlayerDataA* player = reinterpret_cast<_QPL_PlayerDataA*>(this);
    EXPECT_EQ(QPLGetTournamentPlayerDataA(41, 424242, &player), 0) << "no such player";
    EXPECT_EQ(player, nullptr);
    _QPL_PlayerDataExW* ada = nullptr;
    ASSERT_EQ(QPLGetTournamentPlayerDataExW(41, 9101, &ada), 1);
    EXPECT_EQ(ada->Size, sizeof(_QPL_PlayerDataExW));
    EXPECT_EQ(Narrow(ada->PlayerName), "Ada");
    EXPECT_EQ(ada->TournamentPlayerID, 7101u);
    EXPECT_EQ(QPLFreePlayerDataExW(ada, 1), 1);

    _QPL_PlayerDataExA* page = reinterpret_cast<_QPL_PlayerDataExA*>(this);
    uint32_t count = 3;
    // An empty ranking returns 0, where an empty tournament list returns 1. Null and a count of 0
    // are written in both cases.
    EXPECT_EQ(QPLGetTournamentPlayerRankingsExA(43, 0, 10, &page, &count), 0) << "an empty ranking";
    EXPECT_EQ(page, nullptr);
    EXPECT_EQ(count, 0u);
    // The numbers after the tournament are the place to start from, counted from 0, and how many
    // to give. By points the order is Bo 70, Cy 60, Ada 50, so starting at 1 and taking 2 gives Cy
    // and Ada.
    ASSERT_EQ(QPLGetTournamentPlayerRankingsExA(41, 1, 2, &page, &count), 1);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(page[0].Size, sizeof(_QPL_PlayerDataExA));
    EXPECT_EQ(Str(page[0].PlayerName), "Cy");
    EXPECT_EQ(Str(page[1].PlayerName), "Ada");
    EXPECT_EQ(QPLFreePlayerDataListExA(page, count, 1), 1);
    _QPL_PlayerDataW* plain = nullptr;
    ASSERT_EQ(QPLGetTournamentPlayerRankingsW(41, 0, 1, &plain, &count), 1);
    EXPECT_EQ(Narrow(plain[0].PlayerName), "Bo");
    EXPECT_EQ(QPLFreePlayerDataListW(plain, count), 1);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(TournamentExports, JoinAndLeaveTheQueueWithoutTheOverlay)
{
    SeedTournaments();
    // Entity 21 belongs to team 2, and the call names team 1.
    EXPECT_EQ(QPLJoinTournament(41, 21, 1), 0) << "the entity is not of that team";
    ASSERT_EQ(QPLJoinTournament(41, 11, 1), 1);
    EXPECT_EQ(client->GetCurrentTournamentID(), 41);
    EXPECT_EQ(QPLExitTournamentQueue(), 1);
    EXPECT_EQ(SentOf("RemoveFromTournamentQueue"), 1u);
    // Asks the service for its own state, so that leaving the queue is confirmed there and not
    // just by the export's result.
    const Json::Value state = service.control("state");
    for (const Json::Value& t : state["tournaments"])
        if (t["TournamentID"].asInt() == 41)
            EXPECT_EQ(t["Queue"].size(), 0u);
}

// One export posts the game's results and the tournament's results as two requests. The test
// refuses the first to show that the second still goes out and that the client's own player data
// is updated, then lets the first succeed to get a result of 1.
TEST_F(TournamentExports, ACompletedGameSendsBothRequestsWhateverTheFirstGives)
{
    ASSERT_NO_FATAL_FAILURE(JoinWithPoints(0));
    _QPL_PlayerDataW* me = nullptr;   // brings the user into the current game
    ASSERT_EQ(QPLGetPlayerDataW(static_cast<uint32_t>(client->GetPlayerID()), &me), 1);
    // The player data itself is not needed; the call was made for its effect on the current game,
    // so the structure goes straight back.
    QPLFreePlayerDataW(me);
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        // Values to fall back on: the export is called below with winning team 0 and empty game
        // data, and both must then come from here. The inner block ends the lock before the export
        // runs.
        client->CurrentGame().WinningTeamID = 5;
        client->CurrentGame().SetEscapedTextProperty(u"kept");
    }
    _QPL_Player_EndGameDataExA entries[2] = {};
    entries[0].Size = sizeof entries[0];
    // The field is a plain char pointer, hence the cast. The literal cannot be written to, so this
    // holds only as long as the export just reads the name.
    entries[0].PlayerName = const_cast<char*>("Harriet");
    entries[0].FavorPointsEarnedInGame = 30;
    entries[0].VictoryCondition = 0xFFFFFFFFu;
    entries[0].AllyID = 4;
    // If case were ignored, this entry would also match the user, and its 99 would replace the 30
    // expected below.
    entries[1].PlayerName = const_cast<char*>("harriet");   // names match exactly
    entries[1].FavorPointsEarnedInGame = 99;
    // The service knows no game 0: the game's results are refused, the tournament's still go.
    EXPECT_EQ(QPLPostCompletedTournamentGameExA(entries, 2, "", "round <1>", 0), 0);
    EXPECT_EQ(SentOf("PostCompletedGame"), 1u);
    const std::string body = LastBody("PostCompletedTournamentGame");
    EXPECT_EQ(clienttest::ElementText(body, "FavorPointsEarnedInGame"), "30");
    EXPECT_EQ(clienttest::ElementText(body, "WinningTeamID"), "5") << "winning team 0 keeps the game's";
    EXPECT_EQ(clienttest::Narrow(client->GetCurrentTournament().TournamentData), "round <1>");
    const CQPL_PlayerData player = GamePlayer();
    EXPECT_EQ(player.FavorPointsEarnedInGame, 30);
    EXPECT_EQ(player.AllyID, 4);
    // The points are kept in two places, the current game's player and the client's own character,
    // and both must show 30.
    EXPECT_EQ(client->FindCharacterById(client->GetPlayerID()).FavorPointsEarnedInGame, 30);
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        EXPECT_EQ(client->CurrentGame().GameData, u"kept") << "an empty game data keeps the game's";
    }

    // Has the game's post accepted this time, so that the export can return 1.
    Script("PostCompletedGame", "<ResponseCode>0</ResponseCode>");
    _QPL_Player_EndGameDataW wide{};
    wide.PlayerName = const_cast<char16_t*>(u"Harriet");
    wide.FavorPointsEarnedInGame = 12;
    EXPECT_EQ(QPLPostCompletedTournamentGameW(&wide, 1, u"new data", nullptr, 2), 1);
    EXPECT_EQ(clienttest::ElementText(LastBody("PostCompletedTournamentGame"), "WinningTeamID"), "2");
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    EXPECT_EQ(client->CurrentGame().GameData, u"new data");
    // A null tournament data empties the "round <1>" kept from the first call, whereas an empty
    // game data left the game's text as it was.
    EXPECT_EQ(client->GetCurrentTournament().TournamentData, u"");
}

TEST_F(TournamentExports, SpecialtyItemsResultsIntoEitherArray)
{
    ASSERT_NO_FATAL_FAILURE(JoinWithPoints(40));
    // 501 is bought; 999 is not on offer, 503 costs more, 502 is offered for less: three refusals.
    const uint32_t items[] = {501, 999, 503, 502};
    const uint32_t points[] = {10, 10, 20, 5};
    _QPL_Response_DataExA own[2] = {};
    _QPL_Response_DataExA* array = own;
    uint32_t count = 2;
    // The count goes in as the room in the array and comes out as the number written. Three items
    // are refused but there is room for two, so 999 and 503 are reported and 502 is dropped. The
    // array pointer still points to the caller's own.
    ASSERT_EQ(QPLSaveSpecialtyItemsExA(items, points, 4, &array, &count), 1);
    EXPECT_EQ(array, own);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(own[0].Size, sizeof(_QPL_Response_DataExA));
    // Reserved2 holds the ID of the refused item, which is how a caller matches a result to its
    // request, since bought items give no result.
    EXPECT_EQ(own[0].Reserved2, 999u);
    EXPECT_EQ(own[0].OperationID, 70u);
    EXPECT_EQ(Str(own[0].OperationName), "SaveSpecialtyResult");
    EXPECT_NE(own[0].ResponseCode, 0);
    EXPECT_EQ(own[0].ClientError, own[0].ResponseCode);
    EXPECT_EQ(own[1].Reserved2, 503u);
    // The last argument is 0 because the array lies on the stack: its texts go back, the array
    // does not.
    EXPECT_EQ(QPLFreeResponseDataListExA(own, count, 0), 1);

    // More room than results: the count says how many were written.
    _QPL_Response_DataW spacious[4] = {};
    _QPL_Response_DataW* mine = spacious;
    count = 4;
    const uint32_t one[] = {999};
    // The same array serves as items and as points, so this asks for item 999 at 999 points. It is
    // not on offer, which gives one result in four places.
    ASSERT_EQ(QPLSaveSpecialtyItemsW(one, one, 1, &mine, &count), 1);
    EXPECT_EQ(count, 1u);
    EXPECT_NE(Narrow(spacious[0].Message), "");
    EXPECT_EQ(QPLFreeResponseDataW(nullptr), 0);
    // The plain structures lie in the caller's array, so their four texts are released one by one.
    // The commas join the calls into a single loop body.
    for (uint32_t i = 0; i < count; ++i)
        QPLFreeStringW(spacious[i].Message), QPLFreeStringW(spacious[i].OperationName),
            QPLFreeStringW(spacious[i].Reply), QPLFreeStringW(spacious[i].Reserved1);

    _QPL_Response_DataA* made = nullptr;
    // With a null array the library makes one that fits. The count goes in as 1 from the call
    // before and comes out as 3, so it does not limit the results here.
    ASSERT_EQ(QPLSaveSpecialtyItemsA(items, points, 4, &made, &count), 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(made[2].Reserved2, 502u);
    EXPECT_EQ(QPLFreeResponseDataListA(made, count), 1);

    // Everything bought: 1 and nothing written.
    const uint32_t cheap[] = {502};
    const uint32_t enough[] = {10};
    _QPL_Response_DataExW* none = nullptr;
    count = 7;
    ASSERT_EQ(QPLSaveSpecialtyItemsExW(cheap, enough, 1, &none, &count), 1);
    EXPECT_EQ(none, nullptr);
    // With nothing refused, the count keeps its 7 and is not set to 0. A caller has to check the
    // pointer before using the count.
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(QPLSaveSpecialtyItemsExW(cheap, nullptr, 1, &none, &count), 0) << "a missing array";

    // The user started with 40 points and has spent some on items. 5 is still covered, while 500
    // could not be even by the full amount.
    EXPECT_EQ(QPLUpdateEntityGoalPoints(11, 1, 5), 1);
    EXPECT_EQ(QPLUpdateEntityGoalPoints(11, 1, 500), 0) << "more points than the player has";
    EXPECT_EQ(Leaked(), 0u);
}

} // namespace
