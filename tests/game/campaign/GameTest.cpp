// The game controller's campaign state: flags, the campaign clock, the computer opponent's
// thread (stopped with a bounded wait), the issue-sync record check and the singleton.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <vector>
#include <thread>

#include "engine/foundation/PrefsFile.h"
#include "game/campaign/CAIThread.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CStateMap.h"
#include "game/shell/CTurnIncrementProcess.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameMessages.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TempDir.h"

namespace {

TEST(GameSingleton, OneControllerPerProcess)
{
    // The result goes unchecked, so the test also holds if the controller exists already; the
    // second call below must then refuse.
    CreateGame();
    classGame* g = GetGame();
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(CreateGame());
    EXPECT_EQ(GetGame(), g);
    EXPECT_STREQ(GetGameDataTableName(), "BXGameDataTable");
    EXPECT_STREQ(GetGameDataTableKey(), "");
}

TEST(GameFlags, FreshControllerAndAccessors)
{
    classGame g;
    EXPECT_TRUE(g.AreRequestsBlocked());
    EXPECT_EQ(g.GetPlayersConnected(), 1);
    EXPECT_FALSE(g.IsCampaignRunning());
    EXPECT_EQ(g.SetMultiplayer(0, 1), 0);       // host only together with multiplayer
    EXPECT_FALSE(g.IsHost());
    EXPECT_EQ(g.SetMultiplayer(1, 1), 1);
    EXPECT_TRUE(g.IsMultiplayer());
    EXPECT_TRUE(g.IsHost());
    // Mode 0 answers no to all three questions, and each of the modes 1 to 3 answers yes to
    // exactly one.
    const std::pair<int32_t, int> modes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    for (auto [mode, which] : modes) {
        g.SetNetworkMode(mode);
        EXPECT_EQ(g.IsLocalGameMode(), which == 1);
        EXPECT_EQ(g.IsOnlineGame(), which == 2);
        EXPECT_EQ(g.IsOnlineMode(), which == 3);
    }
    EXPECT_FALSE(g.HasGamePassword());
    g.SetGamePassword("secret");
    EXPECT_TRUE(g.HasGamePassword());
    g.SetCandidateInfoReceived(1);
    EXPECT_FALSE(g.BothSetupsReceived());
    g.SetOpponentInfoReceived(1);
    EXPECT_TRUE(g.BothSetupsReceived());
    g.OnPlayerQuitCount();
    EXPECT_EQ(g.GetPlayersConnected(), 1);      // never below 1
    g.SetPlayerList({"ann", "bob"});
    EXPECT_EQ(g.GetPlayerList().size(), 2u);
    // A name of 200 characters is cut to leave room for the terminating null within the fixed
    // buffer.
    g.SetCurrentMusicName(std::string(200, 'x').c_str());
    EXPECT_EQ(std::strlen(g.GetCurrentMusic()), classGame::kMusicNameSize - 1);
    EXPECT_EQ(g.GetWeekEndFlag(2), 0);
}

// One controller gives different answers as the file changes, so the options are read at each call
// and not kept from construction. A missing ShowNews key means on, but having no preferences at
// all means off.
TEST(GameFlags, PreferencesOfGameOptions)
{
    bxtest::TempDir dir;
    const std::string path = (dir / "Prefs.ini").string();
    PrefsFile prefs(path.c_str(), true);
    contenttest::SetPreferences(&prefs);
    classGame g;
    EXPECT_TRUE(g.IsShowNewsEnabled());   // the shipped settings' default
    prefs.WriteInt("GameOptions", "ShowNews", 0);
    EXPECT_FALSE(g.IsShowNewsEnabled());
    prefs.WriteInt("GameOptions", "ShowNews", 1);
    // A value of 2 counts as off for this option, so it isn't a plain test for non-zero.
    prefs.WriteInt("GameOptions", "ShowHelpOnStartGame", 2);
    EXPECT_TRUE(g.IsShowNewsEnabled());
    EXPECT_FALSE(g.IsShowHelpOnStartGame());
    // The preferences object is local to this test, so the shared pointer must be cleared before
    // it goes out of scope.
    contenttest::SetPreferences(nullptr);
    EXPECT_FALSE(g.IsShowNewsEnabled());
}

// Gives each test an empty campaign and a new clock. The clock is a member, so the shared pointer
// to it is valid only between SetUp and TearDown.
class GameCampaign : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeWorld();
        GetWorld()->ResetCampaign();
        standins::g_clock = &clock;
        standins::g_aiCreated = standins::g_aiDeleted = standins::g_aiStops = 0;
        standins::g_aiIgnoresStop = false;
        // A test with a stubborn thread leaves this switch on; if it stayed on, the next such
        // thread would end at once.
        standins::g_aiRelease = false;
    }
    void TearDown() override
    {
        standins::g_clock = nullptr;
        GetWorld()->ResetCampaign();
    }
    CTurnIncrementProcess clock;
};

