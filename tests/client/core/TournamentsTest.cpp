// Tournaments against the HTTPS test service: the queries on seeded tournaments, joining and the
// match poll (two clients matched into one game), leaving the queue, spending favor points and
// posting a tournament game's results.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "GameConnectivityStandIn.h"
#include "MatchmakingWindowStandIn.h"
#include "SessionFixture.h"

using namespace clienttest;

namespace {

// The callbacks receive nothing but a number, so their reports go into globals. This lock guards
// both lists, letting a report arrive while a test reads.
std::mutex g_reportLock;
std::vector<uint32_t> g_queueReports;
std::vector<uint32_t> g_gameDataReports;

void RecordQueue(uint32_t players)
{
    std::lock_guard<std::mutex> hold(g_reportLock);
    g_queueReports.push_back(players);
}
void RecordGameData(uint32_t operation)
{
    std::lock_guard<std::mutex> hold(g_reportLock);
    g_gameDataReports.push_back(operation);
}
// The argument is bound by reference before the lock is taken, but the copy is made under it. Pass
// only the two lists that g_reportLock guards.
std::vector<uint32_t> Reports(const std::vector<uint32_t>& list)
{
    std::lock_guard<std::mutex> hold(g_reportLock);
    return list;
}

// Tries about every 20 milliseconds until the time is up. The last check after the loop counts a
// condition that became true during the final sleep.
bool WaitFor(const std::function<bool()>& done, int seconds = 20)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// Collects the ids under the players lock and returns a set of its own, so callers can test for a
// player without holding the lock.
std::set<int32_t> PlayerIDs(QPL_CLIENT& client)
{
    std::lock_guard<std::recursive_mutex> hold(client.PlayersLock());
    std::set<int32_t> ids;
    for (uint32_t i = 0; i < client.CurrentGame().GetPlayerCount(); ++i)
        ids.insert(client.CurrentGame().GetPlayerDataByIndex(i).PlayerID);
    return ids;
}

// The return value is copied before the lock is released, so the caller gets a consistent snapshot
// while the poller may be changing the character.
CQPL_PlayerData Character(QPL_CLIENT& client)
{
    std::lock_guard<std::recursive_mutex> hold(client.PlayersLock());
    return client.GetUserCharacter();
}

Json::Value Parse(const std::string& text)
{
    Json::Value out;
    Json::Reader().parse(text, out);
    return out;
}

// Tournament 41 with two teams, 42 without details the client needs, and one whose id is 0.
const char* const kTournaments = R"([
  {"TournamentID": 41, "TournamentName": "Spring Primaries", "TitleID": 77, "TournamentStatus": 2,
   "GetMatchUpdateFrequency": 1, "MaxWaitTime": 90, "StartDate": "2026-03-01", "PlayersOnline": 12,
   "Server": {"Address": "10.1.2.3"},
   "SpecialtyItems": {"501": 10, "502": 10, "503": 500},
   "Teams": [
     {"TeamID": 1, "TeamName": "Blue", "TournamentTeamID": 9001, "Wins": 3, "EarnedPoints": 40, "GoalPoints": 100,
      "Entities": [{"EntityID": 11, "EntityName": "Ohio", "TeamID": 1, "TotalPlayers": 4}, {"EntityID": 12, "EntityName": "Iowa"}]},
     {"TeamID": 2, "TeamName": "Red", "Entities": [{"EntityID": 21, "EntityName": "Utah", "TeamID": 2}]}],
   "Players": [{"PlayerID": 9101, "PlayerName": "Ada", "TournamentPlayerID": 7101, "EarnedFavorPoints": 50},
               {"PlayerID": 9102, "PlayerName": "Bo", "TournamentPlayerID": 7102, "EarnedFavorPoints": 70},
               {"PlayerID": 9103, "PlayerName": "Cy", "TournamentPlayerID": 7103, "EarnedFavorPoints": 60}]},
  {"TournamentID": 42, "TournamentName": "Local", "Server": {"Address": "127.0.0.1", "Port": 99}},
  {"TournamentID": 0, "TournamentName": "Nameless"}
])";

