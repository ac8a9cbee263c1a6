// The root window's event rules with a stand-in shell and main screen: the lock (typing into the
// chat entry goes on), controller messages through the root window, the screenshot's file, the
// render switch and the frame-rate key, Escape's chat box and in-game menu, the selected state
// and icon (with the cursor an activist asks for) and the TV appearance of a forum slot.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/ui/CMessageData.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/scene/MapIconData.h"
#include "game/screens/CMainWnd.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameScreens.h"
#include "game/shell/MapIconTarget.h"
#include "game/shell/RootWindowEvents.h"
#include "platform/d3d9/D3DXTexture.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/support/TempDir.h"

using namespace bxtest;

namespace {

struct MainScreenStandIn {
    bool exists = true;
    bool shown = true;
    bool chatHidden = true;
    bool chatFocus = false;
    std::vector<int32_t> chatToggles;
    std::vector<int32_t> statePanels;
    int32_t shows = 0;
    std::vector<uint32_t> events;
} g_main;

// The screen itself is never built here: the stand-ins below answer for its operations and
// touch none of its members, so a place of its size is all they are called on.
alignas(CMainWnd) unsigned char g_mainWindow[sizeof(CMainWnd)];

} // namespace

bool CMainWnd::IsShown() const { return g_main.shown; }
int32_t CMainWnd::SetMapMode(uint32_t) { return 0; }
void CMainWnd::SetMapViewButton(uint32_t) {}
int32_t CMainWnd::GetSelectedState() const { return -1; }
void CMainWnd::ToggleChatBox(int32_t balloon) { g_main.chatToggles.push_back(balloon); }
bool CMainWnd::IsChatBoxHidden() const { return g_main.chatHidden; }
bool CMainWnd::HasChatEntryFocus() const { return g_main.chatFocus; }
intptr_t CMainWnd::SendEvent(uint32_t eventWord, uintptr_t, intptr_t)
{
    g_main.events.push_back(eventWord >> 16);
    return 0;
}
void CMainWnd::UpdateSelectedStatePanel(int32_t state) { g_main.statePanels.push_back(state); }
void CMainWnd::Show() { ++g_main.shows; }
CMainWnd* FindMainWnd() { return g_main.exists ? reinterpret_cast<CMainWnd*>(g_mainWindow) : nullptr; }

// The in-game screens' popup table is not under test: nothing opens.
void CBXPopupManager::ShowRequest(int32_t) {}

namespace {

class StandInShell : public IRootWindowShell {
public:
    bool IsUserInterfaceLocked() override { return locked; }
    uint16_t GetModifierWord() override { return 0; }
    void ToggleFrameRateDisplay() override { ++frameRateToggles; }
    std::string GetUserFolder() override { return folder; }
    std::string GetTitle() override { return "Ballotrix"; }
    int32_t GetScreenShotFormat() override { return format; }
    bool TakeScreenShot(const std::string& path, int32_t imageFileFormat) override
    {
        shots.push_back(path);
        shotFormats.push_back(imageFileFormat);
        return true;
    }
    void SetCursorImage(const char* name) override { cursors.push_back(name); }
    bool locked = false;
    int32_t frameRateToggles = 0;
    int32_t format = 3;
    std::string folder;
    std::vector<std::string> shots;
    std::vector<int32_t> shotFormats;
    std::vector<std::string> cursors;
};

// The map's icon manager as the map display installs it: records to look up, selections kept.
struct IconManagerStandIn {
    std::map<int32_t, GameMessageIcon> icons;
    std::vector<int32_t> selected;
} g_icons;

const MapIconOperations kIconOperations = {
    [](CMapIconManager&, const GameMessageIcon&) { return false; },
    [](CMapIconManager&, int32_t id, GameMessageIcon& out) {
        auto found = g_icons.icons.find(id);
        if (found == g_icons.icons.end()) return false;
        out = found->second;
        return true;
    },
    [](CMapIconManager&, int32_t) { return false; },
    [](CMapIconManager&, int32_t) { return -1; },
    [](CMapIconManager&) {},
    [](CMapIconManager&, int32_t id) { g_icons.selected.push_back(id); },
};
// Only its address is handed round: the operations above never look inside.
alignas(8) unsigned char g_iconManager[64];

constexpr uint32_t kMouseDown = 0x8006;
constexpr uint32_t kCharacter = 0x8022;
constexpr uint32_t kKeyReleased = 0x8032;
constexpr uint32_t kKeyPressed = 0x8033;

class RootWindowEvents : public WindowFixture {
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        g_main = MainScreenStandIn{};
        shell_.folder = temp_.str();
        SetRootWindowShell(&shell_);
        SetPopupManager(&popups_);
        InitializeWorld();
        CreateGame();
        root_->SetCallback(RootWindowEvent);
        focus_ = Make(root_, "entry", 10, 10, 100, 20);
    }
    void TearDown() override
    {
        MWin::KillFocus();
        DestroyGame();
        DeleteWorld();
        SetPopupManager(nullptr);
        SetRootWindowShell(nullptr);
        WindowFixture::TearDown();
    }
    int32_t Event(uint32_t code, WPARAM first = 0, LPARAM second = 0)
    {
        return RootWindowEvent(root_, MWinMsg::Word(code), first, second);
    }
    size_t FocusEvents(uint32_t code) const { return MessageLog::Get().Of(code).size(); }

