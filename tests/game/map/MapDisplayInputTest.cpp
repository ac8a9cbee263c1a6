// The map display's mouse input the way a player gives it: SDL events pushed into the main
// window on the offscreen driver become Windows messages, the shell's toolkit events and the map
// display's own, through the real root window and router. Over the shipped USA map: a click
// selects a state, a left drag pans keeping the map point under the pointer, a middle drag
// turns the map, the wheel zooms, a double click opens the state's details and a right click
// asks to move the selected token.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/scene/CCamera.h"
#include "engine/ui/MWin.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/campaign/GameSetupData.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/content/MapFileXML.h"
#include "game/content/classCandidateFromFile.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapGraphic.h"
#include "game/map/CMapIconManager.h"
#include "game/map/MapIconKinds.h"
#include "game/scene/CAnimManager.h"
#include "game/scene/MapIconData.h"
#include "game/map/MapCameraControl.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "game/shell/CBXShellWindowHost.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"
#include "platform/d3d9/D3DXGdi.h"
#include "platform/win32/Windows.h"
#include "tests/game/shell/ShellStandIns.h"
#include "tests/game/map/RecordingRoute.h"
#include "tests/game/shell/ShellWindowForget.h"
#include "tests/game/shell/TestMainWindow.h"
#include "tests/support/TestPaths.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;


void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

class MapDisplayInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        // The shell takes the folder it starts in as the installation: the shipped content.
        std::filesystem::current_path(bxtest::contentDir());
        shell_ = new CBXShell();
        SetGameShell(shell_);
        StartWindowToolkit();
        root_ = MWin::GetRootWindow();
        ASSERT_NE(root_, nullptr);
        root_->SetSize(kWidth, kHeight);

        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_OWNDC | CS_DBLCLKS;
        wc.lpfnWndProc = ShellWindowProc;
        wc.lpszClassName = "BxMapDisplayInput";
        RegisterClassExA(&wc);
        window_ = CreateWindowExA(0, "BxMapDisplayInput", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        sdl_ = bx::win32::GetDisplayWindow(window_);
        ASSERT_NE(sdl_, nullptr);

        map_ = LoadMap("USA", true);
        ASSERT_TRUE(map_);
        ASSERT_TRUE(CreateGame());
        GetGame()->UnblockRequests();
        ASSERT_TRUE(InitializeWorld());
        world_ = GetWorld();
        world_->SetStateMap(map_);
        for (int32_t side = 0; side < 2; ++side) {
            defs_[side].SetKey(side ? "Righty" : "Lefty");
            defs_[side].SetPoliticalParty(side);
            defs_[side].SetStamina(10);
            classPlayer* player = world_->CreatePlayer(side, &defs_[side], nullptr, nullptr, nullptr, 0);
            ASSERT_NE(player, nullptr);
            player->SetFunds(100);
        }
        world_->SetActivePlayer(0);
        world_->SetCurrentWeek(1);
        world_->SetLastWeek(10);
        SetGameMessageRoute(&route_);
        SetPopupManager(&popups_);

        display_ = static_cast<CMapDisplay*>(CreateMapDisplay(root_, nullptr, 40));
        display_->SetPosition(0, 0);
        display_->SetSize(kWidth, kHeight);
        display_->Show();
        display_->UpdateDrawCoordinates();
        display_->BuildScene();
        display_->LoadMap();
        camera_ = display_->GetMapCamera();
        ASSERT_NE(camera_, nullptr);
        camera_->SetSmoothing(false, mapcamera::kSmoothing);
        camera_->Update(0.0f);
    }
    void TearDown() override
    {
        SetPopupManager(nullptr);
        SetGameMessageRoute(nullptr);
        if (display_) display_->Close();
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        if (world_) {
            world_->ResetCampaign();
            world_->SetStateMap(nullptr);
        }
        DeleteWorld();
        DestroyGame();
        if (map_) map_->Release();
        ShellTestAccess::Forget(*shell_);
        if (window_) DestroyWindow(window_);
        StopWindowToolkit();
        SetGameShell(nullptr);
        delete shell_;
        std::filesystem::current_path(previous_);
    }

    void Push(SDL_Event event) { SDL_PushEvent(&event); }
    void Motion(POINT p, uint32_t buttons = 0)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(sdl_);
        e.motion.state = buttons;
        e.motion.x = p.x;
        e.motion.y = p.y;
        Push(e);
    }
    void Button(uint8_t button, bool down, POINT p)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(sdl_);
        e.button.button = button;
        e.button.x = p.x;
        e.button.y = p.y;
        Push(e);
    }
    void Click(uint8_t button, POINT p)
    {
        Motion(p);
        Button(button, true, p);
        Button(button, false, p);
        Pump();
    }
    void Drag(uint8_t button, POINT from, POINT to)
    {
        Motion(from);
        Button(button, true, from);
        Motion(to, SDL_BUTTON(button));
        Button(button, false, to);
        Pump();
        camera_->Update(0.0f);
    }
    void Wheel(int notches)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = SDL_GetWindowID(sdl_);
        e.wheel.y = notches;
        Push(e);
        Pump();
        camera_->Update(0.0f);
    }
    POINT Screen(float x, float y)
    {
        D3DXVECTOR2 s;
        camera_->ProjectToScreen(&s, D3DXVECTOR3(x, y, mapcamera::kMapPlane));
        return POINT{static_cast<LONG>(std::lround(s.x)), static_cast<LONG>(std::lround(s.y))};
    }
    // A point of the state that picks the state itself.
    POINT StatePoint(int32_t state)
    {
        for (const AnchorPoint& a : map_->GetState(state)->GetAnchorPoints()) {
            const POINT p = Screen(a.x, a.y);
            if (p.x >= 0 && p.y >= 0 && p.x < kWidth && p.y < kHeight && display_->PickState(p.x, p.y, nullptr) == state)
                return p;
        }
        ADD_FAILURE() << "no point of state " << state << " on screen";
        return POINT{-1, -1};
    }

    std::filesystem::path previous_;
    CBXShell* shell_ = nullptr;
    MWin* root_ = nullptr;
    HWND window_ = nullptr;
    SDL_Window* sdl_ = nullptr;
    CStateMap* map_ = nullptr;
    classWorld* world_ = nullptr;
    classCandidateFromFile defs_[2];
    maptest::RecordingRoute route_;
    CBXPopupManager popups_;
    CMapDisplay* display_ = nullptr;
    CBXCamera* camera_ = nullptr;
};

