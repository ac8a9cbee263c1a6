// The achievement manager: the end-of-game awards of a won campaign from a table of outcomes
// worked out by hand, the week it follows, its texts, and the earned and pending lists of the
// online service.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "game/campaign/AchievementService.h"
#include "game/campaign/CBXAchievementManager.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/online/CTidewellReactor.h"
#include "game/online/OnlineAchievementService.h"
#include "game/shell/SteamPlatform.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"

// ---- the online-services bridge's stand-in, under the program's achievement service -----------

namespace bridge {
bool exists = false;
bool fetchOk = true;
int logins = 0;
std::vector<uint32_t> served;
std::vector<std::vector<uint32_t>> posted;
}  // namespace bridge

// The bridge's base class without the client library: only the lists the manager uses answer.
CTidewellReactor::CTidewellReactor(const char*, const char*, const char*, const char*, const char*, const char*,
                                   const char*, uint32_t) {}
CTidewellReactor::~CTidewellReactor() = default;
int32_t CTidewellReactor::Login()
{
    ++bridge::logins;
    return 1;
}
void CTidewellReactor::RefreshCharacters() {}
int32_t CTidewellReactor::JoinGame(uint32_t, const char*, const char*, int32_t) { return 0; }
int32_t CTidewellReactor::BroadcastGameData(int32_t) { return 0; }
int32_t CTidewellReactor::OnGameDataMessage(const uint8_t*, uint32_t) { return 0; }
int32_t CTidewellReactor::BroadcastPlayerData(int32_t) { return 0; }
int32_t CTidewellReactor::OnPlayerDataMessage(const uint8_t*, uint32_t) { return 0; }
int32_t CTidewellReactor::CreateGame() { return 0; }
int32_t CTidewellReactor::GetPlayerAchievements(std::vector<uint32_t>& numbers)
{
    if (!bridge::fetchOk) return 0;
    numbers = bridge::served;
    return 1;
}
int32_t CTidewellReactor::PostAchievements(const std::vector<uint32_t>& numbers)
{
    bridge::posted.push_back(numbers);
    return 0;
}
int32_t CTidewellReactor::CancelGame() { return 1; }

namespace bridge {
class StandInReactor : public CTidewellReactor {
public:
    StandInReactor() : CTidewellReactor("", "", "", "", "", "", "", 0) {}
    int32_t OnGameListReceived(_QPL_GameDataExA*, uint32_t) override { return 0; }
    int32_t SendGameData(const _QPL_GameDataA*) override { return 0; }
    int32_t ReadGameDataMessage(const uint8_t*, uint32_t, _QPL_GameDataA*) override { return 0; }
    int32_t SendPlayerData(const _QPL_PlayerDataA*) override { return 0; }
    int32_t ReadPlayerDataMessage(const uint8_t*, uint32_t, _QPL_PlayerDataA*) override { return 0; }
    int32_t BuildPlayerUpdates(_QPL_Player_UpdateDataA**, uint32_t*) override { return 0; }
    int32_t BuildEndGameResults(_QPL_Player_EndGameDataA**, uint32_t*) override { return 0; }
};
}  // namespace bridge

CTidewellReactor* GetTidewellReactor()
{
    static bridge::StandInReactor reactor;
    bridge::exists = true;
    return &reactor;
}
CTidewellReactor* FindTidewellReactor() { return bridge::exists ? GetTidewellReactor() : nullptr; }

