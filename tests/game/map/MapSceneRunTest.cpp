// The whole map scene of a new campaign: the real shell, world and campaign start a game on the
// shipped USA map (scenario USAModern) with the map display drawn offscreen at 1280x720, with
// and without the render thread. Each of the main screen's five views is drawn and kept as a
// PNG; every state's top shows the colour the campaign gave it, the scenario's picture shows
// behind the map, the colours follow the campaign once a second, and a click pushed as an SDL
// event selects a state: posted, raised and bordered in the map's highlight colour.
#include <gtest/gtest.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/CProcessManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/scene/CBXGameObject.h"
#include "engine/scene/CCamera.h"
#include "engine/ui/MWin.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/campaign/GameSetupData.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CMapInfo.h"
#include "game/content/CScenario.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/content/MapFileXML.h"
#include "game/content/classCandidateFromFile.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapGraphic.h"
#include "game/map/MapCameraControl.h"
#include "game/map/MapIconKinds.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "game/shell/CBXShellWindowHost.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"
#include "game/map/CMapIconManager.h"
#include "game/scene/CAnimManager.h"
#include "game/scene/CBXGameObjectManager.h"
#include "game/scene/MapIconData.h"
#include "platform/d3d9/D3DXGdi.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/win32/Windows.h"
#include "tests/game/map/MapDrawFixture.h"
#include "tests/game/map/OutlineGeometry.h"
#include "tests/game/shell/ShellStandIns.h"
#include "tests/game/shell/ShellWindowForget.h"
#include "tests/game/shell/TestMainWindow.h"
#include "tests/support/TestPaths.h"
#include "game/shell/ShellWindowLink.h"

namespace {
// The program fills in the shell's table of its windows at start-up; here with the real map.
const bool g_mapLinked = (GetShellWindowLink().selectMapState = &MapDisplaySelectState, true);
}  // namespace