class Tournaments : public SessionFixture {
protected:
    void SetUp() override
    {
        // Has to come first: the client and the service used below belong to the base fixture.
        SessionFixture::SetUp();
        GameConnectivity().Reset();
        MatchmakingWindowTexts().Clear();
        {
            // The lists are globals and outlive a test, so reports from an earlier one would
            // otherwise satisfy a later wait.
            std::lock_guard<std::mutex> hold(g_reportLock);
            g_queueReports.clear();
            g_gameDataReports.clear();
        }
        client->SetConnectionGUID(u"6F9619FF-8B86-D011-B42D-00C04FC964FF");
        Json::Value seed;
        seed["tournaments"] = Parse(kTournaments);
        service.control("seed", seed);
    }
    // Wraps inner in the operation's response element, for example QPLGetTournamentListResponse,
    // so callers pass only its children. count is how many requests get this reply; afterwards the
    // service answers from its own state again.
    void Script(const std::string& operation, const std::string& inner, int count = 1)
    {
        Json::Value script;
        script["body"] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><QPL" + operation + "Response>" + inner + "</QPL" +
                         operation + "Response>";
        script["count"] = count;
        service.script(operation, script);
    }
    size_t Sent(const std::string& operation) { return Bodies(service, operation).size(); }
    // Harriet with favor points in tournament 41, joined as a tournament player.
    void JoinWithPoints(int32_t points)
    {
        // A failed ASSERT here returns from this helper only, not from the test that called it.
        ASSERT_EQ(client->JoinTournament(41, 11, 1), 0);
        // Ends the poller but keeps tournament 41 as the current one, so the requests that follow
        // still carry its id.
        client->RemoveFromTournamentQueue();
        // The service hands out the tournament player id, so it is looked up in the service's
        // state by the user's PlayerID.
        Json::Value state = service.control("state");
        for (Json::Value& t : state["tournaments"])
            if (t["TournamentID"].asInt() == 41)
                for (const Json::Value& p : t["Players"])
                    if (p["PlayerID"].asInt() == client->GetPlayerID())
                        tournamentPlayerID = p["TournamentPlayerID"].asInt();
        // The member starts at 0, so this fails when the join left no such player in tournament
        // 41.
        ASSERT_NE(tournamentPlayerID, 0);
        // The favor points come from a posted game: the service's own way of granting them.
        {
            // The block releases the players lock before the post below starts its exchange.
            std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
            CQPL_PlayerData me;
            me.PlayerID = client->GetPlayerID();
            me.TournamentPlayerID = tournamentPlayerID;
            me.FavorPointsEarnedInGame = points;
            client->CurrentGame().AddOrUpdatePlayer(me);
        }
        ASSERT_EQ(client->PostCompletedTournamentGame(u""), 0);
        // Empties the request log, so callers count only their own requests.
        // PostingATournamentGame expects a single post although this helper has just sent one.
        service.requestLog(true);
    }
    // Stays 0 until JoinWithPoints has run.
    int32_t tournamentPlayerID = 0;
};

} // namespace

TEST_F(Tournaments, TheListReadsEachTournamentByItsRules)
{
    LogIn();
    // Starts with three blank records to show that the call replaces the list and does not append
    // to it.
    std::vector<TournamentDataRecord> list(3);
    ASSERT_EQ(client->GetTournamentList(list, 0), 0);
    ASSERT_EQ(list.size(), 2u);   // the one with id 0 is dropped
    const std::vector<std::string> bodies = Bodies(service, "GetTournamentList");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(ElementNames(bodies[0]), (std::vector<std::string>{"TidewellReactorVersion", "Demo", "ID", "Version",
                                                                 "InstalledVersion", "Token", "TitleID"}));
    // Picks the records by id, so the test does not depend on the order of the list.
    const TournamentDataRecord& spring = list[0].TournamentID == 41 ? list[0] : list[1];
    const TournamentDataRecord& local = list[0].TournamentID == 41 ? list[1] : list[0];
    EXPECT_EQ(spring.TournamentName, u"Spring Primaries");
    EXPECT_EQ(spring.TournamentStatus, 2);
    EXPECT_EQ(spring.GetMatchUpdateFrequency, 1);
    EXPECT_EQ(spring.MaxWaitTime, 90);
    EXPECT_EQ(spring.PlayersOnline, 12);
    EXPECT_EQ(spring.ServerAddress, u"10.1.2.3");
    EXPECT_EQ(spring.ServerPort, 6000);   // an address without a port
    EXPECT_EQ(local.TournamentID, 42);
    EXPECT_EQ(local.TitleID, 77);                      // the client's title when missing
    EXPECT_EQ(local.TournamentStatus, 0);              // missing: 0, not the record's 3
    EXPECT_EQ(local.MaxWaitTime, 60);
    EXPECT_EQ(local.GetMatchUpdateFrequency, 30);      // missing: the record's default, never 0
    EXPECT_EQ(local.ServerAddress, u"");               // 127.0.0.1 changes neither member
    EXPECT_EQ(local.ServerPort, 0);

    // With details: one further exchange per tournament, the nameless one included.
    service.requestLog(true);
    ASSERT_EQ(client->GetTournamentList(list, 1), 0);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(Sent("GetTournamentData"), 3u);
    EXPECT_EQ(ElementNames(Bodies(service, "GetTournamentData")[0]),
              (std::vector<std::string>{"TidewellReactorVersion", "Demo", "ID", "Version", "InstalledVersion", "Token",
                                        "TitleID", "TournamentID"}));

    // A refusal empties the list all the same; a reply without tournaments is an empty list.
    Script("GetTournamentList", "<ResponseCode>5504</ResponseCode>");
    // The service's 5504 reaches the caller as 45, the same result that ends the match poll in a
    // later test.
    EXPECT_EQ(client->GetTournamentList(list, 0), 45);
    EXPECT_TRUE(list.empty());
    // Filled again, so that the empty list below must come from this call and not from the refusal
    // before it.
    list.resize(2);
    Script("GetTournamentList", "<ResponseCode>0</ResponseCode><Tournaments/>");
    EXPECT_EQ(client->GetTournamentList(list, 0), 0);
    EXPECT_TRUE(list.empty());

    // One tournament: an unknown id is the service's refusal, the record left as it was.
    TournamentDataRecord one;
    EXPECT_EQ(client->GetTournamentData(99, one), -1);
    // A fresh record has status 3, so finding it here shows that the refused call wrote nothing.
    EXPECT_EQ(one.TournamentStatus, 3);
    ASSERT_EQ(client->GetTournamentData(41, one), 0);
    EXPECT_EQ(one.TournamentName, u"Spring Primaries");
    Script("GetTournamentData", "<ResponseCode>0</ResponseCode><Tournament/>");
    // The record still holds tournament 41's values from the call above, which makes a read of
    // nothing visible: the old name stays.
    ASSERT_EQ(client->GetTournamentData(42, one), 0);
    EXPECT_EQ(one.TournamentName, u"Spring Primaries");   // an empty element reads nothing
    // The first Server anywhere below the tournament gives the address; later ones are ignored.
    Script("GetTournamentData", "<ResponseCode>0</ResponseCode><Tournament><Details><Server><Address>10.9.9.9</Address>"
                                "<Port>7000</Port></Server></Details><Server><Address>10.0.0.1</Address></Server>"
                                "</Tournament>");
    ASSERT_EQ(client->GetTournamentData(42, one), 0);
    EXPECT_EQ(one.ServerAddress, u"10.9.9.9");
    EXPECT_EQ(one.ServerPort, 7000);
}

