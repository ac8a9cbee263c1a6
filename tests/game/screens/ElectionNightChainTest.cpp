// Election night as the screens' presenter plays it over a small campaign world: the states
// revealed one at a time in flight order under the interface lock, each tinted to its winner's
// party colour, then the end of the election (the result's front page, or without one the summary
// armed and opened in mode 19, the map's icons back, the lock released); a skipped presentation that still counts every vote; the night without a map
// recorded at once; the winner by the players' counters.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <map>
#include <vector>

#include "engine/foundation/CProcessManager.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/screens/CScreensPresenter.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CElectionTintProcess.h"
#include "game/shell/CEndElectionProcess.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameMessages.h"
#include "tests/game/screens/ActionDialogsFixture.h"

namespace {

using namespace actiondialogs;

struct Flow : IGameFlowServices {
    bool skipped = false;
    bool locked = false;
    int lockChanges = 0;
    bool IsPresentationSkipped() override { return skipped; }
    void SetUserInterfaceLock(bool on) override { locked = on, ++lockChanges; }
    void SetWorldActionMode(int32_t mode) override { modes.push_back(mode); }
    std::vector<int32_t> modes;
};

struct Seen {
    std::vector<int32_t> selected;
    std::map<int32_t, std::array<float, 4>> lastColour;
    std::map<int32_t, int> whiteFrames;
    int armed = 0;
    std::vector<int32_t> papers;   // the winners the result's front page was asked for
    bool paperShows = false;
    int begins = 0;   // the screens put away for the night
    bool pointsFail = false;
    float startX = 0.0f;
};
Seen g_seen;

const MapColor kLeftColour{0.2f, 0.3f, 0.9f, 1.0f};
const MapColor kRightColour{0.9f, 0.1f, 0.1f, 1.0f};

class ElectionNight : public World {
public:
    void SetUp() override
    {
        World::SetUp();
        g_seen = Seen();
        for (TestState* s : map_->states) s->Release();
        map_->states.clear();
        const uint32_t votes[] = {55, 38, 0, 29, 20};   // 142; one state carries none
        for (size_t i = 0; i < std::size(votes); ++i)
            map_->AddState(new TestState(("S" + std::to_string(i)).c_str(), 1000, 40, 40, 20, votes[i]));
        world_->ResetElectionTallies();
        world_->AssignStateAllegiance();
        world_->GetScenario()->SetPartyColor(0, kLeftColour);
        world_->GetScenario()->SetPartyColor(1, kRightColour);

        SetGameFlowServices(&flow_);
        SetHandOverProcessManager(&processes_);
        SetCampaignPresenter(&presenter_);
        CScreensPresenter::ElectionNightHooks night;
        night.points = [](std::vector<ElectionNightStep>& steps, float start[3], float home[3]) {
            if (g_seen.pointsFail) return false;
            start[0] = g_seen.startX, start[1] = 0.0f, start[2] = 170.0f;
            home[0] = 0.0f, home[1] = -28.0f, home[2] = 170.34f;
            for (ElectionNightStep& step : steps) step.target[0] = 10.0f * static_cast<float>(step.state);
            return true;
        };
        night.begin = [] { ++g_seen.begins; };
        CScreensPresenter::SetElectionNightHooks(night);
        ElectionMapHooks map;
        map.selectState = [](int32_t state) { g_seen.selected.push_back(state); };
        map.setStateColor = [](int32_t state, const float colour[4]) {
            std::array<float, 4>& last = g_seen.lastColour[state];
            for (int i = 0; i < 4; ++i) last[i] = colour[i];
            if (colour[0] == 1.0f && colour[1] == 1.0f && colour[2] == 1.0f) ++g_seen.whiteFrames[state];
        };
        SetElectionMapHooks(map);
        EndElectionSummaryHooks summary;
        summary.armHighScore = [] { ++g_seen.armed; };
        SetEndElectionSummaryHooks(summary);
        // The right wins S0 and S3, the left S1 and S4: 84 to 58 for the right.
        record_.winners = {1, 0, 1, 1, 0};
    }
    void TearDown() override
    {
        processes_.RemoveAll(false);
        SetEndElectionSummaryHooks({});
        SetElectionMapHooks({});
        CScreensPresenter::SetElectionNightHooks({});
        SetCampaignPresenter(nullptr);
        SetHandOverProcessManager(nullptr);
        SetGameFlowServices(nullptr);
        World::TearDown();
    }
    int32_t Reported() const
    {
        int32_t n = 0;
        for (int32_t s = 0; s < world_->GetStateCount(); ++s) n += world_->GetStateOutcome(s) >= 0 ? 1 : 0;
        return n;
    }
    int32_t Votes(int32_t player) const { return world_->GetPlayer(player)->GetElectoralVotesWon(); }

