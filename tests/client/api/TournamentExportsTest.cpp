// Tournaments through the exports against the HTTPS test service: the lists in every form, the
// caller's tournament structure filled and refilled, tournament players and rankings, joining
// and leaving the queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExportSession.h"
#include "client/api/Norvask.h"

using namespace exporttest;

namespace {

const char* const kTournaments = R"([
  {"TournamentID": 41, "TournamentName": "Spring Primaries", "TitleID": 77, "TournamentStatus": 2,
   "StartDate": "2026-03-01", "PlayersOnline": 12, "Server": {"Address": "10.1.2.3"},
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

class TournamentExports : public ExportSession {
protected:
    void SeedTournaments()
    {
        Json::Value seed;
        Json::Reader().parse(kTournaments, seed["tournaments"]);
        service.control("seed", seed);
    }
    size_t SentOf(const std::string& operation) { return clienttest::Bodies(service, operation).size(); }
};

TEST_F(TournamentExports, ListsInEveryForm)
{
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
    EXPECT_EQ(list[0].ServerPort, 6000u);
    EXPECT_EQ(Str(list[1].TournamentName), "") << "texts are never null";
    EXPECT_EQ(QPLFreeTournamentListA(list, count), 1);

    service.requestLog(true);
    _QPL_TournamentDataExW* wide = nullptr;
    ASSERT_EQ(QPLGetTournamentListExW(&wide, &count, 1), 1);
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
    EXPECT_EQ(QPLGetTournamentTeamEntityListExA(41, 9, &exEntities, &count), 0) << "no such team";
    EXPECT_EQ(exEntities, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(TournamentExports, TheCallersStructureIsFilledAndRefilled)
{
    SeedTournaments();
    _QPL_TournamentDataExA ex{};
    // Size 0: every field is read and written all the same, and the Size stays.
    ex.TitleID = 7;
    ASSERT_EQ(QPLGetTournamentDataExA(41, &ex), 1);
    EXPECT_EQ(ex.Size, 0u);
    EXPECT_EQ(ex.TitleID, 7u);
    EXPECT_EQ(ex.TournamentID, 41u);
    EXPECT_EQ(Str(ex.TournamentName), "Spring Primaries");
    // Refilling releases the texts the library handed out before (nothing leaks).
    ASSERT_EQ(QPLGetTournamentDataExA(41, &ex), 1);
    EXPECT_EQ(Str(ex.StartDate), "2026-03-01");
    EXPECT_EQ(QPLFreeTournamentDataExA(&ex, 0), 1);
    EXPECT_EQ(Leaked(), 0u);

    // The plain form: TitleID 0; the caller's name stays when the reply has none; another
    // structure starts afresh (no text of tournament 41 in it).
    _QPL_TournamentDataA a{};
    char name[] = "My Cup";
    a.TournamentName = name;
    a.TitleID = 7;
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
    EXPECT_EQ(QPLGetTournamentPlayerRankingsExA(43, 0, 10, &page, &count), 0) << "an empty ranking";
    EXPECT_EQ(page, nullptr);
    EXPECT_EQ(count, 0u);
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
    EXPECT_EQ(QPLJoinTournament(41, 21, 1), 0) << "the entity is not of that team";
    ASSERT_EQ(QPLJoinTournament(41, 11, 1), 1);
    EXPECT_EQ(client->GetCurrentTournamentID(), 41);
    EXPECT_EQ(QPLExitTournamentQueue(), 1);
    EXPECT_EQ(SentOf("RemoveFromTournamentQueue"), 1u);
    const Json::Value state = service.control("state");
    for (const Json::Value& t : state["tournaments"])
        if (t["TournamentID"].asInt() == 41)
            EXPECT_EQ(t["Queue"].size(), 0u);
}

} // namespace
