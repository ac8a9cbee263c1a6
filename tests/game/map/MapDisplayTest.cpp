// The map display window without a device, over the shipped USA map: made by its layout
// creator, its scene content, selection (message 1526 for states of the map only), clicks that
// pick and select states through the window layer, election night, the locked interface and
// the wheel at its extremes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "engine/render/CAnimatedMouseCursor.h"
#include "engine/render/CDrawManager.h"
#include "engine/scene/CBXGameObject.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CGameObjectManager.h"
#include "engine/ui/IWindowHost.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateGraphic.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/content/MapFileXML.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapGraphic.h"
#include "game/map/CMapIconManager.h"
#include "game/shell/MapIconTarget.h"
#include "game/map/IMapScreenCommands.h"
#include "game/map/MapCameraControl.h"
#include "game/map/MapPicking.h"
#include "game/scene/CAnimManager.h"
#include "game/scene/CBXGameObjectManager.h"
#include "game/campaign/CBXMessageData.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/ScreenConventions.h"
#include "game/shell/StateDetailsPopup.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "game/shell/SaveGameManager.h"
#include "platform/win32/PathResolver.h"
#include "tests/support/TempDir.h"
#include "platform/win32/WinUser.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/map/RecordingRoute.h"
#include "tests/support/TestPaths.h"

int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

// A main screen that notes the commands the map's keys reach.
namespace {
std::vector<std::string> g_commands;
// The screen itself is never built here: the stand-ins below answer for what the shell asks of
// it and touch none of its members, so a place of its size is all they are called on.
alignas(CMainWnd) unsigned char g_main[sizeof(CMainWnd)];
} // namespace
// Not null, so callers take the path for a main screen that exists. No constructor has run on this
// storage, so a call that needs a virtual table or a field would find only zero bytes.
CMainWnd* FindMainWnd() { return reinterpret_cast<CMainWnd*>(g_main); }
bool CMainWnd::IsShown() const { return true; }
// Uses the same text form as RecordingScreen::SetMapMode, so mode 4 reads "mode 4" by either
// route.
int32_t CMainWnd::SetMapMode(uint32_t mode)
{
    g_commands.push_back("mode " + std::to_string(mode));
    return 0;
}
void CMainWnd::SetMapViewButton(uint32_t mode) { g_commands.push_back("button " + std::to_string(mode)); }
int32_t CMainWnd::GetSelectedState() const { return -1; }
void CMainWnd::ToggleChatBox(int32_t) {}
namespace {
// What the map asked of the screens: details of (state, viewer side), error boxes by reason key,
// the selected-object panel's icons.
std::vector<std::pair<int32_t, int32_t>> g_details;
std::vector<std::string> g_boxes;
std::vector<int32_t> g_objectPanel;
} // namespace
// A missing viewer is noted as -1, which keeps it apart from the player of side 0.
void QueueStateDetailsPopup(int32_t state, classPlayer* viewer) { g_details.emplace_back(state, viewer ? viewer->GetSide() : -1); }
// Joins both keys into one entry: reason NeedMoney with caption ErrorMoney becomes
// "NeedMoney/ErrorMoney", the form the move cases compare with.
void QueueScreenError(const char* reason, const char* caption) { g_boxes.push_back(std::string(reason) + "/" + caption); }
// The popup manager's screens: none here.
void HideAllGameWindows() {}
// In Win32 a message posted to a null window goes to the calling thread's queue. The PeekMessageA
// calls in this document also pass a null window, which covers such messages.
HWND GetMainWindowHandle() { return nullptr; }
// Both indices start at -1, so a field that was not set cannot be mistaken for player 0 or state
// 0.
CBXMessageData::CBXMessageData() : playerIndex(-1), stateIndex(-1) {}
CBXMessageData::~CBXMessageData() = default;
void CBXMessageData::SetObject(int32_t player) { playerIndex = player; }
void CBXMessageData::SetId(int32_t state) { stateIndex = state; }

