// The ad dialog from its shipped pack over a small campaign world (22 issues, a level-3
// headquarters so every issue is a row): opening it (filling for the player and showing, with
// the ad piece rebuilt) warm, the first opening cold (layout, controls and preview made), and
// one ad-type switch (prices, texts and the ad piece rebuilt). No frame is drawn here.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/MWin.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CCreateAdWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/shell/CBXShell.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TestPaths.h"

// These definitions satisfy the linker for calls made by the screens' code. They stand outside the
// unnamed namespace because that code must find them by external linkage.
void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

namespace {

// A window host with a still mouse, no keys held and a fixed 1280x720 screen, so no run depends on
// real input. Messages posted to the main window are dropped.
struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 1280; }
    int32_t GetScreenHeight() override { return 720; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

// The world, tables and packs for one benchmark run.
class AdWorld {
public:
    // Sets up the globals the dialog reads: first the window host, packs and texts, then the game
    // and its world, and last the root window.
    AdWorld()
    {
        MWin::SetWindowHost(&m_host);
        IKVPackManager* packs = nullptr;
        CreatePackManager(&packs, false);
        SetGlobalPackManager(packs);
        RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), false);
        m_strings.LoadTables((bxtest::contentDir() / "Data" / "English" / "*.str").string().c_str());
        // The global points at a member of this object, so the destructor has to clear it.
        standins::g_strings = &m_strings;
        CreateGame();
        InitializeWorld();
        classWorld* world = GetWorld();
        world->ResetCampaign();
        auto* scenario = new CScenario();
        // Holds a reference of its own while the scenario is handed to the world, and drops it
        // right after.
        scenario->AddRef();
        world->SetScenario(scenario);
        scenario->Release();
        auto* map = new TestStateMap();
        auto* ohio = new TestState("Ohio", 11500, 40, 45, 15, 18);
        map->AddState(ohio);
        // Gives the issues differing values: the third argument falls from 30 to 9 while the last
        // cycles from -3 to 3. Issue 10 gets 20 and 0.
        for (int i = 0; i < 22; ++i)
            map->AddIssue(new TestIssue(("ISSUE" + std::to_string(i)).c_str(), false, 30 - i, static_cast<int16_t>(i % 7 - 3)));
        world->SetStateMap(map);
        for (int32_t side = 0; side < 2; ++side) {
            classCandidateFromFile& def = m_defs.emplace_back();
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetPoliticalParty(side);
            classPlayer* player = world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0);
            // Index 0 is Ohio, the only state added to the map.
            player->GetCandidate()->SetCurrentState(0);
        }
        // The block is a local copy, so the new structure type takes effect only when SetSideBlock
        // writes it back.
        classState::SideBlock block = ohio->GetSideBlock(0);
        block.structureType = 3;
        ohio->SetSideBlock(0, block);
        m_root = new MWin(nullptr);
        m_root->SetSize(1280, 720);
    }
    // Windows go first, while the world, packs and host they were made with still exist. The
    // globals that point at members are cleared before those members die.
    ~AdWorld()
    {
        m_root->DeleteAllChildren();
        delete m_root;
        // The delay is set to zero for the flush, so that deleted windows do not wait on into the
        // next benchmark's world, and is then set to 5.
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        classWorld* world = GetWorld();
        // The campaign is reset and the scenario and map detached before the world itself is
        // deleted.
        world->ResetCampaign();
        world->SetScenario(nullptr);
        world->SetStateMap(nullptr);
        DeleteWorld();
        DestroyGame();
        standins::g_strings = nullptr;
        SetGlobalPackManager(nullptr);
        MWin::SetWindowHost(nullptr);
    }
    // A new dialog with its layout loaded and its controls made.
    CCreateAdWnd* Make()
    {
        // The root window is the parent, so callers do not delete the dialog; it goes when the
        // root's children are deleted.
        auto* ad = new CCreateAdWnd(m_root);
        ad->LoadLayout();
        ad->Initialize();
        return ad;
    }
    MWin* Root() const { return m_root; }

private:
    Host m_host;
    StringTableManager m_strings;
    // A deque, because adding the second definition must not move the first, whose address has
    // already been given to CreatePlayer.
    std::deque<classCandidateFromFile> m_defs;
    MWin* m_root = nullptr;
};

void BM_OpenAdDialogWarm(benchmark::State& state)
{
    AdWorld world;
    CCreateAdWnd* ad = world.Make();
    // After SkipWithError the loop below runs no iterations, and the message is reported in place
    // of a time.
    if (!ad->IsReady()) state.SkipWithError("the ad dialog's pack did not load");
    for (auto _ : state) {
        ad->SetPlayer(0);
        ad->Show();
        benchmark::DoNotOptimize(ad->GetList()->GetItemCount());
        // Hiding is inside the timed part, so the warm figure is for an opening and a closing
        // together.
        ad->Hide(0);
    }
}
BENCHMARK(BM_OpenAdDialogWarm)->Unit(benchmark::kMicrosecond);

void BM_OpenAdDialogCold(benchmark::State& state)
{
    AdWorld world;
    for (auto _ : state) {
        // Making the dialog is timed here, which is the difference from the warm case.
        CCreateAdWnd* ad = world.Make();
        ad->SetPlayer(0);
        ad->Show();
        benchmark::DoNotOptimize(ad->GetList()->GetItemCount());
        // The dialog is removed with the clock stopped, so its removal is not measured and dialogs
        // do not pile up under the root.
        state.PauseTiming();
        world.Root()->DeleteAllChildren();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAdDialogCold)->Unit(benchmark::kMicrosecond);

void BM_SwitchAdType(benchmark::State& state)
{
    AdWorld world;
    CCreateAdWnd* ad = world.Make();
    ad->SetPlayer(0);
    ad->Show();
    int32_t type = 0;
    for (auto _ : state) {
        // Steps through 1, 2, 0 and round again, so two iterations in a row never ask for the same
        // type.
        type = (type + 1) % 3;
        ad->SelectAdType(type);
        // Reading the preview's object keeps the compiler from treating the result as unused.
        benchmark::DoNotOptimize(ad->GetPreview().GetGameObject());
    }
}
BENCHMARK(BM_SwitchAdType)->Unit(benchmark::kMicrosecond);

}  // namespace
