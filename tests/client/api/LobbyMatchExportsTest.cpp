// Matches through the exports against the HTTPS test service: the quick-start queue with its
// callbacks on the poller thread, leaving the queue, rematches in every form, and the callback
// slots set before a client exists.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LobbyExportSession.h"
#include "client/api/LobbyCallbacks.h"
#include "client/api/Norvask.h"

using namespace exporttest;
using lobbytest::LobbyExports;

namespace {

// Drives the matchmaking exports against a test service and checks both their answers and the
// requests the service received. Notifications are expected on the library's poller thread, so two
// callbacks append to shared vectors under g_lock, and the tests read copies of them while WaitFor
// polls. The fixture empties the vectors before a test and leaves the quick-start queue before the
// base teardown. The last test uses no fixture and needs a process in which no client exists.
struct Notice {
    uint32_t value;
    std::thread::id thread;
};
// Guards g_queue and g_gameData, which the poller thread appends to while the test thread reads.
std::mutex g_lock;
std::vector<Notice> g_queue;
std::vector<Notice> g_gameData;

// Stores the calling thread's id with the value, so that a test can tell which thread made the
// call.
void OnQueue(uint32_t players)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_queue.push_back({players, std::this_thread::get_id()});
}
void OnGameData(uint32_t operation)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_gameData.push_back({operation, std::this_thread::get_id()});
}
void OnOther(uint32_t) {}
// Copies under the lock, so the caller looks at a snapshot that a later callback cannot
// reallocate. It is meant for the two shared vectors, as the lock guards nothing else.
std::vector<Notice> Copy(const std::vector<Notice>& list)
{
    std::lock_guard<std::mutex> hold(g_lock);
    return list;
}

// Polls about every 20 ms until done() holds or the time is up. The steady clock keeps a changed
// system time from shortening or stretching the wait.
bool WaitFor(const std::function<bool()>& done, int seconds = 20)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last look, because the condition may have come true during the final sleep.
    return done();
}

class MatchExports : public LobbyExports {
protected:
    void SetUp() override
    {
        LobbyExports::SetUp();
        // The vectors are globals, so notices of an earlier test would otherwise be counted in
        // this one.
        std::lock_guard<std::mutex> hold(g_lock);
        g_queue.clear();
        g_gameData.clear();
    }
    void TearDown() override
    {
        // A test may end while still queued, as the options test does after its third search, so
        // the queue is left before the base teardown. The answer is ignored, since other tests are
        // in no queue.
        QPLExitQuickStartQueue();
        LobbyExports::TearDown();
    }
    // Tells the service how many players a quick-start game needs: with 1 the lone caller gets a
    // game, with 2 it stays queued.
    void QueueNeeds(int players)
    {
        Json::Value seed;
        seed["title_configuration"]["QuickStartPlayers"] = players;
        seed["title_configuration"]["QuickStartFrequency"] = 1;
        service.control("seed", seed);
    }
};

TEST_F(MatchExports, QuickStartReportsTheQueueThenTheGameOnThePollerThread)
{
    // Both slots are filled before the search starts, so that no notice can be missed.
    QPLSetOnMatchmakingResponseCallback(OnQueue);
    QPLSetOnGameDataUpdatedCallback(OnGameData);
    QPLSetOnMatchmakingResponseCallback(nullptr);   // a set callback stays
    Json::Value script;
    // A canned answer reporting 3 players in the queue. The request after it reaches the service's
    // own logic, which finds a game for one player, so the queue callback sees 3 and then 0.
    script["body"] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><QPLGetQuickStartGameResponse><ResponseCode>5101"
                     "</ResponseCode><GetMatchUpdateFrequency>1</GetMatchUpdateFrequency><NumberOfPlayersInQueue>3"
                     "</NumberOfPlayersInQueue></QPLGetQuickStartGameResponse>";
    service.script("GetQuickStartGame", script);
    QueueNeeds(1);
    ASSERT_EQ(QPLQuickStartGame(5, 2), 1);
    ASSERT_TRUE(WaitFor([] { return !Copy(g_gameData).empty(); }));
    // Copied without a wait of its own: the test counts on the closing 0 having been reported
    // before the game-data notice.
    const std::vector<Notice> queue = Copy(g_queue);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].value, 3u);
    EXPECT_EQ(queue[1].value, 0u) << "0 once the game is found";
    const std::vector<Notice> game = Copy(g_gameData);
    ASSERT_EQ(game.size(), 1u);
    EXPECT_EQ(game[0].value, 14u);
    for (const Notice& n : {queue[0], queue[1], game[0]})
        EXPECT_NE(n.thread, std::this_thread::get_id()) << "never on the caller's thread";
    EXPECT_NE(Current().GameID, 0);
    EXPECT_EQ(Element("GetQuickStartGame", "EntityID"), "5");
    EXPECT_EQ(Element("GetQuickStartGame", "TeamID"), "2");
    // QPLQuickStartGame takes just an entity and a team; the fields it has no argument for go out
    // as 0.
    EXPECT_EQ(Element("GetQuickStartGame", "ChampionID"), "0");
    EXPECT_EQ(Element("GetQuickStartGame", "MatchTypeID"), "0");
}