namespace {

// The screen around the map as the map display reaches it: it notes the commands and the panel's
// icons.
class RecordingScreen final : public IMapScreenCommands {
public:
    void OnAdButton() override { g_commands.push_back("ad"); }
    void OnSpeechButton() override { g_commands.push_back("speech"); }
    void OnFundRaisingButton(int32_t) override { g_commands.push_back("fund"); }
    void OnBuildButton(int32_t) override { g_commands.push_back("build"); }
    void OnSpecialInterestQuick(int32_t) override { g_commands.push_back("interest"); }
    void OnStateDetailsButton() override { g_commands.push_back("details"); }
    void OnCandidateButton() override { g_commands.push_back("candidate"); }
    void OnTurnButton() override { g_commands.push_back("turn"); }
    int32_t SetMapMode(uint32_t mode) override
    {
        g_commands.push_back("mode " + std::to_string(mode));
        return 0;
    }
    void SetMapViewButton(uint32_t mode) override { g_commands.push_back("button " + std::to_string(mode)); }
    void UpdateSelectedObjectPanel(int32_t iconId) override { g_objectPanel.push_back(iconId); }
};
// One object for the whole run. The display is given its address in SetUp, and TearDown takes it
// away again.
RecordingScreen g_screen;

struct WheelHost : bxtest::TestHost {
    // Mouse sends a zero wParam, so the amount of a wheel turn has to reach the display through
    // this host. A test sets it before it routes the wheel message.
    int16_t wheel = 0;
    int16_t GetWheelDelta() override { return wheel; }
};

// The 1526 messages posted since the last call, in order.
std::vector<WPARAM> Selections()
{
    std::vector<WPARAM> out;
    MSG msg;
    // The lower and upper bound are the same message, so only selections are taken out;
    // picked-icon messages stay queued for IconPicks.
    while (PeekMessageA(&msg, nullptr, CMapDisplay::kStateSelectedMessage, CMapDisplay::kStateSelectedMessage, PM_REMOVE))
        out.push_back(msg.wParam);
    return out;
}

// Holds everything one display needs. The display is a child of root_ and goes with it, while map_
// is a counted object of which the fixture keeps one reference of its own.
class MapDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The working directory belongs to the whole process, so the old one is kept for TearDown
        // to put back.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(bxtest::contentDir());
        map_ = LoadMap("USA", true);
        ASSERT_TRUE(map_);
        InitializeWorld();
        // The display's LoadMap takes its map from the world, so the world must have it first.
        GetWorld()->SetStateMap(map_);
        // The host and the key map manager are set before the display is created. Tests later find
        // "MapDisplayKeys" in keys_, although the fixture never adds that map itself.
        MWin::SetWindowHost(&host_);
        SetKeyMapManager(&keys_);
        // The main screen registers itself so while it exists; this one stands for it.
        CMapDisplay::SetScreenCommands(&g_screen);
        g_commands.clear();
        root_ = new MWin(nullptr);
        root_->SetSize(1280, 720);
        display_ = static_cast<CMapDisplay*>(CreateMapDisplay(root_, nullptr, 40));
        ASSERT_EQ(FindMapDisplay(), display_);
        // Placed at the origin with the root's size, so window and screen coordinates agree and
        // the 1280 by 720 bounds in OwnPoint hold for the display too.
        display_->SetPosition(0, 0);
        display_->SetSize(1280, 720);
        display_->Show();
        display_->UpdateDrawCoordinates();
        display_->BuildScene();
        display_->LoadMap();
        camera_ = display_->GetMapCamera();
        ASSERT_NE(camera_, nullptr);
        // Without smoothing the camera does not glide towards a new view, so a test can compare
        // its values after a single Update with no elapsed time.
        camera_->SetSmoothing(false, mapcamera::kSmoothing);
        camera_->Update(0.0f);
        // Drops any selection posted during set-up, so the first count in a test starts from an
        // empty queue.
        Selections();
    }
    void TearDown() override
    {
        // Capture is let go before the windows are deleted, so that it cannot keep pointing at one
        // of them.
        MWin::ReleaseCapture();
        root_->DeleteAllChildren();
        delete root_;
        // Deleted windows can wait in a pending list. A delay of 0 lets the flush destroy them at
        // once, and 5 is then set again for whatever runs next. The null checks further down
        // depend on the display really being gone by then.
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        MWin::SetWindowHost(nullptr);
        SetKeyMapManager(nullptr);
        CMapDisplay::SetScreenCommands(nullptr);
        EXPECT_EQ(FindMapDisplay(), nullptr);
        EXPECT_EQ(CBXGameObjectManager::GetCopyNodeMaker(), nullptr) << "the map display took its copy makers along";
        EXPECT_EQ(GetAnimManager(), nullptr);
        DeleteWorld();
        // Gives back the fixture's own reference, after the display and the world have been taken
        // down.
        if (map_) map_->Release();
        std::filesystem::current_path(previous_);
    }
    LRESULT Mouse(uint32_t code, int32_t x, int32_t y)
    {
        // Routing starts at the root, so the message has to find its way to the display as real
        // input would. The position travels packed in lParam.
        return MWin::RouteInputMessage(root_, MWinMsg::Word(code), 0, MWinMsg::PackPoint(x, y));
    }
    POINT Screen(float x, float y)
    {
        D3DXVECTOR2 s;
        // Projects a point of the map plane with the camera as it stands and rounds to the nearest
        // pixel, so 639.6 becomes 640. The result is out of date as soon as the camera moves.
        camera_->ProjectToScreen(&s, D3DXVECTOR3(x, y, mapcamera::kMapPlane));
        return POINT{static_cast<LONG>(std::lround(s.x)), static_cast<LONG>(std::lround(s.y))};
    }
    // An anchor of the state whose pixel picks the state itself, when there is one on screen.
    bool OwnPoint(int32_t state, POINT* out)
    {
        // Anchors may lie off screen or under a neighbouring state or an icon, so each is tried
        // through PickState, the display's own test, until one answers with this state.
        for (const AnchorPoint& a : map_->GetState(state)->GetAnchorPoints()) {
            const POINT p = Screen(a.x, a.y);
            // The bounds are half open: x runs from 0 to 1279 and y from 0 to 719.
            if (p.x < 0 || p.y < 0 || p.x >= 1280 || p.y >= 720) continue;
            if (display_->PickState(p.x, p.y, nullptr) == state) {
                *out = p;
                return true;
            }
        }
        // The output point is left untouched here, so a caller has to check the result before it
        // uses the point.
        return false;
    }

    // A key through the key map, down then up.
    void Key(int32_t key, int32_t modifiers = 0)
    {
        // Both halves of the press carry the same modifiers. Sending the release as well lets the
        // tests see that an action runs once per press: one that also ran on release would be
        // counted twice.
        keys_.ProcessKey(key, modifiers, 1, 1);
        keys_.ProcessKey(key, modifiers, 1, 0);
    }

    std::filesystem::path previous_;
    // keys_ and host_ are handed out by address to process-wide pointers, which TearDown clears
    // before these members are destroyed.
    CKeyMapManager keys_;
    WheelHost host_;
    CStateMap* map_ = nullptr;
    MWin* root_ = nullptr;
    CMapDisplay* display_ = nullptr;
    CBXCamera* camera_ = nullptr;
};

TEST_F(MapDisplayTest, SceneContentAndOnlyStatesOfTheMapCanBeSelected)
{
    EXPECT_STREQ(display_->GetName(), "MapDisplay");
    EXPECT_EQ(display_->GetStateCount(), 51);
    // The getter adds a reference, which the Release at the end of the test gives back.
    CMapGraphic* graphic = display_->GetMapGraphic();
    ASSERT_NE(graphic, nullptr);
    ASSERT_NE(GetAnimManager(), nullptr);
    EXPECT_EQ(GetAnimManager()->GetParent(), static_cast<ISceneNode*>(graphic));
    EXPECT_TRUE(GetAnimManager()->IsHidden());

    // With 51 states the valid indices are 0 to 50, so 51 is the first one past the end. Each
    // refused index must also leave the queue empty and the selection at -1.
    for (int32_t bad : {-1, -2, 51, 999, INT32_MIN}) EXPECT_EQ(display_->SelectState(bad, false), E_FAIL) << bad;
    EXPECT_TRUE(Selections().empty());
    EXPECT_EQ(display_->GetSelectedState(), -1);

    EXPECT_EQ(display_->SelectState(5, false), S_OK);
    // Choosing the state that is already selected succeeds and posts again, which is why two 5s
    // are expected below.
    EXPECT_EQ(display_->SelectState(5, false), S_OK);
    EXPECT_EQ(Selections(), (std::vector<WPARAM>{5, 5}));
    EXPECT_EQ(graphic->GetSelectedState(), 5);
    EXPECT_EQ(display_->SelectState(7, false), S_OK);
    EXPECT_EQ(graphic->GetSelectedState(), 7);
    display_->ClearSelection();
    EXPECT_EQ(graphic->GetSelectedState(), -1);
    EXPECT_EQ(display_->GetSelectedState(), -1);
    // Discards whatever clearing the selection may have posted, so the election check below sees
    // only its own messages.
    Selections();

    // Election night: the map graphic alone marks the state.
    GetWorld()->SetElectionRunning(true);
    EXPECT_EQ(display_->SelectState(9, false), S_OK);
    EXPECT_EQ(graphic->GetSelectedState(), 9);
    // The display still answers -1 although the graphic holds 9: during an election the two
    // selections part, and nothing is posted.
    EXPECT_EQ(display_->GetSelectedState(), -1);
    EXPECT_TRUE(Selections().empty());
    GetWorld()->SetElectionRunning(false);
    graphic->Release();
}