    Flow flow_;
    CProcessManager processes_;
    CScreensPresenter presenter_{nullptr};
    ElectionResultsPayload record_;
};

TEST_F(ElectionNight, StatesAreRevealedOneAtATimeUnderTheLockThenTheSummaryOpens)
{
    ASSERT_TRUE(GetGame()->OnElectionResults(record_));
    EXPECT_EQ(g_seen.begins, 1);
    // Nothing is decided before the first tint has run its course.
    EXPECT_EQ(Reported(), 0);
    EXPECT_TRUE(world_->IsElectionRunning());
    EXPECT_TRUE(GetGame()->IsMapResultsPresentationOn());

    std::vector<int32_t> revealed;   // the reported count after each update
    int updates = 0;
    bool lockedWhileRevealing = true;
    for (; updates < 400 && processes_.HasProcesses(); ++updates) {
        processes_.UpdateProcesses(50);
        const int32_t reported = Reported();
        if (revealed.empty() || revealed.back() != reported) revealed.push_back(reported);
        if (reported < 4) lockedWhileRevealing = lockedWhileRevealing && flow_.locked;
    }
    ASSERT_FALSE(processes_.HasProcesses()) << "the night never ended";
    EXPECT_EQ(revealed, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(lockedWhileRevealing);
    // Four tints of 600 ms and the closing pause of 1500 ms at 50 ms an update.
    EXPECT_GE(updates, (4 * 600 + 1500) / 50);

    EXPECT_EQ(g_seen.selected, (std::vector<int32_t>{0, 1, 3, 4}));
    for (int32_t s : {0, 1, 3, 4}) {
        const MapColor& party = record_.winners[static_cast<size_t>(s)] ? kRightColour : kLeftColour;
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(g_seen.lastColour[s][i], party[i]) << s;
        EXPECT_GE(g_seen.whiteFrames[s], 1) << s;   // white for the first tenth
    }
    EXPECT_EQ(g_seen.lastColour.count(2), 0u);
    EXPECT_EQ(Votes(0), 58);
    EXPECT_EQ(Votes(1), 84);

    EXPECT_FALSE(flow_.locked);
    EXPECT_EQ(flow_.lockChanges, 2);
    EXPECT_EQ(g_seen.armed, 1);
    EXPECT_EQ(flow_.modes, std::vector<int32_t>{CEndElectionProcess::kSummaryMode});
    EXPECT_FALSE(world_->IsElectionRunning());
    EXPECT_FALSE(GetGame()->IsMapResultsPresentationOn());
}

TEST_F(ElectionNight, ASkippedPresentationStillCountsEveryVote)
{
    flow_.skipped = true;
    ASSERT_TRUE(GetGame()->OnElectionResults(record_));
    int updates = 0;
    for (; updates < 400 && processes_.HasProcesses(); ++updates) processes_.UpdateProcesses(16);
    ASSERT_FALSE(processes_.HasProcesses());
    // Flights and tints end on their first update; only the closing pause keeps its time.
    EXPECT_LE(updates, 2 * 4 + 6 + 1500 / 16 + 1);
    EXPECT_EQ(Reported(), 4);
    EXPECT_EQ(Votes(0) + Votes(1), 142);
    EXPECT_EQ(flow_.modes, std::vector<int32_t>{CEndElectionProcess::kSummaryMode});
    EXPECT_FALSE(flow_.locked);
}

TEST_F(ElectionNight, WithoutAMapOrProcessesTheResultsAreRecordedAtOnce)
{
    struct Case { const char* name; bool pointsFail; float startX; bool manager; };
    for (const Case c : {Case{"no map", true, 0.0f, true},
                         {"camera not finite", false, std::numeric_limits<float>::quiet_NaN(), true},
                         {"no process manager", false, 0.0f, false}}) {
        world_->ResetElectionTallies();
        world_->SetCampaignOver(false);
        g_seen.pointsFail = c.pointsFail;
        g_seen.startX = c.startX;
        g_seen.begins = 0;
        SetHandOverProcessManager(c.manager ? &processes_ : nullptr);
        ASSERT_TRUE(GetGame()->OnElectionResults(record_)) << c.name;
        // The campaign's panels go away even when the night is not played.
        EXPECT_EQ(g_seen.begins, 1) << c.name;
        EXPECT_EQ(Reported(), 4) << c.name;
        EXPECT_EQ(Votes(1), 84) << c.name;
        EXPECT_FALSE(processes_.HasProcesses()) << c.name;
        EXPECT_FALSE(world_->IsElectionRunning()) << c.name;
        EXPECT_FALSE(flow_.locked) << c.name;
    }
}

TEST_F(ElectionNight, TheResultsFrontPageComesBeforeTheSummaryWhereAPaperShows)
{
    struct Case { const char* name; bool hook, shows; std::vector<int32_t> papers, modes; int armed; };
    const std::vector<int32_t> summary{CEndElectionProcess::kSummaryMode};
    for (const Case& c : {Case{"paper shown", true, true, {1}, {}, 0},
                          Case{"no paper window", true, false, {1}, summary, 1},
                          Case{"no paper hook", false, false, {}, summary, 1}}) {
        world_->ResetElectionTallies();
        world_->SetCampaignOver(false);
        g_seen.armed = 0;
        g_seen.papers.clear();
        g_seen.paperShows = c.shows;
        flow_.modes.clear();
        EndElectionSummaryHooks summaryHooks;
        summaryHooks.armHighScore = [] { ++g_seen.armed; };
        if (c.hook)
            summaryHooks.showResultPaper = [](int32_t winner) {
                g_seen.papers.push_back(winner);
                return g_seen.paperShows;
            };
        SetEndElectionSummaryHooks(summaryHooks);
        ASSERT_TRUE(GetGame()->OnElectionResults(record_)) << c.name;
        for (int updates = 0; updates < 400 && processes_.HasProcesses(); ++updates) processes_.UpdateProcesses(50);
        ASSERT_FALSE(processes_.HasProcesses()) << c.name;
        // The right wins 84 to 58: its page; the paper's button arms and opens the summary.
        EXPECT_EQ(g_seen.papers, c.papers) << c.name;
        EXPECT_EQ(flow_.modes, c.modes) << c.name;
        EXPECT_EQ(g_seen.armed, c.armed) << c.name;
        EXPECT_FALSE(world_->IsElectionRunning()) << c.name;
        EXPECT_FALSE(flow_.locked) << c.name;
    }
}

TEST_F(ElectionNight, TheSecondPlayerWinsOnlyWithMoreVotes)
{
    struct Case { int32_t first, second, winner; };
    for (const Case c : {Case{269, 269, 0}, {268, 270, 1}, {270, 268, 0}, {0, 0, 0}}) {
        world_->ResetElectionTallies();
        world_->GetPlayer(0)->AddElectoralVotesWon(c.first);
        world_->GetPlayer(1)->AddElectoralVotesWon(c.second);
        EXPECT_EQ(ElectionNightWinnerByCounters(), c.winner) << c.first << ":" << c.second;
    }
}

}  // namespace
