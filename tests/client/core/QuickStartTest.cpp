// The quick-start queue against the HTTPS test service: entering it (the request, the client
// state), the poll's replies (intervals, queue lengths to the callback or the overlay, the codes
// that end it), leaving it, and players matched into one game in one process and in two.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "GameConnectivityStandIn.h"
#include "MatchmakingWindowStandIn.h"
#include "SessionFixture.h"
#include "client/core/CHttpPoster.h"

// The two-process test copies this environment and adds one variable for the process it spawns.
extern char** environ;

using namespace clienttest;

namespace {

constexpr const char* kSecondVariable = "BX_QUICK_START_SECOND";   // "port ca-file folder"

// Guards both report lists: a client's poller thread appends through the callbacks while the test
// thread reads. The lists are global because the callbacks are plain functions with no context
// argument.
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
// Takes the list by reference so that the copy is made under the lock. A caller that passed a copy
// would have read the list before the lock was held.
std::vector<uint32_t> Reports(const std::vector<uint32_t>& list)
{
    std::lock_guard<std::mutex> hold(g_reportLock);
    return list;
}
void ClearReports()
{
    std::lock_guard<std::mutex> hold(g_reportLock);
    g_queueReports.clear();
    g_gameDataReports.clear();
}

// Polls the condition about every 20 ms on the steady clock, so changes to the system time don't
// matter. The last call after the deadline catches a condition that came true during the final
// sleep, and means that a limit of 0 seconds still tests it once.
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

// Holds the players lock over the whole loop, so the count and the indexed entries belong to the
// same state while a poller may be changing the game. As a set, its size counts distinct players:
// an ID listed twice counts once.
std::set<int32_t> PlayerIDs(QPL_CLIENT& client)
{
    std::lock_guard<std::recursive_mutex> hold(client.PlayersLock());
    std::set<int32_t> ids;
    for (uint32_t i = 0; i < client.CurrentGame().GetPlayerCount(); ++i)
        ids.insert(client.CurrentGame().GetPlayerDataByIndex(i).PlayerID);
    return ids;
}

class QuickStart : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        GameConnectivity().Reset();
        MatchmakingWindowTexts().Clear();
        ClearReports();
        client->SetConnectionGUID(u"6F9619FF-8B86-D011-B42D-00C04FC964FF");
    }
    // Wraps the inner elements in the response root and hands the result to the service as a
    // GetQuickStartGame reply. Tests that need a sequence call it once per reply, in the order the
    // polls should meet them.
    void Script(const std::string& inner, int count = 1)
    {
        Json::Value script;
        script["body"] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><QPLGetQuickStartGameResponse>" + inner +
                         "</QPLGetQuickStartGameResponse>";
        script["count"] = count;
        service.script("GetQuickStartGame", script);
    }
    size_t Sent(const std::string& operation) { return Bodies(service, operation).size(); }
};

} // namespace

// Code 14 has to come back before any side effect: no poller thread, no queued state and no
// request.
TEST_F(QuickStart, BeforeALoginNothingIsQueuedOrSent)
{
    EXPECT_EQ(client->StartQuickStart(3, 4, 5, 6), 14);
    EXPECT_FALSE(client->HasThread(QPL_CLIENT::kPollerSlot));
    EXPECT_EQ(client->IsQueued(), 0);
    EXPECT_EQ(Sent("GetQuickStartGame"), 0u);
}

