// The title menu from its shipped pack: its bindings and texts, the milestone buttons enabled one
// by one, Resume, leaving a game-room game before every other button, the action table with its
// popup kinds and hides, the once-per-run multiplayer gate, the cheat flag, the music and camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/PrefsFile.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CMainMenu.h"
#include "game/screens/CSaveLoadWnd.h"
#include "game/screens/CWorldSetupWnd.h"
#include "game/screens/SetupSceneLink.h"
#include "game/shell/GameScreens.h"
#include "game/shell/MilestoneEvents.h"
#include "game/shell/SaveGameManager.h"
#include "platform/steam/SteamApi.h"
#include "support/TempDir.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/game/screens/FrontEndFixture.h"
#include "tests/game/screens/RecordingBridge.h"
#include "tests/game/shell/WindowStandIns.h"
#include "tests/support/TestPaths.h"

using namespace bxtest;
namespace L = WorldSetupLayout;

namespace {

// The engine's calls in order, with the controller's flags as they were at each.
class RecordingEngine : public CMultiplayerEngine {
public:
    BOOL IsConnectedToServer(BOOL) override { return TRUE; }
    BOOL SendGameData(const void*, uint32_t, int, BOOL, int) override { return TRUE; }
    void Shutdown() override {}
    void ProcessPackets() override {}
    BOOL SendEngineMessage(uint8_t, int32_t) override { return TRUE; }
    void DisconnectAll(BOOL) override {}
    void RequestShutdown(BOOL, BOOL notify) override
    {
        classGame* game = GetGame();
        shutdowns.push_back({notify != FALSE, game->IsMultiplayer(), game->IsCampaignRunning()});
        ++RecordingBridge::EngineShutdowns();
    }
    struct ShutdownCall {
        bool notify, multiplayer, campaignRunning;
    };
    std::vector<ShutdownCall> shutdowns;
};

class RecordingPresenter : public ICampaignPresenter {
public:
    void AddTickerMessage(const std::string&) override {}
    void AddNewsItem(CNewsItem*) override {}
    void QueuePopup(int32_t kind, CMessageData* payload) override { QueuePopupWithOption(kind, -1, payload); }
    void QueuePopupWithOption(int32_t kind, int32_t option, CMessageData*) override { kinds.push_back({kind, option}); }
    std::vector<std::pair<int32_t, int32_t>> kinds;
};

std::vector<std::pair<std::string, float>> g_cameras;

class MainMenuTest : public FrontEndFixture {
protected:
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        windowstandins::Reset();
        CMainMenu::ResetMultiplayerGate();
        g_cameras.clear();
        LoadTable("TitleScreenWnd.str");
        contenttest::UseFolders(contentDir().string(), user.str());
        SetCampaignPresenter(&presenter);
        GetSetupSceneLink().setCamera = [](const char* name, float seconds) { g_cameras.push_back({name, seconds}); };
        GetSetupSceneLink().refreshTitle = [] { g_cameras.push_back({"line-up", -1.0f}); };
        InitializeWorld();
        CreateGame();
        GetGame()->Init(nullptr, &engine);
        worldSetup = new CWorldSetupWnd(root_);   // exists, as the shell makes it at start
        menu = new CMainMenu(root_);
        UsePack(menu, "TitleScreenWnd");
    }
    void TearDown() override
    {
        FrontEndFixture::TearDown();
        GetGame()->Shutdown();
        DestroyGame();
        GetWorld()->SetScenario(nullptr);   // the world keeps its own reference
        DeleteWorld();
        GetSetupSceneLink() = SetupSceneLink{};
        SetCampaignPresenter(nullptr);
        SetSaveGameManager(nullptr);   // also after a failed check of a test that set one
        SetRecordingBridge(nullptr);
        contenttest::SetPreferences(nullptr);
    }
    void Open()
    {
        menu->LoadLayout();
        ASSERT_TRUE(menu->IsReady());
        menu->Show();
        ASSERT_TRUE(Shown(menu));
    }
    void Reopen()
    {
        menu->Hide();
        menu->Show();
    }
    void Press(int index) { menu->HandleEvent(menu, MWinMsg::Word(MWinMsg::ButtonClicked, index), 0, 0); }
    bool Enabled(int index) { return menu->GetControl(index) && !menu->GetControl(index)->IsDisabled(); }
    std::string TextOf(int index) { return menu->GetControl(index)->GetText(); }