TEST_F(MapDisplayTest, AClickOnEachStateSelectsItAndTheSeaChangesNothing)
{
    int clicked = 0;
    for (int32_t i = 0; i < map_->GetStateCount(); ++i) {
        POINT p;
        if (!OwnPoint(i, &p)) {
            // The smallest states: from closer in, over the state.
            const AnchorPoint a = map_->GetState(i)->GetAnchorPoints().front();
            // Looks straight at the state's first anchor from one unit above the closest distance.
            // OwnPoint then projects the anchors afresh, since the pixels of the wider view no
            // longer apply.
            camera_->SetFocus(D3DXVECTOR2(a.x, a.y));
            camera_->SetDistance(mapcamera::kMinDistance + 1.0f, true);
            camera_->Update(0.0f);
            ASSERT_TRUE(OwnPoint(i, &p)) << map_->GetStateName(i);
        }
        Mouse(MWinMsg::LeftClick, p.x, p.y);
        // A wrong state ends the test here, because the sea check after the loop relies on the
        // last state having been selected.
        ASSERT_EQ(display_->GetSelectedState(), i) << map_->GetStateName(i);
        // Exactly one message per click is allowed, and reading it also empties the queue for the
        // next state.
        EXPECT_EQ(Selections(), (std::vector<WPARAM>{static_cast<WPARAM>(i)}));
        ++clicked;
        // Back to the default view, so every state is first tried from the same camera.
        camera_->SetFocus(D3DXVECTOR2(mapcamera::kTargetX, mapcamera::kTargetY));
        camera_->SetDistance(mapcamera::kDistance, true);
        camera_->Update(0.0f);
    }
    // Makes sure the loop really covered the shipped map; with an empty map it would pass without
    // a single click.
    EXPECT_EQ(clicked, 51);
    // The sea south of the map, and points outside the window.
    const POINT sea = Screen(0.0f, -80.0f);
    // Asks the map directly, without camera or window, that this point belongs to no state. An
    // unchanged selection after the click is then due to the sea and not to a bad projection.
    ASSERT_EQ(PickMapState(map_, 0.0f, -80.0f, nullptr), -1);
    Mouse(MWinMsg::LeftClick, sea.x, sea.y);
    Mouse(MWinMsg::LeftClick, -5000, 32000);
    // State 50 was the last one clicked in the loop, and neither click outside the states may
    // replace or clear it.
    EXPECT_EQ(display_->GetSelectedState(), 50);
    EXPECT_TRUE(Selections().empty());
    EXPECT_EQ(display_->PickState(-32768, 32767, nullptr), -1);
}

// Needs no display, world or fixture: it only compares names found in the scenario files with the
// picture files on disk.
TEST(MapDisplayContent, EveryBackgroundTheSceneCanNameIsShipped)
{
    // The picture without a scenario and every shipped scenario's own.
    std::vector<std::string> names{"MainScreenBackgroundFlag.png"};
    // Group 1 is the name without surrounding blanks: "<BGImage> a.png </BGImage>" gives "a.png".
    // Excluding '<' keeps a match from running on into the next tag.
    const std::regex tag("<BGImage>\\s*([^<]*?)\\s*</BGImage>");
    for (const auto& entry : std::filesystem::directory_iterator(bxtest::contentDir() / "Data" / "English" / "Scenarios")) {
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The regex iterator refers into text and to tag without copying them, so both must be
        // named objects that outlive the loop.
        for (std::sregex_iterator m(text.begin(), text.end(), tag), end; m != end; ++m) names.push_back((*m)[1]);
    }
    // The list starts with one fixed name. Without at least one more, the scenario files gave
    // nothing and the check below would say little.
    ASSERT_GT(names.size(), 1u);
    for (const std::string& name : names)
        EXPECT_TRUE(std::filesystem::is_regular_file(bxtest::contentDir() / "Gfx" / "map_data" / name)) << name;
}

TEST_F(MapDisplayTest, ALockedInterfaceIgnoresClicksAndTheWheelKeepsToItsLimits)
{
    POINT p;
    ASSERT_TRUE(OwnPoint(10, &p));
    // The same pixel is clicked locked and then unlocked, so the lock is the only difference
    // between the two results. The shell is not part of the fixture, so the lock has to be undone
    // within the test.
    GetGameShell()->SetUILocked(1);
    Mouse(MWinMsg::LeftClick, p.x, p.y);
    EXPECT_EQ(display_->GetSelectedState(), -1);
    GetGameShell()->SetUILocked(0);
    Mouse(MWinMsg::LeftClick, p.x, p.y);
    EXPECT_EQ(display_->GetSelectedState(), 10);

    // Ten turns of a nearly full 16-bit step each way. The second pass begins wherever the first
    // left the camera, and the distance must stay within the limits after both.
    for (int16_t delta : {int16_t(32767), int16_t(-32767)}) {
        host_.wheel = delta;
        for (int i = 0; i < 10; ++i) Mouse(MWinMsg::Wheel, 640, 360);
        camera_->Update(0.0f);
        EXPECT_GE(camera_->GetDistance(), mapcamera::kMinDistance);
        EXPECT_LE(camera_->GetDistance(), mapcamera::kMaxDistance);
    }
}

