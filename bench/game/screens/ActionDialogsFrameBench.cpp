// Each action dialog opened from the main screen's button (shipped packs, 1280x720, offscreen
// device on llvmpipe): from the click routed through the window tree, through the world's action
// mode and the popup queue, to the end of the first frame that draws the dialog. Warm: the dialog
// was opened before (layout and pictures loaded). Cold: the dialog is made anew before each click,
// so its layout, controls and preview come with the opening (pictures stay in the resource cache
// after the first run). GFXTHREAD=1 in the environment draws on the render thread; the frame is
// then timed to the end of the render thread's frame that draws it.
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
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/MWin.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/map/CEdgeScroll.h"
#include "game/screens/CBuildHeadquartersWnd.h"
#include "game/screens/CCampaignWnd.h"
#include "game/screens/CCreateAdWnd.h"
#include "game/screens/CFundRaisingWnd.h"
#include "game/screens/CHeadquartersWnd.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CScreensPresenter.h"
#include "game/screens/CTickerWnd.h"
#include "game/shell/CBXDrawManager.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameScreens.h"
#include "game/shell/MilestoneEvents.h"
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
    POINT mouse{0, 0};
    POINT GetMousePosition() override { return mouse; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return kWidth; }
    int32_t GetScreenHeight() override { return kHeight; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

struct WorldFlow : IGameFlowServices {
    void SetWorldActionMode(int32_t mode) override
    {
        if (classWorld* world = GetWorld()) world->SetActionMode(mode);
    }
};

class MarkTask : public CDrawManagerTask {
public:
    explicit MarkTask(std::atomic<bool>* done) : m_done(done) {}
    const char* GetName() override { return "MarkTask"; }
    void Execute() override
    {
        m_done->store(true);
        Complete();
    }

private:
    std::atomic<bool>* m_done;
};

struct Dialog {
    int32_t button;
    int32_t structure;   // of the candidate's state
    MWin* (*make)(MWin*);
    MWin* (*find)();
};

const Dialog kDialogs[] = {
    {CMainWnd::kAdButton, 0, CreateCreateAdWnd, [] { return static_cast<MWin*>(FindCreateAdWnd()); }},
    {CMainWnd::kSpeechButton, 0, CreateCampaignWnd, [] { return static_cast<MWin*>(FindCampaignWnd()); }},
    {CMainWnd::kFundRaisingButton, 0, CreateFundRaisingWnd, [] { return static_cast<MWin*>(FindFundRaisingWnd()); }},
    {CMainWnd::kBuildButton, 0, CreateBuildHeadquartersWnd,
     [] { return static_cast<MWin*>(FindBuildHeadquartersWnd()); }},
    {CMainWnd::kBuildButton, 2, CreateHeadquartersWnd, [] { return static_cast<MWin*>(FindHeadquartersWnd()); }},
};

// The main screen and the five dialogs for the whole run, left to the process's end (the device
// outlives the runs).
struct Screens {
    Host host;
    WorldFlow flow;
    StringTableManager strings;
    std::deque<classCandidateFromFile> defs;
    CBXPopupManager popups;
    CScreensPresenter presenter{&popups};
    bool threaded = false;
    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    MWin* root = nullptr;
    MWin* layer = nullptr;   // the dialogs' parent, emptied for a cold opening
    CMainWnd* main = nullptr;
    TestState* ohio = nullptr;
    std::string error;

    Screens()
    {
        const char* thread = std::getenv("GFXTHREAD");
        threaded = thread && std::atoi(thread) != 0;
        MWin::SetWindowHost(&host);
        std::filesystem::current_path(bxtest::contentDir());
        window = bx::d3d9::CreateSdlWindow("action dialogs bench", kWidth, kHeight, false);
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
        IKVPackManager* packs = nullptr;
        if (!CreatePackManager(&packs, true)) { error = "no pack manager"; return; }
        SetGlobalPackManager(packs);
        RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), false);
        RegisterUserType("EdgeScroll", CreateEdgeScroll);
        RegisterUserType(CTickerWnd::TypeName(), CTickerWnd::CreateFromLayout);
        strings.LoadTables((bxtest::contentDir() / "Data" / "English" / "*.str").string().c_str());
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
        ohio = new TestState("Ohio", 11500, 40, 45, 15, 18);
        map->AddState(ohio);
        for (int i = 0; i < 22; ++i)
            map->AddIssue(new TestIssue(("ISSUE" + std::to_string(i)).c_str(), false, 30 - i, static_cast<int16_t>(i % 7 - 3)));
        world->SetStateMap(map);
        for (int32_t side = 0; side < 2; ++side) {
            classCandidateFromFile& def = defs.emplace_back();
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetFirstName(side ? "Rita" : "Leo");
            def.SetLastName(side ? "Right" : "Left");
            def.SetPoliticalParty(side);
            def.SetStamina(10);
            classPlayer* player = world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0);
            if (!player) { error = "no player"; return; }
            player->GetCandidate()->SetCurrentState(0);
            player->SetFunds(1000);
        }
        world->SetActivePlayer(0);
        world->BuildStructureDefinitions();

        CreateMilestoneEvents();
        SignalMilestone(Milestone::InitialWindowsCreated);
        SetPopupManager(&popups);
        SetGameFlowServices(&flow);
        SetCampaignPresenter(&presenter);
        root = new MWin(nullptr);
        root->SetSize(kWidth, kHeight);
        root->CreateDrawRoot();
        main = new CMainWnd(root);
        main->Hide(0);
        main->LoadLayout();
        if (!main->HasRecords()) { error = "no MainWnd pack"; return; }
        popups.SetKindWindow(19, main);
        layer = new MWin(root);
        layer->SetSize(kWidth, kHeight);
        layer->SetFlags(MWinFlag::PassThrough);
        for (const Dialog& d : kDialogs) d.make(layer);
        world->SetActionMode(0);
        // Pictures and fonts load in the first frames (on the render thread, the layout too).
        for (int i = 0; i < 60 && main->IsHiddenInTree(); ++i) Frame();
        for (int i = 0; i < 6; ++i) Frame();
        if (main->IsHiddenInTree()) error = "the main screen did not show";
    }

    // One frame: the tree built here; drawn here, or by the render thread's next whole frame.
    void Frame()
    {
        popups.Update();
        classEditFieldWin::BroadcastFrameUpdate(1.0f / 60.0f);
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        root->BuildDrawTree(top);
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
    bool RenderThreadPass()
    {
        std::atomic<bool> done{false};
        manager->QueueTask(new MarkTask(&done));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done.load()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::yield();
        }
        return true;
    }
    void Mouse(uint32_t code, int32_t x, int32_t y)
    {
        MWin::RouteInputMessage(root, MWinMsg::Word(code), 0, MWinMsg::PackPoint(x, y));
    }
    // A click on the main screen's button through the window tree's input.
    void Click(int32_t control)
    {
        const RECT r = main->GetControl(control)->GetScreenRect();
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        host.mouse = {x, y};
        Mouse(MWinMsg::MouseMove, x, y);
        Mouse(MWinMsg::LeftDown, x, y);
        Mouse(MWinMsg::LeftUp, x, y);
        Mouse(MWinMsg::LeftClick, x, y);
        host.mouse = {1, 1};
        Mouse(MWinMsg::MouseMove, 1, 1);
    }
    // Click, then frames until the dialog is on screen; the frame that shows it is the last.
    bool Open(const Dialog& d)
    {
        Click(d.button);
        for (int i = 0; i < 8; ++i) {
            Frame();
            if (MWin* dialog = d.find(); dialog && !dialog->IsHiddenInTree()) return true;
        }
        return false;
    }
    void Close()
    {
        GetWorld()->SetActionMode(0);
        Frame();
    }
    void Own(int32_t structure)
    {
        classState::SideBlock block = ohio->GetSideBlock(0);
        block.structureType = structure;
        ohio->SetSideBlock(0, block);
    }
    void Remake()
    {
        layer->DeleteAllChildren();
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        for (const Dialog& d : kDialogs) d.make(layer);
    }
};

Screens& TheScreens()
{
    static Screens* screens = new Screens;
    return *screens;
}

void RunOpen(benchmark::State& state, bool cold)
{
    Screens& s = TheScreens();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const Dialog& d = kDialogs[state.range(0)];
    s.Own(d.structure);
    if (!s.Open(d)) {
        state.SkipWithError("the dialog did not open");
        return;
    }
    s.Close();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            s.Remake();
            state.ResumeTiming();
        }
        if (!s.Open(d)) {
            state.SkipWithError("the dialog did not open");
            break;
        }
        state.PauseTiming();
        s.Close();
        state.ResumeTiming();
    }
    s.Own(0);
    state.SetLabel(s.threaded ? "render thread" : "main thread");
}

// Arguments: 0 ad, 1 speech, 2 fund-raiser, 3 build, 4 headquarters.
void BM_OpenDialogWarm(benchmark::State& state) { RunOpen(state, false); }
BENCHMARK(BM_OpenDialogWarm)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_OpenDialogCold(benchmark::State& state) { RunOpen(state, true); }
BENCHMARK(BM_OpenDialogCold)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace
