// One drawn frame of the online lobby holding 500 rows, offscreen at 1024x768 from the shipped
// packs, pictures and fonts (llvmpipe where no GPU is present).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IRenderer.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/LayoutPacks.h"
#include "game/campaign/classGame.h"
#include "game/online/CLobbyWnd.h"
#include "game/shell/GameStrings.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/support/TestPaths.h"

// Measures how the cost of a lobby frame grows with the number of rows. DrawnScreen brings up the
// device, effect, fonts, packs, pictures and strings in that order, then draws frames until the
// lobby reports that it is ready. The benchmark fills that one lobby with made-up games, checks
// that all of them were taken, and times complete frames. The ready flag stays false after any
// failed step, and the benchmark then skips rather than timing a half-built screen.
HWND GetMainWindowHandle() { return nullptr; }

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// Reports the same size as the device's target and no input at all, so each frame is drawn under
// the same conditions.
struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return kWidth; }
    int32_t GetScreenHeight() override { return kHeight; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

// Reports itself as online without any connection. Ask does nothing, so no question window can
// open over the lobby and become part of the timed frame.
class BenchLobby : public CLobbyWnd {
public:
    using CLobbyWnd::CLobbyWnd;

protected:
    bool IsOnline() override { return true; }
    void Ask(const char*, const char*, uint32_t, int32_t, int32_t) override {}
};

// The device, the screen's resources and the lobby, made once for the run.
struct DrawnScreen {
    // Every early return leaves ready false. The order matters: the effect and fonts need the
    // device, and the lobby's layout needs the packs to be registered.
    DrawnScreen()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        MWin::SetWindowHost(&host);
        window = bx::d3d9::CreateSdlWindow("lobby", kWidth, kHeight, false);
        manager = new CDrawManager;
        SetDrawManager(manager);
        int32_t windowed = 1, multisample = 0;
        if (!window || manager->InitializeDevice(window, kWidth, kHeight, &windowed, &multisample) != S_OK) return;
        IRenderer* renderer = manager->GetRenderer();
        IGFXEffect* effect = nullptr;
        const std::string fx = (bxtest::contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
        if (renderer->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0) != S_OK) return;
        manager->InitializeScreenSpaceEffect(effect);
        effect->Release();
        renderer->Release();
        manager->GetFontManager()->LoadPrivateFonts((bxtest::contentDir() / "fonts").string().c_str(), "*.ttf");
        CreateResourceManager();
        IKVPackManager* packs = nullptr;
        CreatePackManager(&packs, true);
        SetGlobalPackManager(packs);
        RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), false);
        SetResourceBaseFolder("gfx");
        AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.png");
        const auto english = bxtest::contentDir() / "Data" / "English";
        for (const char* table : {"LobbyWnd.str", "Common.str", "StatDescriptionText.str", "LoginWnd.str", "Errors.str"})
            strings.LoadFile((english / table).string().c_str());
        // Only a pointer is passed, so the tables must outlive the lobby. They are a member of the
        // object that is kept for the whole run.
        SetStringTables(&strings);
        // These two texts are the same as the version and dataVersion given to each game in
        // Listing, so the rows and the lobby agree.
        GetLobbyServices().versionText = [] { return std::string("1.0"); };
        GetLobbyServices().dataVersionText = [] { return std::string("data-1"); };
        CreateGame();
        root = new MWin(nullptr);
        root->SetSize(kWidth, kHeight);
        // The draw root has to exist before the first call to Frame, which happens in the waiting
        // loop below.
        root->CreateDrawRoot();
        lobby = new BenchLobby(root);
        lobby->LoadLayout();
        // The layout may not be ready at once, so up to 50 frames are drawn while waiting. The
        // limit turns a layout that never arrives into a skip instead of an endless loop.
        for (int i = 0; i < 50 && !lobby->IsReady(); ++i) Frame();
        if (!lobby->IsReady()) {
            lobby = nullptr;
            return;
        }
        lobby->Show();
        ready = true;
    }
    // The frame as the game draws it: the tree built, the target cleared, the frame rendered.
    bool Frame()
    {
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        root->BuildDrawTree(top);
        manager->SetRootNode(top);
        // The local reference goes only after the manager has been given the node, and the render
        // below then works from the manager's root.
        top->Release();
        manager->ClearTarget(0);
        return manager->RenderFrame() == S_OK;
    }
    static std::vector<std::unique_ptr<CJoinGameDataHelper>> Listing(int count)
    {
        std::vector<std::unique_ptr<CJoinGameDataHelper>> rows;
        for (int i = 0; i < count; ++i) {
            JoinGameData d;
            InitJoinGameData(d);
            // Three digits with leading zeros make text order equal number order, as in "Campaign
            // 007" before "Campaign 012".
            std::snprintf(d.gameName, sizeof(d.gameName), "Campaign %03d", i);
            std::snprintf(d.playerName, sizeof(d.playerName), "Player %d", i);
            std::snprintf(d.ipAddress, sizeof(d.ipAddress), "10.0.%d.%d", i / 250, i % 250 + 1);
            // The copied texts are short constants, and the party alternates so that both names
            // appear in the list.
            std::strcpy(d.party, i % 2 ? "Democratic" : "Republican");
            std::strcpy(d.scenario, "Election Year");
            std::strcpy(d.version, "1.0");
            std::strcpy(d.dataVersion, "data-1");
            d.startingFunds = i % 4;
            d.numTurns = i % 4;
            d.gameSpeed = i % 5;
            rows.push_back(std::make_unique<CJoinGameDataHelper>(d));
            rows.back()->SetAddressText((std::string(d.ipAddress) + ":6112").c_str());
        }
        return rows;
    }

    Host host;
    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    StringTableManager strings;
    MWin* root = nullptr;
    BenchLobby* lobby = nullptr;
    bool ready = false;
};

DrawnScreen& TheScreen()
{
    static DrawnScreen* screen = new DrawnScreen;   // kept to the end: the device outlives the run
    return *screen;
}

// The lobby's frame with a short listing beside one of 500 rows (rows past the list's view are
// in the tree too).
void BM_DrawnFrame(benchmark::State& state)
{
    DrawnScreen& s = TheScreen();
    if (!s.ready) {
        state.SkipWithError("the offscreen device or the lobby's packs are not available");
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    // Replaces the rows of the previous run, since the 12-row and 500-row cases use the same
    // lobby.
    s.lobby->RefreshRows(DrawnScreen::Listing(rows));
    // Stops before timing if the lobby holds a different number, because the result would be filed
    // under the wrong row count.
    if (s.lobby->GetRowsInUse() != rows) {
        state.SkipWithError("the rows were not listed");
        return;
    }
    // Loading and placing are paid for here, outside the timed loop.
    for (int i = 0; i < 4; ++i) s.Frame();   // pictures loaded, rows placed
    for (auto _ : state)
        if (!s.Frame()) state.SkipWithError("a frame failed");
}
// The 12-row case is the baseline, and the gap to 500 rows shows the cost of the added ones. Each
// case runs for at least two seconds to steady the average.
BENCHMARK(BM_DrawnFrame)->Arg(12)->Arg(500)->ArgName("rows")->Unit(benchmark::kMillisecond)->MinTime(2.0);

}   // namespace

BENCHMARK_MAIN();