// The second argument of CreatePlayer is the controller: 0 is a person and 1 the computer. Player
// 1 is therefore the reason a thread is started here.
TEST_F(GameCampaign, RunningStartsClockAndComputerOpponent)
{
    classWorld* w = GetWorld();
    w->CreatePlayer(0, 0);
    w->CreatePlayer(1, 1);
    classGame g;
    g.SetCampaignRunning(1);
    EXPECT_TRUE(g.IsCampaignRunning());
    EXPECT_FALSE(g.IsCampaignEnded());
    EXPECT_TRUE(clock.IsActive());
    ASSERT_NE(g.GetAIThread(), nullptr);
    EXPECT_EQ(standins::g_aiCreated.load(), 1);
    g.SetCampaignRunning(1);                     // one thread only
    EXPECT_EQ(standins::g_aiCreated.load(), 1);

    g.SetCampaignRunning(0);
    EXPECT_FALSE(g.IsCampaignRunning());
    EXPECT_TRUE(g.IsCampaignEnded());
    EXPECT_FALSE(clock.IsActive());
    EXPECT_EQ(g.GetAIThread(), nullptr);
    // One deletion and no abandoned thread together show that the thread ended within the wait.
    EXPECT_EQ(standins::g_aiDeleted.load(), 1);
    EXPECT_EQ(g.GetAbandonedThreadCount(), 0u);
}

// The main screen starts the running campaign at each of its refreshes: once the election has
// stopped the clock and the computer opponent, a refresh brings neither back.
TEST_F(GameCampaign, ARefreshAfterTheElectionStartsNothingAgain)
{
    classWorld* w = GetWorld();
    w->CreatePlayer(0, 0);
    w->CreatePlayer(1, 1);
    classGame g;
    g.SetCampaignRunning(1);
    ASSERT_NE(g.GetAIThread(), nullptr);
    g.StartElection();
    EXPECT_EQ(g.GetAIThread(), nullptr);
    g.OnElectionResults(ElectionResultsPayload{});
    ASSERT_FALSE(clock.IsActive());
    g.SetCampaignRunning(1);
    // The campaign still counts as running after the election, so this flag alone doesn't tell
    // whether the clock and the thread are active.
    EXPECT_TRUE(g.IsCampaignRunning());
    EXPECT_FALSE(clock.IsActive());
    EXPECT_EQ(g.GetAIThread(), nullptr);
    EXPECT_EQ(standins::g_aiCreated.load(), 1);
    // The world is shared with later tests, so the mark that the campaign is over is taken off
    // again.
    w->SetCampaignOver(false);
}

// Player 1 is under computer control as in the single-player tests, yet the network game starts no
// thread. Stopping the campaign also clears the multiplayer, host and mode settings.
TEST_F(GameCampaign, NetworkGameHasNoComputerOpponentAndEndsOnStop)
{
    GetWorld()->CreatePlayer(1, 1);
    classGame g;
    g.SetMultiplayer(1, 1);
    g.SetNetworkMode(3);
    g.SetCampaignRunning(1);
    EXPECT_EQ(g.GetAIThread(), nullptr);
    g.SetCampaignRunning(0);
    EXPECT_FALSE(g.IsMultiplayer());
    EXPECT_FALSE(g.IsHost());
    EXPECT_EQ(g.GetNetworkMode(), 0);
}

TEST_F(GameCampaign, ThreadThatDoesNotStopIsAskedAgainAndKept)
{
    GetWorld()->CreatePlayer(0, 1);
    // Must come before the campaign starts, because the thread reads the switch only once as it
    // begins.
    standins::g_aiIgnoresStop = true;
    classGame g;
    g.SetCampaignRunning(1);
    ASSERT_NE(g.GetAIThread(), nullptr);
    // Kept aside because the controller forgets the thread on stopping; the pointer stays valid
    // since an abandoned thread isn't deleted.
    CAIThread* thread = g.GetAIThread();
    g.SetCampaignRunning(0);
    EXPECT_EQ(g.GetAIThread(), nullptr);
    EXPECT_EQ(standins::g_aiStops.load(), 2);          // told twice
    EXPECT_EQ(standins::g_aiDeleted.load(), 0);        // never deleted while it may run
    EXPECT_EQ(g.GetAbandonedThreadCount(), 1u);
    // Lets the thread leave its loop, and the wait makes sure it has ended before the test does.
    standins::g_aiRelease = true;
    EXPECT_TRUE(thread->Wait());
}

