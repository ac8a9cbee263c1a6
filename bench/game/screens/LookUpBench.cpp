// Opening the state details window (filled twice per opening: once by the popup's preparation and
// once by the show) for a state with a level-3 headquarters, so that every one of the world's 40
// issues becomes a row; the window and its rows from the shipped packs.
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
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CStateDetailsWnd.h"
#include "game/shell/CBXShell.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TestPaths.h"

void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

namespace {

struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 1280; }
    int32_t GetScreenHeight() override { return 720; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

void BM_OpenStateDetailsWithEveryIssue(benchmark::State& state)
{
    Host host;
    MWin::SetWindowHost(&host);
    IKVPackManager* packs = nullptr;
    CreatePackManager(&packs, false);
    SetGlobalPackManager(packs);
    RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), false);
    StringTableManager strings;
    strings.LoadFile((bxtest::contentDir() / "Data" / "English" / "StateDetailsWnd.str").string().c_str());
    strings.LoadFile((bxtest::contentDir() / "Data" / "English" / "StateIssueListEntry.str").string().c_str());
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
    auto* ohio = new TestState("Ohio", 11500, 40, 45, 15, 18);
    map->AddState(ohio);
    for (int i = 0; i < 40; ++i)
        map->AddIssue(new TestIssue(("ISSUE" + std::to_string(i)).c_str(), false, 40 - i, static_cast<int16_t>(i % 7 - 3)));
    world->SetStateMap(map);
    std::deque<classCandidateFromFile> defs;
    for (int32_t side = 0; side < 2; ++side) {
        classCandidateFromFile& def = defs.emplace_back();
        def.SetKey(side ? "Righty" : "Lefty");
        def.SetPoliticalParty(side);
        world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0);
    }
    classState::SideBlock block = ohio->GetSideBlock(0);
    block.structureType = 3;
    ohio->SetSideBlock(0, block);

    auto* root = new MWin(nullptr);
    root->SetSize(1280, 720);
    auto* details = new CStateDetailsWnd(root);
    details->LoadLayout();
    if (!details->IsReady()) state.SkipWithError("the state details pack did not load");
    for (auto _ : state) {
        details->SetStateAndPlayer(0, 0);
        details->Show();
        benchmark::DoNotOptimize(details->GetIssueList()->GetEntryCount());
        details->Hide(0);
    }
    state.counters["rows"] = details->GetIssueList() ? details->GetIssueList()->GetEntryCount() : 0;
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
BENCHMARK(BM_OpenStateDetailsWithEveryIssue)->Unit(benchmark::kMillisecond);

}   // namespace
