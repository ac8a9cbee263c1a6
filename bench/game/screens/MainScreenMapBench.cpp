// The main in-game screen from its shipped pack over the real map display and the USA map, mid
// campaign (40 ads, 10 headquarters, the ticker running), at 1280x720 on the offscreen device
// (llvmpipe): a whole frame of screen and map, the map alone in the same run, and the main
// thread's timer event. GFXTHREAD=1 in the environment draws on the render thread; the frame is
// then timed from the tree's build to the end of the render thread's frame that draws it.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/foundation/CThread.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CDrawManagerTask.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/scene/CCamera.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/LayoutPacks.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CStateMap.h"
#include "game/content/MapFileXML.h"
#include "game/content/classCandidateFromFile.h"
#include "game/map/CBXEffectManager.h"
#include "game/map/CEdgeScroll.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapGraphic.h"
#include "game/map/CMapIconManager.h"
#include "game/map/MapIconKinds.h"
#include "game/scene/MapIconData.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CTickerWnd.h"
#include "game/shell/CBXDrawManager.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameFlowServices.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TestPaths.h"

void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Host : IWindowHost {
    POINT GetMousePosition() override { return {kWidth / 2, kHeight / 2}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return kWidth; }
    int32_t GetScreenHeight() override { return kHeight; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

struct NoFlow : IGameFlowServices {
    void SetWorldActionMode(int32_t) override {}
};

// Runs its work in the render thread's pass over its tasks and marks the pass: the frame drawn
// after it has the latest root.
class MarkTask : public CDrawManagerTask {
public:
    MarkTask(std::atomic<bool>* done, std::function<void()> work) : m_done(done), m_work(std::move(work)) {}
    const char* GetName() override { return "MarkTask"; }
    void Execute() override
    {
        if (m_work) m_work();
        m_done->store(true);
        Complete();
    }

private:
    std::atomic<bool>* m_done;
    std::function<void()> m_work;
};

// One screen for the whole run, left to the process's end (the device outlives the runs).
struct Screen {
    Host host;
    NoFlow flow;
    StringTableManager strings;
    std::deque<classCandidateFromFile> defs;
    bool threaded = false;
    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    CStateMap* map = nullptr;
    MWin* root = nullptr;
    CMapDisplay* display = nullptr;
    CMainWnd* main = nullptr;
    std::string error;

    Screen()
    {
        const char* thread = std::getenv("GFXTHREAD");
        threaded = thread && std::atoi(thread) != 0;
        MWin::SetWindowHost(&host);
        std::filesystem::current_path(bxtest::contentDir());
        map = LoadMap("USA", true);
        if (!map) { error = "no USA map"; return; }
        window = bx::d3d9::CreateSdlWindow("main screen map bench", kWidth, kHeight, false);
        if (!window) { error = "no window"; return; }
        CreateResourceManager();
        SetResourceBaseFolder("gfx");
        AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.fx");
        int32_t windowed = 1, multisample = 0;
        if (CreateDrawManager(window, kWidth, kHeight, &windowed, &multisample, threaded ? 1 : 0, 0, 0) != S_OK) {
            error = "no device";
            return;
        }
        manager = GetDrawManager();
        manager->GetFontManager()->LoadPrivateFonts((bxtest::contentDir() / "fonts").string().c_str(), "*.ttf");
        if (threaded) GetGfxThread()->Resume();
        CBXEffectManager::CreateInstance();
        if (!WaitFor([] { return CBXEffectManager::GetInstance()->IsReady(); })) { error = "no map effects"; return; }
        IKVPackManager* packs = nullptr;
        if (!CreatePackManager(&packs, true)) { error = "no pack manager"; return; }
        SetGlobalPackManager(packs);
        RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), false);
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
        world->SetStateMap(map);
        for (int32_t side = 0; side < 2; ++side) {
            classCandidateFromFile& def = defs.emplace_back();
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetFirstName(side ? "Rita" : "Leo");
            def.SetLastName(side ? "Right" : "Left");
            def.SetStamina(6);
            if (!world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0)) { error = "no player"; return; }
        }
        world->SetCurrentWeek(12);
        world->SetLastWeek(20);

        root = new MWin(nullptr);
        root->SetSize(kWidth, kHeight);
        root->CreateDrawRoot();
        display = static_cast<CMapDisplay*>(CreateMapDisplay(root, nullptr, 40));
        display->SetSize(kWidth, kHeight);
        display->Show();
        display->UpdateDrawCoordinates();
        display->BuildScene();
        display->LoadMap();
        CMapGraphic* graphic = display->GetMapGraphic();
        if (!graphic) { error = "no map graphic"; return; }
        graphic->SetTerrainTexture((bxtest::contentDir() / "Data/English/Maps/USA/Terrain/USATerrain.png").string().c_str());
        // The graphic is filled by tasks on the device's thread: read it there.
        const bool loaded = WaitFor([&] {
            bool ready = false;
            const auto read = [&] { ready = graphic->GetStateGraphicCount() == 51 && !graphic->GetUnlitBatch(); };
            if (threaded) RenderThreadPass(read);
            else read();
            return ready;
        });
        graphic->Release();
        if (!loaded) { error = "the map did not load"; return; }
        display->GetMapCamera()->SetSmoothing(false, 0.25f);
        display->GetMapCamera()->Update(0.0f);

        main = new CMainWnd(root);
        main->LoadLayout();
        if (!main->HasRecords()) { error = "no MainWnd pack"; return; }
        main->Show();
        if (!main->IsInitialized()) { error = "the screen did not bind"; return; }
        AddIcons();
        for (int i = 0; i < 12; ++i) AddTickerText("[Week 12] Ad campaign launched in a swing state");
        for (int i = 0; i < 6; ++i) Frame();   // pictures and fonts load in the first frames
    }

    // 40 ads of either side and 10 headquarters over the states.
    void AddIcons()
    {
        CMapIconManager* icons = GetMapIconManagerInstance();
        if (!icons) return;
        const int32_t states = map->GetStateCount();
        for (int32_t i = 0; i < 50; ++i) {
            MAP_ICON_DATA icon;
            icon.iconType = i < 40 ? (i % 2 ? IT_REP_AD_TV : IT_DEM_AD_RADIO) : IT_REP_HQ_LV1;
            icon.stateIndex = (i * 7) % states;
            icon.ownerId = i % 2;
            icon.iconId = MakeMapIconId(100 + i, icon.stateIndex, icon.iconType);
            icons->AddIcon(icon);
        }
    }

    template <class Pred>
    bool WaitFor(Pred pred)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (!threaded) manager->ExecuteTaskPass();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Waits for one pass of the render thread over its tasks (the work done in it).
    bool RenderThreadPass(std::function<void()> work = {})
    {
        std::atomic<bool> done{false};
        manager->QueueTask(new MarkTask(&done, std::move(work)));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done.load()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::yield();
        }
        return true;
    }

    // One frame: the tree built here; drawn here, or by the render thread's next whole frame.
    void Frame()
    {
        classEditFieldWin::BroadcastFrameUpdate(1.0f / 60.0f);
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        root->BuildDrawTree(top);
        display->GetMapCamera()->CopyToRenderCopy();
        manager->SetRootNode(top);
        top->Release();
        if (threaded) {
            // The first pass ends before the frame that takes the new root, the second after it.
            if (!RenderThreadPass() || !RenderThreadPass()) error = "the render thread stopped";
            return;
        }
        manager->ExecuteTaskPass();
        manager->ClearTarget(0);
        manager->RenderFrame();
    }
};