    TempDir user;
    RecordingEngine engine;
    RecordingPresenter presenter;
    CWorldSetupWnd* worldSetup = nullptr;
    CMainMenu* menu = nullptr;
};

TEST_F(MainMenuTest, BindingsTextsAndVersion)
{
    Open();
    const char* keys[] = {"ResumeGame", "StartNewCampaign", "CampaignMode", "JoinMultiplayerCampaign", "OptionsBtn",
                          "HighScore",  "CreditsBtn",       "LoadSaveBtn",  "MapEditor",               "PrintShopBtn",
                          "QuitBtn"};
    for (int i = 0; i < CMainMenu::kControlCount; ++i) ASSERT_NE(menu->GetControl(i), nullptr) << i;
    for (int i = 0; i <= CMainMenu::kQuit; ++i) EXPECT_EQ(TextOf(i), Text("TitleScreenWnd", keys[i])) << i;
    EXPECT_EQ(TextOf(CMainMenu::kLink), Text("TitleScreenWnd", "WebsiteLink"));
    EXPECT_EQ(TextOf(CMainMenu::kVersion), Text("TitleScreenWnd", "Version") + " 1.00.003");
    EXPECT_FALSE(menu->GetControl(CMainMenu::kLink)->GetFlags() & MWinFlag::PassThrough);
    EXPECT_TRUE(menu->IsInFrameUpdates());
    EXPECT_EQ(std::string(GetGame()->GetCurrentMusic()), "Title_Temp");
    // The view of control 12 waits for the creator's user type: no scene step is taken.
    EXPECT_EQ(dynamic_cast<classEditFieldWin*>(menu->GetControl(CMainMenu::kModelView)), nullptr);
}

TEST_F(MainMenuTest, MilestoneButtonsEnabledOneByOne)
{
    Open();
    struct Step {
        Milestone milestone;
        int button;
    };
    const Step steps[] = {{Milestone::OptionsWindowsCreated, CMainMenu::kOptions},
                          {Milestone::CreditsWindowsCreated, CMainMenu::kCredits},
                          {Milestone::HighScoreWindowsCreated, CMainMenu::kHighScore},
                          {Milestone::SaveLoadWindowsCreated, CMainMenu::kLoadSave},
                          {Milestone::GameWindowsCreated, CMainMenu::kQuit}};
    // A click through the window tree on a dimmed button does nothing; once enabled it acts.
    Click(menu->GetControl(CMainMenu::kOptions));
    EXPECT_TRUE(presenter.kinds.empty());
    std::vector<int> enabled;
    for (const Step& s : steps) {
        for (const Step& t : steps) {
            const bool on = std::find(enabled.begin(), enabled.end(), t.button) != enabled.end();
            EXPECT_EQ(Enabled(t.button), on) << t.button;
            if (!on) {
                EXPECT_TRUE(menu->GetControl(t.button)->IsDimmed()) << t.button;
            }
        }
        SignalMilestone(s.milestone);
        EXPECT_FALSE(Enabled(s.button));   // until the next show or frame on display
        // Alternately a new show and a frame tick of the menu on display.
        if (enabled.size() % 2 == 0) {
            Reopen();
        } else {
            menu->HandleEvent(menu, MWinMsg::Word(MWinMsg::FrameUpdate), 16, 0);
        }
        enabled.push_back(s.button);
        EXPECT_TRUE(Enabled(s.button));
    }
    EXPECT_TRUE(menu->RefreshMilestoneButtons());
    Click(menu->GetControl(CMainMenu::kOptions));
    ASSERT_EQ(presenter.kinds.size(), 1u);
    EXPECT_EQ(presenter.kinds[0].first, 7);
    SetOptionsReturnWindow(nullptr);
}

TEST_F(MainMenuTest, AHiddenMenuLeavesItsButtonsAtFrameTicks)
{
    Open();
    menu->Hide();
    SignalMilestone(Milestone::OptionsWindowsCreated);
    menu->HandleEvent(menu, MWinMsg::Word(MWinMsg::FrameUpdate), 16, 0);
    EXPECT_FALSE(Enabled(CMainMenu::kOptions));
    EXPECT_FALSE(menu->RefreshMilestoneButtons());   // four milestones still wait
    EXPECT_TRUE(Enabled(CMainMenu::kOptions));
}