TEST_F(Tournaments, TeamsEntitiesPlayersAndRankings)
{
    LogIn();
    const int32_t me = client->GetPlayerID();
    // Five blank records go in and two teams come out, so old entries do not survive.
    std::vector<TeamDataRecord> teams(5);
    ASSERT_EQ(client->GetTournamentTeamList(teams, 41), 0);
    ASSERT_EQ(teams.size(), 2u);
    EXPECT_EQ(teams[0].TeamName, u"Blue");
    EXPECT_EQ(teams[0].TournamentTeamID, 9001);
    EXPECT_EQ(teams[0].EarnedPoints, 40);
    // The seed has no value of this name; the record shows the same 40 as EarnedPoints, not the
    // 100 of GoalPoints.
    EXPECT_EQ(teams[0].ReservedNumber, 40);
    EXPECT_EQ(teams[1].TournamentTeamID, 41);   // missing: the requested tournament id
    EXPECT_EQ(teams[1].TournamentID, 41);

    std::vector<EntityDataRecord> entities;
    ASSERT_EQ(client->GetTournamentTeamEntitiesList(entities, 41, 1), 0);
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].EntityName, u"Ohio");
    EXPECT_EQ(entities[0].TotalPlayers, 4);
    EXPECT_EQ(entities[1].TeamID, 1);   // missing: the requested team id
    EXPECT_EQ(ElementNames(Bodies(service, "GetTournamentTeamEntitiesList")[0]).back(), "TeamID");
    Script("GetTournamentTeamEntitiesList", "<ResponseCode>0</ResponseCode>");
    // The reply has no entity list at all, and the two entities from the call before are still
    // removed.
    ASSERT_EQ(client->GetTournamentTeamEntitiesList(entities, 41, 1), 0);
    EXPECT_TRUE(entities.empty());

    // Another player updates the current game's list only; the user's own id the character too.
    CQPL_PlayerData other;
    ASSERT_EQ(client->GetTournamentPlayer(41, 9102, other), 0);
    EXPECT_EQ(other.TournamentPlayerID, 7102);
    EXPECT_EQ(other.EarnedFavorPoints, 70);
    EXPECT_EQ(other.TitleID, 77);
    EXPECT_EQ(ElementNames(Bodies(service, "GetTournamentPlayer")[0]),
              (std::vector<std::string>{"TidewellReactorVersion", "Demo", "ID", "Version", "InstalledVersion", "Token",
                                        "PlayerID", "TitleID", "TournamentID"}));
    EXPECT_EQ(PlayerIDs(*client).count(9102), 1u);
    // The reply was about player 9102, so the user's own character must not take over its 7102.
    EXPECT_EQ(Character(*client).TournamentPlayerID, 0);
    Script("GetTournamentPlayer", "<ResponseCode>0</ResponseCode><TournamentPlayer><PlayerID>" + std::to_string(me) +
                                      "</PlayerID><TournamentPlayerID>333</TournamentPlayerID><CurrentFavorPoints>8"
                                      "</CurrentFavorPoints></TournamentPlayer>");
    CQPL_PlayerData mine;
    client->GetUserCharacter().Port = 7100;   // the reply names no port: the character keeps its own
    ASSERT_EQ(client->GetTournamentPlayer(41, static_cast<uint32_t>(me), mine), 0);
    EXPECT_EQ(mine.TournamentID, 41);   // set before the exchange
    EXPECT_EQ(Character(*client).TournamentPlayerID, 333);
    EXPECT_EQ(Character(*client).CurrentFavorPoints, 8);
    EXPECT_EQ(Character(*client).Port, 7100);
    EXPECT_EQ(Character(*client).TournamentID, 41);

    // Pages append; an empty page adds nothing.
    std::vector<CQPL_PlayerData> rankings;
    // The seeded favor points are 70 for Bo, 60 for Cy and 50 for Ada. Offset 0 gives Bo and Cy,
    // offset 2 gives Ada, and offset 9 lies past the end, which leaves three records.
    ASSERT_EQ(client->GetTournamentPlayerRankings(41, 0, 2, rankings), 0);
    ASSERT_EQ(client->GetTournamentPlayerRankings(41, 2, 2, rankings), 0);
    ASSERT_EQ(client->GetTournamentPlayerRankings(41, 9, 2, rankings), 0);
    ASSERT_EQ(rankings.size(), 3u);
    EXPECT_EQ(rankings[0].PlayerName, u"Bo");
    EXPECT_EQ(rankings[0].Rank, 1);
    EXPECT_EQ(rankings[2].PlayerName, u"Ada");
    EXPECT_EQ(rankings[2].Rank, 3);
    EXPECT_EQ(ElementText(Bodies(service, "GetTournamentPlayerRankings")[1], "Offset"), "2");
}

