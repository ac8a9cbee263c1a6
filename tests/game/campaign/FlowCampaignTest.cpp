// New campaign set-up, the week pass, the election and the end of a campaign on a small
// hand-made world, with the expected numbers worked out from the rules.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "engine/foundation/MersenneTwister.h"
#include "game/campaign/Election.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CState.h"
#include "game/content/CForum.h"
#include "game/content/CScenario.h"
#include "game/content/ContentFactories.h"
#include "game/content/classCandidateFromFile.h"
#include "platform/win32/Random.h"
#include "game/scene/MapIconData.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"
#include "tests/game/campaign/FlowFixture.h"
#include "tests/game/shell/TestMainWindow.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TempDir.h"

namespace {

TEST_F(FlowWorld, SetUpFromTheRecordGivesLengthFundsAndStart)
{
    struct Case { uint32_t length; uint32_t funds; uint32_t lastWeek; float factor; };
    const Case cases[] = {{0, 3, 21, 2.0f}, {1, 1, 41, 1.0f}, {2, 0, 81, 0.5f}, {3, 2, 121, 1.5f}, {7, 9, 41, 1.0f}};
    for (const Case& c : cases) {
        StartGame(c.length, c.funds, 2);
        EXPECT_EQ(world->GetLastWeek(), c.lastWeek) << c.length;
        EXPECT_EQ(world->GetCurrentWeek(), 1u);
        ASSERT_NE(world->GetPlayer(0), nullptr);
        ASSERT_NE(world->GetPlayer(1), nullptr);
        // Candidate money 2000 x f plus the running mate's 1000 x 0.5 x f.
        EXPECT_EQ(world->GetPlayer(0)->GetFunds(),
                  static_cast<int32_t>(2000 * c.factor) + static_cast<int32_t>(1000 * 0.5f * c.factor)) << c.funds;
        EXPECT_EQ(world->GetPlayer(1)->GetFunds(), static_cast<int32_t>(2000 * c.factor));
    }
    EXPECT_EQ(world->GetPlayer(0)->GetController(), 0);
    EXPECT_EQ(world->GetPlayer(1)->GetController(), 1);
    EXPECT_EQ(world->GetActivePlayer(), 0u);
    EXPECT_EQ(world->GetPlayer(0)->GetName(), "Player One");
    EXPECT_EQ(world->GetPlayer(1)->GetName(), "Player Two");
    EXPECT_EQ(world->GetGameName(), "Test Game");
    EXPECT_EQ(world->GetPlayerName(), "Player One");
    EXPECT_EQ(world->GetDifficulty(), 2u);
    EXPECT_FALSE(world->GetName().empty());
    EXPECT_TRUE(game->AreRequestsBlocked());
    EXPECT_EQ(world->GetSetupSceneImage(), "gfx/logos/US_Flag_50.png");

    // Home states: 5 + 25 for the candidate (a level-1 headquarters), 5 + 10 for the running mate.
    EXPECT_FLOAT_EQ(world->GetClassState(0)->GetPlayerStateValue(0), 30.0f);
    EXPECT_EQ(world->GetClassState(0)->GetStructureLevel(0), 1);
    EXPECT_FLOAT_EQ(world->GetClassState(1)->GetPlayerStateValue(1), 30.0f);
    EXPECT_EQ(world->GetClassState(1)->GetStructureLevel(1), 1);
    EXPECT_FLOAT_EQ(world->GetClassState(2)->GetPlayerStateValue(0), 15.0f);
    EXPECT_FLOAT_EQ(world->GetClassState(3)->GetPlayerStateValue(0), 5.0f);
    EXPECT_EQ(world->GetClassState(3)->GetStructureLevel(0), 0);
    // Poll-history entry 0 is the national poll of the start.
    const PartyTriple p0 = world->GetPollHistory(0);
    const PartyTriple now = world->ComputeNationalPoll();
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(p0[i], now[i]);
    EXPECT_NE(p0[2], 100.0f);
}

// Single player: what the senders post lands in a window of the test's.
struct KeptRoute : IGameMessageRoute {
    bool IsMultiplayer() const override { return false; }
    bool IsHost() const override { return false; }
    CMultiplayerEngine* GetMultiplayerEngine() const override { return nullptr; }
    HWND GetMainWindowHandle() const override { return window; }
    HWND window = nullptr;
};

LRESULT CALLBACK KeepNothing(HWND window, UINT message, WPARAM w, LPARAM l) { return DefWindowProcA(window, message, w, l); }

TEST_F(FlowWorld, TheDecidingMachineSendsTheOpeningTokensAndHeadquarters)
{
    // The map's set-ups as the map display installs them, reduced to what the campaign hands in.
    SetCandidateIconSetup([](classCandidate* candidate, int32_t state, GameMessageIcon* icon) {
        icon->iconType = candidate->GetPoliticalParty();
        icon->stateIndex = state;
        icon->iconId = (GetGame()->GetGameState() << 16) | (state << 8) | icon->iconType;
    });
    SetHeadquartersIconSetup([](const classPlayer* player, int32_t state, GameMessageIcon* icon, bool restore) {
        icon->iconType = player->GetSide() == 1 ? 10 : 13;
        icon->stateIndex = state;
        icon->ownerId = restore ? 1 : 0;
        icon->iconId = (GetGame()->GetGameState() << 16) | (state << 8) | icon->iconType;
    });
    int objectsMade = 0;
    static int* made = nullptr;
    made = &objectsMade;
    SetCandidateObjectsMaker([] { ++*made; });
    alignas(8) static unsigned char mapStandIn[8];
    SetMapIconManager(reinterpret_cast<CMapIconManager*>(mapStandIn));
    KeptRoute route;
    route.window = bxtest::CreateTestMainWindow("BxFlowIconWindow", KeepNothing);
    IGameMessageRoute* savedRoute = GetGameMessageRoute();
    SetGameMessageRoute(&route);

    game->SetGameState(0);
    StartGame();
    std::vector<GameMessageIcon> sent;
    MSG msg;
    while (PeekMessageA(&msg, route.window, kGameMessageWindowMessage, kGameMessageWindowMessage, PM_REMOVE)) {
        auto* record = reinterpret_cast<uint8_t*>(msg.lParam);
        GameMessage message;
        if (ReadGameMessage(record, GameMessageDefaultSize(GAMEMSG_ADDICON), message) && message.identifier == GAMEMSG_ADDICON)
            sent.push_back(std::get<AddIconPayload>(message.payload).icon);
        FreeGameMessage(record);
    }
    SetGameMessageRoute(savedRoute);
    SetMapIconManager(nullptr);
    SetCandidateIconSetup(nullptr);
    SetHeadquartersIconSetup(nullptr);
    SetCandidateObjectsMaker(nullptr);
    DestroyWindow(route.window);

    EXPECT_EQ(objectsMade, 1);
    // Each candidate's token in its home state, then each headquarters there, every icon on a
    // tick of its own; the start's buildings are set up as restored (no dust).
    struct Expected { int32_t kind, state, tick, owner; };
    const Expected expected[] = {{0, 0, 1, 0}, {1, 1, 2, 0}, {13, 0, 3, 1}, {10, 1, 4, 1}};
    ASSERT_EQ(sent.size(), 4u);
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].iconType, expected[i].kind) << i;
        EXPECT_EQ(sent[i].stateIndex, expected[i].state) << i;
        EXPECT_EQ(sent[i].iconId >> 16, expected[i].tick) << i;
        EXPECT_EQ(sent[i].ownerId, expected[i].owner) << i;
    }
    EXPECT_EQ(game->GetGameState(), 4);
}