TEST_F(QuickStart, StartQueuesTheCharacterAndThePollAsksInOrder)
{
    LogIn();
    const int32_t me = client->GetPlayerID();
    client->SetMatchmakingCallback(RecordQueue);
    client->SetMatchmakingCallback(nullptr);   // a set callback stays
    // The 5-second frequency also spaces the polls: the first reply reports 3 players, and the
    // next poll is 5000 ms away, which leaves time to compare the report list exactly.
    Script("<ResponseCode>5101</ResponseCode><GetMatchUpdateFrequency>5</GetMatchUpdateFrequency>"
           "<NumberOfPlayersInQueue>3</NumberOfPlayersInQueue>");
    // The first argument comes back as EntityID 11 and the third as MatchTypeID 9, both in the
    // client's state and in the request.
    ASSERT_EQ(client->StartQuickStart(11, 0, 9, 0), 0);
    ASSERT_TRUE(WaitFor([&] { return !Reports(g_queueReports).empty(); }));
    EXPECT_EQ(Reports(g_queueReports), (std::vector<uint32_t>{3}));
    EXPECT_EQ(client->GetQuickStartPollInterval(), 5000u);
    EXPECT_EQ(client->IsQueued(), 1);
    {
        // The poller is still running, so the game and the character are read under its lock.
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        const CQPL_GameData& game = client->CurrentGame();
        EXPECT_EQ(game.GameType, 2);
        EXPECT_EQ(game.QuickStartType, 2);
        EXPECT_EQ(game.Ranked, 1);
        EXPECT_EQ(game.MatchTypeID, 9);
        EXPECT_EQ(game.UpdateFrequency, 5);
        EXPECT_EQ(game.UpdateIntervalMs, 5000);
        const CQPL_PlayerData& character = client->GetUserCharacter();
        EXPECT_EQ(character.MMStatus, 2);
        EXPECT_EQ(character.EntityID, 11);
        EXPECT_EQ(client->FindGamePlayer(me).MMStatus, 2);
    }
    const std::vector<std::string> bodies = Bodies(service, "GetQuickStartGame");
    // At least one rather than exactly one, because the poller may have asked again by now; the
    // first body is the one examined.
    ASSERT_GE(bodies.size(), 1u);
    EXPECT_EQ(ElementNames(bodies[0]),
              (std::vector<std::string>{"TidewellReactorVersion", "Demo", "InstalledVersion", "ID", "Token",
                                        "GameParams", "AllowAIPlayers", "QuickStartType"}));
    // The outer list names GameParams but not its children, so the inside is cut out and given a
    // root of its own. 12 is the length of the opening tag, so the cut starts just after it and
    // stops before the closing tag.
    const size_t open = bodies[0].find("<GameParams>"), close = bodies[0].find("</GameParams>");
    ASSERT_NE(close, std::string::npos);
    EXPECT_EQ(ElementNames("<r>" + bodies[0].substr(open + 12, close - open - 12) + "</r>"),
              (std::vector<std::string>{"TitleIDs", "EntityID", "ChampionID", "PlayerID", "TeamID", "Version",
                                        "InstalledVersion", "PlayerMatchStatusID", "Ranked", "DirectConnectEnabled",
                                        "MatchTypeID"}));
    EXPECT_EQ(ElementText(bodies[0], "PlayerID"), std::to_string(me));
    EXPECT_EQ(ElementText(bodies[0], "EntityID"), "11");
    EXPECT_EQ(ElementText(bodies[0], "PlayerMatchStatusID"), "2");
    EXPECT_EQ(ElementText(bodies[0], "AllowAIPlayers"), "true");
    EXPECT_EQ(ElementText(bodies[0], "QuickStartType"), "2");
    EXPECT_EQ(ElementText(bodies[0], "MatchTypeID"), "9");

    // Leaving: the poller stops first, the game is reset, the request names the player.
    service.requestLog(true);
    EXPECT_EQ(client->RemoveFromQuickGameQueue(), 0);
    EXPECT_FALSE(client->HasThread(QPL_CLIENT::kPollerSlot));
    EXPECT_EQ(GameConnectivity().endedSessions, (std::vector<int>{1}));
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        EXPECT_EQ(client->CurrentGame().GameType, 1);
        EXPECT_EQ(client->GetUserCharacter().MMStatus, 0);
    }
    const std::vector<std::string> removes = Bodies(service, "RemoveFromQuickGameQueue");
    ASSERT_EQ(removes.size(), 1u);
    EXPECT_EQ(ElementNames(removes[0]), (std::vector<std::string>{"TidewellReactorVersion", "Demo", "InstalledVersion",
                                                                  "ID", "Token", "TitleID", "PlayerID"}));
    EXPECT_EQ(ElementText(removes[0], "PlayerID"), std::to_string(me));
    // Still queued until the game is reset.
    EXPECT_EQ(client->IsQueued(), 1);
    EXPECT_EQ(client->RemoveFromQuickGameQueue(), 0);   // sent without a poller as well
    EXPECT_EQ(Sent("RemoveFromQuickGameQueue"), 2u);
}

