// The vote model at full size: 51 states, 24 issues and 12 traits, two players.
#include <benchmark/benchmark.h>

#include <string>

#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "tests/game/campaign/CampaignStandIns.h"

namespace {

// Builds one synthetic world on the first call and leaves it in place, so the three benchmarks
// share it and its vote table. They differ in when that table is marked dirty: before an explicit
// recompute, before a poll that has to bring it up to date itself, or not at all. Awareness varies
// by state, from 30 to 79 for player 0 and from 21 to 60 for player 1.
void BuildWorld()
{
    if (GetWorld()) return;
    InitializeWorld();
    classWorld* w = GetWorld();
    auto* map = new TestStateMap();
    for (int i = 0; i < 24; ++i)
        map->AddIssue(new TestIssue(("ISSUE" + std::to_string(i)).c_str(), false, 1 + i % 10, static_cast<int16_t>(i % 7 - 3)));
    const char* traits[] = {"_CHARISMA", "_COMELINESS", "_EXPERIENCE", "_CREDIBILITY", "_RELIGIOUS", "_MINORITYAPPEAL",
                            "_COMPASSION", "_MEDIABIAS", "_INTEGRITY", "__ADCOSTSCALE", "__AWARENESSSCALE", "__STAMINACOSTSCALE"};
    for (const char* t : traits) map->AddTrait(new TestIssue(t, true, 5, 2));
    for (int s = 0; s < 51; ++s)
        map->AddState(new TestState(("S" + std::to_string(s)).c_str(), 100000 + 5000 * s, 40, 35, 25, 3 + s % 10));
    w->SetStateMap(map);
    classPlayer* p0 = w->CreatePlayer(0, 0);
    classPlayer* p1 = w->CreatePlayer(1, 1);
    p0->SetParty(0);
    p1->SetParty(1);
    for (int s = 0; s < 51; ++s) {
        p0->AddModifier("ISSUE3", s, 5);
        w->GetClassState(s)->SetAwareness(30 + s % 50, 0);
        w->GetClassState(s)->SetAwareness(60 - s % 40, 1);
    }
}

void BM_RecomputeAllStates(benchmark::State& st)
{
    BuildWorld();
    classWorld* w = GetWorld();
    for (auto _ : st) {
        // Marked in every iteration, since a table that is already up to date would leave the
        // recompute little to measure.
        w->MarkVotesDirty();
        w->RecomputeStateVotes();
        benchmark::DoNotOptimize(w->GetStateSupport(50, 1));
    }
}
BENCHMARK(BM_RecomputeAllStates)->Unit(benchmark::kMicrosecond);

void BM_PollEveryStateAfterChange(benchmark::State& st)
{
    BuildWorld();
    classWorld* w = GetWorld();
    for (auto _ : st) {
        w->MarkVotesDirty();
        // No recompute is called here, so its cost falls inside the poll.
        benchmark::DoNotOptimize(w->ComputeNationalPoll());
    }
}
BENCHMARK(BM_PollEveryStateAfterChange)->Unit(benchmark::kMicrosecond);

void BM_PollEveryStateClean(benchmark::State& st)
{
    BuildWorld();
    classWorld* w = GetWorld();
    // Settles any dirty mark left by the setup or an earlier benchmark before timing starts.
    w->RecomputeStateVotes();
    for (auto _ : st) benchmark::DoNotOptimize(w->ComputeNationalPoll());
}
BENCHMARK(BM_PollEveryStateClean)->Unit(benchmark::kMicrosecond);

}  // namespace