TEST_F(GameCampaign, ContinueAgainstComputerHandsOverTheOtherSide)
{
    classWorld* w = GetWorld();
    w->CreatePlayer(0, 0);
    classPlayer* guest = w->CreatePlayer(1, 0);
    classGame g;
    g.ContinueAgainstComputer();                       // no campaign: nothing
    EXPECT_EQ(guest->GetController(), 0);
    g.SetMultiplayer(1, 1);
    g.SetNetworkMode(3);
    g.SetCampaignRunning(1);
    // A new controller starts with requests blocked. They are opened here so that the check at the
    // end shows the handover doesn't block them again.
    g.UnblockRequests();
    EXPECT_EQ(g.GetAIThread(), nullptr);
    g.ContinueAgainstComputer();
    EXPECT_EQ(guest->GetController(), 1);
    EXPECT_FALSE(g.IsMultiplayer());
    EXPECT_TRUE(g.IsCampaignRunning());
    EXPECT_NE(g.GetAIThread(), nullptr);
    EXPECT_EQ(standins::g_turnBased, 1);
    EXPECT_FALSE(g.AreRequestsBlocked());
    g.SetCampaignRunning(0);
}

TEST(GameSync, IssueRecordOnlyFromTheHostAndWithinTheBytes)
{
    classGame g;
    g.SetMultiplayer(1, 0);                            // a guest
    uint8_t rec[32] = {71, 0, 0, 0};
    // The length is stored low byte first at offset 8, and the data starts at 12, so 12 + 20 = 32
    // bytes are needed. Of the cases, 31 is one byte short and 8 ends before the length itself.
    rec[8] = 20;                                       // 20 bytes of issue data follow at 12
    uint32_t len = 0;
    struct Case { size_t received; bool fromHost; bool ok; };
    const Case cases[] = {{32, true, true}, {31, true, false}, {32, false, false}, {8, true, false}};
    for (const Case& c : cases) EXPECT_EQ(g.CheckIssueSyncRecord(rec, c.received, c.fromHost, len), c.ok) << c.received;
    // Sets the top byte of the length, which becomes 0x80000014, or 2147483668, against the 20
    // bytes really there.
    rec[11] = 0x80;                                    // a huge length never wraps the check
    EXPECT_FALSE(g.CheckIssueSyncRecord(rec, 32, true, len));
    // Makes the record acceptable again, so the refusals that follow come from the role and the
    // running campaign alone.
    rec[11] = 0;
    g.SetMultiplayer(1, 1);                            // the host takes no issue data
    EXPECT_FALSE(g.CheckIssueSyncRecord(rec, 32, true, len));
    g.SetMultiplayer(1, 0);
    g.SetCampaignRunning(1);
    EXPECT_FALSE(g.CheckIssueSyncRecord(rec, 32, true, len));
}