TEST_F(FlowWorld, BothGeneratorsAreSeededFromTheRecord)
{
    StartGame(1, 1, 0, 777);
    const uint32_t mt1 = GlobalMersenneTwister().NextUInt32();
    const int r1 = rand();
    std::vector<float> leans1;
    for (int32_t s = 0; s < world->GetStateCount(); ++s) leans1.push_back(world->GetClassState(s)->GetLean());
    StartGame(1, 1, 0, 777);
    EXPECT_EQ(GlobalMersenneTwister().NextUInt32(), mt1);
    EXPECT_EQ(rand(), r1);
    for (int32_t s = 0; s < world->GetStateCount(); ++s) EXPECT_EQ(world->GetClassState(s)->GetLean(), leans1[s]);
    StartGame(1, 1, 0, 778);
    EXPECT_NE(GlobalMersenneTwister().NextUInt32(), mt1);
}

TEST_F(FlowWorld, RandomDemographicsBalanceTheLargestStatesAndAwardTheAchievement)
{
    std::vector<uint8_t> record = MakeSetupRecord(99, 1, 1, 0);
    for (size_t at : {24u, 28u, 32u, 36u}) record[at] = 1;
    world->StartNewGame(record);
    ASSERT_EQ(presenter.achievements.size(), 1u);
    EXPECT_EQ(presenter.achievements[0], 18u);
    // Six states: two passes (6 and 5 left); the four smallest keep 40/40/20 unless picked.
    int changed = 0;
    for (CState* s : map->states) {
        const float l = s->GetPartyShare(0), r = s->GetPartyShare(1), i = s->GetPartyShare(2);
        EXPECT_FLOAT_EQ(l + r + i, 100.0f);
        EXPECT_EQ(s->GetViewShare(0), static_cast<int32_t>(l));
        EXPECT_EQ(s->GetViewShare(2), static_cast<int32_t>(r));
        if (l != 40.0f || r != 40.0f) {
            ++changed;
            EXPECT_GE(l, 30.0f);
            EXPECT_LE(l, 50.0f);
            EXPECT_GE(r, 30.0f);
            EXPECT_LE(r, 50.0f);
        }
    }
    EXPECT_LE(changed, 2);
    // Random options make every allegiance the other side's party.
    for (int32_t s = 0; s < world->GetStateCount(); ++s) EXPECT_EQ(world->GetStateAllegiance(s), 1);
    std::vector<uint8_t> plain = MakeSetupRecord(99, 1, 1, 0);
    plain[24] = 1;
    world->StartNewGame(plain);
    EXPECT_EQ(presenter.achievements.size(), 1u);
}