TEST_F(MapDisplayTest, AMapWithoutStatesOrNoneIsPickedAndDrawnSafely)
{
    // Only the display lets go of the map; the world still has it. The display must then count 0
    // states and refuse even index 0.
    display_->UnloadMap();
    EXPECT_EQ(display_->GetStateCount(), 0);
    EXPECT_EQ(display_->PickState(640, 360, nullptr), -1);
    EXPECT_EQ(display_->SelectState(0, false), E_FAIL);
    // Null entries count as states, so the display reports 2, yet there is nothing to pick and a
    // click selects nothing.
    auto* empty = new CStateMap;
    empty->AddState(nullptr);
    empty->AddState(nullptr);
    GetWorld()->SetStateMap(empty);
    display_->LoadMap();
    EXPECT_EQ(display_->GetStateCount(), 2);
    Mouse(MWinMsg::LeftClick, 640, 360);
    EXPECT_EQ(display_->GetSelectedState(), -1);
    float anchor[3];
    display_->GetStateAnchor(1, anchor);
    // A state without data still gets an anchor with a definite height, -1.5, the same height the
    // move tests expect of a target position.
    EXPECT_FLOAT_EQ(anchor[2], -1.5f);
    EXPECT_EQ(CMapDisplay::GetStateSortKey(0), 0.0f);
    GetWorld()->SetStateMap(map_);
    // The scene goes before the display does, so TearDown here destroys a display that no longer
    // has one.
    display_->ReleaseScene();
    EXPECT_EQ(GetAnimManager(), nullptr);
}

TEST_F(MapDisplayTest, TwoNewGamesAndTheReleaseLeaveNoReferenceBehind)
{
    const LONG mapReferences = map_->GetRefCount();   // the world's, the display's and ours
    CMapGraphic* first = display_->GetMapGraphic();
    CAnimManager* firstAnimations = GetAnimManager();
    ASSERT_TRUE(first && firstAnimations);
    // GetAnimManager adds no reference, so one is taken by hand. It keeps the first manager alive
    // after its replacement; without it, reading its count below would touch a deleted object.
    firstAnimations->AddRef();
    // The next game's scene and map take the place of the first's.
    display_->BuildScene();
    display_->LoadMap();
    // Loading again must drop the display's old reference as it takes a new one, so the count
    // stays the same however many games are started.
    EXPECT_EQ(map_->GetRefCount(), mapReferences);
    EXPECT_EQ(first->GetRefCount(), 1) << "only ours is left on the first game's map graphic";
    EXPECT_EQ(firstAnimations->GetRefCount(), 1);
    // The comparison means something only because our reference keeps the first manager alive: its
    // address cannot have been reused for the new one.
    EXPECT_NE(GetAnimManager(), firstAnimations);
    CMapIconManager* icons = GetMapIconManager();
    ASSERT_NE(icons, nullptr);
    CMapGraphic* second = display_->GetMapGraphic();
    EXPECT_EQ(icons->GetParent(), static_cast<ISceneNode*>(second)) << "one icon manager, under the new map";
    second->Release();
    // The end of the campaign.
    display_->UnloadMap();
    display_->ReleaseScene();
    // Unloading gives back exactly one reference, the display's. The world and the fixture still
    // hold theirs.
    EXPECT_EQ(map_->GetRefCount(), mapReferences - 1);
    EXPECT_EQ(GetAnimManager(), nullptr);
    EXPECT_EQ(GetMapIconManager(), nullptr);
    EXPECT_EQ(display_->GetStateCount(), 0);
    first->Release();
    firstAnimations->Release();
}

TEST_F(MapDisplayTest, TheMapKeysMoveTheCameraAndReachTheMainScreenOncePerPress)
{
    ASSERT_NE(keys_.FindKeyMap("MapDisplayKeys"), nullptr);
    ASSERT_EQ(keys_.ActivateMap("MapDisplayKeys", 0), S_OK);
    // The starting values are read first because the expectations are steps relative to them, not
    // fixed positions.
    const float x = camera_->GetFocusX(), yaw = camera_->GetYaw(), distance = camera_->GetDistance();
    Key(265);   // Left
    EXPECT_FLOAT_EQ(camera_->GetFocusX(), x - 2.0f);
    Key(65);    // 'A' turns the map and chooses nothing
    camera_->Update(0.0f);
    // The turn is one radian down, and an angle below zero is brought back by a full circle: from
    // 0 it goes to -1 and is read as 5.2831853. The tolerance allows for rounding in that sum.
    EXPECT_NEAR(camera_->GetYaw(), yaw - 1.0f + (yaw - 1.0f < 0 ? 6.2831853f : 0.0f), 1e-4f);
    EXPECT_TRUE(g_commands.empty());
    Key(109);   // numeric-pad minus
    EXPECT_FLOAT_EQ(camera_->GetDistance(), distance + 2.0f);
    // 49 and 32 are the ASCII codes of '1' and the space; they account for "ad" and "turn" in the
    // list below.
    Key(49);
    Key(32);
    Key(272);   // F1: the map's poll colours
    EXPECT_EQ(g_commands, (std::vector<std::string>{"ad", "turn", "mode 4", "button 4"}));
    // RecordingScreen only notes the mode and does not touch the world, so this value shows that
    // the key's handling sets it without help from the screen.
    EXPECT_EQ(GetWorld()->GetMapMode(), 4u);

    Key(257);   // Backspace: back to the default view
    EXPECT_TRUE(CMapDisplay::IsResetRequested());
    display_->PanDrag(POINT{600, 300}, POINT{610, 310});
    EXPECT_FALSE(CMapDisplay::IsResetRequested()) << "a drag cancels the reset";
    // Taken after the drag, which moves the camera, so the comparison further down covers only the
    // keys pressed in between.
    const float dragged = camera_->GetFocusX();

    // Election night and a locked interface: no key acts.
    g_commands.clear();
    // The election and the lock are tried one after the other, never together, so each has to stop
    // the keys by itself.
    GetWorld()->SetElectionRunning(true);
    Key(49);
    GetWorld()->SetElectionRunning(false);
    GetGameShell()->SetUILocked(1);
    Key(49);
    Key(266);
    GetGameShell()->SetUILocked(0);
    EXPECT_TRUE(g_commands.empty());
    EXPECT_FLOAT_EQ(camera_->GetFocusX(), dragged);

    // No screen around the map: its commands go nowhere, the map's own colouring still changes.
    CMapDisplay::SetScreenCommands(nullptr);
    Key(49);
    Key(32);
    Key(273);   // F2: the awareness colours
    EXPECT_TRUE(g_commands.empty());
    // F2 must still change the world's mode from 4 to 1 while no command is noted anywhere.
    EXPECT_EQ(GetWorld()->GetMapMode(), 1u);
}