TEST_F(MainMenuTest, ResumeByTheCampaignInProgress)
{
    Open();
    EXPECT_FALSE(Enabled(CMainMenu::kResume));   // no campaign, no save manager
    EXPECT_TRUE(menu->GetResumePath().empty());
    Press(CMainMenu::kResume);
    EXPECT_TRUE(Shown(menu));
    GetGame()->SetCampaignRunning(1);
    Reopen();
    EXPECT_TRUE(Enabled(CMainMenu::kResume));
    GetWorld()->SetActionMode(3);
    GetGame()->SetMultiplayer(1, 1);
    Press(CMainMenu::kResume);
    EXPECT_FALSE(Shown(menu));
    EXPECT_EQ(GetWorld()->GetActionMode(), 0);
    EXPECT_TRUE(GetGame()->IsMultiplayer());   // Resume leaves no game
    EXPECT_TRUE(engine.shutdowns.empty());

    // A network game still runs after its election; decided, it is not resumed.
    GetWorld()->SetCampaignOver(true);
    Reopen();
    EXPECT_FALSE(Enabled(CMainMenu::kResume));
    Press(CMainMenu::kResume);
    EXPECT_TRUE(Shown(menu));
    GetWorld()->SetCampaignOver(false);
    GetGame()->SetCampaignRunning(0);
}

// Without a campaign the newest saved game is the resume path: Resume loads it and hides the
// menu; a load that fails keeps the menu up.
TEST_F(MainMenuTest, ResumeLoadsTheNewestSave)
{
    TempDir folder;
    const std::string bytes(SaveGameManager::kMinSaveBytes + 16, 'x');   // shorter files are no saves
    const auto older = folder.write("Spring.BX3Save", bytes);
    const auto newer = folder.write("Autumn.BX3Save", bytes);
    std::filesystem::last_write_time(older, std::filesystem::last_write_time(newer) - std::chrono::hours(2));
    SaveGameManager saves;
    saves.SetFolder(folder.str().c_str());
    saves.SetExtension(".BX3Save");
    std::vector<std::string> loads;
    int32_t answer = 0;
    saves.SetLoadCallback([&](const char* path) {
        loads.push_back(path);
        return answer;
    });
    SetSaveGameManager(&saves);
    Open();
    EXPECT_TRUE(Enabled(CMainMenu::kResume));
    EXPECT_NE(menu->GetResumePath().find("Autumn.BX3Save"), std::string::npos);
    Press(CMainMenu::kResume);   // the load fails
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0], menu->GetResumePath());
    EXPECT_TRUE(Shown(menu));
    answer = 1;
    Press(CMainMenu::kResume);
    EXPECT_EQ(loads.size(), 2u);
    EXPECT_FALSE(Shown(menu));
}