    TempDir temp_;
    StandInShell shell_;
    CBXPopupManager popups_;
    MWin* focus_ = nullptr;
};

TEST_F(RootWindowEvents, LockedInputIsConsumedButTypingIntoTheChatGoesOn)
{
    shell_.locked = true;
    MWin::SetFocus(focus_);
    MessageLog::Get().Clear();
    EXPECT_EQ(Event(kMouseDown), 1);
    EXPECT_EQ(Event(kKeyPressed, 'A'), 1);
    EXPECT_EQ(Event(kKeyReleased, 'A'), 1);
    EXPECT_EQ(Event(kCharacter, 'a'), 1);
    EXPECT_EQ(FocusEvents(kKeyPressed) + FocusEvents(kCharacter), 0u);

    g_main.chatFocus = true;   // the entry is the chat's
    EXPECT_EQ(Event(kCharacter, 'a'), 1);
    EXPECT_EQ(FocusEvents(kCharacter), 1u);

    shell_.locked = false;
    g_main.chatFocus = false;
    EXPECT_EQ(Event(kCharacter, 'b'), 1);
    EXPECT_EQ(FocusEvents(kCharacter), 2u);
    focus_->Hide(1);   // a hidden focus window loses the focus instead
    EXPECT_EQ(Event(kCharacter, 'c'), 1);
    EXPECT_EQ(FocusEvents(kCharacter), 2u);
    EXPECT_EQ(MWin::GetFocus(), nullptr);
}

TEST_F(RootWindowEvents, ControllerMessagesReachTheGameThroughTheRootWindow)
{
    // 1532 without the controller's command word is answered by the game and changes nothing.
    EXPECT_EQ(MWin::RouteInputMessage(root_, MWinMsg::Word(1532), 0, 0), 1);
    EXPECT_EQ(Event(1540), 0);   // not the game's: nobody consumes it
}

TEST_F(RootWindowEvents, PrintScreenSavesIntoTheScreenShotsFolder)
{
    const struct {
        int32_t format;
        const char* extension;
        int32_t imageFormat;
    } cases[] = {{0, "jpg", D3DXIFF_JPG}, {1, "bmp", D3DXIFF_BMP}, {2, "tga", D3DXIFF_TGA},
                 {3, "png", D3DXIFF_PNG}, {4, "dib", D3DXIFF_DIB}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        shell_.format = c.format;
        shell_.shots.clear();
        shell_.shotFormats.clear();
        const auto before = static_cast<int64_t>(std::time(nullptr));
        EXPECT_EQ(Event(kKeyReleased, 0x2C), 1);
        const auto after = static_cast<int64_t>(std::time(nullptr));
        ASSERT_EQ(shell_.shots.size(), 1u);
        EXPECT_EQ(shell_.shotFormats[0], c.imageFormat);
        const std::string& path = shell_.shots[0];
        const std::string prefix = temp_.str() + "\\ScreenShots\\Ballotrix_";
        ASSERT_EQ(path.rfind(prefix, 0), 0u) << path;
        const std::string rest = path.substr(prefix.size());
        const size_t dot = rest.find('.');
        ASSERT_NE(dot, std::string::npos);
        const int64_t seconds = std::stoll(rest.substr(0, dot));
        EXPECT_GE(seconds, before);
        EXPECT_LE(seconds, after);
        EXPECT_EQ(rest.substr(dot + 1), c.extension);
    }
    EXPECT_TRUE(std::filesystem::is_directory(temp_ / "ScreenShots"));
    shell_.format = 9;   // no file format: nothing saved
    shell_.shots.clear();
    EXPECT_EQ(Event(kKeyReleased, 0x2C), 1);
    EXPECT_TRUE(shell_.shots.empty());
    EXPECT_EQ(ScreenShotPath("U", "T", 5, 9), "U\\ScreenShots\\T_5.");
}

TEST_F(RootWindowEvents, HotKeysRenderSwitchAndFrameRate)
{
    const int32_t before = GetRenderSwitch();
    EXPECT_EQ(Event(kKeyReleased, 0x4057), 1);
    EXPECT_NE(GetRenderSwitch(), before);
    EXPECT_EQ(Event(kKeyReleased, 0x4057), 1);
    EXPECT_EQ(GetRenderSwitch(), before);
    EXPECT_EQ(Event(kKeyReleased, 'Q'), 0);   // nobody took it and no key map binds it

    EXPECT_EQ(Event(kKeyPressed, 0x4006), 1);
    EXPECT_EQ(shell_.frameRateToggles, 1);
    shell_.locked = true;
    EXPECT_EQ(Event(kKeyPressed, 0x4006), 1);
    EXPECT_EQ(shell_.frameRateToggles, 1);
}