TEST_F(Tournaments, BeforeALoginAndARefusedJoinStartNothing)
{
    // Without a login the client answers 14 by itself, and the next line shows that no request
    // went out.
    EXPECT_EQ(client->JoinTournament(41, 11, 1), 14);
    EXPECT_EQ(Sent("JoinTournament"), 0u);
    LogIn();
    // Entity 21 is of team 2: refused, nothing polls.
    EXPECT_EQ(client->JoinTournament(41, 21, 1), -1);
    EXPECT_FALSE(client->HasThread(QPL_CLIENT::kPollerSlot));
    EXPECT_EQ(client->IsQueued(), 0);
    EXPECT_EQ(Character(*client).MMStatus, 2);
}

TEST_F(Tournaments, TwoPlayersJoinAndAreMatched)
{
    LogIn();
    const int32_t first = client->GetPlayerID();
    Json::Value players(Json::arrayValue);
    players.append(Player("Osgood", true));
    const int32_t second = service.seedAccount("osgood", "pw", players)["players"][0].asInt();
    // Declared before the second client, so it is destroyed after it and the folder outlives its
    // user.
    bxtest::TempDir otherDir;
    std::unique_ptr<QPL_CLIENT> other = MakeClient(service, otherDir);
    other->SetLogin(u"osgood", u"pw");
    ASSERT_EQ(other->Login(), 0);
    // Set before the join, so the first poll cannot report before anyone listens. Only the first
    // client gets callbacks, so the second one's polls add nothing to the lists.
    client->SetTournamentMatchCallback(RecordQueue);
    client->SetGameDataUpdatedCallback(RecordGameData);

    ASSERT_EQ(client->JoinTournament(41, 11, 1), 0);
    const std::vector<std::string> joins = Bodies(service, "JoinTournament");
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(ElementNames(joins[0]),
              (std::vector<std::string>{"TidewellReactorVersion", "Demo", "ID", "Version", "InstalledVersion", "Token",
                                        "TitleID", "EntityID", "TournamentPlayerID", "PlayerID", "TeamID",
                                        "TournamentID", "PlayerMatchStatusID", "DirectConnectEnabled"}));
    EXPECT_EQ(client->IsQueued(), 1);
    const TournamentDataRecord current = client->GetCurrentTournament();
    EXPECT_EQ(current.TournamentID, 41);
    // The join was given ids only, so the name shows that the tournament's details were fetched as
    // well.
    EXPECT_EQ(current.TournamentName, u"Spring Primaries");
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        EXPECT_EQ(client->CurrentGame().GameType, 3);
        const CQPL_PlayerData& character = client->GetUserCharacter();
        EXPECT_EQ(character.TournamentID, 41);
        EXPECT_NE(character.TournamentPlayerID, 0);   // from the reply's TournamentPlayer
        EXPECT_EQ(character.EntityID, 11);
        EXPECT_EQ(character.MMStatus, 2);
    }
    ASSERT_TRUE(WaitFor([&] { return !Reports(g_queueReports).empty(); }));
    // The second player has not joined yet, so the queue holds one player.
    EXPECT_EQ(Reports(g_queueReports)[0], 1u);
    const std::vector<std::string> polls = Bodies(service, "GetTournamentMatch");
    // At least one and not exactly one: with a 1-second interval the poller may already have asked
    // again.
    ASSERT_GE(polls.size(), 1u);
    EXPECT_EQ(ElementNames(polls[0]),
              (std::vector<std::string>{"TidewellReactorVersion", "Demo", "ID", "Version", "InstalledVersion", "Token",
                                        "TitleID", "PlayerID", "TournamentPlayerID", "TournamentID", "EntityID",
                                        "TeamID", "PlayerMatchStatusID", "DirectConnectEnabled", "AllowAIPlayers"}));
    EXPECT_EQ(ElementText(polls[0], "TournamentID"), "41");

    ASSERT_EQ(other->JoinTournament(41, 21, 2), 0);
    // Each client has to see the other one's id in its own game. Either poller may learn of the
    // match first, so both are awaited together.
    ASSERT_TRUE(WaitFor([&] { return PlayerIDs(*other).count(first) && PlayerIDs(*client).count(second); }, 30));
    // Waited for separately, since the callback may come after the player list has changed.
    ASSERT_TRUE(WaitFor([&] { return !Reports(g_gameDataReports).empty(); }));
    // The whole list is compared, so a second report for the same match would fail.
    EXPECT_EQ(Reports(g_gameDataReports), (std::vector<uint32_t>{38}));
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        // This was 2 while the player waited and becomes 0 with the match.
        EXPECT_EQ(client->GetUserCharacter().MMStatus, 0);
        EXPECT_NE(client->CurrentGame().GameID, 0);
        EXPECT_EQ(client->FindGamePlayer(second).TeamID, 2);
    }
    // Both pollers ended with the match.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The pause before this count lets a request already under way reach the log. The next pause
    // is longer than the poll interval, so a poller still running would raise the count.
    const size_t sent = Sent("GetTournamentMatch");
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));   // past the 1-second interval
    EXPECT_EQ(Sent("GetTournamentMatch"), sent);

    // Leaving: the poller gone, the game reset, still queued until the game is reset.
    service.requestLog(true);
    EXPECT_EQ(client->RemoveFromTournamentQueue(), 0);
    // Comparing the whole list also shows that the session was ended only once.
    EXPECT_EQ(GameConnectivity().endedSessions, (std::vector<int>{1}));
    const std::vector<std::string> removes = Bodies(service, "RemoveFromTournamentQueue");
    ASSERT_EQ(removes.size(), 1u);
    EXPECT_EQ(ElementNames(removes[0]), (std::vector<std::string>{"TidewellReactorVersion", "Demo", "InstalledVersion",
                                                                  "ID", "Token", "TitleID", "TournamentID",
                                                                  "TournamentPlayerID", "PlayerID"}));
    EXPECT_EQ(ElementText(removes[0], "TournamentID"), "41");
    EXPECT_EQ(client->IsQueued(), 1);
    client->ResetCurrentGame(0);
    EXPECT_EQ(client->IsQueued(), 0);
    other->RemoveFromTournamentQueue();
}