// The map's keys act only while the map shows: hidden with its screen (the title menu after a
// campaign) the map lets them go, and its next frame once shown again takes them back.
TEST_F(MapDisplayTest, TheMapKeysAreLiveWhileTheMapShowsAndGoWithIt)
{
    const CKeyMap* map = keys_.FindKeyMap("MapDisplayKeys");
    ASSERT_NE(map, nullptr);
    const float x = camera_->GetFocusX();
    Key(265);   // Left
    EXPECT_FLOAT_EQ(camera_->GetFocusX(), x - 2.0f) << "shown, the map's keys act";

    // The screen around the map hides: the map acts no more and leaves the keys to others.
    root_->Hide(0);
    // Only the root was hidden. The display counts as hidden through its parent, and that has to
    // be enough for it to give up its keys.
    ASSERT_TRUE(display_->IsHiddenInTree());
    Key(265);
    // Bit 0 of active tells whether the map is live. Once it is clear, the next key down is
    // answered with E_FAIL instead of being taken.
    EXPECT_FALSE(map->active & 1u);
    EXPECT_EQ(keys_.ProcessKey(265, 0, 1, 1), E_FAIL);
    EXPECT_FLOAT_EQ(camera_->GetFocusX(), x - 2.0f);

    // Shown again: the map's next frame takes them back.
    root_->Show();
    // No frame loop runs here, so the test sends the frame message itself, with 16 as its wParam.
    MWin::SendMessage(display_, MWinMsg::Word(MWinMsg::FrameUpdate), 16, 0);
    EXPECT_TRUE(map->active & 1u);
    Key(265);
    // Of the four presses only the first and the last count, 2.0 each, which makes 4.0. The two
    // sent while hidden must not be caught up on later.
    EXPECT_FLOAT_EQ(camera_->GetFocusX(), x - 4.0f);
}

TEST_F(MapDisplayTest, ControlWithSQuickSavesOncePerPressAndNotWhileLocked)
{
    bxtest::TempDir dir;
    SaveGameManager saves;
    saves.SetFolder(dir.str().c_str());
    int written = 0;
    // Takes the place of the real writer: it leaves an actual file of 2000 bytes for Exists to
    // find and counts its calls. It captures the counter by reference, so the counter must outlive
    // the calls.
    saves.SetSaveCallback([&written](const char* path) {
        std::ofstream(bx::path::Resolve(path)) << std::string(2000, 's');
        ++written;
        return 1;
    });
    SetSaveGameManager(&saves);
    ASSERT_EQ(keys_.ActivateMap("MapDisplayKeys", 0), S_OK);
    // 83 is the ASCII code of 'S'. The press includes its release, so a count of 1 also shows that
    // letting go saves nothing.
    Key(83, 0x4000);
    EXPECT_EQ(written, 1);
    EXPECT_TRUE(saves.Exists("QuickSave"));
    GetGameShell()->SetUILocked(1);
    Key(83, 0x4000);
    GetGameShell()->SetUILocked(0);
    EXPECT_EQ(written, 1);
    // The manager is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    SetSaveGameManager(nullptr);
}

} // namespace

// ---- Icons on the map display ----

// The 1527 messages posted since the last call: the icon ids, with the pick point each carried.
std::vector<WPARAM> IconPicks(const float** point = nullptr)
{
    std::vector<WPARAM> out;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, CMapDisplay::kIconPickedMessage, CMapDisplay::kIconPickedMessage, PM_REMOVE)) {
        out.push_back(msg.wParam);
        // The message carries an address, not a copy, so the floats are those of the latest pick
        // by the time they are read. With several messages the last address wins, and with none
        // the caller's pointer stays as it was.
        if (point) *point = reinterpret_cast<const float*>(msg.lParam);
    }
    return out;
}

TEST_F(MapDisplayTest, AClickOnAnIconPostsItsIdAndOnlyMissesSelectStates)
{
    CMapIconManager* icons = GetMapIconManager();
    ASSERT_NE(icons, nullptr);
    CMapGraphic* graphic = display_->GetMapGraphic();
    EXPECT_EQ(icons->GetParent(), static_cast<ISceneNode*>(graphic));
    graphic->Release();
    IconPicks();
    // A headquarters at state 9's anchor, as the set-up places it.
    MAP_ICON_DATA icon;
    icon.iconType = 13;
    icon.stateIndex = 9;
    icon.iconId = 0x10D;
    display_->GetStateAnchor(9, icon.position);
    ASSERT_TRUE(icons->AddIcon(icon));
    const POINT p = Screen(icon.position[0], icon.position[1]);
    Mouse(MWinMsg::LeftClick, p.x, p.y);
    const float* point = nullptr;
    EXPECT_EQ(IconPicks(&point), (std::vector<WPARAM>{0x10D}));
    // The address must be the display's own pick point, the one other code reads through
    // GetPickPoint.
    ASSERT_EQ(point, CMapDisplay::GetPickPoint());
    // The click lands on a whole pixel, so the position found on the map is only near the icon's
    // and needs a tolerance.
    EXPECT_NEAR(point[0], icon.position[0], 0.5f);
    EXPECT_NEAR(point[1], icon.position[1], 0.5f);
    EXPECT_TRUE(Selections().empty());   // the icon took the click
    // Hidden, the icon lets the click through to its state.
    icon.flags = 0;
    // Adding under an id already in use replaces the record. With flags at 0 the same pixel no
    // longer finds the icon, which it would if the first record had stayed.
    ASSERT_TRUE(icons->AddIcon(icon));
    Mouse(MWinMsg::LeftClick, p.x, p.y);
    EXPECT_TRUE(IconPicks().empty());
    EXPECT_EQ(Selections().size(), 1u);
}

// ---- Moving tokens and double clicks ----