TEST_F(MatchExports, QuickStartOptionsAndLeavingTheQueue)
{
    // Two players are needed and one is queued, so no game ends the search before the queue is
    // left.
    QueueNeeds(2);
    _QPL_QuickStartOptionsExA options{};
    options.Size = 16;   // ends before ChampionID
    options.EntityID = 3;
    options.TeamID = 4;
    options.MatchTypeID = 6;
    // Lies past the 16 bytes announced in Size, so the 99 must not reach the request, which
    // carries 0 instead.
    options.ChampionID = 99;
    ASSERT_EQ(QPLQuickStartGameExA(&options), 1);
    ASSERT_TRUE(WaitFor([&] { return Element("GetQuickStartGame", "MatchTypeID") == "6"; }));
    EXPECT_EQ(Element("GetQuickStartGame", "ChampionID"), "0");
    EXPECT_EQ(Element("GetQuickStartGame", "EntityID"), "3");
    EXPECT_EQ(QPLExitQuickStartQueue(), 1);
    const std::vector<std::string> sent = Sent();
    // Being the last request also shows that no further poll had followed the removal.
    EXPECT_EQ(sent.back(), "RemoveFromQuickGameQueue");
    EXPECT_FALSE(client->HasThread(QPL_CLIENT::kPollerSlot)) << "the poller ended with the queue";

    _QPL_QuickStartOptionsExW full{};
    full.Size = sizeof full;
    full.ChampionID = 12;
    ASSERT_EQ(QPLQuickStartGameExW(&full), 1);
    ASSERT_TRUE(WaitFor([&] { return Element("GetQuickStartGame", "ChampionID") == "12"; }));
    EXPECT_EQ(QPLExitQuickStartQueue(), 1);
    // The search before this one sent 12, so a 0 marks a new request.
    ASSERT_EQ(QPLQuickStartGameExA(nullptr), 1) << "null options are all 0";
    ASSERT_TRUE(WaitFor([&] { return Element("GetQuickStartGame", "ChampionID") == "0"; }));
}

TEST_F(MatchExports, RematchForms)
{
    // Too few players: a plain new game.
    EXPECT_EQ(QPLRequestRematch(nullptr, 5), 1);
    EXPECT_EQ(Sent().back(), "CreateGame");
    const int32_t first = Current().GameID;
    ASSERT_NE(first, 0);

    // The guest's side: the other player asks for a rematch of a game both played.
    const int32_t guest = OtherPlayer("osgood", "Osgood");
    bxtest::TempDir otherDir;
    std::unique_ptr<QPL_CLIENT> other = clienttest::MakeClient(service, otherDir);
    // The guest is a second client object in the same process, called directly because the exports
    // act on the one global client.
    other->SetLogin(u"osgood", u"pw");
    ASSERT_EQ(other->Login(), 0);
    ASSERT_EQ(other->JoinGame(static_cast<uint32_t>(first), u"", 0, 0, 0), 0);
    const uint32_t ids[] = {static_cast<uint32_t>(Me()), static_cast<uint32_t>(guest)};
    ASSERT_EQ(other->RequestRematch(ids, 2), 0);
    uint32_t rematch = 0;
    {
        // The lock covers just the reading of the id; the braces release it before the next
        // requests.
        std::lock_guard<std::recursive_mutex> hold(other->PlayersLock());
        rematch = static_cast<uint32_t>(other->CurrentGame().GameID);
    }
    ASSERT_NE(rematch, 0u);
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        // 31 is not among the arguments of QPLJoinRematchA, so finding it in the request shows
        // that it was taken from this character.
        client->FindCharacterById(Me()).ChampionID = 31;
    }
    Sent();
    ASSERT_EQ(QPLJoinRematchA(rematch, nullptr, ids, 2, 7, 8), 1);
    EXPECT_EQ(Current().GameID, static_cast<int32_t>(rematch));
    EXPECT_EQ(Element("JoinGame", "ChampionID"), "31") << "the active character's champion";
    EXPECT_EQ(Element("JoinGame", "TeamID"), "7");
    ASSERT_EQ(QPLJoinRematchGameW(rematch, u"", 0, 0), 1);
    _QPL_JoinGameParamsExW params{};
    params.Size = 8;   // not consulted
    params.GameID = rematch;
    params.ChampionID = 44;
    ASSERT_EQ(QPLJoinRematchExW(&params, nullptr, 3), 1) << "a null list with a count is no list";
    // The champion given in params goes out, not the character's 31 as in the first form.
    EXPECT_EQ(Element("JoinGame", "ChampionID"), "44");
    EXPECT_EQ(QPLJoinRematchExA(nullptr, ids, 2), 0);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(MatchExports, OnMatchReadyForASingleGame)
{
    ASSERT_EQ(QPLCreateGameA(nullptr), 1);
    EXPECT_EQ(QPLOnMatchReady(), 1);
}

// Slots set while no client exists reach the next client; null never clears them.
TEST(LobbyCallbackSlots, SetBeforeAClientAndKept)
{
    ASSERT_EQ(GetQPLClient(), nullptr);
    QPLSetOnTournamentRequestMatchResponseCallback(OnOther);
    QPLSetOnTournamentRequestMatchResponseCallback(nullptr);
    QPLSetOnGameDataUpdatedCallback(nullptr);
    // Constructing a client does not make it the one the exports use: the calls below still give
    // the answers for no client, -1, 30 and 20.
    QPL_CLIENT fresh;
    ApplyLobbyCallbacks(fresh);
    QPLSetOnMatchmakingResponseCallback(nullptr);
    EXPECT_EQ(QPLKickPlayer(1, 0), -1);
    EXPECT_EQ(QPLGetRefreshAvailableGamesListFrequency(), 30);
    EXPECT_EQ(QPLGetUpdateFrequencyInSeconds(), 20);
}

} // namespace
