// The root window's event rules with a stand-in shell and main screen: the lock (typing into the
// chat entry goes on), controller messages through the root window, the screenshot's file, the
// render switch and the frame-rate key, Escape's chat box and in-game menu, the selected state
// and icon (with the cursor an activist asks for) and the TV appearance of a forum slot.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/SoundManager.h"
#include "engine/ui/CMessageData.h"
#include "game/campaign/AIOpponent.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/content/classCandidateFromFile.h"
#include "game/campaign/classWorld.h"
#include "game/scene/MapIconData.h"
#include "game/screens/CMainWnd.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CPlaceInterviewProcess.h"
#include "game/shell/GameScreens.h"
#include "game/shell/MapIconTarget.h"
#include "game/shell/RootWindowEvents.h"
#include "tests/game/shell/ShellWindowFill.h"
#include "platform/d3d9/D3DXTexture.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/shell/TestMainWindow.h"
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

// The program fills in the shell's table at its start-up; here with the stand-ins above.
const bool g_mainScreenLinked = (shellwindowfill::MainScreen(), true);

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
    int32_t GetSelectedMapIcon() override { return selectedIcon; }
    void SelectMapState(int32_t state) override { selectedStates.push_back(state); }
    int32_t selectedIcon = -1;
    std::vector<int32_t> selectedStates;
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
    [](CMapIconManager&, int32_t id) { return g_icons.icons.erase(id) != 0; },
    [](CMapIconManager&, int32_t owner) {
        for (const auto& [id, icon] : g_icons.icons)
            if (icon.ownerId == owner) return id;
        return -1;
    },
    [](CMapIconManager&) {},
    [](CMapIconManager&, int32_t id) { g_icons.selected.push_back(id); },
    [](CMapIconManager&, int32_t state) {
        for (const auto& [id, icon] : g_icons.icons)
            if (IsInterviewIconType(icon.iconType) && icon.stateIndex == state) return id;
        return -1;
    },
    nullptr,
    nullptr,
    [](CMapIconManager&, int32_t slot) {
        for (const auto& [id, icon] : g_icons.icons)
            if (IsInterviewIconType(icon.iconType) && icon.ownerId == slot) return id;
        return -1;
    },
    [](CMapIconManager&, int32_t state) {
        for (const auto& [id, icon] : g_icons.icons)
            if (IsQuestionMarkIconType(icon.iconType) && icon.stateIndex == state) return id;
        return -1;
    },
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

TEST_F(RootWindowEvents, TheMusicKeysTurnTheMusicFullUpOrOff)
{
    EXPECT_EQ(Event(kKeyPressed, 0x6B), 1);   // no sound system yet: nothing to change
    SoundManager sound;
    ASSERT_EQ(GetSoundManager(), &sound);
    sound.SetMusicVolume(0.3f);
    // The step is larger than the whole range: one press is full volume or silence.
    const struct {
        uint32_t code;
        WPARAM key;
        bool locked;
        float volume;
    } steps[] = {
        {kKeyPressed, 0x6D, false, 0.0f},            // keypad minus
        {kKeyPressed, 0x6B, false, 1.0f},            // keypad plus
        {kKeyPressed, 0x4000 | 0x6D, false, 1.0f},   // with Control it is another key
        {kKeyReleased, 0x6D, false, 1.0f},           // a release changes nothing
        {kKeyPressed, 0x6D, true, 1.0f},             // nor does a locked interface
    };
    for (const auto& step : steps) {
        shell_.locked = step.locked;
        const int32_t answer = Event(step.code, step.key);
        if (step.code == kKeyPressed) EXPECT_EQ(answer, 1);
        EXPECT_FLOAT_EQ(sound.GetMusicVolume(), step.volume) << std::hex << step.key;
    }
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
    EXPECT_FALSE(GetWorld()->IsPresentationSkipped());
}

