// Opening the state details window (filled twice per opening: once by the popup's preparation and
// once by the show) for a state with a level-3 headquarters, so that every one of the world's 40
// issues becomes a row; refilling the assets window with 60 of the side's assets (structures, ads
// and agents). The windows and their rows from the shipped packs.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/MWin.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/map/CMapIconManager.h"
#include "game/scene/MapIconData.h"
#include "game/screens/CAssetInfoWnd.h"
#include "game/screens/CStateDetailsWnd.h"
#include "game/shell/CBXShell.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TestPaths.h"

// Two benchmarks time a window's refill over a small campaign world, with no draw device involved.
// Both first install process-wide objects (window host, pack manager, string tables, game and
// world), then load the window from its pack, run the timed loop and take everything down again.
// The host, the strings and the candidate definitions live on the benchmark's stack, so the
// globals that point at them are cleared before it returns. Google Benchmark may call a function
// several times while it settles the iteration count, so set-up and teardown have to leave the
// process ready for another call.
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
    // The local reference covers the handover and is dropped right after it, so from then on the
    // scenario lives by what the world holds, until SetScenario(nullptr) in the teardown.
    auto* scenario = new CScenario();
    scenario->AddRef();
    world->SetScenario(scenario);
    scenario->Release();
    auto* map = new TestStateMap();
    auto* ohio = new TestState("Ohio", 11500, 40, 45, 15, 18);
    map->AddState(ohio);
    // The third argument falls from 40 to 1 and the last cycles through -3 to 3, so the rows
    // differ: issue 0 gets 40 and -3, issue 39 gets 1 and 39 % 7 - 3 = 1.
    for (int i = 0; i < 40; ++i)
        map->AddIssue(new TestIssue(("ISSUE" + std::to_string(i)).c_str(), false, 40 - i, static_cast<int16_t>(i % 7 - 3)));
    world->SetStateMap(map);
    // A deque, because emplace_back leaves earlier elements where they are: the address given to
    // CreatePlayer for side 0 stays good when side 1's definition is added. A vector could move
    // them.
    std::deque<classCandidateFromFile> defs;
    for (int32_t side = 0; side < 2; ++side) {
        classCandidateFromFile& def = defs.emplace_back();
        def.SetKey(side ? "Righty" : "Lefty");
        def.SetPoliticalParty(side);
        world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0);
    }
    // The block is a local copy, so the changed headquarters level reaches the state only through
    // SetSideBlock. It is read first to keep its other fields as they were.
    classState::SideBlock block = ohio->GetSideBlock(0);
    block.structureType = 3;
    ohio->SetSideBlock(0, block);

    auto* root = new MWin(nullptr);
    root->SetSize(1280, 720);
    auto* details = new CStateDetailsWnd(root);
    details->LoadLayout();
    // SkipWithError does not leave the function. It makes the timed loop run zero times, and
    // control goes on to the teardown, which must still clear the globals.
    if (!details->IsReady()) state.SkipWithError("the state details pack did not load");
    // Hiding at the end of a pass makes the next Show open the window again instead of meeting one
    // already open. The hide is therefore part of the measured time.
    for (auto _ : state) {
        details->SetStateAndPlayer(0, 0);
        details->Show();
        benchmark::DoNotOptimize(details->GetIssueList()->GetEntryCount());
        details->Hide(0);
    }
    // The list may be missing when the pack did not load, and the counter then reports 0 rows.
    state.counters["rows"] = details->GetIssueList() ? details->GetIssueList()->GetEntryCount() : 0;
    // The windows go before the world, strings and packs they were filled from. Setting the
    // deletion delay to 0 lets the flush take windows that were just queued, and 5 is put back for
    // the next run.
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

