// The main in-game screen built from its shipped pack over a small campaign world at 1280x720 on
// the offscreen device (llvmpipe): a whole frame of the screen's window tree (draw tree built and
// rendered), and the main thread's share of a frame, the timer event (action buttons, glows,
// edge scrolling).
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "engine/foundation/StringTableManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IRenderer.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/map/CEdgeScroll.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CTickerWnd.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameFlowServices.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TestPaths.h"

// One Screen object sets up the device, the fonts, the packs, the world and the main window, in
// that order because later steps use the earlier ones, and both benchmarks share it. A step that
// fails stores a message and ends the set-up, and the benchmarks test that message before they
// touch the screen. The frame benchmark advances the windows by a sixtieth of a second, then
// builds a fresh draw tree from the root window and renders it. The timer benchmark does the
// advance alone, so the two results can be compared.
void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Host : IWindowHost {
    // The pointer rests at 640, 360, as far from the screen's edges as it can be, which matters to
    // edge scrolling.
    POINT GetMousePosition() override { return {kWidth / 2, kHeight / 2}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return kWidth; }
    int32_t GetScreenHeight() override { return kHeight; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

// Takes the place of the game's flow control: a change of action mode is accepted and ignored, so
// the screen can ask for one without a running game.
struct NoFlow : IGameFlowServices {
    void SetWorldActionMode(int32_t) override {}
};

// One screen for the whole run: made at the first benchmark, kept until the process ends.
struct Screen {
    // The host, flow, strings and definitions are members because globals and players are given
    // their addresses. They must last as long as the screen does.
    Host host;
    NoFlow flow;
    StringTableManager strings;
    std::deque<classCandidateFromFile> defs;
    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    MWin* root = nullptr;
    CMainWnd* main = nullptr;
    // Empty means that the constructor reached its end. Otherwise it names the step that failed,
    // and members set after that step are still null.
    std::string error;

    Screen()
    {
        MWin::SetWindowHost(&host);
        window = bx::d3d9::CreateSdlWindow("main screen bench", kWidth, kHeight, false);
        if (!window) { Fail("no window"); return; }
        manager = new CDrawManager;
        SetDrawManager(manager);
        int32_t windowed = 1, multisample = 0;
        if (manager->InitializeDevice(window, kWidth, kHeight, &windowed, &multisample) != S_OK) { Fail("no device"); return; }
        IRenderer* renderer = manager->GetRenderer();
        IGFXEffect* effect = nullptr;
        const std::string fx = (bxtest::contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
        // The effect needs the device's renderer, so this follows InitializeDevice. Both local
        // references are released once the manager has been given the effect.
        if (renderer->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0) != S_OK) { Fail("no effect"); return; }
        manager->InitializeScreenSpaceEffect(effect);
        effect->Release();
        renderer->Release();
        manager->GetFontManager()->LoadPrivateFonts((bxtest::contentDir() / "fonts").string().c_str(), "*.ttf");
        CreateResourceManager();
        IKVPackManager* packs = nullptr;
        if (!CreatePackManager(&packs, true)) { Fail("no pack manager"); return; }
        SetGlobalPackManager(packs);
        RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), false);
        // The layout names these control types, and the loader can make them only through a
        // registered factory, so both registrations come before LoadLayout.
        RegisterUserType("EdgeScroll", CreateEdgeScroll);
        RegisterUserType(CTickerWnd::TypeName(), CTickerWnd::CreateFromLayout);
        const auto english = bxtest::contentDir() / "Data" / "English";
        for (const char* table : {"MainWnd.str", "Common.str", "IssueUtil.str", "StateIssueListEntry.str"})
            strings.LoadFile((english / table).string().c_str());
        standins::g_strings = &strings;

        SetGameFlowServices(&flow);
        CreateGame();
        InitializeWorld();
        classWorld* world = GetWorld();
        world->ResetCampaign();
        auto* scenario = new CScenario();
        scenario->AddRef();
        world->SetScenario(scenario);
        scenario->Release();
        auto* map = new TestStateMap();
        map->AddState(new TestState("Ohio", 1000, 40, 40, 20, 18));
        map->AddIssue(new TestIssue("TAXES", false, 9, 7));
        world->SetStateMap(map);
        for (int32_t side = 0; side < 2; ++side) {
            // The deque keeps the first definition at its address while the second is added, as
            // the player was created with a pointer to it.
            classCandidateFromFile& def = defs.emplace_back();
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetFirstName(side ? "Rita" : "Leo");
            def.SetLastName(side ? "Right" : "Left");
            def.SetStamina(6);
            if (!world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0)) { Fail("no player"); return; }
        }
        world->SetCurrentWeek(12);
        world->SetLastWeek(20);

        root = new MWin(nullptr);
        root->SetSize(kWidth, kHeight);
        root->CreateDrawRoot();
        main = new CMainWnd(root);
        main->LoadLayout();
        // Two separate checks: HasRecords tells after loading whether the pack supplied a layout,
        // and IsInitialized tells after Show whether the window bound itself to its controls.
        if (!main->HasRecords()) { Fail("no MainWnd pack"); return; }
        main->Show();
        if (!main->IsInitialized()) { Fail("the screen did not bind"); return; }
        for (int i = 0; i < 4; ++i) Frame();   // pictures load in the first frames
    }
    // Records the reason and nothing else. The caller has to return at once, and what was built so
    // far stays in place.
    void Fail(const char* why) { error = why; }

    void Frame()
    {
        // A new tree is built for each frame. The local reference holds the top node through the
        // build and until the manager has it as root. Clearing comes before rendering, or the last
        // frame's picture would remain under the new one.
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        root->BuildDrawTree(top);
        manager->SetRootNode(top);
        top->Release();
        manager->ClearTarget(0);
        manager->RenderFrame();
    }
};

// Whichever benchmark runs first pays for the set-up, outside its timed loop. A failed screen is
// kept too, so the other benchmark reports the same error without trying again.
Screen& TheScreen()
{
    static Screen* screen = new Screen;   // left to the process's end: the device outlives the runs
    return *screen;
}

void BM_MainScreenWholeFrame(benchmark::State& state)
{
    Screen& s = TheScreen();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    for (auto _ : state) {
        // The step is a fixed 1/60 second, about 16.7 ms, whatever the frame really took, so
        // animations advance equally per iteration on fast and slow machines.
        classEditFieldWin::BroadcastFrameUpdate(1.0f / 60.0f);
        s.Frame();
    }
    // kIsRate divides the count by the elapsed time: 300 iterations in 2 seconds show as 150.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall-clock time is used because llvmpipe rasterises on worker threads, whose work the main
// thread's CPU time would leave out.
BENCHMARK(BM_MainScreenWholeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainScreenTimerEvent(benchmark::State& state)
{
    Screen& s = TheScreen();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    // Nothing is drawn here, so the cost is that of the windows' own updates.
    for (auto _ : state) classEditFieldWin::BroadcastFrameUpdate(1.0f / 60.0f);
}
BENCHMARK(BM_MainScreenTimerEvent)->Unit(benchmark::kMicrosecond);

}   // namespace