namespace {


// Two players, side 0 of the first party (the local one) and side 1 of the second, their
// candidates in Home; a campaign in week 1 of 10.
class MapMoveTest : public MapDisplayTest {
protected:
    // Both states need a pixel of their own in the default view, which SetUp asserts; another
    // choice of state has to meet that too.
    static constexpr int32_t kHome = 10, kAway = 30;
    void SetUp() override
    {
        MapDisplayTest::SetUp();
        ASSERT_TRUE(CreateGame());
        GetGame()->UnblockRequests();
        world_ = GetWorld();
        for (int32_t side = 0; side < 2; ++side) {
            classCandidateFromFile& def = defs_[side];
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetPoliticalParty(side);
            def.SetStamina(10);
            classPlayer* player = world_->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0);
            ASSERT_NE(player, nullptr);
            player->GetCandidate()->SetCurrentState(kHome);
            player->SetFunds(100);
        }
        // Side 0 is the active player, the one Local returns, and the details popup later records
        // it as its viewer.
        world_->SetActivePlayer(0);
        world_->SetCurrentWeek(1);
        world_->SetLastWeek(10);
        SetGameMessageRoute(&route_);
        SetPopupManager(&popups_);
        // Read after the base SetUp, since the manager comes with the scene. The pointer is
        // borrowed and ends with that scene.
        icons_ = GetMapIconManager();
        // These pixels belong to the camera as SetUp left it; a test that moves the camera must
        // look them up again.
        ASSERT_TRUE(OwnPoint(kHome, &home_));
        ASSERT_TRUE(OwnPoint(kAway, &away_));
        g_boxes.clear();
        g_details.clear();
    }
    void TearDown() override
    {
        // The route and the popup manager are members of this fixture, so their global pointers go
        // first. The campaign and the game are then ended while the world still exists, since the
        // base TearDown deletes it.
        SetPopupManager(nullptr);
        SetGameMessageRoute(nullptr);
        world_->ResetCampaign();
        DestroyGame();
        MapDisplayTest::TearDown();
    }
    // An icon of the kind and owner in Home, selected.
    void SelectToken(int32_t kind, int32_t owner)
    {
        MAP_ICON_DATA icon;
        icon.iconType = kind;
        icon.ownerId = owner;
        icon.stateIndex = kHome;
        // The id follows from the kind, so kind 13 gets 0x20D. A second token of the same kind
        // replaces the first, while other kinds stay beside it.
        icon.iconId = 0x200 + kind;
        display_->GetStateAnchor(kHome, icon.position);
        ASSERT_TRUE(icons_->AddIcon(icon));
        icons_->SelectIcon(icon.iconId);
    }
    std::vector<IconMovePayload> Moves() { return route_.TakeMoves(); }
    classPlayer* Local() { return world_->GetPlayer(0); }

    // Passed to CreatePlayer by address, so they are kept in the fixture, where they last until
    // the players are gone.
    classCandidateFromFile defs_[2];
    maptest::RecordingRoute route_;
    CBXPopupManager popups_;
    classWorld* world_ = nullptr;
    CMapIconManager* icons_ = nullptr;
    POINT home_{}, away_{};
};