TEST_F(RootWindowEvents, EscapeClosesTheChatThenOpensTheMenuButNotAfterTheElection)
{
    // The options were last opened from the title menu.
    SetOptionsReturnWindow(focus_);
    g_main.chatHidden = false;
    EXPECT_EQ(Event(kKeyPressed, 0x100), 1);
    EXPECT_EQ(g_main.chatToggles, (std::vector<int32_t>{1}));
    EXPECT_EQ(popups_.GetQueueLength(), 0u);
    EXPECT_EQ(GetOptionsReturnWindow(), focus_);
    g_main.chatHidden = true;
    Event(kKeyReleased, 0x100);   // a release opens nothing
    EXPECT_EQ(popups_.GetQueueLength(), 0u);
    EXPECT_EQ(Event(kKeyPressed, 0x100), 1);
    ASSERT_EQ(popups_.GetQueueLength(), 1u);
    EXPECT_EQ(popups_.GetRequest(0).kind, 7);
    EXPECT_EQ(GetOptionsReturnWindow(), nullptr) << "the in-game menu returns to the game";

    GetWorld()->SetCampaignOver(true);
    EXPECT_EQ(Event(kKeyPressed, 0x100), 1);
    EXPECT_EQ(popups_.GetQueueLength(), 1u);
    EXPECT_EQ(g_main.chatToggles.size(), 1u);
}

TEST_F(RootWindowEvents, SelectedStateAndTheTVAppearanceOfAForumSlot)
{
    EXPECT_EQ(Event(kStateSelectedMessage, 4), 1);
    EXPECT_EQ(g_main.statePanels, (std::vector<int32_t>{4}));
    EXPECT_EQ(g_main.shows, 1);

    classWorld* world = GetWorld();
    const int32_t ours = world->AddForumSlot("Town hall", "", 0);
    const int32_t theirs = world->AddForumSlot("Talk show", "", 1);
    EXPECT_EQ(Event(kOpenTVShowMessage, 0, theirs), 1);
    EXPECT_EQ(Event(kOpenTVShowMessage, 0, 99), 1);
    EXPECT_EQ(popups_.GetQueueLength(), 0u);
    EXPECT_EQ(Event(kOpenTVShowMessage, 0, ours), 1);
    ASSERT_EQ(popups_.GetQueueLength(), 1u);
    const PopupRequest& request = popups_.GetRequest(0);
    EXPECT_EQ(request.kind, 21);
    auto* show = dynamic_cast<CTVShowMsg*>(request.data);
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->first, ours);
    EXPECT_EQ(show->item, nullptr);
    popups_.Clear(0);
}

TEST_F(RootWindowEvents, APickedIconIsSelectedAndAnActivistToPlaceTakesTheDropCursor)
{
    EXPECT_EQ(Event(kIconSelectedMessage, 5), 1);   // no map yet: nothing to select
    EXPECT_TRUE(shell_.cursors.empty());

    g_icons = IconManagerStandIn{};
    SetMapIconOperations(&kIconOperations);
    SetMapIconManager(reinterpret_cast<CMapIconManager*>(g_iconManager));
    classWorld* world = GetWorld();
    auto* map = new TestStateMap();
    for (const char* name : {"Ohio", "Iowa", "Utah", "Texas"}) map->AddState(new TestState(name, 100, 50, 50, 0, 3));
    world->SetStateMap(map);
    const int32_t heckler = 501, kook = 502, placed = 503;   // a heckler must be dropped, a kook never
    ASSERT_NE(world->HireActivist(3, 5, heckler), nullptr);
    ASSERT_NE(world->HireActivist(3, 6, kook), nullptr);
    ASSERT_NE(world->HireActivist(3, 5, placed), nullptr);
    world->FindActivist(placed)->SetDropped(true);

    const struct {
        int32_t iconId;
        int32_t iconType;   // -1: the map has no such icon
        int32_t owner;
        const char* cursor;
    } cases[] = {
        {10, 0, 1, "Arrow.png"},               // a candidate
        {11, 39 + 5, heckler, "DropActivist.png"},
        {12, 62 + 5, heckler, "DropActivist.png"},   // the other party's kinds
        {13, 39 + 5, placed, "Arrow.png"},
        {14, 39 + 6, kook, "Arrow.png"},
        {15, 39 + 5, 999, "Arrow.png"},        // the activist is gone
        {16, -1, 0, "Arrow.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iconId);
        if (c.iconType >= 0) {
            GameMessageIcon icon;
            icon.iconId = c.iconId;
            icon.iconType = c.iconType;
            icon.ownerId = c.owner;
            g_icons.icons[c.iconId] = icon;
        }
        shell_.cursors.clear();
        g_icons.selected.clear();
        EXPECT_EQ(MWin::RouteInputMessage(root_, MWinMsg::Word(kIconSelectedMessage), c.iconId, 0), 1);
        EXPECT_EQ(g_icons.selected, (std::vector<int32_t>{c.iconId}));
        EXPECT_EQ(shell_.cursors, (std::vector<std::string>{c.cursor}));
    }
    SetMapIconManager(nullptr);
    SetMapIconOperations(nullptr);
    world->ResetCampaign();
    world->SetStateMap(nullptr);
}

} // namespace
