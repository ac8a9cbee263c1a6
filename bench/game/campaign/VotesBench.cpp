// The vote table of a full-size world built from the content classes themselves: 51 states,
// 24 issues and 12 traits with per-state values, two players with stances in every state.
#include <benchmark/benchmark.h>

#include <string>

#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CState.h"
#include "game/content/CStateInfo.h"
#include "game/content/CStateMap.h"
#include "platform/win32/Random.h"

namespace {

constexpr int kStates = 51;

CIssue* MakeIssue(const std::string& tag, int i)
{
    auto* issue = new CIssue();
    issue->AddRef();
    issue->SetTag(tag.c_str());
    for (int p = 0; p < 3; ++p) {
        issue->SetDefaultImportance(p, static_cast<int16_t>(1 + (i + p) % 10));
        issue->SetDefaultPosition(p, static_cast<int16_t>((i * 3 + p * 5) % 11 - 5));
    }
    return issue;
}

void BuildWorld()
{
    if (GetWorld()) return;
    srand(7);
    InitializeWorld();
    classWorld* w = GetWorld();
    auto* map = new CStateMap();
    for (int i = 0; i < 24; ++i) map->AddIssue(MakeIssue("ISSUE" + std::to_string(i), i));
    const char* traits[] = {"_CHARISMA", "_COMELINESS", "_EXPERIENCE", "_CREDIBILITY", "_RELIGIOUS", "_MINORITYAPPEAL",
                            "_COMPASSION", "_MEDIABIAS", "_INTEGRITY", "__ADCOSTSCALE", "__AWARENESSSCALE",
                            "__STAMINACOSTSCALE"};
    for (int i = 0; i < 12; ++i) map->AddTrait(MakeIssue(traits[i], i));
    for (int s = 0; s < kStates; ++s) {
        auto* info = new CStateInfo();
        info->AddRef();
        info->uid = s;
        info->name = "State" + std::to_string(s);
        info->votingPop = 300000 + 97000 * static_cast<uint32_t>(s);
        info->elecVotes = 3 + static_cast<uint32_t>(s % 17);
        info->SetParty(0, 30 + s % 15);
        info->SetParty(1, 30 + (s * 7) % 15);
        info->SetParty(2, 100 - info->GetParty(0) - info->GetParty(1));
        auto* state = new CState();
        state->AddRef();
        state->SetStateInfo(info);
        map->AddState(state);
    }
    for (int i = 0; i < map->GetIssueCount(); ++i) map->GetIssueAt(i)->FillStateValues(kStates, true);
    w->SetStateMap(map);    // the world holds the map's only reference
    classPlayer* p0 = w->CreatePlayer(0, 0);
    classPlayer* p1 = w->CreatePlayer(1, 1);
    p0->SetParty(0);
    p1->SetParty(1);
    for (int s = 0; s < kStates; ++s) {
        p0->AddModifier(("ISSUE" + std::to_string(s % 24)).c_str(), s, 5);
        p1->AddModifier(("ISSUE" + std::to_string((s + 7) % 24)).c_str(), s, -4);
        w->GetClassState(s)->SetAwareness(static_cast<float>(30 + s % 50), 0);
        w->GetClassState(s)->SetAwareness(static_cast<float>(60 - s % 40), 1);
    }
}

// Every state's support for both sides from scratch (what a week pass or a load costs).
void BM_Votes_RecomputeAll51States(benchmark::State& st)
{
    BuildWorld();
    classWorld* w = GetWorld();
    for (auto _ : st) {
        w->MarkVotesDirty();
        w->RecomputeStateVotes();
        benchmark::DoNotOptimize(w->GetStateSupport(kStates - 1, 1));
    }
}
BENCHMARK(BM_Votes_RecomputeAll51States)->Unit(benchmark::kMicrosecond);

// The whole table recomputed and then every state polled (the map's poll colours after a change).
void BM_Votes_RecomputeAndPollEveryState(benchmark::State& st)
{
    BuildWorld();
    classWorld* w = GetWorld();
    for (auto _ : st) {
        w->MarkVotesDirty();
        PartyTriple sum;
        for (int s = 0; s < kStates; ++s) {
            PartyTriple poll;
            w->GetClassState(s)->ComputePoll(poll, true);
            sum += poll;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Votes_RecomputeAndPollEveryState)->Unit(benchmark::kMicrosecond);

// One state changed (an ad's awareness gain): only that state is recomputed on the next read.
void BM_Votes_OneStateChangedThenNationalPoll(benchmark::State& st)
{
    BuildWorld();
    classWorld* w = GetWorld();
    w->RecomputeStateVotes();
    float delta = 1.0f;
    for (auto _ : st) {
        w->GetClassState(17)->AddAwareness(delta, 0);
        delta = -delta;
        benchmark::DoNotOptimize(w->ComputeNationalPoll());
    }
}
BENCHMARK(BM_Votes_OneStateChangedThenNationalPoll)->Unit(benchmark::kMicrosecond);

}  // namespace