TEST_F(Tournaments, TheMatchPollsRepliesAndTheCodesThatEndIt)
{
    LogIn();
    // The details cannot be fetched: the joined id stays, polled at the record's 30 seconds.
    Script("GetTournamentData", "<ResponseCode>5520</ResponseCode>");
    // The replies must be in place before the join, because the join itself fetches the details
    // and starts the poller.
    Script("JoinTournament", "<ResponseCode>0</ResponseCode>");   // no TournamentPlayer element
    Script("GetTournamentMatch", "<ResponseCode>5101</ResponseCode><NumberOfPlayersInQueue>4</NumberOfPlayersInQueue>");
    ASSERT_EQ(client->JoinTournament(41, 11, 1), 0);
    EXPECT_EQ(client->GetCurrentTournament().TournamentID, 41);
    // The seed says 1 second for tournament 41, so 30 can only be the default of a record that got
    // no details.
    EXPECT_EQ(client->GetCurrentTournament().GetMatchUpdateFrequency, 30);
    // The reply named no tournament player, so this id comes from the call's own argument.
    EXPECT_EQ(Character(*client).TournamentID, 41);
    EXPECT_EQ(client->IsQueued(), 1);
    ASSERT_TRUE(WaitFor([&] { return !MatchmakingWindowTexts().Copy().empty(); }));
    // The 4 is the reply's NumberOfPlayersInQueue, shown although its response code is not 0.
    EXPECT_EQ(MatchmakingWindowTexts().Copy()[0], u"There are currently 4 players waiting for a match.  Please wait...");
    EXPECT_EQ(ElementText(Bodies(service, "GetTournamentMatch")[0], "TournamentID"), "41");
    // Stops the poller, so that the direct calls below are the only ones to take the scripted
    // replies.
    ASSERT_EQ(client->RemoveFromTournamentQueue(), 0);

    // Each exchange that worked is session activity; 53 does not end this poll, 45 does; a reply
    // without ResponseCode is no answer.
    struct Case {
        std::string reply;
        int result;
    };
    const Case cases[] = {
        {"<ResponseCode>5101</ResponseCode>", 33},
        {"<ResponseCode>5100</ResponseCode>", 53},
        {"<ResponseCode>5504</ResponseCode>", 45},
        {"<NumberOfPlayersInQueue>3</NumberOfPlayersInQueue>", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // Starts each case away from 0, so the 0 below shows that the exchange reset the time,
        // even when its reply was a refusal or had no code.
        client->AddTimeSinceLastExchange(5000);
        Script("GetTournamentMatch", c.reply);
        EXPECT_EQ(client->GetTournamentMatch(), c.result);
        EXPECT_EQ(client->GetTimeSinceLastExchange(), 0u);
    }
    Json::Value options;
    options["status"] = 503;
    service.fault("GetTournamentMatch", "status", options);
    // The loop left the time at 0, so it now stands at exactly 5000, and an exchange that fails
    // with HTTP status 503 must leave it there.
    client->AddTimeSinceLastExchange(5000);
    const int unavailable = client->GetTournamentMatch();
    // The exact code is left open. What matters is that it is neither success nor 45, which would
    // end a running poll.
    EXPECT_TRUE(unavailable != 0 && unavailable != 45) << unavailable;
    EXPECT_EQ(client->GetTimeSinceLastExchange(), 5000u);

    // A running poll goes on through 53 and ends at 45.
    service.requestLog(true);
    // Replies scripted for the same operation are used in the order they were added: first the one
    // that lets the poll go on, then the one that ends it.
    Script("GetTournamentMatch", "<ResponseCode>5100</ResponseCode>");
    Script("GetTournamentMatch", "<ResponseCode>5504</ResponseCode>");
    // The scripted refusal of the details was used up by the first join, so this one reads the
    // seeded interval.
    ASSERT_EQ(client->JoinTournament(41, 11, 1), 0);   // 1-second interval
    ASSERT_TRUE(WaitFor([&] { return Sent("GetTournamentMatch") >= 2; }));
    // Longer than the interval, so a poll that went on after 45 would send a third request.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(Sent("GetTournamentMatch"), 2u);
    client->RemoveFromTournamentQueue();
}

TEST_F(Tournaments, SpecialtyItemsAndGoalPoints)
{
    LogIn();
    std::vector<ResponseDataRecord> results(2);
    const uint32_t ids[] = {501, 502, 503};
    const uint32_t points[] = {10, 10, 600};
    // Missing points, or a count of 0 as below, give 3 without any request, and the two old
    // results are removed all the same.
    EXPECT_EQ(client->SaveSpecialtyItem(nullptr, results, ids, 3), 3);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(client->SaveSpecialtyItem(points, results, ids, 0), 3);
    EXPECT_EQ(Sent("SaveSpecialtyItem"), 0u);

    JoinWithPoints(25);
    ASSERT_EQ(client->SaveSpecialtyItem(points, results, ids, 3), 0);
    const std::vector<std::string> bodies = Bodies(service, "SaveSpecialtyItem");
    ASSERT_EQ(bodies.size(), 1u);
    const std::string& body = bodies[0];
    // The items go out in the order of the array. This matters because the points are used up in
    // turn: 25 less 10 and 10 leaves 5 for the third item.
    EXPECT_LT(body.find("<SpecialtyItemID>501<"), body.find("<SpecialtyItemID>502<"));
    EXPECT_LT(body.find("<SpecialtyItemID>502<"), body.find("<SpecialtyItemID>503<"));
    EXPECT_EQ(ElementText(body, "TournamentPlayerID"), std::to_string(tournamentPlayerID));
    // 503 costs 600 with 5 points left: refused, the other two bought.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].OperationID, 70u);
    EXPECT_EQ(results[0].ClientError, 5522);
    // Tells the caller which item the refusal belongs to, here 503.
    EXPECT_EQ(results[0].Reserved2, 503u);
    EXPECT_EQ(results[0].OperationName, u"SaveSpecialtyResult");
    EXPECT_FALSE(results[0].Message.empty());
    EXPECT_EQ(Character(*client).GetSpecialtyItemIDs(), (std::vector<int32_t>{501, 502}));
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        // The user exists twice, as the character and as an entry in the current game's list, and
        // both must get the bought items.
        EXPECT_EQ(client->FindGamePlayer(client->GetPlayerID()).GetSpecialtyItemIDs(), (std::vector<int32_t>{501, 502}));
    }

    // An empty item list keeps the character's; results for items never sent, or twice, are
    // not believed.
    Script("SaveSpecialtyItem", "<ResponseCode>0</ResponseCode><SpecialtyItems></SpecialtyItems><SaveSpecialtyItemResults>"
                                "<SaveSpecialtyResult><SpecialtyItemID>999</SpecialtyItemID><ResponseCode>5</ResponseCode>"
                                "</SaveSpecialtyResult><SaveSpecialtyResult><SpecialtyItemID>501</SpecialtyItemID>"
                                "<ResponseCode>7</ResponseCode></SaveSpecialtyResult><SaveSpecialtyResult>"
                                "<SpecialtyItemID>501</SpecialtyItemID><ResponseCode>8</ResponseCode>"
                                "</SaveSpecialtyResult></SaveSpecialtyItemResults>");
    // A count of 1 sends item 501 only. The result for 999 is dropped because it was not asked
    // for, and of the two for 501 the first one, with code 7, is kept.
    ASSERT_EQ(client->SaveSpecialtyItem(points, results, ids, 1), 0);
    ASSERT_EQ(results.size(), 1u);
    // An item's code is passed on as the service sent it, unlike the code of a whole exchange,
    // where 5504 becomes 45.
    EXPECT_EQ(results[0].ClientError, 7);
    EXPECT_EQ(Character(*client).GetSpecialtyItemIDs(), (std::vector<int32_t>{501, 502}));
    Script("SaveSpecialtyItem", "<ResponseCode>0</ResponseCode><SpecialtyItems><SpecialtyItemID>7</SpecialtyItemID>"
                                "<SpecialtyItemID/></SpecialtyItems>");
    ASSERT_EQ(client->SaveSpecialtyItem(points, results, ids, 1), 0);
    // A list with entries replaces the old one completely, so 501 and 502 are gone, and an entry
    // without text reads as 0.
    EXPECT_EQ(Character(*client).GetSpecialtyItemIDs(), (std::vector<int32_t>{7, 0}));

    // Goal points: the status taken when the reply has one, kept when not.
    client->UpdateCurrentTournament([](TournamentDataRecord& t) { t.TournamentStatus = 9; });
    // The items took 20 of the 25 points, so the 5 spent here are just covered. The status was set
    // to 9 beforehand to make the service's 2 stand out.
    ASSERT_EQ(client->UpdateEntityGoalPoints(12, 4, 5), 0);
    EXPECT_EQ(client->GetCurrentTournament().TournamentStatus, 2);
    const std::vector<std::string> goals = Bodies(service, "UpdateEntityGoalPoints");
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_EQ(ElementNames(goals[0]),
              (std::vector<std::string>{"TidewellReactorVersion", "Demo", "ID", "Version", "InstalledVersion", "Token",
                                        "TitleID", "TournamentPlayerID", "TournamentID", "EntityID", "TransactionType",
                                        "FavorPointsSpent"}));
    EXPECT_EQ(ElementText(goals[0], "TournamentID"), "41");
    Script("UpdateEntityGoalPoints", "<ResponseCode>0</ResponseCode>");
    client->UpdateCurrentTournament([](TournamentDataRecord& t) { t.TournamentStatus = 9; });
    // The scripted reply carries no status, so the 9 set on the line above has to survive.
    ASSERT_EQ(client->UpdateEntityGoalPoints(12, 4, 0), 0);
    EXPECT_EQ(client->GetCurrentTournament().TournamentStatus, 9);
    EXPECT_EQ(client->UpdateEntityGoalPoints(12, 4, 1000), -1);   // points short
    // A refused request leaves the status alone too.
    EXPECT_EQ(client->GetCurrentTournament().TournamentStatus, 9);

    // Outside a tournament both send TournamentID 0.
    client->ResetCurrentGame(0);
    service.requestLog(true);
    // The three replies are scripted so that the calls do not depend on how the service treats
    // tournament 0. Their results are not checked, only the requests they sent.
    Script("UpdateEntityGoalPoints", "<ResponseCode>0</ResponseCode>");
    Script("SaveSpecialtyItem", "<ResponseCode>0</ResponseCode>");
    Script("PostCompletedTournamentGame", "<ResponseCode>0</ResponseCode>");
    client->UpdateEntityGoalPoints(12, 4, 1);
    client->SaveSpecialtyItem(points, results, ids, 1);
    client->PostCompletedTournamentGame(u"");
    EXPECT_EQ(ElementText(Bodies(service, "UpdateEntityGoalPoints")[0], "TournamentID"), "0");
    EXPECT_EQ(ElementText(Bodies(service, "SaveSpecialtyItem")[0], "TournamentID"), "0");
    EXPECT_EQ(ElementText(Bodies(service, "PostCompletedTournamentGame")[0], "TournamentID"), "0");
    // An empty game still names its Players element.
    EXPECT_NE(Bodies(service, "PostCompletedTournamentGame")[0].find("<Players"), std::string::npos);
}