TEST_F(MapMoveTest, ARightClickMovesOwnTokensAtTheirPriceOrShowsWhatIsMissing)
{
    world_->AddOperative(0, kHome, false);
    world_->AddOperative(1, kHome, true);
    // The key is built from side and state, and the tokens below carry it as their owner. That is
    // how an own running mate is told from the other side's operative.
    const auto ownAgent = static_cast<int32_t>(classWorld::MakeOperativeKey(0, 0, kHome));
    const auto theirAgent = static_cast<int32_t>(classWorld::MakeOperativeKey(1, 1, kHome));
    CPoliticalActivist* mover = world_->HireActivist(kHome, 0, 0x51);      // may always move
    CPoliticalActivist* stayer = world_->HireActivist(kHome, 2, 0x52);     // never moves
    CPoliticalActivist* theirs = world_->HireActivist(kHome, 0, 0x53);
    ASSERT_TRUE(mover && stayer && theirs);
    // 0x51 and 0x52 belong to the local side and 0x53 to the other, so the cases can vary
    // ownership and freedom to move separately.
    mover->SetOwner(0), stayer->SetOwner(0), theirs->SetOwner(1);
    const int32_t ownCandidate = Local()->GetCandidate()->GetMapObjectId();
    const int32_t activistKind = 40;   // a figure of the first party
    ASSERT_TRUE(IsActivistIconType(activistKind) && !IsRepIconType(activistKind));

    enum class Where { Away, Home, Sea };
    struct Case {
        const char* what;
        int32_t kind, owner;
        Where where;
        int32_t funds, stamina;
        int32_t moneyCost, staminaCost;   // -1: no request
        const char* box;
    };
    // Funds sit right at the price: a running mate costing 5 moves with 5 and is refused with 4,
    // and a candidate costing 25 is refused with 24. The sea case has neither funds nor stamina
    // and still expects no box, so a missing target has to end the request before the price is
    // looked at.
    const Case cases[] = {
        {"own candidate", 1, ownCandidate, Where::Away, 100, 5, 25, 1, nullptr},
        {"own candidate into its own state", 1, ownCandidate, Where::Home, 0, 0, 0, 0, nullptr},
        {"own candidate short of funds", 1, ownCandidate, Where::Away, 24, 5, -1, -1, "NeedMoney/ErrorMoney"},
        {"own candidate without stamina", 1, ownCandidate, Where::Away, 100, 0, -1, -1, "NeedStamina/ErrorStamina"},
        {"own candidate over the sea, broke", 1, ownCandidate, Where::Sea, 0, 0, -1, -1, nullptr},
        {"the other party's candidate", 0, ownCandidate, Where::Away, 100, 5, -1, -1, nullptr},
        {"a candidate token of another owner", 1, 0x777, Where::Away, 100, 5, -1, -1, nullptr},
        {"own running mate", 29, ownAgent, Where::Away, 5, 5, 5, 1, nullptr},
        {"own running mate short of funds", 29, ownAgent, Where::Away, 4, 5, -1, -1, "NeedMoney/ErrorMoney"},
        {"the other side's operative", 29, theirAgent, Where::Away, 100, 5, -1, -1, nullptr},
        {"own activist, free", activistKind, 0x51, Where::Away, 0, 0, 0, 0, nullptr},
        {"own activist that may not move", activistKind, 0x52, Where::Away, 100, 5, -1, -1, nullptr},
        {"the other side's activist", activistKind, 0x53, Where::Away, 100, 5, -1, -1, nullptr},
        {"an ad", 7, 1, Where::Away, 100, 5, -1, -1, nullptr},
    };
    const POINT sea = Screen(0.0f, -80.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        classCandidate* candidate = Local()->GetCandidate();
        // AddStamina takes a change, not a value, so the difference is added: from 5 to a wanted 0
        // it adds -5.
        candidate->AddStamina(c.stamina - candidate->GetCurrentStamina());
        Local()->SetFunds(c.funds);
        SelectToken(c.kind, c.owner);
        const POINT p = c.where == Where::Away ? away_ : c.where == Where::Home ? home_ : sea;
        Mouse(MWinMsg::RightClick, p.x, p.y);
        const std::vector<IconMovePayload> moves = Moves();
        EXPECT_EQ(g_boxes, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        g_boxes.clear();
        // A negative cost marks a case that must send no request, and the remaining checks need
        // one to look at.
        if (c.moneyCost < 0) {
            EXPECT_TRUE(moves.empty());
            continue;
        }
        ASSERT_EQ(moves.size(), 1u);
        const IconMovePayload& move = moves.front();
        EXPECT_EQ(move.icon.iconId, 0x200 + c.kind);
        // Sea cases expect no request and have already left the loop, so only the two states
        // remain possible here.
        EXPECT_EQ(move.targetState, c.where == Where::Away ? kAway : kHome);
        EXPECT_EQ(move.moneyCost, c.moneyCost);
        EXPECT_EQ(move.staminaCost, c.staminaCost);
        EXPECT_FLOAT_EQ(move.targetPosition[2], -1.5f);
        // Picks the clicked pixel once more: the state found there must be the one requested, and
        // the requested position must match the display's pick point.
        EXPECT_EQ(display_->PickState(p.x, p.y, nullptr), move.targetState);
        EXPECT_NEAR(move.targetPosition[0], CMapDisplay::GetPickPoint()[0], 1e-3f);
        EXPECT_NEAR(move.targetPosition[1], CMapDisplay::GetPickPoint()[1], 1e-3f);
    }

    // Nothing selected, or the campaign over: a right click asks for nothing.
    Local()->SetFunds(100);
    Local()->GetCandidate()->AddStamina(5);
    SelectToken(1, ownCandidate);
    // The last week is 10, so week 11 is past the end. Back in week 10 the second click has no
    // selected icon instead, so each refusal has its own cause, and the final click succeeds with
    // both put right.
    world_->SetCurrentWeek(11);
    Mouse(MWinMsg::RightClick, away_.x, away_.y);
    world_->SetCurrentWeek(10);
    icons_->SelectIcon(-1);
    Mouse(MWinMsg::RightClick, away_.x, away_.y);
    EXPECT_TRUE(Moves().empty());
    EXPECT_TRUE(g_boxes.empty());
    SelectToken(1, ownCandidate);
    Mouse(MWinMsg::RightClick, away_.x, away_.y);
    EXPECT_EQ(Moves().size(), 1u) << "the last week still moves";
}

// Taking hold of an own activist shows the plain arrow, even when the click then asks for
// nothing; other tokens leave the cursor alone.
TEST_F(MapMoveTest, AnOwnActivistsMoveShowsTheArrowCursor)
{
    CDrawManager manager;   // no device: the cursor's name is all that is read
    SetDrawManager(&manager);
    manager.CreateCursor(nullptr, 0, "Gfx\\Cursors\\Default", "Missing.png");
    ASSERT_NE(manager.GetCursor(), nullptr);
    CPoliticalActivist* mover = world_->HireActivist(kHome, 0, 0x51);
    CPoliticalActivist* theirs = world_->HireActivist(kHome, 0, 0x53);
    ASSERT_TRUE(mover && theirs);
    mover->SetOwner(0), theirs->SetOwner(1);
    const int32_t activistKind = 40;
    const POINT sea = Screen(0.0f, -80.0f);
    struct Case {
        const char* what;
        int32_t kind, owner;
        POINT where;
        const char* cursor;
    };
    const Case cases[] = {
        {"own candidate", 1, Local()->GetCandidate()->GetMapObjectId(), away_, ""},
        {"the other side's activist", activistKind, 0x53, away_, ""},
        {"own activist", activistKind, 0x51, away_, "Arrow.png"},
        {"own activist over the sea", activistKind, 0x51, sea, "Arrow.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the cursor before every case, so an arrow seen afterwards was set by this click
        // and not left over from the case before.
        manager.SetCursorImage("Missing.png");
        ASSERT_EQ(manager.GetCursor()->GetImageName(), "");
        SelectToken(c.kind, c.owner);
        Mouse(MWinMsg::RightClick, c.where.x, c.where.y);
        EXPECT_EQ(manager.GetCursor()->GetImageName(), c.cursor);
        // Some of these clicks do send a request; it is taken out and dropped, since only the
        // cursor matters here.
        Moves();
        // Takes the token away so that it does not lie in Home beside one of another kind in the
        // next case.
        icons_->RemoveIcon(0x200 + c.kind);
    }
    manager.ReleaseAllTasks();
    // The draw manager is local to the test, so the global pointer must not outlive it.
    SetDrawManager(nullptr);
}

TEST_F(MapMoveTest, ADoubleClickOpensTheIconsAssetsOrTheStatesDetails)
{
    // Headquarters of either party in Home, both side by side at its anchors.
    struct Case { int32_t kind; int32_t payload; };
    // The second number is the player index expected in the popup's data: 0 for kind 13 and 1 for
    // kind 10. The owner passed for both tokens is 1, so the index cannot come from there.
    for (const Case& c : {Case{13, 0}, Case{10, 1}}) {
        SelectToken(c.kind, 1);
        MAP_ICON_DATA icon;
        // The position is read back from the manager rather than from the state's anchor, because
        // the manager decides where the icon ends up.
        ASSERT_TRUE(icons_->FindIconData(0x200 + c.kind, icon));
        const POINT p = Screen(icon.position[0], icon.position[1]);
        Mouse(MWinMsg::LeftDoubleClick, p.x, p.y);
        ASSERT_EQ(popups_.GetQueueLength(), 1u) << c.kind;
        const PopupRequest& request = popups_.GetRequest(0);
        EXPECT_EQ(request.kind, 36);
        // The request holds its data through a base type; the cast gives null if the popup was
        // queued with another kind of data.
        auto* data = dynamic_cast<CBXMessageData*>(request.data);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->playerIndex, c.payload) << c.kind;
        EXPECT_EQ(IconPicks().size(), 1u);
        // Empties the queue so that the next headquarters can again expect exactly one request.
        popups_.Clear(0);
        icons_->RemoveIcon(icon.iconId);
    }
    EXPECT_TRUE(g_details.empty());
    Selections();

    Mouse(MWinMsg::LeftDoubleClick, away_.x, away_.y);
    EXPECT_EQ(display_->GetSelectedState(), kAway);
    EXPECT_EQ(Selections(), (std::vector<WPARAM>{static_cast<WPARAM>(kAway)}));
    EXPECT_EQ(g_details, (std::vector<std::pair<int32_t, int32_t>>{{kAway, 0}}));
    const POINT sea = Screen(0.0f, -80.0f);
    Mouse(MWinMsg::LeftDoubleClick, sea.x, sea.y);
    // The earlier state is still selected at this point, so details taken from the selection
    // instead of the click would show up as a second entry.
    EXPECT_EQ(g_details.size(), 1u) << "no details of the state selected before";
    EXPECT_EQ(popups_.GetQueueLength(), 0u);
}

TEST_F(MapMoveTest, TheSelectedIconReachesTheObjectPanel)
{
    // The fixture does not clear this list, so each test that reads it does so first.
    g_objectPanel.clear();
    display_->ShowSelectedIconInfo();
    SelectToken(13, 1);
    display_->ShowSelectedIconInfo();
    // Asking with nothing selected still reaches the panel, with -1, so the panel can drop what it
    // showed before.
    EXPECT_EQ(g_objectPanel, (std::vector<int32_t>{-1, 0x200 + 13}));
}

// The shell's route for an icon picked on the map or chosen by key.
TEST_F(MapMoveTest, TheShellsIconSelectionReachesTheManagerAndTheObjectPanel)
{
    SelectToken(13, 1);
    // Leaves the icon on the map but not selected, so the selection seen below can come only from
    // the shell's call.
    icons_->SelectIcon(-1);
    g_objectPanel.clear();
    EXPECT_EQ(FindSelectedMapIcon(), -1);
    SelectMapIconRecord(*icons_, 0x200 + 13);
    EXPECT_EQ(icons_->GetSelectedIcon(), 0x200 + 13);
    EXPECT_EQ(FindSelectedMapIcon(), 0x200 + 13) << "the campaign's question reaches the manager";
    EXPECT_EQ(g_objectPanel, (std::vector<int32_t>{0x200 + 13}));
}

} // namespace

