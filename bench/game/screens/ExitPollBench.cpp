// The exit poll's fill from the shipped packs over a map of 51 states and 30 issues: both sides'
// figures and the ten weightiest issues' rows, after the election (the recorded results) and
// during the campaign (the projection from the polls).
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/MWin.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CExitPollWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/shell/CBXShell.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TestPaths.h"

// Both benchmarks run the same routine, FillExitPoll, which builds a campaign, times repeated
// fills of the poll window and takes everything down again. Its flag decides whether state
// outcomes are recorded and which week is current, and so which source the window draws on. The
// host, string table and candidate definitions are locals reached through pointers, so the windows
// and global pointers must be gone before the function returns. The free functions here are inert
// definitions that the screens link against.
void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

namespace {

constexpr int32_t kStates = 51;
constexpr int32_t kIssues = 30;

struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 1280; }
    int32_t GetScreenHeight() override { return 720; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

void FillExitPoll(benchmark::State& state, bool projection)
{
    Host host;
    MWin::SetWindowHost(&host);
    IKVPackManager* packs = nullptr;
    CreatePackManager(&packs, false);
    SetGlobalPackManager(packs);
    RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), false);
    StringTableManager strings;
    strings.LoadFile((bxtest::contentDir() / "Data" / "English" / "ExitPollWnd.str").string().c_str());
    standins::g_strings = &strings;
    CreateGame();
    InitializeWorld();
    classWorld* world = GetWorld();
    world->ResetCampaign();
    auto* scenario = new CScenario();
    scenario->AddRef();
    world->SetScenario(scenario);
    scenario->Release();
    auto* map = new TestStateMap();
    // The two varied numbers run from 5 to 21 and from 1 to 4. Issues 0 and 17 share the 5 but
    // differ in the other, 1 against 2; with 17 and 4 coprime, no pair repeats within 30 issues.
    for (int32_t i = 0; i < kIssues; ++i)
        map->AddIssue(new TestIssue(("ISSUE" + std::to_string(i)).c_str(), false, 5 + i % 17, static_cast<int16_t>(i % 4 + 1)))
            ->SetDisplay(("Issue " + std::to_string(i)).c_str());
    // Different cycle lengths keep the states from being alike. State 8 gets 800 + 776 = 1576,
    // then 39, 37 and 22, and finally 3 + 8 = 11.
    for (int32_t s = 0; s < kStates; ++s)
        map->AddState(new TestState(("State " + std::to_string(s)).c_str(), 800 + 97 * s, 38.0f + s % 7, 40.0f - s % 5, 22.0f - s % 2,
                                    3 + static_cast<uint32_t>(s % 12)));
    world->SetStateMap(map);
    // A deque keeps earlier elements in place as it grows, so the address given to the first
    // player stays valid when the second is added.
    std::deque<classCandidateFromFile> defs;
    for (int32_t side = 0; side < 2; ++side) {
        classCandidateFromFile& def = defs.emplace_back();
        def.SetKey(side ? "Righty" : "Lefty");
        def.SetFirstName(side ? "Rita" : "Leo");
        def.SetLastName(side ? "Right" : "Left");
        def.SetPoliticalParty(side);
        world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0);
    }
    for (int32_t s = 0; s < kStates; ++s) {
        // Side 0 gets values from 0 to 80 and side 1 from 0 to 72; state 8 has 80 and 12.
        map->states[static_cast<size_t>(s)]->SetAwareness(static_cast<float>(s % 9) * 10.0f, 0);
        map->states[static_cast<size_t>(s)]->SetAwareness(static_cast<float>(s % 7) * 12.0f, 1);
        // Every third state goes to side 1: 17 of the 51, leaving 34 for side 0. A projection run
        // records none.
        if (!projection) world->RecordStateOutcome(s, s % 3 == 0 ? 1 : 0);
    }
    world->SetLastWeek(21);
    // Week 22 lies past the last week, 21, so the election is over; week 10 leaves the campaign
    // under way.
    world->SetCurrentWeek(projection ? 10 : 22);

    auto* root = new MWin(nullptr);
    root->SetSize(1280, 720);
    auto* poll = new CExitPollWnd(root);
    poll->LoadLayout();
    // There is no early return: the loop then runs zero times, and the teardown below still
    // restores the global state.
    if (!poll->IsReady()) state.SkipWithError("the exit poll's pack did not load");
    poll->Hide(0);
    for (auto _ : state) {
        poll->Fill();
        benchmark::DoNotOptimize(poll->GetList()->GetEntryCount());
    }
    // The list may be null when the pack did not load, a case that still reaches this line.
    state.counters["rows"] = poll->GetList() ? poll->GetList()->GetEntryCount() : 0;
    // Windows go first, and the flush with no delay lets deferred deletions finish while the
    // world, strings and packs they may use still exist.
    root->DeleteAllChildren();
    delete root;
    MWin::SetDeletionDelay(0);
    MWin::FlushPendingDeletions();
    MWin::SetDeletionDelay(5);
    world->ResetCampaign();
    world->SetScenario(nullptr);
    world->SetStateMap(nullptr);
    DeleteWorld();
    DestroyGame();
    standins::g_strings = nullptr;
    SetGlobalPackManager(nullptr);
    MWin::SetWindowHost(nullptr);
}

void BM_ExitPollFillAfterTheElection(benchmark::State& state) { FillExitPoll(state, false); }
void BM_ExitPollFillProjection(benchmark::State& state) { FillExitPoll(state, true); }
BENCHMARK(BM_ExitPollFillAfterTheElection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExitPollFillProjection)->Unit(benchmark::kMillisecond);

}  // namespace