namespace maptest {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr float kTopPlane = -1.5f, kRaisedTopPlane = -2.35f;
// The main screen's five views and the map modes their buttons choose.
constexpr struct {
    const char* name;
    uint32_t mode;
} kViews[] = {{"polls", 4}, {"awareness", 1}, {"electoral", 3}, {"wealth", 2}, {"strategy", 7}};

uint32_t Packed(const MapColor& c)
{
    auto b = [](float f) { return static_cast<uint32_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    return b(c[0]) << 16 | b(c[1]) << 8 | b(c[2]);
}

// A single-player campaign posts what it sends to the main window.
struct LocalRoute : IGameMessageRoute {
    bool IsMultiplayer() const override { return false; }
    bool IsHost() const override { return false; }
    CMultiplayerEngine* GetMultiplayerEngine() const override { return nullptr; }
    HWND GetMainWindowHandle() const override { return window; }
    HWND window = nullptr;
};

class MapSceneRun : public MapDrawFixture {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(bxtest::contentDir());
        shell_ = new CBXShell();
        SetGameShell(shell_);
        StartWindowToolkit();
        InstallRootWindowEvents();   // the game's root: keys through the active key maps
        root_ = MWin::GetRootWindow();
        ASSERT_NE(root_, nullptr);
        root_->SetSize(kWidth, kHeight);

        StartDevice(kWidth, kHeight);
        // The pictures the program indexes: the scenario's background among them.
        ASSERT_EQ(AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.png"), S_OK);
        // The map objects' models, and the animation manager that loads them, as the shell has them.
        ASSERT_EQ(AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.x"), S_OK);
        ASSERT_EQ(InitializeAnimationManager(), S_OK);
        RegisterModelMaterialNames();   // a map object's party-colour material among them
        ASSERT_EQ(CBXEffectManager::CreateInstance(), 1);
        ASSERT_TRUE(WaitFor([] { return CBXEffectManager::GetInstance()->IsReady(); }));

        // The player's input arrives in a window of the shell's own.
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_OWNDC | CS_DBLCLKS;
        wc.lpfnWndProc = ShellWindowProc;
        wc.lpszClassName = "BxMapSceneRun";
        RegisterClassExA(&wc);
        window_ = CreateWindowExA(0, "BxMapSceneRun", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        sdl_ = bx::win32::GetDisplayWindow(window_);
        ASSERT_NE(sdl_, nullptr);

        // The campaign's map objects, as the shell's initialisation installs them.
        InstallGameObjectManager();
        ASSERT_TRUE(CreateGame());
        GetGame()->UnblockRequests();
        ASSERT_TRUE(InitializeWorld());
        world_ = GetWorld();
        // The scenario loads its map into the world.
        CScenario* scenario = LoadScenarioFile("Data/English/Scenarios/USAModern.BX2ScenarioXML");
        ASSERT_NE(scenario, nullptr);
        world_->SetScenario(scenario);
        scenario->Release();
        map_ = world_->GetStateMap();
        ASSERT_NE(map_, nullptr);
        ASSERT_EQ(map_->GetStateCount(), 51);
        route_.window = bxtest::CreateTestMainWindow("BxMapSceneRunMain", DefWindowProcA);
        SetGameMessageRoute(&route_);
        SetPopupManager(&popups_);

        CCandidateFileList::Create();
        for (int32_t side = 0; side < 2; ++side) {
            auto* definition = new classCandidateFromFile();
            definition->AddRef();
            definition->SetKey(side ? "RIGHTY" : "LEFTY");
            definition->SetPoliticalParty(side);
            CCandidateFileList::Get()->Register(definition);
            definition->Release();
        }

        display_ = static_cast<CMapDisplay*>(CreateMapDisplay(root_, nullptr, 40));
        display_->SetPosition(0, 0);
        display_->SetSize(kWidth, kHeight);
        display_->Show();
        display_->UpdateDrawCoordinates();

        std::vector<uint8_t> record(WorldSetupLayout::kSize, 0);
        for (int32_t side = 0; side < 2; ++side) {
            CandidateSetupBlock block;
            block.playerName = side ? "Two" : "One";
            block.candidateName = side ? "RIGHTY" : "LEFTY";
            block.homeState = side ? 33 : 20;
            block.party = side;
            WriteCandidateSetupBlock(record.data(), side, block);
        }
        world_->StartNewGame(record);
        // The opening icons (both candidates and their headquarters) reach the map through the
        // game's own handling of what was posted to the main window.
        MSG msg;
        while (PeekMessageA(&msg, route_.window, 0, 0, PM_REMOVE))
            GetGame()->OnGameMessage(msg.message, msg.wParam, reinterpret_cast<void*>(msg.lParam));
        ASSERT_NE(GetMapIconManager(), nullptr);
        EXPECT_TRUE(WaitFor([] { return GetMapIconManager()->GetIconCount() == 4; }));
        graphic_ = display_->GetMapGraphic();
        ASSERT_NE(graphic_, nullptr);
        ASSERT_EQ(display_->GetLoadedStateMap(), map_);
        // The campaign's start queued the meshes: every state's is made on the device's thread.
        ASSERT_TRUE(WaitFor([&] { return graphic_->GetStateGraphicCount() == 51 && !graphic_->GetUnlitBatch(); }));
        graphic_->SetTerrainTexture(bxtest::fixture("game/map/fixtures/WhiteTerrain.png").string().c_str());
        camera_ = display_->GetMapCamera();
        ASSERT_NE(camera_, nullptr);
        camera_->SetSmoothing(false, mapcamera::kSmoothing);
        camera_->Update(0.0f);
    }

    void TearDown() override
    {
        if (graphic_) graphic_->Release();
        if (world_) world_->EndCurrentGame();
        SetPopupManager(nullptr);
        SetGameMessageRoute(nullptr);
        if (display_) display_->Close();
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        if (started_) Pump();
        if (world_) {
            world_->ResetCampaign();
            world_->SetScenario(nullptr);
            world_->SetStateMap(nullptr);
        }
        DeleteWorld();
        DestroyGame();
        SetGameObjectManagerFactory(nullptr);
        CCandidateFileList::Destroy();
        if (shell_) ShellTestAccess::Forget(*shell_);
        if (window_) DestroyWindow(window_);
        if (route_.window) DestroyWindow(route_.window);
        StopWindowToolkit();
        SetGameShell(nullptr);
        delete shell_;
        MapDrawFixture::TearDown();
        std::filesystem::current_path(previous_);
    }

    // One frame of the window tree: built here, drawn and read on the device's thread.
    void Frame(const std::function<void()>& check)
    {
        Pump();
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        ASSERT_NE(top, nullptr);
        top->AddRef();
        root_->BuildDrawTree(top);
        Pump();
        camera_->CopyToRenderCopy();
        OnDevice([&] {
            // As the program's frame starts: the scenes' batches take this frame's instances.
            GetDrawManager()->UpdateRegisteredScenes();
            IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
            device->BeginScene();
            Clear(0xFF000000u);
            top->Draw(nullptr);
            device->EndScene();
            check();
            top->Release();
        });
    }

    // Kept for review in $BX_ARTEFACT_DIR, else beside the test program (the content is the
    // working folder meanwhile).
    void SaveShot(const std::string& name)
    {
        const char* artefacts = std::getenv("BX_ARTEFACT_DIR");
        const std::filesystem::path folder =
            (artefacts && *artefacts ? std::filesystem::path(artefacts) : previous_ / "artefacts") / "map_scene_run";
        std::filesystem::create_directories(folder);
        IDirect3DSurface9* target = nullptr;
        GetDrawManager()->GetNativeDevice()->GetRenderTarget(0, &target);
        D3DXSaveSurfaceToFileA((folder / name).string().c_str(), D3DXIFF_PNG, target, nullptr, nullptr);
        target->Release();
    }

    // The window's messages are handled; the values posted with the message asked for are kept.
    std::vector<WPARAM> PumpWindows(UINT kept = CMapDisplay::kStateSelectedMessage)
    {
        std::vector<WPARAM> selected;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == kept) selected.push_back(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        return selected;
    }
    std::vector<WPARAM> SdlClick(POINT p, UINT kept = CMapDisplay::kStateSelectedMessage)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(sdl_);
        e.motion.x = p.x;
        e.motion.y = p.y;
        SDL_PushEvent(&e);
        for (bool down : {true, false}) {
            SDL_Event b{};
            b.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            b.button.windowID = SDL_GetWindowID(sdl_);
            b.button.button = SDL_BUTTON_LEFT;
            b.button.x = p.x;
            b.button.y = p.y;
            SDL_PushEvent(&b);
        }
        return PumpWindows(kept);
    }

    POINT Screen(float x, float y, float z = kTopPlane)
    {
        D3DXVECTOR2 s;
        camera_->ProjectToScreen(&s, D3DXVECTOR3(x, y, z));
        return POINT{static_cast<LONG>(std::lround(s.x)), static_cast<LONG>(std::lround(s.y))};
    }
    static bool OnScreen(POINT p, int margin) { return p.x >= margin && p.y >= margin && p.x < kWidth - margin && p.y < kHeight - margin; }

    // Anchors well inside their state whose pixel picks the state itself: its top shows there.
    std::vector<std::pair<int32_t, POINT>> InnerTops()
    {
        std::vector<std::pair<int32_t, POINT>> tops;
        for (int32_t i = 0; i < map_->GetStateCount(); ++i) {
            const CState* s = map_->GetState(i);
            for (const AnchorPoint& a : s->GetAnchorPoints()) {
                const POINT p = Screen(a.x, a.y);
                if (!OnScreen(p, 2) || DistanceToOutline(s->GetStateOutline(), a.x, a.y) < 0.8f) continue;
                if (display_->PickState(p.x, p.y, nullptr) == i) tops.push_back({i, p});
            }
        }
        return tops;
    }

    std::filesystem::path previous_;
    CBXShell* shell_ = nullptr;
    MWin* root_ = nullptr;
    HWND window_ = nullptr;
    SDL_Window* sdl_ = nullptr;
    CStateMap* map_ = nullptr;   // the world's
    classWorld* world_ = nullptr;
    LocalRoute route_;
    CBXPopupManager popups_;
    CMapDisplay* display_ = nullptr;
    CMapGraphic* graphic_ = nullptr;
    CBXCamera* camera_ = nullptr;
};

TEST_P(MapSceneRun, EveryViewShowsTheCampaignsColoursOverTheScenarioPicture)
{
    const std::vector<std::pair<int32_t, POINT>> tops = InnerTops();
    std::vector<bool> seen(51, false);
    for (const auto& [state, p] : tops) seen[static_cast<size_t>(state)] = true;
    EXPECT_GT(std::count(seen.begin(), seen.end(), true), 45) << "states with an inner anchor on screen";

    // Sea far from every state: the scenario's picture, stretched over the screen.
    std::vector<POINT> sea;
    for (int y = 10; y < kHeight; y += 50)
        for (int x = 10; x < kWidth; x += 50) {
            bool open = true;
            for (int dy = -40; dy <= 40 && open; dy += 10)
                for (int dx = -40; dx <= 40 && open; dx += 10) open = display_->PickState(x + dx, y + dy, nullptr) < 0;
            if (open) sea.push_back(POINT{x, y});
        }
    ASSERT_GT(sea.size(), 10u);
    std::vector<uint32_t> picture(static_cast<size_t>(kWidth) * kHeight, 0);
    OnDevice([&] {
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(GetDrawManager()->GetNativeDevice()->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                                                  &surface, nullptr),
                  D3D_OK);
        ASSERT_EQ(D3DXLoadSurfaceFromFileA(surface, nullptr, nullptr, "Gfx/map_data/Scenario_USAModern_BG.png", nullptr,
                                           D3DX_FILTER_LINEAR, 0, nullptr),
                  D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                picture[static_cast<size_t>(y) * kWidth + x] =
                    *reinterpret_cast<const uint32_t*>(static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4) & 0xFFFFFFu;
        surface->UnlockRect();
        surface->Release();
    });
    // Filtering may differ by a few levels and by a pixel: the nearest of the neighbourhood counts.
    const auto showsPicture = [&](POINT p, uint32_t pixel) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Near(pixel, picture[static_cast<size_t>(p.y + dy) * kWidth + p.x + dx], 6)) return true;
        return false;
    };

    // With the render thread the picture loads there, ready for a later frame.
    int framesToPicture = 0;
    for (bool shown = false; !shown && framesToPicture < 40; ++framesToPicture)
        Frame([&] { shown = showsPicture(sea.front(), PixelAt(sea.front().x, sea.front().y)); });
    EXPECT_LE(framesToPicture, Threaded() ? 40 : 1);

    for (const auto& view : kViews) {
        SCOPED_TRACE(view.name);
        world_->SetMapModeValue(view.mode);
        world_->UpdateMapColors(-1);
        std::vector<std::string> wrong;
        int pictured = 0;
        display_->SetMapObjectsHidden(true);
        Frame([&] {
            for (const auto& [state, p] : tops) {
                const uint32_t pixel = PixelAt(p.x, p.y), tint = Packed(map_->GetState(state)->GetMeshColor());
                if (!Near(pixel, tint, 2)) wrong.push_back(std::string(map_->GetStateName(state)) + " " + Hex(pixel) + " not " + Hex(tint));
            }
            for (const POINT& p : sea) pictured += showsPicture(p, PixelAt(p.x, p.y)) ? 1 : 0;
        });
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << tops.size() << ", first: " << wrong.front();
        EXPECT_EQ(pictured, static_cast<int>(sea.size()));
        // The view as the player sees it, with the candidates and their headquarters.
        display_->SetMapObjectsHidden(false);
        Frame([&] { SaveShot(std::string("view_") + view.name + (Threaded() ? "_threaded.png" : "_direct.png")); });
    }
}

TEST_P(MapSceneRun, TheColoursFollowTheCampaignOnceASecond)
{
    world_->SetMapModeValue(4);
    world_->UpdateMapColors(-1);
    const MapColor marked{0.1f, 0.2f, 0.3f, 1.0f};
    CState* state = map_->GetState(7);
    // 100 ms frames for 5 s: a recolour overwrites the mark.
    std::vector<int> recoloured;
    for (int frame = 0; frame < 50; ++frame) {
        state->SetMeshColor(marked);
        MWin::SendMessage(display_, MWinMsg::Word(MWinMsg::FrameUpdate), 100, 0);
        if (state->GetMeshColor() != marked) recoloured.push_back(frame);
    }
    std::string frames;
    for (int f : recoloured) frames += std::to_string(f) + " ";
    SCOPED_TRACE(frames);
    // The first frame and the one after it recolour (the accumulator starts empty), then one a second.
    ASSERT_GE(recoloured.size(), 6u);
    EXPECT_LE(recoloured.size(), 7u);
    EXPECT_EQ(recoloured[0], 0);
    for (size_t k = 2; k < recoloured.size(); ++k) {
        EXPECT_GE(recoloured[k] - recoloured[k - 1], 8) << k;
        EXPECT_LE(recoloured[k] - recoloured[k - 1], 11) << k;
    }
}

TEST_P(MapSceneRun, AClickSelectsAStateRaisedAndBorderedInTheHighlightColour)
{
    world_->SetMapModeValue(4);
    world_->UpdateMapColors(-1);
    display_->SetMapObjectsHidden(true);
    const int32_t colorado = map_->FindStateByUID(5);
    ASSERT_STREQ(map_->GetStateName(colorado), "Colorado");
    const CState* state = map_->GetState(colorado);
    const CStateOutline* outline = state->GetStateOutline();
    AnchorPoint inner{};
    bool found = false;
    for (const AnchorPoint& a : state->GetAnchorPoints())
        if (!found && DistanceToOutline(outline, a.x, a.y) > 0.8f) inner = a, found = true;
    ASSERT_TRUE(found);

    // A click on the sea selects nothing; on the state it posts the state's index.
    EXPECT_TRUE(SdlClick(POINT{8, 8}).empty());
    EXPECT_EQ(display_->GetSelectedState(), -1);
    const std::vector<WPARAM> posted = SdlClick(Screen(inner.x, inner.y));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], static_cast<WPARAM>(colorado));
    EXPECT_EQ(display_->GetSelectedState(), colorado);
    EXPECT_EQ(graphic_->GetSelectedState(), colorado);

    // The border band just inside a long straight edge of the raised slab.
    POINT band{-1, -1};
    for (uint32_t piece = 0; piece < outline->GetPieceCount() && band.x < 0; ++piece) {
        const std::vector<OutlinePoint> ring = Piece(outline, piece);
        for (size_t k = 0; k + 1 < ring.size() && band.x < 0; ++k) {
            const float dx = ring[k + 1].x - ring[k].x, dy = ring[k + 1].y - ring[k].y, len = std::hypot(dx, dy);
            if (len < 2.0f) continue;
            const float mx = ring[k].x + dx / 2, my = ring[k].y + dy / 2;
            for (float side : {1.0f, -1.0f}) {
                const float x = mx + side * dy / len * 0.2f, y = my - side * dx / len * 0.2f;
                uint32_t hit = 0;
                if (outline->HitTest({x, y}, &hit) && OnScreen(Screen(x, y, kRaisedTopPlane), 2)) {
                    band = Screen(x, y, kRaisedTopPlane);
                    break;
                }
            }
        }
    }
    ASSERT_GE(band.x, 0);
    const uint32_t highlight = Packed(map_->GetMapInfo()->highlightColor), tint = Packed(state->GetMeshColor());
    ASSERT_FALSE(Near(highlight, Packed(map_->GetMapInfo()->borderColor), 8));
    const POINT raisedTop = Screen(inner.x, inner.y, kRaisedTopPlane);
    uint32_t bandPixel = 0, topPixel = 0;
    Frame([&] {
        bandPixel = PixelAt(band.x, band.y);
        topPixel = PixelAt(raisedTop.x, raisedTop.y);
        SaveShot(Threaded() ? "selected_colorado_threaded.png" : "selected_colorado_direct.png");
    });
    EXPECT_TRUE(Near(bandPixel, highlight, 2)) << Hex(bandPixel) << " not " << Hex(highlight);
    EXPECT_TRUE(Near(topPixel, tint, 2)) << Hex(topPixel) << " not " << Hex(tint);
}