TEST_F(QuickStart, WaitingRepliesSetTheIntervalAndReportTheQueue)
{
    LogIn();
    // Rows run in order on one client, so an interval can carry over. With no element it is 3000
    // ms; 5 makes it 5000, and 0 and -4 are expected to leave that value. 99999999999 doesn't fit
    // in 32 bits and ends at the cap of 3600 seconds, 3600000 ms. A player count that is missing,
    // negative or not a number shows the text for a single player.
    struct Case {
        std::string frequency;   // the element, or none
        uint32_t intervalMs;
        std::string players;
        std::u16string shown;
    };
    const std::u16string one = u"You are currently the only player waiting for a match.  Please wait...";
    const Case cases[] = {
        {"", 3000, "", one},
        {"<GetMatchUpdateFrequency>5</GetMatchUpdateFrequency>", 5000, "<NumberOfPlayersInQueue>1</NumberOfPlayersInQueue>", one},
        {"<GetMatchUpdateFrequency>0</GetMatchUpdateFrequency>", 5000,
         "<NumberOfPlayersInQueue>7</NumberOfPlayersInQueue>",
         u"There are currently 7 players waiting for a match.  Please wait..."},
        {"<GetMatchUpdateFrequency>-4</GetMatchUpdateFrequency>", 5000,
         "<NumberOfPlayersInQueue>-12</NumberOfPlayersInQueue>", one},
        {"<GetMatchUpdateFrequency>99999999999</GetMatchUpdateFrequency>", 3600000,
         "<NumberOfPlayersInQueue>x</NumberOfPlayersInQueue>", one},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        // Emptied per row, so the comparison below also proves that one reply shows exactly one
        // text. No callback is set in this test, which is why the text goes to the window.
        MatchmakingWindowTexts().Clear();
        Script("<ResponseCode>5101</ResponseCode><ResponseMessage>wait</ResponseMessage>" + c.frequency + c.players);
        EXPECT_EQ(client->GetQuickStartGame(), 33);
        EXPECT_EQ(client->GetQuickStartPollInterval(), c.intervalMs);
        EXPECT_EQ(MatchmakingWindowTexts().Copy(), (std::vector<std::u16string>{c.shown}));
    }
}

// Calls GetQuickStartGame directly to pin the result for a reply, then runs a real poller to show
// that it acts on those results. 5100 gives 53 and 5504 gives 45; a reply without a code gives 15
// and shows no queue text.
TEST_F(QuickStart, TheCodesThatEndThePollAndThoseThatDoNot)
{
    LogIn();
    Script("<ResponseCode>5100</ResponseCode>");
    EXPECT_EQ(client->GetQuickStartGame(), 53);
    Script("<ResponseCode>5504</ResponseCode>");
    EXPECT_EQ(client->GetQuickStartGame(), 45);
    // No ResponseCode: no game was handed over, so matchmaking goes on.
    MatchmakingWindowTexts().Clear();
    Script("<NumberOfPlayersInQueue>2</NumberOfPlayersInQueue>");
    EXPECT_EQ(client->GetQuickStartGame(), 15);
    EXPECT_TRUE(MatchmakingWindowTexts().Copy().empty());

    // A 503 page is a failed exchange the poller retries.
    Json::Value options;
    options["status"] = 503;
    service.fault("GetQuickStartGame", "status", options);
    const int unavailable = client->GetQuickStartGame();
    // The exact failure code is left open. What matters is that it is neither success nor one of
    // the two results that end a poll.
    EXPECT_TRUE(unavailable != 0 && unavailable != 53 && unavailable != 45) << unavailable;

    // A poller goes on through a refusal it can retry and ends at 45.
    Script("<ResponseCode>5002</ResponseCode>");
    Script("<ResponseCode>5504</ResponseCode>");
    // Starts the request log anew, so the four direct calls above don't count towards the exact
    // total of 2 below.
    service.requestLog(true);
    ASSERT_EQ(client->StartQuickStart(0, 0, 0, 0), 0);
    ASSERT_TRUE(WaitFor([&] { return Sent("GetQuickStartGame") >= 2; }, 30)) << ::testing::PrintToString(Operations(service));
    // Gives the poller time to handle the second reply and stop before the count is taken. These
    // replies carry no frequency, so a poller still alive would ask again after 3 seconds, within
    // the 3.5-second wait that follows.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const size_t sent = Sent("GetQuickStartGame");
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));   // past the 3-second interval
    EXPECT_EQ(Sent("GetQuickStartGame"), sent);
    EXPECT_EQ(sent, 2u);
}