TEST_F(Tournaments, PostingATournamentGame)
{
    LogIn();
    // Joins with no points, so the 30 found at the end can come only from the game posted here.
    JoinWithPoints(0);
    // Holds both a tag and an entity, so escaping or decoding it once too often would change the
    // text.
    const std::u16string markup = u"<scores a=\"1\">&amp; done</scores>";
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        CQPL_GameData& game = client->CurrentGame();
        // JoinWithPoints left the user in this game, so it is cleared before the two players are
        // added. The current tournament is not affected: the post below still goes to 41.
        game.Reset();
        game.GameID = 555;
        game.GameToken = u"tok-555";
        // The user joined for team 1, so this makes the game a win for the user, which the service
        // counts in GamesWon.
        game.WinningTeamID = 1;
        CQPL_PlayerData a, b;
        a.PlayerID = client->GetPlayerID();
        a.TournamentPlayerID = tournamentPlayerID;
        a.TeamScore = 12;
        a.PlayerData = markup;
        a.FavorPointsEarnedInGame = 30;
        a.EntityGoalPointsEarnedInGame = 4;
        a.EntityID = 11;
        b.PlayerID = 9102;
        b.TournamentPlayerID = 7102;
        game.AddOrUpdatePlayer(a);
        game.AddOrUpdatePlayer(b);
    }
    const std::u16string data = u"round=2&amp;seat=3";
    ASSERT_EQ(client->PostCompletedTournamentGame(data), 0);
    EXPECT_EQ(client->GetCurrentTournament().TournamentData, data);   // the given text is the plain form
    EXPECT_EQ(client->GetCurrentTournament().TournamentStatus, 2);
    const std::vector<std::string> bodies = Bodies(service, "PostCompletedTournamentGame");
    ASSERT_EQ(bodies.size(), 1u);
    const std::string& body = bodies[0];
    EXPECT_EQ(ElementNames(body),
              (std::vector<std::string>{"TidewellReactorVersion", "Demo", "ID", "Version", "InstalledVersion", "Token",
                                        "GameID", "GameToken", "TitleID", "TournamentID", "TournamentData", "Players",
                                        "SendingPlayerID", "WinningTeamID"}));
    // With its closing bracket the search text matches neither Players nor PlayerData, so this
    // finds the first player's element.
    const size_t open = body.find("<Player>"), close = body.find("</Player>");
    ASSERT_NE(close, std::string::npos);
    // Skips the 8 characters of the opening tag and wraps what is left in a root element of its
    // own, so the names listed are the player's children.
    EXPECT_EQ(ElementNames("<r>" + body.substr(open + 8, close - open - 8) + "</r>"),
              (std::vector<std::string>{"TournamentPlayerID", "TeamScore", "PlayerData", "FavorPointsEarnedInGame",
                                        "EntityGoalPointsEarnedInGame", "EntityID"}));
    // The players are written in the order in which they were added to the game.
    EXPECT_LT(body.find("<TournamentPlayerID>" + std::to_string(tournamentPlayerID)), body.find("<TournamentPlayerID>7102"));
    EXPECT_EQ(ElementText(body, "PlayerData"), Narrow(markup));   // the markup as it was, in CDATA
    // The line above reads the decoded value; this one checks the raw request, where the markup
    // must stand unescaped.
    EXPECT_NE(body.find("<PlayerData><![CDATA[" + Narrow(markup) + "]]></PlayerData>"), std::string::npos);
    // The text already held an entity, and it reads back exactly as it was given.
    EXPECT_EQ(ElementText(body, "TournamentData"), Narrow(data));
    // The service credited the points and the win.
    const Json::Value state = service.control("state");
    for (const Json::Value& t : state["tournaments"])
        if (t["TournamentID"].asInt() == 41)
            for (const Json::Value& p : t["Players"])
                if (p["PlayerID"].asInt() == client->GetPlayerID()) {
                    EXPECT_EQ(p["EarnedFavorPoints"].asInt(), 30);
                    EXPECT_EQ(p["GamesWon"].asInt(), 1);
                }

    // The data is stored before the exchange, whatever its outcome; an empty text empties it and
    // is left out of the request.
    Json::Value options;
    options["status"] = 503;
    service.fault("PostCompletedTournamentGame", "status", options);
    service.requestLog(true);
    // The exchange fails here, yet the next line finds the stored text already emptied.
    EXPECT_NE(client->PostCompletedTournamentGame(u""), 0);
    EXPECT_EQ(client->GetCurrentTournament().TournamentData, u"");
    // Starts as true, so the false checked below must have been set by ElementText.
    bool present = true;
    ElementText(Bodies(service, "PostCompletedTournamentGame")[0], "TournamentData", &present);
    EXPECT_FALSE(present);
    Script("PostCompletedTournamentGame", "<ResponseCode>0</ResponseCode><TournamentStatus>4</TournamentStatus>");
    ASSERT_EQ(client->PostCompletedTournamentGame(u"x"), 0);
    // The reply's own status replaces the 2 from the first post.
    EXPECT_EQ(client->GetCurrentTournament().TournamentStatus, 4);
}