// The link (13) opens the web page and the store event (15, no control raises it) the store
// address, both settings of the preferences with our own defaults; only https addresses leave
// the game, and the store event quits as Quit does.
TEST_F(MainMenuTest, WebPageAndStoreAddressesAreSettings)
{
    TempDir folder;
    const std::filesystem::path opened = folder / "opened.txt";
    const auto handler = folder.write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + opened.string() + "\"\n");
    std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    const std::string oldDisplay = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    setenv("PATH", ((folder / "bin").string() + ":" + oldPath).c_str(), 1);
    setenv("DISPLAY", ":99", 1);
    PrefsFile prefs((user.path() / "Prefs.ini").string().c_str(), false);
    contenttest::SetPreferences(&prefs);
    Open();
    const auto openedLines = [&] {
        bx::steam::WaitForUrlHandlers(10000);
        std::vector<std::string> lines;
        std::ifstream in(opened);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    menu->HandleEvent(menu, MWinMsg::Word(0x8036, CMainMenu::kLink), 0, 0);
    GetGame()->SetCampaignRunning(1);
    Press(CMainMenu::kStore);
    EXPECT_FALSE(GetGame()->IsCampaignRunning());   // quit as by Quit
    prefs.WriteString("Links", "Website", "https://news.example.org/");
    prefs.WriteString("Links", "Store", "http://plain.example.org/");
    menu->HandleEvent(menu, MWinMsg::Word(0x8036, CMainMenu::kLink), 0, 0);
    Press(CMainMenu::kStore);
    // The handlers run apart, so their lines may come in any order.
    std::vector<std::string> lines = openedLines();
    std::sort(lines.begin(), lines.end());
    const std::vector<std::string> expected = {"https://news.example.org/", "https://store.ballotrix.example/",
                                               "https://www.ballotrix.example/"};
    EXPECT_EQ(lines, expected);
    setenv("PATH", oldPath.c_str(), 1);
    if (oldDisplay.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", oldDisplay.c_str(), 1);
}

TEST_F(MainMenuTest, EveryOtherButtonLeavesTheGameRoomGameFirstThenActs)
{
    struct Case {
        int button;
        std::vector<int32_t> kinds;
        bool hides;
    };
    const Case cases[] = {
        {CMainMenu::kNewCampaign, {1}, true},  {CMainMenu::kLadder, {2}, true},    {CMainMenu::kOptions, {7}, false},
        {CMainMenu::kHighScore, {9}, false},   {CMainMenu::kCredits, {8}, true},   {CMainMenu::kLoadSave, {10}, true},
        {CMainMenu::kMapEditor, {12}, false},  {CMainMenu::kPrintShop, {11}, true}, {CMainMenu::kMultiplayer, {}, false},
        {CMainMenu::kBackdrop, {}, false},     {CMainMenu::kVersion, {}, false},
    };
    auto* saveLoad = new CSaveLoadWnd(root_);   // made hidden at start, as the shell does
    saveLoad->SetReturnWindow(root_);           // left by an earlier caller
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Reopen();
        presenter.kinds.clear();
        engine.shutdowns.clear();
        GetGame()->SetMultiplayer(1, 1);
        GetGame()->SetNetworkMode(2);
        GetWorld()->SetSetupValue(L::kRandomizeWealth, 1);
        Press(c.button);
        ASSERT_EQ(engine.shutdowns.size(), 1u);
        EXPECT_TRUE(engine.shutdowns[0].notify);
        EXPECT_FALSE(engine.shutdowns[0].multiplayer);   // multiplayer off before the engine goes
        EXPECT_FALSE(engine.shutdowns[0].campaignRunning);
        std::vector<int32_t> kinds;
        for (const auto& [kind, option] : presenter.kinds) kinds.push_back(kind);
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(Shown(menu), !c.hides);
        if (c.button == CMainMenu::kLoadSave) {
            EXPECT_EQ(saveLoad->GetReturnWindow(), menu);   // its closing comes back to the menu
            saveLoad->SetReturnWindow(nullptr);
        }
        if (c.button == CMainMenu::kOptions) {
            EXPECT_EQ(GetOptionsReturnWindow(), menu);   // the options come back to the menu
            SetOptionsReturnWindow(nullptr);
        }
        if (c.button == CMainMenu::kNewCampaign) {
            EXPECT_EQ(GetWorld()->GetSetupValue(L::kRandomizeWealth), 0u);
            EXPECT_EQ(GetGame()->GetNetworkMode(), 0);
        }
    }
    // No bridge: the update gate closes multiplayer for the rest of the run.
    EXPECT_EQ(CMainMenu::GetMultiplayerGate(), 0);
}