// Election night locks the user interface while it plays; Escape skips the rest of its show, and
// only while it plays (not while typing into the chat).
TEST_F(RootWindowEvents, EscapeSkipsElectionNightsShow)
{
    classWorld* world = GetWorld();
    world->SetCampaignOver(true);
    shell_.locked = true;
    world->SetElectionRunning(true);
    g_main.chatFocus = true;
    Event(kKeyPressed, 0x100);
    EXPECT_FALSE(world->IsPresentationSkipped());
    g_main.chatFocus = false;
    EXPECT_EQ(Event(kKeyPressed, 'A'), 1);
    EXPECT_FALSE(world->IsPresentationSkipped());
    EXPECT_EQ(Event(kKeyPressed, 0x100), 1);
    EXPECT_TRUE(world->IsPresentationSkipped());
    EXPECT_EQ(popups_.GetQueueLength(), 0u);

    world->SetPresentationSkipped(false);
    world->SetElectionRunning(false);
    Event(kKeyPressed, 0x100);
    EXPECT_FALSE(world->IsPresentationSkipped());
    shell_.locked = false;
    world->SetCampaignOver(false);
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
    // A slot nobody has taken yet is open to the player it is offered to.
    const int32_t open = world->AddForumSlot("Radio", "", -1);
    EXPECT_EQ(Event(kOpenTVShowMessage, 0, open), 1);
    ASSERT_EQ(popups_.GetQueueLength(), 1u);
    EXPECT_EQ(dynamic_cast<CTVShowMsg*>(popups_.GetRequest(0).data)->first, open);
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


// What reaches the main window: game records by identifier, and interview offers.
struct MainWindowLog {
    std::vector<int32_t> records;
    std::vector<std::pair<WPARAM, LPARAM>> offers;
} g_mainLog;

LRESULT CALLBACK LoggingMainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kOpenTVShowMessage) {
        g_mainLog.offers.emplace_back(wParam, lParam);
        return 0;
    }
    if (message != 1524) return DefWindowProcA(window, message, wParam, lParam);
    if (const auto* record = reinterpret_cast<const int32_t*>(lParam)) g_mainLog.records.push_back(record[0]);
    return GetGame()->OnGameMessage(message, wParam, reinterpret_cast<void*>(lParam));
}

