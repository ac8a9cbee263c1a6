// One week's pass on a 51-state map, and a whole 121-week campaign: new game, every week moved
// on by the turn clock with synthetic time, the election and its tallies.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/CProcessManager.h"
#include "game/campaign/Election.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CScenario.h"
#include "game/content/ContentFactories.h"
#include "game/content/CIssue.h"
#include "game/content/CState.h"
#include "game/content/CStateInfo.h"
#include "game/content/CStateMap.h"
#include "game/content/classCandidateFromFile.h"
#include "game/shell/CTurnIncrementProcess.h"
#include "tests/game/campaign/FlowSyntheticMap.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

// Runs the campaign rules without a user interface. A setup record, built byte by byte, names two
// registered candidates and starts a game on either a synthetic map or the default content. Two
// benchmarks then repeat the pass for one week, while the third lets the turn clock drive whole
// campaigns through a callback that processes and advances the weeks. World, game and candidate
// list are reached through global accessors, so each benchmark resets the campaign before it
// starts and clears up at its end.
void AddCandidate(const char* key, int32_t party)
{
    auto* c = new classCandidateFromFile();
    c->AddRef();
    c->SetKey(key);
    c->SetFirstName(key);
    c->SetLastName("Bench");
    c->SetPoliticalParty(party);
    c->SetMoney(3000);
    c->SetStamina(6);
    CCandidateFileList::Get()->Register(c);
    c->Release();
}

std::vector<uint8_t> SetupRecord(uint32_t length)
{
    std::vector<uint8_t> r(classWorld::kWorldSetupSize, 0);
    // Stores the value lowest byte first whatever the host's byte order: 42 becomes 2A 00 00 00,
    // and -1 becomes four FF bytes.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, 42);
    put(4, 1);
    put(8, length);
    for (int side = 0; side < 2; ++side) {
        const size_t b = WorldSetupLayout::kCandidateBlock[side];
        // The keys must match those registered with the candidate list. No terminator is copied,
        // since the record is already filled with zeros.
        std::memcpy(r.data() + b + 360, side ? "RIGHT" : "LEFT", side ? 5 : 4);
        put(b + 660, side ? 40u : 3u);
        put(b + 664, static_cast<uint32_t>(-1));
    }
    return r;
}

struct BenchWorld {
    BenchWorld()
    {
        InitializeWorld();
        CreateGame();
        world = GetWorld();
        world->ResetCampaign();
        CCandidateFileList::Create();
        AddCandidate("LEFT", 0);
        AddCandidate("RIGHT", 1);
        map = new SyntheticUsaMap();
        world->SetStateMap(map);
    }
    // Resets the campaign first, then takes the map and the candidate list away in the reverse
    // order of their setup.
    ~BenchWorld()
    {
        world->ResetCampaign();
        world->SetStateMap(nullptr);
        CCandidateFileList::Destroy();
    }
    classWorld* world;
    SyntheticUsaMap* map;
};

void BM_OneWeekFullMap(benchmark::State& st)
{
    BenchWorld bw;
    bw.world->StartNewGame(SetupRecord(3));
    for (auto _ : st) {
        // Sets the same week before each pass. The game itself is not restarted, so other changes
        // carry over from one pass to the next.
        bw.world->SetCurrentWeek(10);
        bw.world->ProcessWeek();
    }
}
BENCHMARK(BM_OneWeekFullMap)->Unit(benchmark::kMicrosecond);

