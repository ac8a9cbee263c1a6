// How long the computer opponent takes to decide a week on a 51-state map: its cycles from the
// choice of a target state to the end of its week, with the main-thread scorings run inline and
// every request answered at once (each spends stamina, so the week ends as in play).
#include <benchmark/benchmark.h>

#include "game/campaign/AIOpponent.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/classCandidateFromFile.h"
#include "game/shell/GameMessages.h"
#include "tests/game/campaign/FlowSyntheticMap.h"

namespace {

// Measures the opponent's decisions without a game shell around it. The benchmark sets up a world
// with one computer player and hands AIOpponent an actions object that answers at once: scorings
// are computed in the call, and requests only take stamina from the candidate and are counted.
// Cycles run until the opponent ends its week, then stamina is restored and the same week is
// decided again. The opponent and the scorings draw from one shared random generator.
class InlineActions : public IAIActions {
public:
    InlineActions(classPlayer* p, AIRandom& r) : player(p), random(r) {}
    // Kind 4 picks a fund-raising state; any other kind falls through to the target choice.
    int32_t RunOnMainThread(int32_t kind) override
    {
        classWorld& w = *GetWorld();
        return kind == 4 ? AIScoring::ChooseFundRaisingState(w, *player, random)
                         : AIScoring::ChooseTargetState(w, *player, random);
    }
    // The request is counted before the stamina is taken, so refused ones count too, and the
    // answer is whatever AddStamina returns. Requests that cost 0 take the same path.
    bool Spend(int32_t stamina)
    {
        ++requests;
        return player->GetCandidate()->AddStamina(-stamina);
    }
    bool RequestMove(const IconMovePayload&) override { return Spend(1); }
    bool RequestNewAd(const NewAdPayload&) override { return Spend(3); }
    bool RequestHeadquarters(int32_t, int32_t, int32_t) override { return Spend(4); }
    bool RequestCampaignSpeech(int32_t, int32_t, int32_t, const char*) override { return Spend(5); }
    bool RequestFundRaiser(int32_t) override { return Spend(3); }
    bool RequestEndorsement(int32_t, const char*) override { return Spend(0); }
    bool RequestHireActivist(int32_t, int32_t, int32_t) override { return Spend(0); }
    void AdjustPlayer(const AIPlayerAdjustment&) override {}
    void AddTicker(const std::string&) override {}
    bool IsComputerMoveUnderWay() override { return false; }
    bool GetCandidateToken(GameMessageIcon& out) override
    {
        out.iconId = 1;
        return true;
    }
    bool GetActivistToken(int32_t, GameMessageIcon&) override { return false; }
    void GetAnchorPosition(int32_t, float out[3]) override { out[0] = out[1] = out[2] = 0.0f; }

    classPlayer* player;
    AIRandom& random;
    int64_t requests = 0;
};

void BM_OpponentDecidesAWeek(benchmark::State& state)
{
    InitializeWorld();
    classWorld* world = GetWorld();
    world->ResetCampaign();
    world->SetStateMap(new SyntheticUsaMap());
    world->SetLastWeek(41);
    world->SetCurrentWeek(static_cast<uint32_t>(state.range(0)));
    world->SetSetupValue(16, 5);
    classCandidateFromFile def;
    def.SetKey("Computer");
    def.SetPoliticalParty(1);
    def.SetStamina(20);
    classPlayer* player = world->CreatePlayer(1, &def, nullptr, nullptr, nullptr, 1);
    player->SetParty(1);
    player->GetCandidate()->SetCurrentState(10);
    AIRandom random(2026);
    InlineActions actions(player, random);
    AIOpponent ai(player, actions, random);
    int64_t weeks = 0;
    for (auto _ : state) {
        // Without this refill, later iterations would start with the stamina left over from the
        // week before.
        player->GetCandidate()->ResetStamina();
        // The cap ends the iteration even if EndWeek does not come within 200 cycles.
        for (int cycle = 0; cycle < 200; ++cycle) {
            if (ai.RunCycle() == AIStep::EndWeek) break;
        }
        ai.EndWeekSent();
        ++weeks;
    }
    // An average over the run: 24 requests in 3 weeks would show as 8.
    state.counters["requests/week"] = benchmark::Counter(static_cast<double>(actions.requests) / static_cast<double>(weeks));
    world->ResetCampaign();
    world->SetStateMap(nullptr);
}
BENCHMARK(BM_OpponentDecidesAWeek)->Arg(3)->Arg(20)->Arg(38)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