// The poller changes the character and the current game while the program's thread reads them
// through the players lock and the current tournament through the state lock.
TEST_F(Tournaments, ThePollerAndTheProgramShareTheRecords)
{
    LogIn();
    // A thousand replies that only say to keep waiting hold the poll open for the whole test, so
    // no match ends it early.
    Script("GetTournamentMatch", "<ResponseCode>5101</ResponseCode><NumberOfPlayersInQueue>2</NumberOfPlayersInQueue>", 1000);
    client->SetTournamentMatchCallback(RecordQueue);
    ASSERT_EQ(client->JoinTournament(41, 11, 1), 0);
    std::atomic<bool> stop{false};
    // The reader compares nothing. It keeps reading through both locks while the pollers write and
    // are replaced.
    std::thread reader([&] {
        while (!stop.load()) {
            (void)PlayerIDs(*client);
            (void)Character(*client).MMStatus;
            (void)client->GetCurrentTournament().TournamentStatus;
            (void)client->IsQueued();
        }
    });
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(WaitFor([&] { return Reports(g_queueReports).size() >= 1; }));
        // Writes the tournament from this thread as well, so the reader meets changes from the
        // program and not only from the poller.
        client->UpdateCurrentTournament([](TournamentDataRecord& t) { t.TournamentStatus = 5; });
        ASSERT_EQ(client->JoinTournament(41, 11, 1), 0);   // replaces the poller
    }
    // Leaves the queue while the reader is still running, so the end of the poller overlaps with
    // the reads too.
    EXPECT_EQ(client->RemoveFromTournamentQueue(), 0);
    // Has to come before the join, because the reader's loop ends only when it sees this flag.
    stop = true;
    reader.join();
    EXPECT_FALSE(client->HasThread(QPL_CLIENT::kPollerSlot));
}