class FlowWeek : public FlowWorld {
protected:
    void SetUp() override
    {
        FlowWorld::SetUp();
        StartGame(1, 1, 4);
        for (int32_t s = 0; s < world->GetStateCount(); ++s) {
            world->GetClassState(s)->SetAwareness(20.0f, 0);
            world->GetClassState(s)->SetAwareness(20.0f, 1);
        }
    }
};

TEST_F(FlowWeek, PresenceDecayCandidatesAndOperatives)
{
    world->GetPlayerCandidate(0)->SetCurrentState(3);      // away from home and its headquarters
    world->AddOperative(1, 4, false);
    world->GetClassState(5)->SetAwareness(5.0f, 0);
    // No structures: their income would hide the computer side's.
    world->GetClassState(0)->RemoveStructure(0);
    world->GetClassState(1)->RemoveStructure(1);
    const int32_t fundsBefore = world->GetPlayer(1)->GetFunds();
    world->ProcessWeek();
    // Dunmore: side 0's candidate stands there (+3), side 1 has nothing (-1).
    EXPECT_FLOAT_EQ(world->GetClassState(3)->GetPlayerStateValue(0), 23.0f);
    EXPECT_FLOAT_EQ(world->GetClassState(3)->GetPlayerStateValue(1), 19.0f);
    // Elmira: side 1's operative (+1), side 0 decays.
    EXPECT_FLOAT_EQ(world->GetClassState(4)->GetPlayerStateValue(1), 21.0f);
    EXPECT_FLOAT_EQ(world->GetClassState(4)->GetPlayerStateValue(0), 19.0f);
    // Never below 5.
    EXPECT_FLOAT_EQ(world->GetClassState(5)->GetPlayerStateValue(0), 5.0f);
    // The week's poll goes to entry current week + 1.
    const PartyTriple recorded = world->GetPollHistory(2);
    EXPECT_NE(recorded[2], 100.0f);
    // Players: stamina reset to Stamina + 4; the computer side earns trunc(4^1.2 x 10) = 52.
    EXPECT_EQ(world->GetPlayerCandidate(0)->GetCurrentStamina(), 9);
    EXPECT_EQ(world->GetPlayer(1)->GetFunds() - fundsBefore, 52);
    EXPECT_EQ(world->GetCurrentWeek(), 1u);     // the pass never moves the week
}