namespace {

// Runs first: nothing has made the manager yet.
TEST(AchievementManagerLife, ResetBeforeAnyCheckCreatesNothing)
{
    EXPECT_EQ(CBXAchievementManager::Existing(), nullptr);
    EXPECT_EQ(ResetAchievements(), 0);
    EXPECT_EQ(CBXAchievementManager::Existing(), nullptr);
    EXPECT_EQ(CheckEndOfGameAchievements(false), 0);      // no world, no controller: nothing
    ASSERT_NE(CBXAchievementManager::Existing(), nullptr);
    EXPECT_EQ(CBXAchievementManager::Instance()->GetLastSeenWeek(), -1);
    EXPECT_EQ(ResetAchievements(), 1);
}

std::set<uint32_t> AwardedNow()
{
    std::set<uint32_t> out;
    for (uint32_t n = 1; n <= SteamPlatform::kAchievementCount; ++n) {
        bool achieved = false;
        EXPECT_TRUE(SteamUserStats()->GetAchievement(SteamPlatform::GetAchievementKey(n), &achieved));
        if (achieved) out.insert(n);
    }
    return out;
}

void ClearAwards()
{
    for (uint32_t n = 1; n <= SteamPlatform::kAchievementCount; ++n)
        SteamUserStats()->ClearAchievement(SteamPlatform::GetAchievementKey(n));
    // The results also count in the statistics: start every case from none.
    for (uint32_t n = 1; n <= SteamPlatform::kStatCount; ++n) SteamUserStats()->SetStat(SteamPlatform::GetStatKey(n), 0);
    SteamUserStats()->StoreStats();
}

int32_t Stat(uint32_t number)
{
    int32 value = -1;
    EXPECT_TRUE(SteamUserStats()->GetStat(SteamPlatform::GetStatKey(number), &value));
    return value;
}

// Three states of 1000 voters (Left 400, Right 400, Independent 200) and 3, 20 and 10 electoral
// votes; one issue that every party weighs alike. With equal candidates a side's vote count
// is trunc((awareness + 50) / 150 x 499): awareness 0 gives 166, 40 gives 299, 100 gives 499.
class EndOfGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeWorld();
        CreateGame();
        world = GetWorld();
        world->ResetCampaign();
        map = new TestStateMap();
        map->AddIssue(new TestIssue("TAXES", false, 10, 5));
        for (uint32_t ev : {3u, 20u, 10u}) map->AddState(new TestState("S", 1000, 40, 40, 20, ev));
        world->SetStateMap(map);
        world->SetCurrentWeek(41);
        strings.AddString("Common", "Female", "Woman");
        strings.AddString("Common", "Male", "Man");
        strings.AddString("Achievements", "Achievement7", "Attack!");
        strings.AddString("Achievements", "AchievementDescription7", "Run an ad against your opponent.");
        standins::g_strings = &strings;
        SteamPlatform::Instance()->RunCallbacks();
        ClearAwards();
        GetGame()->SetCampaignRunning(1);
        CBXAchievementManager::Instance()->Reset();
    }
    void TearDown() override
    {
        GetGame()->SetCampaignRunning(0);
        standins::g_strings = nullptr;
        world->ResetCampaign();
        world->SetStateMap(nullptr);
        world->SetCurrentWeek(1);
    }

    struct Side {
        const char* name;
        int32_t party;
        bool custom;
        int32_t homeState;          // on "TestMap"; -1: a home state on another map only
        int32_t electoralVotes;
    };
    void MakeSide(int32_t side, const Side& s)
    {
        classCandidateFromFile& def = defs.emplace_back();
        def.SetKey(s.name);
        def.SetPoliticalParty(s.party);
        def.SetCustom(s.custom);
        if (s.homeState >= 0) def.SetHomeState(s.homeState, "TestMap");
        else def.SetHomeState(0, "OtherMap");
        classPlayer* p = world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0);
        ASSERT_NE(p, nullptr);
        p->SetParty(s.party);
        p->SetElectoralVotesWon(s.electoralVotes);
    }

    classWorld* world = nullptr;
    TestStateMap* map = nullptr;
    StringTableManager strings;
    std::deque<classCandidateFromFile> defs;     // fresh definitions for every side made
};