TEST_F(MapDisplayInput, ClicksDragsAndTheWheelFromSdlReachTheMap)
{
    // A click selects the state under the pointer.
    Click(SDL_BUTTON_LEFT, StatePoint(12));
    EXPECT_EQ(display_->GetSelectedState(), 12);

    // A left drag keeps the map point under the pointer.
    const POINT from{600, 380}, to{680, 330};
    D3DXVECTOR2 grabbed;
    ASSERT_TRUE(SUCCEEDED(camera_->PickPointOnPlane(from, &grabbed, mapcamera::kMapPlane)));
    Drag(SDL_BUTTON_LEFT, from, to);
    const POINT now = Screen(grabbed.x, grabbed.y);
    EXPECT_LE(std::abs(now.x - to.x), 1);
    EXPECT_LE(std::abs(now.y - to.y), 1);
    EXPECT_EQ(display_->GetSelectedState(), 12) << "a drag is no click";

    // A middle drag turns the map.
    const float yaw = camera_->GetYaw();
    Drag(SDL_BUTTON_MIDDLE, POINT{640, 360}, POINT{720, 360});
    EXPECT_GT(std::fabs(camera_->GetYaw() - yaw), 1e-3f);

    // The wheel: forward comes closer, back goes away, within the limits.
    const float distance = camera_->GetDistance();
    Wheel(1);
    EXPECT_LT(camera_->GetDistance(), distance);
    Wheel(-3);
    EXPECT_GT(camera_->GetDistance(), distance);
    EXPECT_LE(camera_->GetDistance(), mapcamera::kMaxDistance);
}