TEST_F(FlowWeek, TheLastWeekStartsTheElectionInsteadOfRecomputingVotes)
{
    world->SetCurrentWeek(world->GetLastWeek() - 1);
    world->ProcessWeek();
    EXPECT_STRNE(game->GetCurrentMusic(), "Election_Temp");
    world->SetCurrentWeek(world->GetLastWeek());
    world->ProcessWeek();
    EXPECT_STREQ(game->GetCurrentMusic(), "Election_Temp");
}

TEST_F(FlowWeek, ElectionNightOrderTalliesAndEnd)
{
    ElectionResultsPayload record;
    record.winners = {};
    record.winners[0] = 1;   // Avalon 20
    record.winners[2] = 1;   // Cascadia 9
    ASSERT_TRUE(game->OnElectionResults(record));
    EXPECT_TRUE(world->IsCampaignOver());
    EXPECT_EQ(world->GetPlayer(1)->GetElectoralVotesWon(), 29);
    EXPECT_EQ(world->GetPlayer(0)->GetElectoralVotesWon(), 12 + 5 + 3);
    EXPECT_EQ(world->GetDecidedStateCount(), 5u);          // Fairhaven has no vote
    EXPECT_EQ(world->GetUndecidedElectoralVotes(), 0u);
    EXPECT_TRUE(world->PlayerOneLeadsElection());
    EXPECT_EQ(world->GetStateOutcome(0), 1);
    EXPECT_EQ(world->GetStateOutcome(5), -1);
    EXPECT_TRUE(game->IsMapResultsPresentationOn());
    ASSERT_FALSE(presenter.popups.empty());
    EXPECT_EQ(presenter.popups.back().first, 37);
    auto* data = dynamic_cast<CElectionResultsMessageData*>(presenter.popups.back().second);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->mode, 0);
    EXPECT_EQ(data->second, 1);
}

TEST_F(FlowWeek, NightOrderFollowsSortKeysThenNeighbours)
{
    // Sort keys give Avalon, Elmira, Borealis, Dunmore, Cascadia. Each time the next state is
    // no neighbour of the one before, the first neighbour among the next three moves up:
    // Borealis after Avalon, Cascadia after Borealis, Dunmore after Cascadia.
    presenter.sortKeys = {10, 6, 2, 4, 8, 9};
    std::function<float(int32_t)> key = [&](int32_t s) { return presenter.sortKeys[s]; };
    const std::vector<int32_t> order = BuildElectionNightOrder(*world, key);
    const std::vector<int32_t> expected = {0, 1, 2, 3, 4};
    EXPECT_EQ(order, expected);
    // An order that already follows the neighbours stands; Elmira, with none listed, first.
    presenter.sortKeys = {1, 2, 3, 4, 5, 0};
    const std::vector<int32_t> reversed = BuildElectionNightOrder(*world, key);
    const std::vector<int32_t> expectedReversed = {4, 3, 2, 1, 0};
    EXPECT_EQ(reversed, expectedReversed);
}