TEST_F(MainMenuTest, AGameRoomGameIsQuitOrCancelledOnTheServiceBeforeTheTeardown)
{
    struct Case {
        const char* name;
        int button;
        bool returnWindow, hosting, joined, started;
        int32_t networkMode;
        const char* call;   // the bridge's operation, or none
    };
    // Network mode 3 is a host's game, 2 a joined one.
    const Case cases[] = {
        {"host before the start cancels", CMainMenu::kOptions, true, true, false, false, 3, "CancelGame"},
        {"host after the start reports it incomplete", CMainMenu::kHighScore, true, true, false, true, 3, "PostIncompleteGame"},
        {"a joined guest quits", CMainMenu::kNewCampaign, true, false, true, false, 2, "QuitGame"},
        {"quit button as host", CMainMenu::kQuit, true, true, false, false, 3, "CancelGame"},
        {"no return window: no game room", CMainMenu::kOptions, false, true, false, true, 3, nullptr},
        {"bridge in no game", CMainMenu::kCredits, true, false, false, false, 3, nullptr},
        {"resume leaves nothing", CMainMenu::kResume, true, true, false, true, 3, nullptr},
    };
    RecordingBridge bridge;
    SetRecordingBridge(&bridge);
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reopen();
        RecordingBridge::Calls().clear();
        RecordingBridge::EngineShutdowns() = 0;
        bridge.SetGame(c.hosting, c.joined, c.started);
        GetGame()->SetReturnWindow(c.returnWindow ? root_ : nullptr);
        GetGame()->SetMultiplayer(1, c.networkMode == 3);
        GetGame()->SetNetworkMode(c.networkMode);
        GetGame()->SetCampaignRunning(1);
        Press(c.button);
        if (!c.call) {
            EXPECT_TRUE(RecordingBridge::Calls().empty());
        } else {
            ASSERT_GE(RecordingBridge::Calls().size(), 1u);
            const RecordingBridge::Call& first = RecordingBridge::Calls()[0];
            EXPECT_EQ(first.name, c.call);
            // The service hears first; then the campaign stops, multiplayer goes off, the engine shuts down.
            EXPECT_TRUE(first.campaignRunning);
            EXPECT_TRUE(first.multiplayer);
            EXPECT_EQ(first.engineShutdowns, 0u);
        }
        EXPECT_EQ(RecordingBridge::EngineShutdowns(), c.button == CMainMenu::kResume ? 0u : 1u);
        if (c.button != CMainMenu::kResume) EXPECT_FALSE(GetGame()->IsMultiplayer());
        SetOptionsReturnWindow(nullptr);
    }
    GetGame()->SetReturnWindow(nullptr);
}

// The bridge's update query decides once per run: a required update keeps multiplayer closed even
// when the answer changes; an allowed one resets the bridge's game and opens the login window.
TEST_F(MainMenuTest, TheUpdateGateIsAskedOnceAndKept)
{
    RecordingBridge bridge;
    SetRecordingBridge(&bridge);
    Open();
    for (int32_t required : {1, 0}) {
        SCOPED_TRACE(required);
        CMainMenu::ResetMultiplayerGate();   // a new run
        RecordingBridge::UpdateQueries() = 0;
        RecordingBridge::UpdateRequired() = required;
        for (int press = 0; press < 2; ++press) {
            presenter.kinds.clear();
            bridge.SetGame(false, true, false);   // left over from an earlier game
            Press(CMainMenu::kMultiplayer);
            RecordingBridge::UpdateRequired() = 1 - required;   // changes after the first answer
            if (required) {
                EXPECT_TRUE(presenter.kinds.empty());
                EXPECT_TRUE(bridge.HasJoined());
            } else {
                EXPECT_EQ(presenter.kinds, (std::vector<std::pair<int32_t, int32_t>>{{5, 0}}));   // login, option 0
                EXPECT_FALSE(bridge.HasJoined());   // the bridge's game state was reset
            }
            Reopen();
        }
        EXPECT_EQ(RecordingBridge::UpdateQueries(), 1);
    }
}

TEST_F(MainMenuTest, CheatFlagAndCamera)
{
    GetWorld()->SetCheatUsed(true);
    Open();
    EXPECT_FALSE(Enabled(CMainMenu::kMultiplayer));
    GetWorld()->SetCheatUsed(false);
    Reopen();
    EXPECT_TRUE(Enabled(CMainMenu::kMultiplayer));
    // The camera moves first, then the line-up gets the player's candidate and its push.
    const std::vector<std::pair<std::string, float>> expected = {
        {"Cam_Title", 0.0f}, {"line-up", -1.0f}, {"Cam_Title", 0.5f}, {"line-up", -1.0f}};
    EXPECT_EQ(g_cameras, expected);
    // Frame ticks from the view stop here; other codes are not the menu's.
    EXPECT_EQ(menu->HandleEvent(menu, MWinMsg::Word(MWinMsg::FrameUpdate, CMainMenu::kModelView), 16, 0), 1);
    EXPECT_EQ(menu->HandleEvent(menu, MWinMsg::Word(0x8036, CMainMenu::kVersion), 0, 0), 1);
    EXPECT_EQ(menu->HandleEvent(menu, MWinMsg::Word(MWinMsg::LeftClick, CMainMenu::kQuit), 0, 0), 0);
}

}   // namespace