TEST_F(EndOfGame, AwardsFollowTheOutcomeAsWorkedOutByHand)
{
    struct Case {
        const char* what;
        int32_t local;
        Side sides[2];
        int32_t outcome[3];          // side that took each state (-1 undecided)
        float awareness[3][2];       // per state, side 0 and side 1
        std::set<uint32_t> expect;
    };
    const Case cases[] = {
        {"Right built-in wins every state and the vote, takes the home state",
         0, {{"GarrisonThale", 1, false, -1, 33}, {"Opp", 0, false, 1, 0}},
         {0, 0, 0}, {{100, 0}, {100, 0}, {100, 0}},           // 1497 to 498
         {1, 9, 11, 15}},
        {"the same without the opponent's home state on this map",
         0, {{"GarrisonThale", 1, false, -1, 33}, {"Opp", 0, false, -1, 0}},
         {0, 0, 0}, {{100, 0}, {100, 0}, {100, 0}},
         {1, 9, 15}},
        {"Left wins the electoral votes and loses the popular vote",
         0, {{"DesmondWhitlock", 0, false, -1, 23}, {"Opp", 1, false, 2, 10}},
         {0, 0, 1}, {{40, 0}, {40, 0}, {0, 100}},             // 299+299+166 = 764 to 166+166+499 = 831
         {2, 10, 16}},
        {"an exact tie in the popular vote counts as lost",
         0, {{"EliasCorwen", 0, false, -1, 20}, {"Opp", 1, false, -1, 3}},
         {1, 0, -1}, {{0, 100}, {100, 0}, {100, 0}},          // 665 each; the undecided state counts not
         {2, 10, 17}},
        {"a custom candidate with a stock name earns 3, none of 15 to 17",
         0, {{"GarrisonThale", 1, true, -1, 33}, {"Opp", 0, false, -1, 0}},
         {0, 0, 0}, {{100, 0}, {100, 0}, {100, 0}},
         {1, 3, 9}},
        {"tied electoral votes: side 0 wins, the local side 1 earns nothing",
         1, {{"Opp", 0, false, -1, 10}, {"GarrisonThale", 1, false, -1, 10}},
         {1, 1, 0}, {{0, 100}, {0, 100}, {100, 0}},
         {}},
        {"local side 1 wins and takes the opponent's home state",
         1, {{"Opp", 1, false, 0, 10}, {"Someone", 0, false, -1, 23}},
         {1, 1, 0}, {{0, 100}, {0, 100}, {100, 0}},           // side 1: 499+499+166 to 166+166+499
         {2, 11}},
        {"a lost election earns nothing",
         0, {{"GarrisonThale", 1, false, -1, 3}, {"Opp", 0, false, 0, 30}},
         {1, 0, 1}, {{100, 0}, {100, 0}, {100, 0}},
         {}},
        {"an Independent winner gets no party victory; the other side's votes count by party",
         0, {{"Indy", 2, false, -1, 23}, {"Opp", 1, false, 2, 10}},
         {0, 0, 1}, {{100, 0}, {100, 0}, {0, 100}},           // (166, 499, 998): Independent leads
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world->ResetCampaign();
        ClearAwards();
        MakeSide(0, c.sides[0]);
        MakeSide(1, c.sides[1]);
        world->SetActivePlayer(static_cast<uint32_t>(c.local));
        for (int32_t s = 0; s < 3; ++s) {
            if (c.outcome[s] >= 0) world->RecordStateOutcome(s, c.outcome[s]);
            map->states[static_cast<size_t>(s)]->SetAwareness(c.awareness[s][0], 0);
            map->states[static_cast<size_t>(s)]->SetAwareness(c.awareness[s][1], 1);
        }
        // The hand-worked vote counts hold for this world.
        for (int32_t s = 0; s < 3; ++s)
            for (int32_t side = 0; side < 2; ++side) {
                const float aw = c.awareness[s][side];
                const int32_t want = aw == 100 ? 499 : aw == 40 ? 299 : 166;
                ASSERT_EQ(world->GetStateSupport(s, side), want) << s << "/" << side;
            }
        CheckEndOfGameAchievements(true);
        EXPECT_EQ(AwardedNow(), c.expect);
        // A second final call awards the same again and nothing more.
        CheckEndOfGameAchievements(true);
        EXPECT_EQ(AwardedNow(), c.expect);
    }
}

TEST_F(EndOfGame, WeeklyCallsOnlyFollowTheWeek)
{
    MakeSide(0, {"GarrisonThale", 1, false, 1, 33});
    MakeSide(1, {"Opp", 0, false, 1, 0});
    for (int32_t s = 0; s < 3; ++s) world->RecordStateOutcome(s, 0);
    CBXAchievementManager* manager = CBXAchievementManager::Instance();
    for (uint32_t week : {5u, 5u, 6u, 41u}) {
        world->SetCurrentWeek(week);
        CheckEndOfGameAchievements(false);
        EXPECT_EQ(manager->GetLastSeenWeek(), static_cast<int32_t>(week));
        EXPECT_TRUE(AwardedNow().empty());
    }
    world->SetCurrentWeek(41);
    // Same week, but final: the checks run. Equal awareness everywhere ties the popular vote.
    CheckEndOfGameAchievements(true);
    EXPECT_EQ(AwardedNow(), (std::set<uint32_t>{1, 9, 10, 11, 15}));
    EXPECT_EQ(ResetAchievements(), 1);
    EXPECT_EQ(manager->GetLastSeenWeek(), -1);

    // No campaign running: nothing is awarded or recorded.
    ClearAwards();
    GetGame()->SetCampaignRunning(0);
    world->SetCurrentWeek(12);
    CheckEndOfGameAchievements(false);
    CheckEndOfGameAchievements(true);
    EXPECT_EQ(manager->GetLastSeenWeek(), -1);
    EXPECT_TRUE(AwardedNow().empty());
}

TEST_F(EndOfGame, ResultsCountInTheStatisticsAndTheirMilestones)
{
    MakeSide(0, {"Someone", 1, false, -1, 33});
    MakeSide(1, {"Opp", 0, false, -1, 0});
    for (int32_t s = 0; s < 3; ++s) world->RecordStateOutcome(s, 0);
    // Four wins: no milestone yet; the fifth earns 5Wins.
    for (int i = 0; i < 4; ++i) CheckEndOfGameAchievements(true);
    EXPECT_EQ(Stat(1), 4);
    EXPECT_FALSE(AwardedNow().count(12));
    CheckEndOfGameAchievements(true);
    EXPECT_EQ(Stat(1), 5);
    EXPECT_TRUE(AwardedNow().count(12));
    EXPECT_FALSE(AwardedNow().count(13));
    EXPECT_EQ(Stat(4), 0);
    EXPECT_FALSE(AwardedNow().count(20));

    // A network win counts twice (wins and network wins) and earns Win1MPGame; hires of every
    // kind earn GatherArmy.
    GetGame()->SetMultiplayer(1, 1);
    classPlayer* me = world->GetPlayer(0);
    for (int32_t kind = 0; kind < classPlayer::kActivistKinds; ++kind) me->CountHire(kind);
    CheckEndOfGameAchievements(true);
    GetGame()->SetMultiplayer(0, 0);
    EXPECT_EQ(Stat(1), 6);
    EXPECT_EQ(Stat(4), 1);
    EXPECT_TRUE(AwardedNow().count(22));
    EXPECT_TRUE(AwardedNow().count(20));

    // The local side losing counts a loss and nothing else.
    world->SetActivePlayer(1);
    CheckEndOfGameAchievements(true);
    EXPECT_EQ(Stat(2), 1);
    EXPECT_EQ(Stat(1), 6);
}

TEST_F(EndOfGame, NamesAndDescriptionsComeFromTheStringTable)
{
    CBXAchievementManager* manager = CBXAchievementManager::Instance();
    EXPECT_EQ(manager->GetAchievementName(7), "Attack!");
    EXPECT_EQ(manager->GetAchievementDescription(7), "Run an ad against your opponent.");
    EXPECT_EQ(manager->GetAchievementName(8), "String Not Found");
    EXPECT_FALSE(manager->DropWhenEarned(7));
}

// A manager that drops the numbers 2 and 3 once earned.
class DroppingManager : public CAchievementsManager {
public:
    std::string GetAchievementName(uint32_t) override { return ""; }
    std::string GetAchievementDescription(uint32_t) override { return ""; }
    bool Reset() override { return true; }
    void CheckEndOfGame(bool) override {}
    bool DropWhenEarned(uint32_t n) override { return n == 2 || n == 3; }
};

// A recording achievement service: it serves a list (or fails to) and keeps what is posted.
class RecordingAchievementService : public IAchievementService {
public:
    bool FetchEarned(std::vector<uint32_t>& out) override
    {
        ++fetches;
        if (!fetchOk) return false;
        out = served;
        return true;
    }
    void Post(const std::vector<uint32_t>& numbers) override { posted.push_back(numbers); }

    bool fetchOk = true;
    int fetches = 0;
    std::vector<uint32_t> served;
    std::vector<std::vector<uint32_t>> posted;
};

TEST(AchievementLists, EarnedAndPendingThroughTheService)
{
    SetAchievementService(nullptr);
    DroppingManager m;
    EXPECT_EQ(m.RefreshEarned(), 0u);                    // no service: empty
    m.AddPending(5);
    EXPECT_EQ(m.PostPending(), 0);
    EXPECT_TRUE(m.GetPending().empty());                 // emptied, nothing to post to

    RecordingAchievementService service;
    SetAchievementService(&service);
    service.served = {9, 2, 3, 1};
    EXPECT_EQ(m.RefreshEarned(), 4u);
    EXPECT_EQ(m.GetEarned(), (std::vector<uint32_t>{1, 2, 3, 9}));
    EXPECT_EQ(service.fetches, 1);

    for (uint32_t n : {2u, 3u, 3u, 7u, 2u, 9u}) m.AddPending(n);   // earned 2 and 3 are dropped
    m.PostPending();
    EXPECT_EQ(service.fetches, 1) << "the earned list was known";
    ASSERT_EQ(service.posted.size(), 1u);
    EXPECT_EQ(service.posted[0], (std::vector<uint32_t>{7, 9}));    // 9 is earned but kept
    EXPECT_TRUE(m.GetPending().empty());

    service.fetchOk = false;
    EXPECT_EQ(m.RefreshEarned(), 0u);
    m.AddPending(2);
    m.PostPending();                                               // nothing earned known: 2 is posted
    ASSERT_EQ(service.posted.size(), 2u);
    EXPECT_EQ(service.posted[1], (std::vector<uint32_t>{2}));
    SetAchievementService(nullptr);
}

// The program's service over the bridge: nothing without a bridge, a login before each fetch, and
// a failed fetch leaves the list it was given alone.
TEST(AchievementLists, TheOnlineServiceAsksTheBridge)
{
    OnlineAchievementService service;
    bridge::exists = false;
    std::vector<uint32_t> earned{42};
    EXPECT_FALSE(service.FetchEarned(earned));
    service.Post({5});
    EXPECT_EQ(bridge::logins, 0);
    EXPECT_TRUE(bridge::posted.empty());

    GetTidewellReactor();
    bridge::served = {9, 2};
    EXPECT_TRUE(service.FetchEarned(earned));
    EXPECT_EQ(earned, (std::vector<uint32_t>{9, 2}));
    EXPECT_EQ(bridge::logins, 1);
    bridge::fetchOk = false;
    earned = {42};
    EXPECT_FALSE(service.FetchEarned(earned));
    EXPECT_EQ(earned, (std::vector<uint32_t>{42}));
    EXPECT_EQ(bridge::logins, 2);
    service.Post({7, 9});
    EXPECT_EQ(bridge::posted, (std::vector<std::vector<uint32_t>>{{7, 9}}));
    bridge::fetchOk = true;
}

}  // namespace