TEST_F(MapDisplayInput, ADoubleClickOpensDetailsAndARightClickMovesTheSelectedToken)
{
    const int32_t home = 20, away = 33;
    classPlayer* local = world_->GetPlayer(0);
    local->GetCandidate()->SetCurrentState(home);

    // Two presses in place: the second is the double click.
    const POINT p = StatePoint(away);
    Motion(p);
    Button(SDL_BUTTON_LEFT, true, p);
    Button(SDL_BUTTON_LEFT, false, p);
    Button(SDL_BUTTON_LEFT, true, p);
    Button(SDL_BUTTON_LEFT, false, p);
    Pump();
    EXPECT_EQ(display_->GetSelectedState(), away);
    ASSERT_GE(popups_.GetQueueLength(), 1u);
    EXPECT_EQ(popups_.GetRequest(0).kind, CBXPopupManager::kStateDetails);
    popups_.Clear(0);

    // The local candidate's token in its home state, selected, goes where the right click is.
    MAP_ICON_DATA token;
    token.iconType = 1;
    token.ownerId = local->GetCandidate()->GetMapObjectId();
    token.stateIndex = home;
    token.iconId = 0x301;
    display_->GetStateAnchor(home, token.position);
    CMapIconManager* icons = GetMapIconManager();
    ASSERT_NE(icons, nullptr);
    ASSERT_TRUE(icons->AddIcon(token));
    icons->SelectIcon(token.iconId);
    Click(SDL_BUTTON_RIGHT, StatePoint(away));
    const std::vector<IconMovePayload> moves = route_.TakeMoves();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].icon.iconId, 0x301);
    EXPECT_EQ(moves[0].targetState, away);
    EXPECT_EQ(moves[0].moneyCost, 25);
}

// Two buttons held share one capture: the first released keeps it (and the drag it made stops),
// the last releases it. The main screen's edge scrolling pans by the whole values it sends.
TEST_F(MapDisplayInput, TwoButtonsShareTheCaptureAndAnEdgePanMovesByItsValues)
{
    const POINT p{640, 360};
    Motion(p);
    Button(SDL_BUTTON_LEFT, true, p);
    Button(SDL_BUTTON_RIGHT, true, p);
    Button(SDL_BUTTON_LEFT, false, p);
    Pump();
    EXPECT_EQ(MWin::GetCapture(), display_) << "the right button still holds it";
    const float x = camera_->GetFocusX(), y = camera_->GetFocusY();
    Motion(POINT{700, 300}, SDL_BUTTON(SDL_BUTTON_RIGHT));
    Pump();
    camera_->Update(0.0f);
    EXPECT_FLOAT_EQ(camera_->GetFocusX(), x) << "no pan without the left button";
    EXPECT_FLOAT_EQ(camera_->GetFocusY(), y);
    Button(SDL_BUTTON_RIGHT, false, POINT{700, 300});
    Pump();
    EXPECT_NE(MWin::GetCapture(), display_);

    for (const auto& [dx, dy] : {std::pair{3, -2}, std::pair{-7, 5}}) {
        const float fx = camera_->GetFocusX(), fy = camera_->GetFocusY();
        MWin::SendMessage(display_, MWinMsg::Word(0x8023), static_cast<WPARAM>(static_cast<int32_t>(dx)),
                          static_cast<LPARAM>(dy));
        camera_->Update(0.0f);
        EXPECT_FLOAT_EQ(camera_->GetFocusX(), fx + static_cast<float>(dx));
        EXPECT_FLOAT_EQ(camera_->GetFocusY(), fy + static_cast<float>(dy));
    }
}

} // namespace