TEST_F(FlowWeek, DecidedRecordHoldsEveryStateAndTiesDrawTheSharedGenerator)
{
    const ElectionResultsPayload a = DecideElectionResults(*world);
    for (size_t i = static_cast<size_t>(world->GetStateCount()); i < a.winners.size(); ++i) EXPECT_EQ(a.winners[i], 0);
    srand(5);
    const ElectionResultsPayload b = DecideElectionResults(*world);
    srand(5);
    const ElectionResultsPayload c = DecideElectionResults(*world);
    EXPECT_EQ(b, c);
}

TEST_F(FlowWeek, CheckpointNewsFallOnTheQuarterWeeks)
{
    ASSERT_EQ(world->GetLastWeek(), 41u);
    for (uint32_t w : {10u, 20u, 30u, 40u}) EXPECT_NE(ElectionCheckpoint(w, 41), 0) << w;
    EXPECT_EQ(ElectionCheckpoint(11, 41), 0);
    presenter.news.clear();
    for (int32_t week = 2; week <= 41; ++week) game->OnWeekChanged(week);
    int updates = 0;
    for (CNewsItem* n : presenter.news)
        if (n->GetCaption() == "Election Update!") {
            ++updates;
            EXPECT_EQ(n->GetType(), CNewsItem::kGameStatus);
        }
    EXPECT_EQ(updates, 4);
    // "[Week n]" for every week up to the last.
    EXPECT_EQ(presenter.tickers.front(), "[Week 2]");
    EXPECT_EQ(presenter.tickers.back(), "[Week 41]");
    // The running-mate notice at half the campaign (week 20), with the television notice.
    bool notice = false;
    for (auto& p : presenter.popups)
        if (auto* tv = dynamic_cast<CTVShowMsg*>(p.second)) notice = notice || tv->value == 1;
    EXPECT_TRUE(notice);
}

TEST_F(FlowWeek, RaceIsCloseWhenTheProjectedVotesDifferByLessThanThirty)
{
    // Equal awareness everywhere: states split by support; make side 0 dominate.
    for (int32_t s = 0; s < world->GetStateCount(); ++s) {
        world->GetClassState(s)->SetAwareness(100.0f, 0);
        world->GetClassState(s)->SetAwareness(5.0f, 1);
    }
    world->MarkVotesDirty();
    EXPECT_FALSE(game->IsRaceClose());     // 49 to 0
    const PartyTriple t = ComputeNationalElectoralTotals(*world, true);
    EXPECT_FLOAT_EQ(t[0] + t[1], 49.0f);
}

TEST_F(FlowWorld, FinishingALoadedGameKeepsItsWeekAndRebuildsItsStructures)
{
    StartGame();
    classState* home = world->GetClassState(0);
    ASSERT_TRUE(home->UpgradeStructure(0, false, true));
    ASSERT_TRUE(home->UpgradeStructure(0, false, true));
    ASSERT_EQ(home->GetStructureLevel(0), 3);
    classPlayer* player = world->GetPlayer(0);
    const int32_t funds = player->GetFunds();
    const int32_t level3 = player->GetStructureCount(3);
    world->SetCurrentWeek(17);
    world->SetPollHistory(17, PartyTriple(1, 2, 97));
    game->SetRestored(true);
    world->StartNewGame(MakeSetupRecord(5, 3, 0, 0));
    EXPECT_FALSE(game->IsRestored());
    EXPECT_EQ(world->GetCurrentWeek(), 17u);
    EXPECT_EQ(world->GetLastWeek(), 41u);          // the loaded last week stays
    EXPECT_EQ(world->GetPollHistory(17), PartyTriple(1, 2, 97));
    EXPECT_EQ(world->GetPlayer(0), player);        // the loaded players stay
    EXPECT_EQ(home->GetStructureLevel(0), 3);
    EXPECT_EQ(player->GetStructureCount(3), level3);
    EXPECT_EQ(player->GetStructureCountInState(3, 0), 1);
    EXPECT_EQ(player->GetStructureCount(1), 0);
    EXPECT_EQ(player->GetFunds(), funds);          // rebuilt without charge
}