// The week pass on the default content's USA map with its issues and two of its candidates.
void BM_OneWeekUsaMap(benchmark::State& st)
{
    const std::filesystem::path english = bxtest::contentDir() / "Data" / "English";
    const std::filesystem::path scenarioFile = english / "Scenarios" / "USAModern.BX2ScenarioXML";
    if (!std::filesystem::exists(english / "Maps" / "USA" / "Map.xml") || !std::filesystem::exists(scenarioFile)) {
        // SkipWithError does not leave the function, so the return is needed. Nothing has been set
        // up yet that would need clearing.
        st.SkipWithError("the default content is not complete");
        return;
    }
    bxtest::TempDir user;
    contenttest::UseFolders(bxtest::contentDir().string(), user.str());
    InstallContentFactories();
    InitializeWorld();
    CreateGame();
    classWorld* world = GetWorld();
    world->ResetCampaign();
    CCandidateFileList::Create();
    std::string keys[2];
    for (const auto& entry : std::filesystem::directory_iterator(english))
        if (entry.path().extension() == ".candidatexml")
            CCandidateFileList::Get()->LoadCandidateFile(entry.path().string().c_str());
    auto [from, to] = CCandidateFileList::Get()->GetCandidateRange();
    for (auto it = from; it != to; ++it) {
        const int32_t party = (*it)->GetPoliticalParty();
        // Keeps the first candidate found for each of parties 0 and 1. The party is tested before
        // it is used as an index, so other parties are passed over.
        if ((party == 0 || party == 1) && keys[party].empty()) keys[party] = (*it)->GetKey();
    }
    CScenario* scenario = LoadScenarioFile(scenarioFile.string().c_str());
    if (!scenario || keys[0].empty() || keys[1].empty()) {
        st.SkipWithError("the default content did not load");
        if (scenario) scenario->Release();
        CCandidateFileList::Destroy();
        return;
    }
    world->SetScenario(scenario);
    // Drops the loader's reference once the world has been given the scenario.
    scenario->Release();
    std::vector<uint8_t> record = SetupRecord(3);
    for (int side = 0; side < 2; ++side) {
        const size_t b = WorldSetupLayout::kCandidateBlock[side] + 360;
        // Clears the old key first, or a shorter one would keep its tail: ABC written over RIGHT
        // would read ABCHT. Copying at most 99 of the 100 bytes leaves a terminating zero.
        std::memset(record.data() + b, 0, 100);
        std::memcpy(record.data() + b, keys[side].data(), std::min<size_t>(keys[side].size(), 99));
    }
    world->StartNewGame(record);
    for (auto _ : st) {
        world->SetCurrentWeek(10);
        world->ProcessWeek();
    }
    st.counters["states"] = world->GetStateCount();
    world->ResetCampaign();
    world->SetScenario(nullptr);
    CCandidateFileList::Destroy();
}
BENCHMARK(BM_OneWeekUsaMap)->Unit(benchmark::kMicrosecond);

void BM_WholeCampaign121Weeks(benchmark::State& st)
{
    BenchWorld bw;
    classWorld* world = bw.world;
    classGame* game = GetGame();
    CProcessManager manager;
    CTurnIncrementProcess* clock = InstallTurnIncrementProcess(game, &manager);
    // One week length equals 240 updates of 250, the step passed to UpdateProcesses below.
    clock->SetWeekLength(60000);
    clock->SetTickInterval(250);
    // The dispatcher's part of each turn record: the week pass on a new week, then the clock.
    clock->SetTurnSender([&](int32_t tick, int32_t week, float fraction) {
        // The finished week is processed while it is still the current one, and only then does the
        // number move on. Going from 5 to 6, the pass sees week 5. Turns within the same week skip
        // this block.
        if (static_cast<int64_t>(world->GetCurrentWeek()) < week) {
            world->ProcessWeek();
            world->SetCurrentWeek(static_cast<uint32_t>(week));
            game->OnWeekChanged(week);
        }
        world->SetWeekFraction(fraction);
        game->SetGameState(tick);
    });
    int32_t total = 0;
    for (auto _ : st) {
        world->StartNewGame(SetupRecord(3));
        game->SetGameState(0);
        // The loop below ends only because the turn callback raises the current week past the last
        // one, so the clock must be active before it starts.
        clock->SetActive(true);
        while (world->GetCurrentWeek() <= world->GetLastWeek()) manager.UpdateProcesses(250);
        // The clock stops before the votes are decided, and the next iteration starts a new game
        // with it inactive.
        clock->SetActive(false);
        game->OnElectionResults(DecideElectionResults(*world));
        // Overwritten by each campaign, so the counter shows the last one's total.
        total = world->GetPlayer(0)->GetElectoralVotesWon() + world->GetPlayer(1)->GetElectoralVotesWon();
    }
    st.counters["electoral_votes"] = total;
    // Released while the manager and the locals captured by reference in the turn callback still
    // exist.
    ReleaseTurnIncrementProcess(&manager);
}
BENCHMARK(BM_WholeCampaign121Weeks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