TEST_F(QuickStart, TwoClientsAreMatchedIntoOneGame)
{
    LogIn();
    const int32_t first = client->GetPlayerID();
    Json::Value players(Json::arrayValue);
    players.append(Player("Osgood", true));
    const int32_t second = service.seedAccount("osgood", "pw", players)["players"][0].asInt();
    // Declared before the client that uses it: locals are destroyed in reverse order, so the
    // folder is still there while the client shuts down.
    bxtest::TempDir otherDir;
    std::unique_ptr<QPL_CLIENT> other = MakeClient(service, otherDir);
    other->SetLogin(u"osgood", u"pw");
    ASSERT_EQ(other->Login(), 0);
    // Callbacks are set on the first client alone, so the global report lists hold its events and
    // not the other's.
    client->SetMatchmakingCallback(RecordQueue);
    client->SetGameDataUpdatedCallback(RecordGameData);

    ASSERT_EQ(client->StartQuickStart(0, 2, 0, 0), 0);
    // The second player must not join until this report is in, or the first count could already be
    // something other than 1.
    ASSERT_TRUE(WaitFor([&] { return !Reports(g_queueReports).empty(); }));
    EXPECT_EQ(Reports(g_queueReports)[0], 1u);
    // A second start replaces the poller: still one player waiting, one poller.
    ASSERT_EQ(client->StartQuickStart(0, 2, 0, 0), 0);
    ASSERT_EQ(other->StartQuickStart(0, 3, 0, 0), 0);
    // Both clients are checked, since each learns of the match from its own poll and one may be a
    // full interval behind the other.
    ASSERT_TRUE(WaitFor([&] { return PlayerIDs(*other).size() == 2 && PlayerIDs(*client).size() == 2; }, 30));
    EXPECT_EQ(PlayerIDs(*client), (std::set<int32_t>{first, second}));
    EXPECT_EQ(PlayerIDs(*other), (std::set<int32_t>{first, second}));
    // Waited for separately, because the player list can be complete before the callback has run.
    ASSERT_TRUE(WaitFor([&] { return !Reports(g_gameDataReports).empty(); }));
    EXPECT_EQ(Reports(g_gameDataReports), (std::vector<uint32_t>{14}));
    EXPECT_EQ(Reports(g_queueReports).back(), 0u);
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        EXPECT_EQ(client->GetUserCharacter().MMStatus, 0);
        EXPECT_NE(client->CurrentGame().GameID, 0);
        // 3 is the second argument of the other client's start, so this shows that its team
        // reached the first client through the service.
        EXPECT_EQ(client->FindGamePlayer(second).TeamID, 3);
    }
    // The pollers ended with the game.
    ASSERT_TRUE(WaitFor([&] { return client->GetCurrentTournamentID() == 0 && Sent("GetQuickStartGame") <= 6; }));
    const size_t sent = Sent("GetQuickStartGame");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Sent("GetQuickStartGame"), sent);
    EXPECT_TRUE(MatchmakingWindowTexts().Copy().size() >= 1u);   // the other client has no callback
}