TEST_F(RootWindowEvents, AnArrivedTokenMeetsTheInterviewsAndActivistsOfItsState)
{
    EXPECT_EQ(Event(kTokenDroppedMessage, 5), 1);   // no map yet: nothing happens

    g_icons = IconManagerStandIn{};
    g_mainLog = MainWindowLog{};
    SetMapIconOperations(&kIconOperations);
    SetMapIconManager(reinterpret_cast<CMapIconManager*>(g_iconManager));
    classWorld* world = GetWorld();
    auto* map = new TestStateMap();
    for (const char* name : {"Ohio", "Iowa", "Utah", "Texas"}) map->AddState(new TestState(name, 100, 50, 50, 0, 3));
    map->AddIssue(new TestIssue("TAXES", false, 8, 0));   // the computer answers on an issue
    world->SetStateMap(map);
    // Side 0 is the player (the first party), side 1 the computer (the second).
    static classCandidateFromFile defs[2];
    for (int32_t side = 0; side < 2; ++side) {
        defs[side].SetKey(side ? "Computer" : "Human");
        defs[side].SetPoliticalParty(side);
        classPlayer* player = world->CreatePlayer(side, &defs[side], nullptr, nullptr, nullptr, side);
        ASSERT_NE(player, nullptr);
        player->SetParty(side);
    }
    HWND window = CreateTestMainWindow("BxRootWindowMain", LoggingMainWindow);
    GetGame()->Init(window, nullptr);
    GetGame()->UnblockRequests();
    auto pump = [] {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    };
    auto place = [](int32_t id, int32_t type, int32_t state, int32_t owner) {
        GameMessageIcon icon;
        icon.iconId = id;
        icon.iconType = type;
        icon.stateIndex = state;
        icon.ownerId = owner;
        g_icons.icons[id] = icon;
    };
    const int32_t playerSlot = world->AddForumSlot("Town hall", "", -1);
    const int32_t computerSlot = world->AddForumSlot("Talk show", "", -1);
    place(100, 1, 2, 0);                 // the player's candidate token (first party)
    place(101, 0, 3, 1);                 // the computer's
    place(200, 34, 2, playerSlot);       // the player's invitation in Utah
    place(201, 35, 1, computerSlot);     // the computer's in Iowa
    // The invitations' own processes know their icons (slot numbers may own other icons too).
    CPlaceInterviewProcess invitations[] = {{2, playerSlot, 0}, {1, computerSlot, 1}};
    invitations[0].AdoptIcon(200);
    invitations[1].AdoptIcon(201);

    // The computer opponent sees the invitations through the map it was given: each state's, and
    // whose (a slot nobody attended is the invited side's).
    const auto& interviewIcon = GetAIMapView().interviewIcon;
    ASSERT_TRUE(interviewIcon);
    struct Seen { int32_t state; bool found; int32_t owner; };
    for (const Seen& seen : {Seen{2, true, 0}, Seen{1, true, 1}, Seen{0, false, -1}, Seen{-1, false, -1}}) {
        int32_t owner = 7;
        EXPECT_EQ(interviewIcon(seen.state, owner), seen.found) << seen.state;
        EXPECT_EQ(owner, seen.owner) << seen.state;
    }

    // The player's candidate reaches its invitation: it is offered, the token and Utah selected.
    EXPECT_EQ(Event(kTokenDroppedMessage, 100), 1);
    pump();
    EXPECT_EQ(g_mainLog.offers, (std::vector<std::pair<WPARAM, LPARAM>>{{0, playerSlot}}));
    EXPECT_EQ(g_icons.selected, std::vector<int32_t>{100});
    EXPECT_EQ(shell_.selectedStates, std::vector<int32_t>{2});
    // Another's invitation is not offered, and a selection stays as it is.
    g_icons.icons[100].stateIndex = 1;
    shell_.selectedIcon = 7;
    EXPECT_EQ(Event(kTokenDroppedMessage, 100), 1);
    pump();
    EXPECT_EQ(g_mainLog.offers.size(), 1u);
    EXPECT_EQ(g_icons.selected.size(), 1u);
    EXPECT_EQ(shell_.selectedStates, (std::vector<int32_t>{2, 1}));

    // The computer's candidate at the player's invitation leaves it; at its own it answers there
    // and the invitation leaves the map.
    g_icons.icons[101].stateIndex = 2;
    EXPECT_EQ(Event(kTokenDroppedMessage, 101), 1);
    pump();
    EXPECT_EQ(world->GetForumSlot(playerSlot)->owner, -1);
    EXPECT_TRUE(g_mainLog.records.empty());
    g_icons.icons[101].stateIndex = 1;
    world->GetPlayerCandidate(1)->SetCurrentState(1);
    const float before = world->GetClassState(0)->GetPlayerStateValue(1);
    EXPECT_EQ(Event(kTokenDroppedMessage, 101), 1);
    pump();
    EXPECT_EQ(world->GetForumSlot(computerSlot)->owner, 1);
    EXPECT_GT(world->GetClassState(0)->GetPlayerStateValue(1), before);
    EXPECT_EQ(g_icons.icons.count(201), 0u);
    EXPECT_EQ(g_mainLog.offers.size(), 1u);
    int32_t owner = 7;
    EXPECT_FALSE(interviewIcon(1, owner));   // taken: gone for the opponent too
    world->GetForumSlot(playerSlot)->owner = 1;
    EXPECT_TRUE(interviewIcon(2, owner));    // an attended slot is its attendee's
    EXPECT_EQ(owner, 1);
    world->GetForumSlot(playerSlot)->owner = -1;

    // A candidate claims the street activist waiting in its state; an activist's figure landing
    // plants nothing (its move record did, on both machines).
    const int32_t street = (3 << 16) | 0x300, heckler = 502;
    ASSERT_NE(world->HireActivist(3, 3, street), nullptr);
    place(300, 38, 3, street);
    // The opponent sees the marker but not what it hides, lacking an office there.
    const auto& questionMark = GetAIMapView().questionMarkStatus;
    ASSERT_TRUE(questionMark);
    EXPECT_EQ(questionMark(3, 1), 2);
    EXPECT_EQ(questionMark(2, 1), -1);
    g_icons.icons[101].stateIndex = 3;
    g_mainLog.records.clear();
    EXPECT_EQ(Event(kTokenDroppedMessage, 101), 1);
    pump();
    ASSERT_FALSE(g_mainLog.records.empty());
    EXPECT_EQ(world->FindActivist(street)->GetOwner(), 1);
    ASSERT_NE(world->HireActivist(0, 5, heckler), nullptr);
    ASSERT_TRUE(world->FindActivist(heckler)->NeedsDrop());
    place(400, 39 + 5, 0, heckler);
    EXPECT_EQ(Event(kTokenDroppedMessage, 400), 1);
    EXPECT_FALSE(world->FindActivist(heckler)->IsDropped());
    EXPECT_EQ(Event(kTokenDroppedMessage, 999), 1);   // an icon that is gone

    pump();
    GetGame()->Shutdown();
    DestroyWindow(window);
    SetMapIconManager(nullptr);
    SetMapIconOperations(nullptr);
    world->ResetCampaign();
    world->SetStateMap(nullptr);
}

} // namespace