TEST_F(FlowWorld, CandidatesWearTheLookTheirConfigNames)
{
    InstallContentFactories();
    ResetCandidateManager();
    bxtest::TempDir files;
    const auto path = files.write("AliceLook.candidatecfgxml",
                                  "<CandidateConfig InternalName=\"AliceLook\"><DisplayName>Alice's look</DisplayName>"
                                  "<Sex>F</Sex></CandidateConfig>");
    RegisterCandidateDataFile(path.string().c_str());
    classCandidateFromFile* alice = CCandidateFileList::Get()->FindCandidate("CAND_A");
    alice->SetConfig("AliceLook");
    alice->Release();
    StartGame();
    CCandidateConfig* look = world->GetPlayerCandidate(0)->GetConfig();
    ASSERT_NE(look, nullptr);
    EXPECT_STREQ(look->GetDisplayName(), "Alice's look");
    EXPECT_EQ(look->GetGender(), 1);
    look->Release();
    CCandidateConfig* mate = world->GetPlayer(0)->GetRunningMate()->GetConfig();   // no Config: a random look
    ASSERT_NE(mate, nullptr);
    EXPECT_EQ(mate->GetName(), classCandidate::kRandomConfigName);
    mate->Release();
    world->EndCurrentGame();
    ResetCandidateManager();
}

TEST_F(FlowWorld, TheForumsQuestionsComeWithTheCampaignOnce)
{
    bxtest::TempDir dir;
    const contenttest::ShellFolders folders = contenttest::Folders();
    contenttest::UseFolders((dir / "install").string(), (dir / "user").string());
    std::filesystem::create_directories(dir / "install/Data/English/Questions");
    dir.write("install/Data/English/Questions/Desk.BX2questionsXML",
              "<?xml version=\"1.0\"?><XMLBody><Interview><Intro>Hello.</Intro></Interview>"
              "<Question><Q_Tag>Q1</Q_Tag><Q_MainQuestion>1</Q_MainQuestion><Q_Issue>ECONOMY</Q_Issue>"
              "<Q_Forum>Desk</Q_Forum></Question>"
              "<Question><Q_Tag>Q2</Q_Tag><Q_MainQuestion>1</Q_MainQuestion><Q_Forum>Desk</Q_Forum></Question>"
              "</XMLBody>");
    auto* scenario = new CScenario();
    scenario->AddRef();
    auto* forum = new CForum();
    forum->AddRef();
    forum->SetTag("Desk");
    forum->SetQuestionsFile("Desk.BX2questionsXML");
    scenario->AddForum(forum);   // the scenario takes the reference
    world->SetScenario(scenario);
    scenario->Release();

    // An invitation's forum asks with no issue named: every main question of the forum.
    std::vector<std::string> keys;
    EXPECT_EQ(world->ListForumEntries("", "DESK", &keys), 0);
    StartGame();
    EXPECT_EQ(world->ListForumEntries("", "DESK", &keys), 2) << "the new campaign has nothing to ask";
    EXPECT_NE(forum->GetInterview(false), nullptr);
    StartGame();
    EXPECT_EQ(world->ListForumEntries("", "DESK", &keys), 2) << "loaded twice";
    // A saved game's scenario comes without them.
    scenario->ReleaseQuestionsAndResponses();
    game->SetRestored(true);
    world->StartNewGame(MakeSetupRecord(5, 3, 0, 0));
    EXPECT_EQ(world->ListForumEntries("", "DESK", &keys), 2);
    world->EndCurrentGame();
    contenttest::Folders() = folders;
}

TEST_F(FlowWorld, EndingTheGameLeavesAnEmptyWorld)
{
    StartGame();
    world->EndCurrentGame();
    EXPECT_EQ(world->GetPlayer(0), nullptr);
    EXPECT_EQ(world->GetActionMode(), 14);
    EXPECT_EQ(world->GetStateCount(), 0);
    EXPECT_FALSE(game->IsCampaignRunning());
    // The test's map went with the scenario; give the fixture's tear-down a world to clear.
    map = nullptr;
}

}  // namespace