// The spawned side: logs in and queues until the service hands over the game.
TEST(QuickStartTwoProcesses, Second)
{
    // The variable is set by the parent test. In an ordinary run it is absent and this test is
    // skipped.
    const char* given = std::getenv(kSecondVariable);
    if (!given)
        GTEST_SKIP() << "runs only as the second player of BothQueueAndAreMatched";
    int port = 0;
    char ca[4096] = {}, folder[4096] = {};
    // The width 4095 leaves room for the terminator in each 4096-byte buffer. %s stops at white
    // space, so neither path may contain a space.
    ASSERT_EQ(std::sscanf(given, "%d %4095s %4095s", &port, ca, folder), 3);
    httptest::WithoutProxies();
    ServiceSettings settings = DefaultServiceSettings();
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.caFile = ca;
    // The service settings and the CA file are process-wide and aren't inherited through the
    // spawn, so they are set again here before the client is built.
    SetServiceSettings(settings);
    CHttpPoster::SetCaFile(ca);
    QPL_CLIENT client;
    ClientAppData& a = client.AppData();
    a.ApplicationName = u"BXTEST0001";
    a.ServiceURL = Wide("https://127.0.0.1:" + std::to_string(port) + "/production/2011-11-09/service.ashx");
    a.ClientName = u"Ballotrix";
    a.Version = u"1.2.3";
    a.InstalledVersion = u"1.2.0";
    a.TitleID = 77;
    a.DataFolder = Wide(folder);
    // Must match the account that the parent seeds before it spawns this process.
    client.SetLogin(u"second", u"pw");
    ASSERT_EQ(client.Login(), 0);
    ASSERT_EQ(client.StartQuickStart(0, 0, 0, 0), 0);
    ASSERT_TRUE(WaitFor([&] { return PlayerIDs(client).size() == 2; }, 30));
    client.RemoveFromQuickGameQueue();   // stops the poller before the client goes
}

TEST(QuickStartTwoProcesses, BothQueueAndAreMatched)
{
    // The spawned process has the variable set, so this keeps it from starting a further process
    // should the filter ever let this test through.
    if (std::getenv(kSecondVariable))
        GTEST_SKIP();
    httptest::WithoutProxies();
    bxtest::WebService service;
    ASSERT_TRUE(service.running()) << service.why();
    bxtest::TempDir firstDir, secondDir;
    ServiceSettings settings = DefaultServiceSettings();
    settings.host = "127.0.0.1";
    settings.port = service.port();
    settings.caFile = service.caFile().string();
    SetServiceSettings(settings);
    Json::Value p1(Json::arrayValue), p2(Json::arrayValue), h, g;
    h["PlayerName"] = "Harriet";
    h["DefaultPlayer"] = true;
    g["PlayerName"] = "Osgood";
    g["DefaultPlayer"] = true;
    p1.append(h);
    p2.append(g);
    const int32_t firstID = service.seedAccount("first", "pw", p1)["players"][0].asInt();
    const int32_t secondID = service.seedAccount("second", "pw", p2)["players"][0].asInt();
    std::unique_ptr<QPL_CLIENT> first = MakeClient(service, firstDir);
    first->SetLogin(u"first", u"pw");
    ASSERT_EQ(first->Login(), 0);
    // The first player is already queued when the second process starts, so the second has someone
    // to be matched with.
    ASSERT_EQ(first->StartQuickStart(0, 0, 0, 0), 0);

    // Has to stay alive and unchanged until the spawn, because the environment array below points
    // into its buffer. The order of port, CA file and folder is the one the child's sscanf
    // expects.
    const std::string variable = std::string(kSecondVariable) + "=" + std::to_string(service.port()) + " " +
                                 service.caFile().string() + " " + secondDir.str();
    // Holds pointers to the existing entries plus the new one, closed by the null that posix_spawn
    // needs. The variable can't occur twice, as the test is skipped when it is already set.
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    // On Linux this path leads to the running test binary, so the child is the same program,
    // narrowed by the filter to the second player's test.
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=QuickStartTwoProcesses.Second";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    // posix_spawn returns an error number directly rather than -1 with errno, so 0 is the one good
    // result.
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()), 0);
    int status = 0;
    // Blocks until the child ends, while the first client's poller goes on in its own thread. The
    // child's waits have time limits of their own.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // GoogleTest exits with 0 for a skipped test too, so the ID comparison below is what proves
    // that the second player joined.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(WaitFor([&] { return PlayerIDs(*first).size() == 2; }, 30));
    EXPECT_EQ(PlayerIDs(*first), (std::set<int32_t>{firstID, secondID}));
    first->RemoveFromQuickGameQueue();
}