TEST(GameSync, ParsedIssueDataOnlyFromTheHostBeforeTheCampaign)
{
    InitializeWorld();
    classWorld* w = GetWorld();
    w->ResetCampaign();
    auto* map = new CStateMap();
    w->SetStateMap(map);
    std::ostringstream out(std::ios::binary);
    CIssue issue;
    issue.SetTag("TAXES");
    issue.WriteToStream(out);
    const std::string text = out.str();
    const std::vector<uint8_t> data(text.begin(), text.end());

    classGame g;
    struct Case { int mp, host; bool running, fromHost, ok; };
    // The accepted case must stay last: it leaves one issue in the map, and a refused case after
    // it would no longer find a count of 0.
    const Case cases[] = {
        {0, 0, false, true, false},      // single player: nobody sends issue data
        {1, 1, false, true, false},      // the host takes none
        {1, 0, false, false, false},     // a guest takes it only from the host
        {1, 0, true, true, false},       // not once the campaign runs
        {1, 0, false, true, true},
    };
    for (const Case& c : cases) {
        g.SetMultiplayer(c.mp, c.host);
        if (c.running) g.SetCampaignRunning(1);
        EXPECT_EQ(g.ApplyGameSyncIssueData(data, c.fromHost), c.ok) << c.mp << c.host << c.running << c.fromHost;
        EXPECT_EQ(w->GetIssueCount(), c.ok ? 1 : 0);
        if (c.running) g.SetCampaignRunning(0);
    }
    // The last case left a guest with no campaign running, so only the missing data can cause this
    // refusal.
    EXPECT_FALSE(g.ApplyGameSyncIssueData({}, true));
    // The raw record: length at 8, data at 12.
    std::vector<uint8_t> rec(12, 0);
    rec[0] = 71;
    // Low byte first: a size of 300 is stored as 44 and 1. Bytes 10 and 11 stay 0, which is right
    // for sizes below 65536.
    rec[8] = static_cast<uint8_t>(data.size());
    rec[9] = static_cast<uint8_t>(data.size() >> 8);
    rec.insert(rec.end(), data.begin(), data.end());
    g.SetMultiplayer(1, 0);
    EXPECT_TRUE(g.ApplyWorldData(rec.data(), rec.size(), true));
    EXPECT_FALSE(g.ApplyWorldData(rec.data(), rec.size() - 1, true));
    w->SetStateMap(nullptr);
}

TEST_F(GameCampaign, QuittingEndsTheCampaignAndTheNetworkGame)
{
    GetWorld()->CreatePlayer(0, 0);
    GetWorld()->CreatePlayer(1, 1);
    classGame g;
    g.SetCampaignRunning(1);
    ASSERT_NE(g.GetAIThread(), nullptr);
    // Set only after the campaign has started, since a network game would have had no computer
    // opponent. The quit then has both a thread and network settings to end.
    g.SetMultiplayer(1, 1);
    g.SetNetworkMode(3);
    g.QuitFromCampaign();
    EXPECT_FALSE(g.IsCampaignRunning());
    EXPECT_TRUE(g.IsCampaignEnded());
    EXPECT_FALSE(g.IsMultiplayer());
    EXPECT_FALSE(g.IsHost());
    EXPECT_EQ(g.GetNetworkMode(), 0);
    EXPECT_FALSE(clock.IsActive());
    EXPECT_EQ(g.GetAIThread(), nullptr);
    EXPECT_EQ(standins::g_aiDeleted.load(), 1);
    EXPECT_EQ(GetWorld()->GetPlayer(0), nullptr);       // the world left the campaign
    EXPECT_EQ(GetWorld()->GetActionMode(), 14);

    // The report to the online service goes out with the world lock free: another thread may
    // take it meanwhile (the service's answer may come through one that reads the world).
    class LeaveRecorder : public IGameFlowServices {
    public:
        void LeaveOnlineGame() override
        {
            // The try is made from another thread because the calling thread could take a
            // recursive lock again even while holding it, which would prove nothing.
            std::thread other([this] {
                if (GetWorld()->GetWorldLock().try_lock()) {
                    // Given back at once, since a thread that ended while holding the lock would
                    // leave the world locked for everyone.
                    GetWorld()->GetWorldLock().unlock();
                    freeWhileLeaving = true;
                }
            });
            // Joining first makes the plain bool written by the other thread visible here without
            // an atomic.
            other.join();
            ++leaves;
        }
        int leaves = 0;
        bool freeWhileLeaving = false;
    } flow;
    SetGameFlowServices(&flow);
    GetWorld()->CreatePlayer(0, 0);
    // The first quit cleared the network settings and nothing sets them again, so the report is
    // expected for a local campaign too.
    g.SetCampaignRunning(1);
    g.QuitFromCampaign();
    // The recorder is a local object, so it must be taken out before it goes out of scope.
    SetGameFlowServices(nullptr);
    EXPECT_EQ(flow.leaves, 1);
    EXPECT_TRUE(flow.freeWhileLeaving);

    // Leaving the lobby of a network game drops its flags; entering it changes nothing.
    g.SetMultiplayer(1, 1);
    g.SetNetworkMode(2);
    g.SetLobbyFlag(1);
    EXPECT_TRUE(g.IsMultiplayer());
    g.SetLobbyFlag(0);
    EXPECT_FALSE(g.IsMultiplayer());
    EXPECT_EQ(g.GetLobbyFlag(), 0);
}

}  // namespace