// Tab through the map's key map: each press selects the next of the local player's own assets
// (the main window is told its id) and its state, once; the opponent's are passed over.
TEST_P(MapSceneRun, EachTabSelectsTheNextOwnAssetOnce)
{
    const auto tab = [&] {
        for (SDL_EventType type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.windowID = SDL_GetWindowID(sdl_);
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = SDLK_TAB;
            e.key.keysym.scancode = SDL_SCANCODE_TAB;
            SDL_PushEvent(&e);
        }
        return PumpWindows(CMapDisplay::kIconPickedMessage);
    };
    // The local side's headquarters and candidate, both in its home state.
    std::vector<bool> kinds;
    std::vector<WPARAM> ids;
    for (int press = 0; press < 2; ++press) {
        const std::vector<WPARAM> picked = tab();
        ASSERT_EQ(picked.size(), 1u) << "press " << press;
        MAP_ICON_DATA icon;
        ASSERT_TRUE(GetMapIconManager()->FindIconData(static_cast<int32_t>(picked[0]), icon));
        EXPECT_FALSE(icon.IsRepType()) << "the local player's party is 0";
        EXPECT_EQ(icon.stateIndex, 20);
        EXPECT_EQ(display_->GetSelectedState(), 20);
        kinds.push_back(icon.IsCandidate());
        ids.push_back(picked[0]);
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(kinds[0], kinds[1]) << "the headquarters and the candidate, one a press";
}

// State lists sort by the east edge of each state's slab as the meshes of the campaign made it.
TEST_P(MapSceneRun, TheSortKeyIsTheEastEdgeOfEachStatesSlab)
{
    std::vector<std::string> wrong;
    for (int32_t i = 0; i < map_->GetStateCount(); ++i) {
        const CStateOutline* outline = map_->GetState(i)->GetStateOutline();
        float east = -1e9f;
        for (uint32_t piece = 0; piece < outline->GetPieceCount(); ++piece)
            for (const OutlinePoint& point : Piece(outline, piece)) east = std::max(east, point.x);
        if (std::fabs(CMapDisplay::GetStateSortKey(i) - east) > 1e-3f)
            wrong.push_back(std::string(map_->GetStateName(i)) + " " + std::to_string(CMapDisplay::GetStateSortKey(i)) + " not " +
                            std::to_string(east));
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << ", first: " << wrong.front();
    EXPECT_EQ(CMapDisplay::GetStateSortKey(-1), 0.0f);
    EXPECT_EQ(CMapDisplay::GetStateSortKey(map_->GetStateCount()), 0.0f);
}

// The strategy view: a click flips the state's projected winner and the map shows the party it
// now goes to, before any state has a result.
TEST_P(MapSceneRun, AStrategyClickFlipsTheStatesColourToTheOtherParty)
{
    const int32_t colorado = map_->FindStateByUID(5);
    CState* state = map_->GetState(colorado);
    AnchorPoint inner{};
    bool found = false;
    for (const AnchorPoint& a : state->GetAnchorPoints())
        if (!found && DistanceToOutline(state->GetStateOutline(), a.x, a.y) > 0.8f) inner = a, found = true;
    ASSERT_TRUE(found);
    ASSERT_EQ(world_->GetStateOutcome(colorado), -1);
    world_->SetMapModeValue(7);
    world_->SetActionMode(18);
    world_->UpdateMapColors(-1);
    display_->SetMapObjectsHidden(true);

    const POINT p = Screen(inner.x, inner.y);
    const int32_t before = world_->GetStateAllegiance(colorado);
    ASSERT_TRUE(before == 0 || before == 1);
    MapColor partyColour[2];
    for (int32_t party : {0, 1}) world_->GetPartyColor(party, partyColour[party]);
    ASSERT_FALSE(Near(Packed(partyColour[0]), Packed(partyColour[1]), 8));
    uint32_t shown = 0;
    Frame([&] { shown = PixelAt(p.x, p.y); });
    EXPECT_TRUE(Near(shown, Packed(partyColour[before]), 2)) << Hex(shown);

    SdlClick(p);
    EXPECT_EQ(world_->GetStateAllegiance(colorado), 1 - before);
    // Selected now, the state stands raised: its top is where the raised plane projects.
    const POINT raised = Screen(inner.x, inner.y, kRaisedTopPlane);
    Frame([&] {
        shown = PixelAt(raised.x, raised.y);
        SaveShot(Threaded() ? "strategy_flipped_threaded.png" : "strategy_flipped_direct.png");
    });
    EXPECT_TRUE(Near(shown, Packed(partyColour[1 - before]), 2)) << Hex(shown);

    // A second click on the state, still selected, puts it back.
    SdlClick(p);
    EXPECT_EQ(world_->GetStateAllegiance(colorado), before);
    Frame([&] { shown = PixelAt(raised.x, raised.y); });
    EXPECT_TRUE(Near(shown, Packed(partyColour[before]), 2)) << Hex(shown);
    world_->SetActionMode(0);
}

// Election night's share of the map: the extensions and objects hidden, a state marked only by
// standing raised (no selection posted, no highlight), the camera free of the map's bounds, and
// each state coloured white then in its winner's colour as the night calls it.
TEST_P(MapSceneRun, OnElectionNightTheMapShowsEachCallInTheWinnersColour)
{
    const int32_t colorado = map_->FindStateByUID(5);
    const CState* state = map_->GetState(colorado);
    AnchorPoint inner{};
    bool found = false;
    for (const AnchorPoint& a : state->GetAnchorPoints())
        if (!found && DistanceToOutline(state->GetStateOutline(), a.x, a.y) > 0.8f) inner = a, found = true;
    ASSERT_TRUE(found);
    display_->SelectState(colorado, false);
    PumpWindows();

    world_->SetElectionRunning(true);
    display_->ClearSelection();
    display_->SetAllExtensionsHidden(true);
    display_->SetMapObjectsHidden(true);
    for (int32_t i = 0; i < map_->GetStateCount(); ++i)
        EXPECT_EQ(map_->GetStateMesh(i) ? map_->GetStateMesh(i)->GetShowExtension() : 0, 0) << i;

    // The night's camera goes where it likes.
    const float far = 500.0f;
    camera_->SetFocus(D3DXVECTOR2(far, camera_->GetFocusY()));
    camera_->Update(0.0f);
    Frame([] {});
    EXPECT_FLOAT_EQ(camera_->GetFocusX(), far);
    camera_->SetFocus(D3DXVECTOR2(map_->GetViewCentreX(), map_->GetViewCentreY()));
    camera_->Update(0.0f);

    // The call: raised, unposted, unhighlighted; white, then the winner's colour.
    const float white[4] = {1, 1, 1, 1};
    MapColor winner{};
    world_->GetPartyColor(1, winner);
    ASSERT_EQ(display_->SelectState(colorado, true), S_OK);
    EXPECT_TRUE(PumpWindows().empty());
    EXPECT_EQ(display_->GetSelectedState(), -1);
    EXPECT_EQ(graphic_->GetSelectedState(), colorado);
    const POINT raised = Screen(inner.x, inner.y, kRaisedTopPlane);
    for (const float* colour : {white, static_cast<const float*>(winner.data())}) {
        display_->SetStateColor(colorado, colour);
        const uint32_t expected = Packed(MapColor{colour[0], colour[1], colour[2], colour[3]});
        uint32_t shown = 0;
        Frame([&] { shown = PixelAt(raised.x, raised.y); });
        EXPECT_TRUE(Near(shown, expected, 2)) << Hex(shown) << " not " << Hex(expected);
    }
    Frame([&] { SaveShot(Threaded() ? "election_night_call_threaded.png" : "election_night_call_direct.png"); });

    // The night over, the map keeps to its bounds again.
    world_->SetElectionRunning(false);
    camera_->SetFocus(D3DXVECTOR2(far, camera_->GetFocusY()));
    camera_->Update(0.0f);
    Frame([] {});
    EXPECT_LT(camera_->GetFocusX(), far);
}

// The opening headquarters stand on the map as their models: the pixels around each side's
// headquarters change when its 3-D object is shown. The frame step updates the map's scene as
// the program's does, which places each object at its icon and shows it.
TEST_P(MapSceneRun, TheOpeningHeadquartersStandOnTheMapAsTheirModels)
{
    CMapIconManager* icons = GetMapIconManager();
    std::vector<POINT> buildings;
    std::vector<CBXGameObject*> objects;
    for (int32_t id : icons->ListIconIds()) {
        MAP_ICON_DATA icon;
        if (!icons->FindIconData(id, icon) || icon.objectKind < 48 || icon.objectKind > 65) continue;
        CBXGameObject* object = world_->GetObject(icon.objectHandle);
        EXPECT_NE(object, nullptr) << "headquarters icon " << id << " has no object";
        if (!object) continue;
        objects.push_back(object);
        buildings.push_back(Screen(icon.position[0], icon.position[1], icon.position[2]));
    }
    ASSERT_EQ(buildings.size(), 2u) << "one headquarters for each side";
    world_->SetMapModeValue(kViews[0].mode);
    world_->UpdateMapColors(-1);
    constexpr int kHalf = 12;
    const auto block = [&](POINT p) {
        std::vector<uint32_t> pixels;
        for (int y = p.y - kHalf; y <= p.y + kHalf; ++y)
            for (int x = p.x - kHalf; x <= p.x + kHalf; ++x) pixels.push_back(PixelAt(x, y));
        return pixels;
    };
    // With the render thread the models load there: a few frames to show.
    for (int i = 0; i < 10; ++i) {
        MWin::SendMessage(display_, MWinMsg::Word(MWinMsg::FrameUpdate), 16, 0);
        Frame([] {});
    }
    std::vector<std::vector<uint32_t>> with, without;
    Frame([&] {
        for (POINT p : buildings) with.push_back(block(p));
        SaveShot(Threaded() ? "headquarters_models_threaded.png" : "headquarters_models_direct.png");
    });
    for (CBXGameObject* object : objects) object->SetHidden(true);
    Frame([&] { for (POINT p : buildings) without.push_back(block(p)); });
    for (CBXGameObject* object : objects) object->Release();
    for (size_t b = 0; b < buildings.size(); ++b) {
        int changed = 0;
        for (size_t i = 0; i < with[b].size(); ++i) changed += Near(with[b][i], without[b][i], 24) ? 0 : 1;
        EXPECT_GE(changed, 12) << "headquarters " << b << " at " << buildings[b].x << "," << buildings[b].y;
    }
}

// Every 3-D map object of a campaign stands on the map as its type's model, in its side's colour,
// and is picked by the mouse where it shows: the travel vehicle, the ads of the three media and
// the three structure lines at their three levels, for both sides, the interview icon, and a
// headquarters the player upgraded. Each stands well apart from the others.
TEST_P(MapSceneRun, EveryMapObjectStandsAsItsModelAndIsPicked)
{
    struct Kind {
        int32_t object;
        float scale;   // the scale its icon is set up with
    };
    std::vector<Kind> kinds;
    for (int32_t object = 40; object <= 41; ++object) kinds.push_back({object, 0.125f});   // the travel vehicle
    for (int32_t object = 42; object <= 47; ++object) kinds.push_back({object, 0.175f});   // ads
    for (int32_t object = 48; object <= 65; ++object) kinds.push_back({object, 0.1f});     // structures
    for (int32_t object = 66; object <= 67; ++object) kinds.push_back({object, 0.1f});     // interviews
    // The icon kind each object belongs to (the vehicle's are the travelling kinds 85 and 86).
    const auto iconKind = [](int32_t object) {
        for (int32_t kind = 0; kind < IT_COUNT; ++kind)
            if (GetMapIconObjectKind(kind) == object) return kind;
        return object == 40 ? 85 : 86;
    };
    // Side 0 upgrades its opening headquarters through the game's own request, applied as the
    // program applies it: the structure's placement process raises its icon and building.
    CMapIconManager* icons = GetMapIconManager();
    CProcessManager processes;
    SetHandOverProcessManager(&processes);   // as the shell's start-up installs its own
    const auto handle = [&] {
        MSG msg;
        while (PeekMessageA(&msg, route_.window, 0, 0, PM_REMOVE))
            GetGame()->OnGameMessage(msg.message, msg.wParam, reinterpret_cast<void*>(msg.lParam));
        processes.UpdateProcesses(16);
    };
    MAP_ICON_DATA hq;
    const auto ownHeadquarters = [&] {
        for (int32_t id : icons->ListIconIds())
            if (icons->FindIconData(id, hq) && hq.IsStructure() && !hq.IsRepType()) return true;
        return false;
    };
    ASSERT_TRUE(ownHeadquarters());
    const int32_t levelOne = hq.objectKind;
    world_->GetPlayer(0)->SetFunds(100000);
    world_->GetPlayer(0)->GetCandidate()->AddStamina(20);
    GetGame()->UnblockRequests();   // as the campaign's start does once both sides are ready
    ASSERT_TRUE(GetGame()->RequestHeadquarters(0, 20, 1, nullptr));
    ASSERT_TRUE(WaitFor([&] {
        handle();
        return ownHeadquarters() && hq.objectKind == levelOne + 1;
    }));
    SetHandOverProcessManager(nullptr);

    // Anchors well apart, outside the candidates' home states.
    constexpr int kApart = 44;
    struct Place {
        int32_t state;
        AnchorPoint anchor;
        POINT at;
    };
    std::vector<Place> places;
    const POINT upgraded = Screen(hq.position[0], hq.position[1], hq.position[2]);
    for (int32_t i = 0; i < map_->GetStateCount() && places.size() < kinds.size(); ++i) {
        if (i == 20 || i == 33) continue;
        for (const AnchorPoint& a : map_->GetState(i)->GetAnchorPoints()) {
            const POINT p = Screen(a.x, a.y);
            const auto apart = [&](POINT q) { return std::abs(q.x - p.x) >= kApart || std::abs(q.y - p.y) >= kApart; };
            const bool clear = apart(upgraded) && std::all_of(places.begin(), places.end(), [&](const Place& q) { return apart(q.at); });
            if (clear && OnScreen(p, kApart) && display_->PickState(p.x, p.y, nullptr) == i) places.push_back({i, a, p});
        }
    }
    ASSERT_GE(places.size(), kinds.size());
    places.resize(kinds.size());
    world_->SetMapModeValue(kViews[0].mode);
    world_->UpdateMapColors(-1);
    std::vector<int32_t> ids;
    for (size_t k = 0; k < kinds.size(); ++k) {
        MAP_ICON_DATA icon;
        icon.iconType = iconKind(kinds[k].object);
        icon.objectKind = kinds[k].object;
        icon.stateIndex = places[k].state;
        icon.ownerId = 500 + static_cast<int32_t>(k);
        icon.position[0] = places[k].anchor.x;
        icon.position[1] = places[k].anchor.y;
        icon.position[2] = kTopPlane;
        icon.SetUniformScale(kinds[k].scale);
        icon.iconId = MakeMapIconId(100 + static_cast<int32_t>(k), icon.stateIndex, icon.iconType);
        ASSERT_TRUE(icons->AddIcon(icon)) << kinds[k].object;
        ids.push_back(icon.iconId);
    }
    // The upgraded headquarters is checked as the placed objects are.
    kinds.push_back({hq.objectKind, hq.GetScale()});
    places.push_back({20, AnchorPoint{}, upgraded});
    ids.push_back(hq.iconId);
    ASSERT_TRUE(WaitFor([&] {
        MAP_ICON_DATA icon;
        return std::all_of(ids.begin(), ids.end(), [&](int32_t id) { return icons->FindIconData(id, icon); });
    }));
    std::vector<CBXGameObject*> objects;
    for (size_t k = 0; k < kinds.size(); ++k) {
        MAP_ICON_DATA icon;
        icons->FindIconData(ids[k], icon);
        CBXGameObject* object = icon.objectHandle == -1 ? nullptr : world_->GetObject(icon.objectHandle);
        EXPECT_NE(object, nullptr) << "object kind " << kinds[k].object << " made no object";
        objects.push_back(object);
    }
    // With the render thread the models load there: a few frames to show.
    for (int i = 0; i < 10; ++i) {
        MWin::SendMessage(display_, MWinMsg::Word(MWinMsg::FrameUpdate), 16, 0);
        Frame([] {});
    }
    constexpr int kHalf = kApart / 2 - 1, kSide = 2 * kHalf + 1;
    const auto block = [&](POINT p) {
        std::vector<uint32_t> pixels;
        for (int y = p.y - kHalf; y <= p.y + kHalf; ++y)
            for (int x = p.x - kHalf; x <= p.x + kHalf; ++x) pixels.push_back(PixelAt(x, y));
        return pixels;
    };
    std::vector<std::vector<uint32_t>> with, without;
    Frame([&] {
        for (const Place& place : places) with.push_back(block(place.at));
        SaveShot(Threaded() ? "map_objects_threaded.png" : "map_objects_direct.png");
    });
    for (CBXGameObject* object : objects)
        if (object) object->SetHidden(true);
    Frame([&] {
        for (const Place& place : places) without.push_back(block(place.at));
    });
    for (CBXGameObject* object : objects)
        if (object) object->SetHidden(false);
    Frame([] {});

    // Each model shows, tinted in its side's colour where its party-colour material is: its
    // coloured pixels lean to its own party's colour rather than to the other's.
    MapColor party[2];
    for (int32_t side : {0, 1}) world_->GetPartyColor(side, party[side]);
    const auto lean = [&](uint32_t pixel, const MapColor& c) {
        const float r = static_cast<float>(pixel >> 16 & 0xFF), g = static_cast<float>(pixel >> 8 & 0xFF),
                    b = static_cast<float>(pixel & 0xFF), sum = std::max(r + g + b, 1.0f), csum = std::max(c[0] + c[1] + c[2], 0.01f);
        return std::fabs(r / sum - c[0] / csum) + std::fabs(g / sum - c[1] / csum) + std::fabs(b / sum - c[2] / csum);
    };
    std::vector<POINT> drawnAt(kinds.size(), POINT{-1, -1});
    for (size_t k = 0; k < kinds.size(); ++k) {
        SCOPED_TRACE("object kind " + std::to_string(kinds[k].object) + " in state " + std::to_string(places[k].state));
        std::vector<int> changed;
        float cx = 0, cy = 0;
        int own = 0, other = 0;
        const int32_t side = world_->GetMapObjectGraphicKind(kinds[k].object);
        for (size_t i = 0; i < with[k].size(); ++i) {
            if (Near(with[k][i], without[k][i], 24)) continue;
            changed.push_back(static_cast<int>(i));
            cx += static_cast<float>(i % kSide);
            cy += static_cast<float>(i / kSide);
            // Only coloured pixels tell: the rest of the model is white and grey.
            const uint32_t p = with[k][i];
            const int hi = std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}), lo = std::min({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF});
            if (hi - lo < 48) continue;
            (lean(p, party[side]) < lean(p, party[1 - side]) ? own : other) += 1;
        }
        EXPECT_GE(changed.size(), 12u);
        EXPECT_GE(own, 3) << "in its side's colour";
        EXPECT_GT(own, 2 * other) << "in its side's colour";
        if (changed.empty()) continue;
        cx /= static_cast<float>(changed.size());
        cy /= static_cast<float>(changed.size());
        // The model's own pixel nearest the middle of what it drew.
        const int best = *std::min_element(changed.begin(), changed.end(), [&](int a, int b) {
            return std::hypot(a % kSide - cx, a / kSide - cy) < std::hypot(b % kSide - cx, b / kSide - cy);
        });
        drawnAt[k] = POINT{places[k].at.x - kHalf + best % kSide, places[k].at.y - kHalf + best / kSide};
    }
    // A click where the model shows picks its icon.
    for (size_t k = 0; k < kinds.size(); ++k) {
        if (drawnAt[k].x < 0) continue;
        const std::vector<WPARAM> picked = SdlClick(drawnAt[k], CMapDisplay::kIconPickedMessage);
        EXPECT_EQ(picked, std::vector<WPARAM>{static_cast<WPARAM>(static_cast<uint32_t>(ids[k]))})
            << "object kind " << kinds[k].object << " clicked at " << drawnAt[k].x << "," << drawnAt[k].y;
    }
    for (CBXGameObject* object : objects)
        if (object) object->Release();
}

INSTANTIATE_TEST_SUITE_P(RenderThread, MapSceneRun, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Threaded" : "Direct"; });

} // namespace
} // namespace maptest