Screen& TheScreen()
{
    static Screen* screen = new Screen;
    return *screen;
}

void RunFrames(benchmark::State& state, bool withScreen)
{
    Screen& s = TheScreen();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    if (!withScreen) s.main->Hide(0);
    for (auto _ : state) s.Frame();
    if (!withScreen) s.main->Show();
    if (!s.error.empty()) state.SkipWithError(s.error.c_str());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["render_thread"] = s.threaded ? 1 : 0;
}

void BM_MainScreenOverMapFrame(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_MainScreenOverMapFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_MapAloneFrame(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_MapAloneFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The map alone while a popup shows: the map's glow post effect runs every frame.
void BM_MapAloneFrameWithGlow(benchmark::State& state)
{
    CMapDisplay::SetPopupQuery([] { return true; });
    RunFrames(state, false);
    CMapDisplay::SetPopupQuery(nullptr);
}
BENCHMARK(BM_MapAloneFrameWithGlow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The main thread's share of a frame that the timer event costs (action buttons, glows, edge
// scrolling), with the map under the screen.
void BM_MainScreenOverMapTimerEvent(benchmark::State& state)
{
    Screen& s = TheScreen();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    for (auto _ : state) classEditFieldWin::BroadcastFrameUpdate(1.0f / 60.0f);
}
BENCHMARK(BM_MainScreenOverMapTimerEvent)->Unit(benchmark::kMicrosecond);

}   // namespace