void BM_RefillAssetsWithSixtyAssets(benchmark::State& state)
{
    Host host;
    MWin::SetWindowHost(&host);
    IKVPackManager* packs = nullptr;
    CreatePackManager(&packs, false);
    SetGlobalPackManager(packs);
    RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), false);
    StringTableManager strings;
    for (const char* table : {"AssetInfoWnd.str", "Asset.str", "HeadquartersWnd.str", "MainWnd.str", "ADTypeDesc.str"})
        strings.LoadFile((bxtest::contentDir() / "Data" / "English" / table).string().c_str());
    standins::g_strings = &strings;
    CreateGame();
    InitializeWorld();
    classWorld* world = GetWorld();
    world->ResetCampaign();
    auto* scenario = new CScenario();
    scenario->AddRef();
    // Ad name 1 belongs to the type that the ad records below carry.
    scenario->SetAdName(1, "Radio Spot");
    world->SetScenario(scenario);
    scenario->Release();
    auto* map = new TestStateMap();
    // Three states, so that id % 3 in the icon loop is a valid state index.
    for (const char* name : {"Ohio", "Iowa", "Utah"}) map->AddState(new TestState(name, 11500, 40, 45, 15, 18));
    world->SetStateMap(map);
    std::deque<classCandidateFromFile> defs;
    for (int32_t side = 0; side < 2; ++side) {
        classCandidateFromFile& def = defs.emplace_back();
        def.SetKey(side ? "Righty" : "Lefty");
        def.SetFirstName(side ? "Rita" : "Leo");
        def.SetLastName(side ? "Right" : "Left");
        def.SetPoliticalParty(side);
        world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0);
    }
    world->SetActivePlayer(0);
    world->SetCurrentWeek(3);
    world->SetLastWeek(10);
    // This reference keeps the manager alive through the whole benchmark, independently of the
    // global installed next. It is given back after the global is cleared.
    auto* icons = new CMapIconManager();
    icons->AddRef();
    InstallMapIconManager(icons);
    // Side 0's headquarters (13), consulting offices (21), agents (29) and ads (7) in turn.
    const int32_t kinds[] = {13, 21, 29, 7};
    // Ids 1 to 60 give 15 icons of each kind and 20 in each state. Id 1 takes kinds[1] = 21 in
    // state 1, id 3 takes kinds[3] = 7 in state 0, and id 4 starts the kinds again with 13.
    for (int32_t id = 1; id <= 60; ++id) {
        MAP_ICON_DATA icon;
        icon.iconId = id;
        icon.iconType = kinds[id % 4];
        icon.stateIndex = id % 3;
        // An ad icon refers to a record in the world through ownerId, so the record is added first
        // under the same number: icon 3 goes with ad 1003. The offset of 1000 keeps ad ids apart
        // from icon ids.
        if (icon.iconType == 7) {
            AdRecord record;
            record.ownerSide = 0;
            record.subjectSide = 0;
            record.type = 1;
            record.positive = 1;
            world->AddAd(record, 1000 + id);
            icon.ownerId = 1000 + id;
        }
        icons->AddIcon(icon);
        // The asset has the id of its icon, which ties the world's list to the icon manager's
        // entries.
        world->AddAsset(id, icon.stateIndex);
    }
    // Icon 30 is an agent (30 % 4 = 2, kind 29) in Ohio (30 % 3 = 0), so the refills run with one
    // of the listed assets selected.
    icons->SelectIcon(30);

    auto* root = new MWin(nullptr);
    root->SetSize(1280, 720);
    auto* assets = new CAssetInfoWnd(root);
    assets->LoadLayout();
    if (!assets->IsReady()) state.SkipWithError("the assets pack did not load");
    // Shown once ahead of the loop, so the passes time SetPlayer's refill and not the opening.
    assets->Show();
    for (auto _ : state) {
        assets->SetPlayer(0);
        benchmark::DoNotOptimize(assets->GetList()->GetEntryCount());
    }
    state.counters["rows"] = assets->GetList() ? assets->GetList()->GetEntryCount() : 0;
    root->DeleteAllChildren();
    delete root;
    MWin::SetDeletionDelay(0);
    MWin::FlushPendingDeletions();
    MWin::SetDeletionDelay(5);
    // The global is cleared before the local reference goes, so it does not point at a manager
    // that the release may destroy.
    InstallMapIconManager(nullptr);
    icons->Release();
    world->ClearAssets();
    world->ResetCampaign();
    world->SetScenario(nullptr);
    world->SetStateMap(nullptr);
    DeleteWorld();
    DestroyGame();
    standins::g_strings = nullptr;
    SetGlobalPackManager(nullptr);
    MWin::SetWindowHost(nullptr);
}
BENCHMARK(BM_RefillAssetsWithSixtyAssets)->Unit(benchmark::kMillisecond);

}   // namespace