TEST_F(MapDisplayTest, AnAppearanceBecomesAMapFigureInItsPartysColoursOnACopy)
{
    // The candidate graphic services are registered before any figure is made and withdrawn as the
    // last step of the test.
    RegisterCandidateGraphicServices();
    auto* config = new CCandidateConfig;
    config->AddRef();
    config->SetDisplayName("Runner");
    // All eight slots start with the same colour, so a slot that differs afterwards was
    // recoloured. Read as ARGB, the red part is 0x10, about 0.063 once divided by 255.
    for (int32_t slot = 0; slot < 8; ++slot) config->SetMaterialColor(slot, 0xFF102030u);
    const int32_t kind = 2;
    std::array<float, 4> party{};
    GetWorld()->GetPartyColor(GetWorld()->GetMapObjectGraphicKind(kind), party);

    // Without an appearance no figure is made and null comes back; the caller has to check for it.
    EXPECT_EQ(display_->CreateGameObjectGraphic(kind, nullptr, 1, 4), nullptr);
    ISceneNode* node = display_->CreateGameObjectGraphic(kind, config, 1, 4);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetName(), "GameObjectGraphic_Type2_Config:Runner");
    auto* figure = dynamic_cast<CCandidateGraphic*>(node);
    ASSERT_NE(figure, nullptr);
    EXPECT_TRUE(figure->IsInGame());
    for (int32_t slot : {1, 4}) {
        const D3DXVECTOR4 c = figure->GetMaterialColor(slot);
        // The party's colour may lie outside 0 to 1, so it is clamped before comparing. The
        // tolerance is one step of an 8-bit channel.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR((&c.x)[i], std::clamp(party[i], 0.0f, 1.0f), 1.0f / 255) << slot;
    }
    EXPECT_NEAR(figure->GetMaterialColor(2).x, 0x10 / 255.0f, 1e-4f) << "other slots keep the appearance's colour";
    // Recolouring must happen on a copy: the same appearance can be used again for another kind or
    // party.
    EXPECT_EQ(config->GetMaterialColor(1), 0xFF102030u) << "the appearance itself is left alone";
    node->Release();

    // The world's template of the kind is this display's figure: the display gave the world its
    // maker when it was made, and the world's object manager the makers of its copies.
    EXPECT_EQ(CBXGameObjectManager::GetCopyNodeMaker(), &MapDisplayCreateGameObjectNode);
    EXPECT_EQ(CBXGameObjectManager::GetCopyFigureMaker(), &MapDisplayCreateGameObjectGraphic);
    InstallGameObjectManager();
    classWorld* world = GetWorld();
    world->CreateObjectList();
    world->SetObjectNode(kind, config, 1, 4);
    // The template for the kind is set first, since the new object's figure is made from it. The
    // call returns an id, which is then looked up.
    CBXGameObject* object = world->GetObject(world->CreateMapObject("Runner", kind, 0, nullptr));
    ISceneNode* made = object ? object->GetGraphicNode(true) : nullptr;
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), "GameObjectGraphic_Type2_Config:Runner");
    made->Release();
    // The figure and the object are given back before the list that made them is destroyed.
    object->Release();
    world->DestroyObjectList();
    SetGameObjectManagerFactory(nullptr);

    config->Release();
    UnregisterCandidateGraphicServices();
}