// The campaign builds the map's scene itself: the program's start only loads the map into the
// display, and without the scene there is nothing to draw and nowhere for the opening icons to go.
TEST_F(MapDisplayInput, ANewCampaignBuildsTheMapSceneAndItsEndReleasesIt)
{
    // What the program's start leaves: the map loaded into a display with no scene yet.
    display_->UnloadMap();
    display_->ReleaseScene();
    display_->LoadMap();
    ASSERT_EQ(display_->GetMapGraphic(), nullptr);
    world_->ResetCampaign();
    const LONG mapReferences = map_->GetRefCount();   // the world's, the display's and ours

    CCandidateFileList::Create();
    for (int32_t side = 0; side < 2; ++side) {
        auto* definition = new classCandidateFromFile();
        definition->AddRef();
        definition->SetKey(side ? "RIGHTY" : "LEFTY");
        definition->SetPoliticalParty(side);
        CCandidateFileList::Get()->Register(definition);
        definition->Release();
    }
    std::vector<uint8_t> record(WorldSetupLayout::kSize, 0);
    const int32_t homes[2] = {20, 33};
    for (int32_t side = 0; side < 2; ++side) {
        CandidateSetupBlock block;
        block.playerName = side ? "Two" : "One";
        block.candidateName = side ? "RIGHTY" : "LEFTY";
        block.homeState = homes[side];
        block.party = side;
        WriteCandidateSetupBlock(record.data(), side, block);
    }
    // A single-player game: the opening icons are posted to the main window.
    struct PostingRoute : IGameMessageRoute {
        bool IsMultiplayer() const override { return false; }
        bool IsHost() const override { return false; }
        CMultiplayerEngine* GetMultiplayerEngine() const override { return nullptr; }
        HWND GetMainWindowHandle() const override { return window; }
        HWND window = nullptr;
    } posting;
    posting.window = bxtest::CreateTestMainWindow("BxMapStartIcons", DefWindowProcA);
    SetGameMessageRoute(&posting);
    const auto openingTokens = [&posting] {
        std::vector<MAP_ICON_DATA> tokens;
        MSG msg;
        while (PeekMessageA(&msg, posting.window, kGameMessageWindowMessage, kGameMessageWindowMessage, PM_REMOVE)) {
            auto* bytes = reinterpret_cast<uint8_t*>(msg.lParam);
            GameMessage message;
            if (ReadGameMessage(bytes, GameMessageDefaultSize(GAMEMSG_ADDICON), message) && message.identifier == GAMEMSG_ADDICON) {
                const MAP_ICON_DATA& icon = std::get<AddIconPayload>(message.payload).icon;
                if (IsCandidateIconType(icon.iconType)) tokens.push_back(icon);
            }
            FreeGameMessage(bytes);
        }
        return tokens;
    };

    CMapGraphic* first = nullptr;
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE(game ? "second campaign" : "first campaign");
        world_->StartNewGame(record);
        CMapGraphic* graphic = display_->GetMapGraphic();
        ASSERT_NE(graphic, nullptr);
        EXPECT_EQ(display_->GetLoadedStateMap(), map_);
        EXPECT_EQ(map_->GetRefCount(), mapReferences);
        ASSERT_NE(GetAnimManager(), nullptr);
        CMapIconManager* icons = GetMapIconManager();
        ASSERT_NE(icons, nullptr);
        EXPECT_EQ(icons->GetParent(), static_cast<ISceneNode*>(graphic));
        // Each candidate's token in its home state, on the map that now exists.
        const std::vector<MAP_ICON_DATA> tokens = openingTokens();
        ASSERT_EQ(tokens.size(), 2u);
        for (const MAP_ICON_DATA& token : tokens) {
            EXPECT_EQ(token.stateIndex, homes[token.iconType == IT_REP_CANDIDATE || token.iconType == IT_REP_CANDIDATE_F ? 1 : 0]);
            EXPECT_TRUE(ApplyAddIconRecord(*icons, token));
            MAP_ICON_DATA kept;
            EXPECT_TRUE(FindMapIconRecord(*icons, token.iconId, kept));
        }
        if (game == 0) {
            first = graphic;   // the reference the display handed out keeps it for the check below
        } else {
            EXPECT_EQ(first->GetRefCount(), 1) << "only ours is left on the first campaign's map graphic";
            graphic->Release();
        }
    }
    first->Release();

    world_->EndCurrentGame();
    EXPECT_EQ(display_->GetMapGraphic(), nullptr);
    EXPECT_EQ(display_->GetLoadedStateMap(), nullptr);
    // The display let go of the map (the world may have too).
    EXPECT_EQ(map_->GetRefCount(), mapReferences - (world_->GetStateMap() == map_ ? 1 : 2));
    EXPECT_EQ(GetAnimManager(), nullptr);
    EXPECT_EQ(GetMapIconManager(), nullptr);
    SetGameMessageRoute(&route_);
    DestroyWindow(posting.window);
    CCandidateFileList::Destroy();
}
