// The game-flow processes: what they wait for, what they hand over and in which order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MersenneTwister.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/SaveGameHooks.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateManager.h"
#include "game/screens/CMessageBoxData.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/classCandidateFromFile.h"
#include "engine/scene/CCamera.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/SaveGameStream.h"
#include "game/shell/CElectionTintProcess.h"
#include "game/shell/CInterviewProcess.h"
#include "game/shell/CPlaceInterviewProcess.h"
#include "game/shell/CPoliticalActivistProcess.h"
#include "game/shell/SavedProcesses.h"
#include "game/shell/CKenBurnsEffectProcess.h"
#include "game/shell/CLockUIProcess.h"
#include "game/shell/CRestoreGameProcess.h"
#include "game/shell/CStartGameProcess.h"
#include "game/shell/CStartGameWaitProcess.h"
#include "game/shell/CTriggerEventProcess.h"
#include "game/shell/CTurnIncrementProcess.h"
#include "game/shell/CompletionEvents.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameMessages.h"
#include "game/shell/SaveGameManager.h"
#include "game/shell/ShellSaveGames.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CBXPopupManager.h"
#include "engine/ui/CMessageData.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Random.h"
#include "platform/win32/Synch.h"
#include "platform/win32/Windows.h"
#include "tests/game/campaign/FlowSyntheticMap.h"
#include "tests/game/shell/TestMainWindow.h"
#include "tests/support/TempDir.h"

// No popup window opens in these tests: requests stay queued where the test reads them.
void CBXPopupManager::ShowRequest(int32_t) {}

namespace {

// Stands in for the screens and windows around the game flow. Actions push a short name onto
// calls, so a test can compare what happened and in which order. Questions such as the readiness
// of a window are answered from the public fields and leave no trace in calls, so a test can
// change an answer between two updates.
class RecordingServices : public IGameFlowServices {
public:
    bool AreGameWindowsCreated() override { return windows; }
    void ScheduleInterviews() override { calls.push_back("interviews"); }
    void PlanRandomEvents() override { calls.push_back("events"); }
    Readiness MainWindowState() override { return mainWindow; }
    void HideMainWindowAndClearEffects() override { calls.push_back("hide"); }
    Readiness MapDisplayState() override { return map; }
    void ReportStartToOnlineService() override { calls.push_back("online"); }
    void MarkTopLevelWindows() override { calls.push_back("mark"); }
    void ClearInterviewWindowPending() override { calls.push_back("interviewWindow"); }
    void ClearTurnSuspension() override { calls.push_back("suspension"); }
    void SetWorldActionMode(int32_t mode) override { calls.push_back("mode" + std::to_string(mode)); }
    void ShowTutorialTip(int32_t tip) override { calls.push_back("tip" + std::to_string(tip)); }
    void HideLoadingWindow() override { calls.push_back("hideLoading"); }
    void HideSetupScreens() override { calls.push_back("hideSetup"); }
    void ResetMainWindowPanels() override { calls.push_back("panels"); }
    // The name is recorded before anything is restored, so calls made by the real restore come
    // after it in the list. Without restoreForReal the answer is true and nothing is loaded. The
    // leading :: is needed because this member hides the shell's function of the same name.
    bool StartRestoredGame(const std::string& name) override
    {
        calls.push_back("restore:" + name);
        return !restoreForReal || ::StartRestoredGame(name.c_str());
    }
    void SetUserInterfaceLock(bool on) override { locked = on; }
    bool IsPresentationSkipped() override { return skipped; }

    bool windows = false;
    bool skipped = false;
    bool restoreForReal = false;   // the shell's own restore instead of the record alone
    Readiness mainWindow = Readiness::Missing;
    Readiness map = Readiness::Missing;
    bool locked = false;
    std::vector<std::string> calls;
};

// Collects what the campaign would show the player. News items handed over are owned here and
// deleted with the recorder, so tests may read them but must not delete them. Of a popup only its
// kind is kept, in the order of the requests.
class PopupRecorder : public ICampaignPresenter {
public:
    ~PopupRecorder() override
    {
        for (CNewsItem* n : news) delete n;
    }
    void AddTickerMessage(const std::string& text) override { ticker.push_back(text); }
    void AddNewsItem(CNewsItem* item) override { news.push_back(item); }
    void QueuePopup(int32_t kind, CMessageData*) override
    {
        popups.push_back(kind);
    }
    std::vector<CNewsItem*> news;
    std::vector<int32_t> popups;
    std::vector<std::string> ticker;
};

// The first byte of each game-message record that reached the test window. It is global because a
// window procedure has no fixture to write into, and SetUp therefore empties it for every test.
std::vector<int32_t> g_posted;

// Plays the main window's part: game messages go on to the game, and other messages get the
// system's default handling. The byte is noted before the game is given the record, so nothing
// here reads the record after that call. A null record is not noted but is still passed on.
LRESULT CALLBACK FlowWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kGameMessageWindowMessage) return DefWindowProcA(window, message, wParam, lParam);
    auto* record = reinterpret_cast<uint8_t*>(lParam);
    if (record) g_posted.push_back(record[0]);
    return GetGame()->OnGameMessage(message, wParam, record);
}

// Gives each test a fresh world, game, window and process manager, with the recorders installed in
// place of the real services and presenter. Those two and the manager are members, so the global
// pointers to them must be taken back before the fixture goes.
class GameFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The candidate creator's own installation, as at the program's start: the looks the
        // world gives its candidates.
        InstallCandidateCreators();
        InitializeWorld();
        CreateGame();
        world = GetWorld();
        game = GetGame();
        world->ResetCampaign();
        SetGameFlowServices(&services);
        SetCampaignPresenter(&presenter);
        // The window comes after the game because its procedure calls GetGame() for every game
        // message. The game in turn needs the window handle in Init, as that is where its messages
        // are posted. There is no multiplayer engine, hence the null second argument.
        window = bxtest::CreateTestMainWindow("BxGameFlowWindow", FlowWindowProc);
        game->Init(window, nullptr);
        g_posted.clear();
    }
    // The queue is emptied first, while the window, the game and the processes that messages may
    // concern still exist. Processes and the turn clock go next, then the game and its window. The
    // presenter and services are unhooked before the world is reset, and the state map and
    // candidate list are dropped last.
    void TearDown() override
    {
        Pump();
        manager.RemoveAll(true);
        ReleaseTurnIncrementProcess(&manager);
        game->SetCampaignRunning(0);
        game->Shutdown();
        DestroyWindow(window);
        SetCampaignPresenter(nullptr);
        SetGameFlowServices(nullptr);
        world->ResetCampaign();
        world->SetStateMap(nullptr);
        CCandidateFileList::Destroy();
    }
    // PeekMessageA returns at once when the queue is empty, so the loop ends instead of blocking
    // as GetMessageA would. Messages posted by a handler while the loop runs are dispatched as
    // well.
    static void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    // Besides returning the bytes of a new game's set-up, this changes the world: it creates the
    // candidate list with LEFT and RIGHT and installs a synthetic map. It must therefore run
    // before a start process is updated, and a test that calls it again has to clear list and map
    // in between.
    std::vector<uint8_t> SetupRecord(uint32_t speed, uint32_t difficulty)
    {
        CCandidateFileList::Create();
        world->SetStateMap(new SyntheticUsaMap());
        for (const char* key : {"LEFT", "RIGHT"}) {
            auto* c = new classCandidateFromFile();
            // The local reference covers the filling and the registration and is given back at the
            // end of the pass.
            c->AddRef();
            c->SetKey(key);
            // The party follows from the first letter of the key: LEFT gets 0 and RIGHT gets 1,
            // the same numbers as their sides in the record below.
            c->SetPoliticalParty(key[0] == 'R' ? 1 : 0);
            c->SetMoney(3000);
            c->SetStamina(6);
            CCandidateFileList::Get()->Register(c);
            c->Release();
        }
        std::vector<uint8_t> r(WorldSetupLayout::kSize, 0);
        // Writes a 32-bit value with its lowest byte first, whatever the machine's own order. The
        // week length 60000 is 0xEA60 and becomes the bytes 60 EA 00 00 in hexadecimal.
        auto put = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        put(WorldSetupLayout::kSeed, 7);
        put(WorldSetupLayout::kCampaignLength, 1);
        put(WorldSetupLayout::kGameSpeed, speed);
        put(WorldSetupLayout::kDifficulty, difficulty);
        put(WorldSetupLayout::kWeekLength, 60000);
        const char* names[2] = {"LEFT", "RIGHT"};
        for (int side = 0; side < 2; ++side) {
            const size_t block = WorldSetupLayout::kCandidateBlock[side];
            // The name is copied without its terminator. The record was filled with zeros, so the
            // byte after the name already ends it. The name must match a key registered above, or
            // the start would look for a candidate the list does not hold.
            std::memcpy(r.data() + block + 360, names[side], std::strlen(names[side]));
            put(block + 660, static_cast<uint32_t>(side ? 40 : 3));
            put(block + 664, static_cast<uint32_t>(-1));
        }
        return r;
    }

    classWorld* world = nullptr;
    classGame* game = nullptr;
    HWND window = nullptr;
    CProcessManager manager;
    RecordingServices services;
    PopupRecorder presenter;
};

TEST_F(GameFlow, StartWaitHoldsUntilWindowsAndBothSidesAreReady)
{
    auto* wait = new CStartGameWaitProcess();
    manager.Attach(SmartPtr<CProcess>(wait));
    struct Step {
        bool windows;
        bool candidate, opponent;
        bool started;
    };
    // One process goes through all four rows, so a row also shows that the earlier refusals left
    // it able to start. The first row lacks the windows, the second the opponent's information and
    // the third the candidate's, which means that each condition is seen to hold the start back on
    // its own.
    for (const Step& s : {Step{false, true, true, false}, Step{true, true, false, false}, Step{true, false, true, false},
                          Step{true, true, true, true}}) {
        services.windows = s.windows;
        game->SetCandidateInfoReceived(s.candidate);
        game->SetOpponentInfoReceived(s.opponent);
        manager.UpdateProcesses(16);
        EXPECT_EQ(wait->HasStarted(), s.started);
    }
    // The start message is posted, not sent, so it reaches the window procedure only when the
    // queue is pumped. One record and one pair of calls after four updates show that the waiting
    // rows did none of the work early.
    Pump();
    EXPECT_EQ(services.calls, (std::vector<std::string>{"interviews", "events"}));
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0], GAMEMSG_STARTGAME);
    // A finished process stays in the list until a later update clears it out, so the count is
    // checked after one more.
    manager.UpdateProcesses(16);
    EXPECT_EQ(manager.GetProcessCount(), 0u);
}

TEST_F(GameFlow, StartWaitsForTheMainWindowThenTheMapAndStartsTheCampaign)
{
    const std::vector<uint8_t> record = SetupRecord(0, 3);
    CTurnIncrementProcess* clock = InstallTurnIncrementProcess(game, &manager);
    auto* start = new CStartGameProcess(record.data(), record.size());
    manager.Attach(SmartPtr<CProcess>(start));
    game->BlockRequests();   // as a new game's preparation leaves it
    using R = IGameFlowServices::Readiness;
    struct Step {
        R window, map;
        bool started;
    };
    // The third row is the important one: the main window is ready but the map still loads, and
    // the start must hold. The second row has the map ready before the window, which must not be
    // enough either.
    for (const Step& s : {Step{R::Missing, R::Missing, false}, Step{R::Loading, R::Ready, false},
                          Step{R::Ready, R::Loading, false}, Step{R::Ready, R::Ready, true}}) {
        services.mainWindow = s.window;
        services.map = s.map;
        manager.UpdateProcesses(16);
        EXPECT_EQ(start->HasStarted(), s.started);
        // The player's requests are refused until the campaign runs (a single player's too).
        EXPECT_EQ(game->AreRequestsBlocked(), !s.started);
    }
    EXPECT_EQ(world->GetLastWeek(), 41u);
    EXPECT_NE(world->GetPlayer(0), nullptr);
    // The record asks for speed 0 and a week of 60000, and the clock installed before the start
    // must have taken both over. The clock has to exist by then, because the start sets it up and
    // activates it.
    EXPECT_TRUE(clock->IsTurnBased());
    EXPECT_EQ(clock->GetWeekLength(), 60000);
    EXPECT_TRUE(clock->IsActive());
    // Difficulty 3, single player, no help option: the "Election Begins" news and its TV show,
    // then the help pad.
    ASSERT_EQ(presenter.news.size(), 1u);
    EXPECT_EQ(presenter.news[0]->GetCaption(), "Election Begins");
    EXPECT_EQ(presenter.popups, (std::vector<int32_t>{21, 23}));
    // The two "hide" entries match the two updates in which the main window was ready, the third
    // and fourth rows; the rest belongs to the start itself. "online" is absent as this is a
    // single-player game, and "hideLoading" is not there yet because it comes with the next
    // update.
    const std::vector<std::string> expect = {"hide", "hide", "mark", "interviewWindow", "suspension", "mode0", "tip-1"};
    EXPECT_EQ(services.calls, expect);
    manager.UpdateProcesses(16);    // the dead start leaves the list and hides the loading window
    EXPECT_EQ(services.calls.back(), "hideLoading");
}

TEST_F(GameFlow, NetworkStartRunsTurnBasedOnlyAtSpeedZero)
{
    // Both speeds run in one fixture, so the end of the loop body undoes what a pass built:
    // processes, clock, campaign, map and candidate list. Without it the second pass would
    // register its candidates and install its clock on top of the first one's.
    for (uint32_t speed : {0u, 2u}) {
        const std::vector<uint8_t> record = SetupRecord(speed, 5);
        CTurnIncrementProcess* clock = InstallTurnIncrementProcess(game, &manager);
        game->SetMultiplayer(1, 0);
        services.mainWindow = services.map = IGameFlowServices::Readiness::Ready;
        // Emptied so that index 1 below counts from this pass's start. Window and map are ready
        // from the first update, so one hide comes first and the report to the online service
        // second.
        services.calls.clear();
        manager.Attach(SmartPtr<CProcess>(new CStartGameProcess(record.data(), record.size())));
        manager.UpdateProcesses(16);
        EXPECT_EQ(clock->IsTurnBased(), speed == 0) << speed;
        EXPECT_EQ(services.calls[1], "online");    // a guest reports the start
        // The dead start leaves the list and hides the loading screen, though the start may
        // have run before that screen was shown.
        manager.UpdateProcesses(16);
        EXPECT_EQ(services.calls.back(), "hideLoading") << speed;
        game->SetMultiplayer(0, 0);
        manager.RemoveAll(true);
        ReleaseTurnIncrementProcess(&manager);
        world->ResetCampaign();
        world->SetStateMap(nullptr);
        CCandidateFileList::Destroy();
    }
}

TEST_F(GameFlow, RestoreOpensTheLoadingWindowAndStartsAfterItsDelay)
{
    // The delay is 2000 ms. The opening update of 500 ms counts nothing, three more bring 1500 and
    // must not restore yet, and the fourth reaches 2000 and does. An update that wrongly counted
    // the first frame would fire at the end of the loop and fail there.
    auto* restore = new CRestoreGameProcess("Campaign1.BX3Save", 2000);
    manager.Attach(SmartPtr<CProcess>(restore));
    manager.UpdateProcesses(500);     // the first update counts no time
    EXPECT_EQ(presenter.popups, (std::vector<int32_t>{39}));
    for (int i = 0; i < 3; ++i) {
        manager.UpdateProcesses(500);
        EXPECT_TRUE(services.calls.empty()) << i;
    }
    manager.UpdateProcesses(500);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"restore:Campaign1.BX3Save"}));
    EXPECT_TRUE(restore->IsDead());
}

TEST_F(GameFlow, LockUnlockAndTrigger)
{
    manager.Attach(SmartPtr<CProcess>(new CLockUIProcess()));
    manager.UpdateProcesses(16);
    EXPECT_TRUE(services.locked);
    manager.Attach(SmartPtr<CProcess>(new CUnLockUIProcess()));
    manager.UpdateProcesses(16);
    EXPECT_FALSE(services.locked);

    // The second argument makes this a manual-reset event: a successful wait leaves it signalled,
    // which is why ResetEvent is called before the second half. It starts unsignalled, and the
    // first wait shows that attaching the process alone does not set it.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    manager.Attach(SmartPtr<CProcess>(new CTriggerEventProcess(event)));
    // A timeout of zero only asks for the event's state, so a process that failed to signal makes
    // the test fail instead of hang.
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    manager.UpdateProcesses(16);
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    // Through a completion token: signalled once, then forgotten.
    ResetEvent(event);
    // The process is given a number in place of the handle. Once it has signalled, the token is
    // gone, so signalling it by hand is refused. The handle is closed only after that, when
    // nothing can reach it through the token any more.
    const uint32_t token = RegisterCompletionEvent(event);
    manager.Attach(SmartPtr<CProcess>(CTriggerEventProcess::ForToken(token)));
    manager.UpdateProcesses(16);
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_FALSE(SignalCompletionEvent(token));
    CloseHandle(event);
    manager.UpdateProcesses(16);     // the dead processes leave the list
    EXPECT_EQ(manager.GetProcessCount(), 0u);
}

TEST_F(GameFlow, AQuickSaveIsReadBackByTheLoaderAfterTheRestoreDelay)
{
    // A running single-player campaign.
    const std::vector<uint8_t> record = SetupRecord(0, 7);
    CTurnIncrementProcess* clock = InstallTurnIncrementProcess(game, &manager);
    services.mainWindow = services.map = IGameFlowServices::Readiness::Ready;
    manager.Attach(SmartPtr<CProcess>(new CStartGameProcess(record.data(), record.size())));
    // The first update runs the start, the second clears the finished process out of the list, so
    // the save below is taken from a campaign that is fully under way.
    manager.UpdateProcesses(16);
    manager.UpdateProcesses(16);
    ASSERT_EQ(world->GetLastWeek(), 41u);
    world->SetCurrentWeek(6);

    bxtest::TempDir dir;
    SaveGameManager saves;
    saves.SetFolder(dir.str().c_str());
    saves.SetExtension(".BX3Save");
    InstallShellSaveCallbacks(saves);
    SetSaveGameManager(&saves);
    // Loading does not restore on the spot but leaves a process to do it after a delay, and this
    // is the manager that process is put into. Both this pointer and the save manager's are
    // global, so they are cleared at the end of the test, before the local save manager goes.
    SetHandOverProcessManager(&manager);
    ASSERT_EQ(QuickSave(), 1);
    EXPECT_EQ(presenter.ticker, (std::vector<std::string>{"GameQuickSaved"}));
    const std::string saved = bxtest::readFile(dir / "QuickSave.BX3Save");
    ASSERT_GT(saved.size(), static_cast<size_t>(SaveGameManager::kMinSaveBytes));

    // The campaign moves on; the load brings week 6 back once the delay has passed.
    world->SetCurrentWeek(9);
    // The game is put into a state that differs from the one the load has to leave behind:
    // multiplayer, running and not turn-based. If the restore skipped one of these, the checks
    // further down would find the value set here.
    game->SetMultiplayer(1, 1);
    game->SetCampaignRunning(1);
    clock->SetTurnBased(0);
    clock->SetActive(false);
    services.calls.clear();
    presenter.popups.clear();
    services.restoreForReal = true;
    ASSERT_EQ(saves.Load("QuickSave"), 1);
    EXPECT_EQ(world->GetCurrentWeek(), 9u) << "nothing is loaded before the delay";
    manager.UpdateProcesses(16);   // the loading window opens
    EXPECT_EQ(presenter.popups, (std::vector<int32_t>{39}));
    // The update of 16 ms opened the loading window and counted no time. These three make 1500 ms,
    // still week 9, and the next 500 ms complete the 2000 ms delay and bring week 6 back.
    for (int frame = 0; frame < 3; ++frame) manager.UpdateProcesses(500);
    EXPECT_EQ(world->GetCurrentWeek(), 9u);
    manager.UpdateProcesses(500);
    EXPECT_EQ(world->GetCurrentWeek(), 6u);
    std::string path;
    ASSERT_TRUE(saves.BuildPath(nullptr, "QuickSave", path));
    // The entries before "restore:" come from the process that waits out the delay, those after it
    // from the real restore, which runs inside that recorded call. The file is named by its full
    // path, as BuildPath makes it from the bare name given to Load.
    const std::vector<std::string> order = {"hideSetup", "hide", "restore:" + path, "interviewWindow", "suspension", "panels"};
    EXPECT_EQ(services.calls, order);
    // A single-player game in turn-based mode, paused until its start.
    EXPECT_FALSE(game->IsMultiplayer());
    EXPECT_FALSE(game->IsCampaignRunning());
    EXPECT_TRUE(clock->IsTurnBased());
    EXPECT_FALSE(clock->IsActive());
    std::ostringstream again;
    // Comparing a second save with the first checks the whole campaign state at once: a value that
    // was lost or changed on the way in would show up as a different byte.
    ASSERT_TRUE(world->WriteSaveGame(again));
    EXPECT_TRUE(again.str() == saved) << "the restored campaign saves the same bytes";

    // A campaign in its last week is not saved over the quick save.
    world->SetCurrentWeek(world->GetLastWeek());
    EXPECT_EQ(QuickSave(), 0);
    EXPECT_TRUE(bxtest::readFile(dir / "QuickSave.BX3Save") == saved);
    EXPECT_EQ(presenter.ticker.size(), 1u);

    SetHandOverProcessManager(nullptr);
    SetSaveGameManager(nullptr);
}

// What a candidate's look shows: gender, beard, each part's element and each material slot.
std::string LookOf(classCandidate* candidate)
{
    // GetConfig hands out a reference that is given back below. A missing candidate and a
    // candidate without a configuration give the same text, which the test uses to make sure there
    // is a look to compare at all.
    CCandidateConfig* config = candidate ? candidate->GetConfig() : nullptr;
    if (!config) return "no look";
    std::ostringstream look;
    look << config->GetGender() << '/' << config->GetBearded();
    for (int32_t slot = 0; slot < CCandidateConfig::kPartCount; ++slot) {
        // An empty slot gives a null element and is written as "-", so a part that disappears
        // changes the text. A found element carries a reference and is released here. That matters
        // for this test, which searches the log for reports of leaks.
        CCandidateElement* element = config->GetPartElement(slot);
        look << ' ' << (element ? element->GetInternalName() : "-") << ':' << config->GetPartSize(slot);
        if (element) element->Release();
    }
    for (int32_t slot = 0; slot < CCandidateConfig::kMaterialCount; ++slot)
        look << ' ' << config->GetMaterialKind(slot) << '=' << config->GetMaterialColor(slot);
    config->Release();
    return look.str();
}

// Both candidates come without a configuration, so each draws a random look; a saved game must
// bring back each its own, and the load must not report the looks still worn as leaked.
TEST_F(GameFlow, RandomLooksComeBackWithTheirCandidatesFromASave)
{
    bxtest::TempDir dir;
    // The log goes to a file of this test's own, so that a leak report found at the end can only
    // come from the steps below.
    SetDebugLogPath((dir / "debug.err").string().c_str());
    const std::vector<uint8_t> record = SetupRecord(0, 7);
    InstallTurnIncrementProcess(game, &manager);
    services.mainWindow = services.map = IGameFlowServices::Readiness::Ready;
    manager.Attach(SmartPtr<CProcess>(new CStartGameProcess(record.data(), record.size())));
    manager.UpdateProcesses(16);
    manager.UpdateProcesses(16);
    ASSERT_NE(world->GetPlayerCandidate(1), nullptr);
    // The looks are written down as text before the save, because the load replaces the campaign
    // and the candidates read afterwards need not be the same objects.
    const std::string looks[2] = {LookOf(world->GetPlayerCandidate(0)), LookOf(world->GetPlayerCandidate(1))};
    ASSERT_NE(looks[0], "no look");
    ASSERT_NE(looks[1], "no look");

    SaveGameManager saves;
    saves.SetFolder(dir.str().c_str());
    saves.SetExtension(".BX3Save");
    InstallShellSaveCallbacks(saves);
    SetSaveGameManager(&saves);
    SetHandOverProcessManager(&manager);
    ASSERT_EQ(QuickSave(), 1);
    services.restoreForReal = true;
    ASSERT_EQ(saves.Load("QuickSave"), 1);
    // The first update counts no time and the next four make up the 2000 ms of the delay, so the
    // restore has run by the fifth; the sixth lets the finished process leave the list.
    for (int frame = 0; frame < 6; ++frame) manager.UpdateProcesses(500);
    // Each side is compared with its own text, so looks that came back exchanged or drawn anew
    // would be noticed.
    EXPECT_EQ(LookOf(world->GetPlayerCandidate(0)), looks[0]);
    EXPECT_EQ(LookOf(world->GetPlayerCandidate(1)), looks[1]);
    SetHandOverProcessManager(nullptr);
    SetSaveGameManager(nullptr);
    // The log path is taken away before the file is read, so the text searched is what was written
    // up to this point.
    SetDebugLogPath(static_cast<const char*>(nullptr));
    const std::string log = bxtest::readFile(dir / "debug.err");
    EXPECT_EQ(log.find("leaked"), std::string::npos) << log;
}

// The record a saved process writes of itself.
std::string SavedRecord(CSaveProcess& process)
{
    std::ostringstream bytes(std::ios::binary);
    {
        // The writer lives in a block of its own so that it is gone before the bytes are taken
        // from the stream. A failed Save marks the test as failed but still returns whatever was
        // written.
        SaveWriter out(bytes);
        EXPECT_TRUE(process.Save(out));
    }
    return bytes.str();
}

// A street activist planned for a candidate's state moves elsewhere. Only the deciding machine
// runs the plan, so the move must leave the game's shared draws where they were; and the state it
// moves to is the campaign's, whatever the cosmetic draws (sounds, wordings) took before it.
TEST_F(GameFlow, AnActivistMovedOffACandidatesStateLeavesTheSharedDrawsAlone)
{
    const std::vector<uint8_t> record = SetupRecord(0, 7);
    InstallTurnIncrementProcess(game, &manager);
    services.mainWindow = services.map = IGameFlowServices::Readiness::Ready;
    manager.Attach(SmartPtr<CProcess>(new CStartGameProcess(record.data(), record.size())));
    manager.UpdateProcesses(16);
    manager.UpdateProcesses(16);
    game->SetCampaignRunning(1);
    world->SetCurrentWeek(2);
    classCandidate* candidate = world->GetPlayerCandidate(0);
    ASSERT_NE(candidate, nullptr);
    const int32_t occupied = candidate->GetCurrentState();
    ASSERT_GE(occupied, 0);

    // Takes four numbers from rand() and four from the global Mersenne Twister, the two generators
    // that ReseedGameGenerators is expected to set. Together they act as a fingerprint: one extra
    // draw from either shifts its sequence and changes the list.
    auto nextDraws = [] {
        std::vector<unsigned long> draws;
        for (int i = 0; i < 4; ++i) draws.push_back(static_cast<unsigned long>(rand()));
        for (int i = 0; i < 4; ++i) draws.push_back(GlobalMersenneTwister().RandomBelow(1000000));
        return draws;
    };
    ReseedGameGenerators(11);
    const std::vector<unsigned long> alone = nextDraws();
    // The same seed is set a second time, so that the only difference between the two lists of
    // draws is the activist's update in between. Without this the second list would simply
    // continue the first.
    ReseedGameGenerators(11);
    auto* activist = new CPoliticalActivistProcess();
    // Week 2 is the current week, so the process is due on its first update, and the state is the
    // one the candidate stands in, which forces the move the test is about.
    activist->Set(2, occupied, 0);
    manager.Attach(SmartPtr<CProcess>(activist));
    manager.UpdateProcesses(16);
    EXPECT_TRUE(activist->IsDead());
    EXPECT_EQ(nextDraws(), alone);

    std::vector<int32_t> movedTo;
    for (const unsigned long cosmeticSeed : {1ul, 2ul}) {
        // The two passes start the cosmetic generator from different seeds and advance it by seven
        // draws. If the new state were picked with it, the passes could end in different states.
        CosmeticMersenneTwister().Seed(cosmeticSeed);
        for (int i = 0; i < 7; ++i) CosmeticMersenneTwister().RandomBelow(50);
        auto* again = new CPoliticalActivistProcess();
        again->Set(2, occupied, 0);
        manager.Attach(SmartPtr<CProcess>(again));
        manager.UpdateProcesses(16);
        // The activist reaches the world through a posted message, so the queue has to be pumped
        // before the list of hired activists is read.
        Pump();
        ASSERT_FALSE(world->GetHiredActivists().empty());
        movedTo.push_back(static_cast<int32_t>(world->GetHiredActivists().back()->GetState()));
        // The new activist is removed again so that the second pass chooses under the same
        // conditions as the first, and so that back() there is the one it has just added.
        world->DeleteActivist(world->GetHiredActivists().back()->GetId());
    }
    EXPECT_NE(movedTo[0], occupied);
    EXPECT_EQ(movedTo[0], movedTo[1]) << "the activist's state followed the cosmetic draws";
}

TEST_F(GameFlow, WaitingInvitationsAndActivistsComeBackWithTheirSavedGame)
{
    const std::vector<uint8_t> record = SetupRecord(0, 7);
    InstallTurnIncrementProcess(game, &manager);
    services.mainWindow = services.map = IGameFlowServices::Readiness::Ready;
    manager.Attach(SmartPtr<CProcess>(new CStartGameProcess(record.data(), record.size())));
    manager.UpdateProcesses(16);
    manager.UpdateProcesses(16);
    world->SetCurrentWeek(6);
    const int32_t slot = world->AddForumSlot("Town Hall", "", -1);

    // Two scheduled processes and an invitation on the map that ends with week 6.
    auto* interview = new CInterviewProcess();
    // The interview is set for week 9 and the activist below for week 8, both later than the
    // current week 6, so the update that follows leaves them waiting.
    interview->Set(9, 3, 1, "second", "Town Hall");
    auto* activist = new CPoliticalActivistProcess();
    activist->Set(8, 5, 2);
    auto* placed = new CPlaceInterviewProcess(4, slot, 0);
    // These pointers hold references of their own. The processes therefore outlive their removal
    // from the manager and can still be killed by pointer after the save.
    const SmartPtr<CProcess> waiting[] = {SmartPtr<CProcess>(interview), SmartPtr<CProcess>(activist),
                                          SmartPtr<CProcess>(placed)};
    for (const SmartPtr<CProcess>& process : waiting) manager.Attach(process);
    manager.UpdateProcesses(16);
    EXPECT_EQ(placed->GetEndWeek(), 7);
    // The records are taken after an update, when the placed invitation has its end week of 7, and
    // before the save, so they describe exactly what the file has to bring back.
    const std::string records[] = {SavedRecord(*interview), SavedRecord(*activist), SavedRecord(*placed)};

    bxtest::TempDir dir;
    SaveGameManager saves;
    saves.SetFolder(dir.str().c_str());
    saves.SetExtension(".BX3Save");
    InstallShellSaveCallbacks(saves);
    SetSaveGameManager(&saves);
    SetHandOverProcessManager(&manager);
    ASSERT_EQ(QuickSave(), 1);
    std::string path;
    ASSERT_TRUE(saves.BuildPath(nullptr, "QuickSave", path));

    // The campaign moves on and its processes end; the load keeps the saved ones for its start.
    for (const SmartPtr<CProcess>& process : waiting) process->Kill();
    manager.UpdateProcesses(16);
    world->SetCurrentWeek(9);
    // The restore is called directly, without the process and its delay. The three saved processes
    // are then held apart from the manager, which is why the count is 3 while the search below
    // finds none running.
    ASSERT_TRUE(StartRestoredGame(path.c_str()));
    EXPECT_EQ(world->GetCurrentWeek(), 6u);
    EXPECT_EQ(CountLoadedProcesses(), 3u);
    ProcessList found;
    manager.FindProcessesOfType(CPlaceInterviewProcess::kProcessType, found, false, 0);
    EXPECT_TRUE(found.empty()) << "nothing runs before the loaded campaign starts";
    // Saved again before its start, the game keeps them.
    std::ostringstream again(std::ios::binary);
    // The processes still held back must be written along with the world. A save that looked only
    // at the manager would drop them here and differ from the first file.
    ASSERT_TRUE(world->WriteSaveGame(again));
    EXPECT_TRUE(again.str() == bxtest::readFile(dir / "QuickSave.BX3Save"));

    // The start of the campaign is what hands the held processes to the manager, and the count of
    // held ones falls to 0.
    manager.Attach(SmartPtr<CProcess>(new CStartGameProcess(record.data(), record.size())));
    manager.UpdateProcesses(16);
    manager.UpdateProcesses(16);
    EXPECT_EQ(CountLoadedProcesses(), 0u);
    std::vector<std::string> restored;
    // Two searches have to give three records in the order interview, activist, invitation. The
    // search for the interview type must therefore find the activist as well. The comparison is by
    // saved bytes, so every value a process writes of itself is covered.
    for (const int type : {CInterviewProcess::kProcessType, CPlaceInterviewProcess::kProcessType}) {
        found.clear();
        manager.FindProcessesOfType(type, found, false, 0);
        for (const SmartPtr<CProcess>& process : found)
            if (auto* saved = dynamic_cast<CSaveProcess*>(process.Get())) restored.push_back(SavedRecord(*saved));
    }
    EXPECT_EQ(restored, std::vector<std::string>(std::begin(records), std::end(records)));
    // The loaded invitation ends with the week it was saved to end with.
    found.clear();
    manager.FindProcessesOfType(CPlaceInterviewProcess::kProcessType, found, false, 0);
    ASSERT_EQ(found.size(), 1u);
    // Week 7 is the end week stored in the record. The invitation must end here, so the load may
    // not have counted a new duration from the week in which it was read.
    world->SetCurrentWeek(7);
    manager.UpdateProcesses(16);
    EXPECT_TRUE(found.front()->IsDead());

    // A campaign started afresh after a load drops what the load kept.
    ASSERT_TRUE(StartRestoredGame(path.c_str()));
    EXPECT_EQ(CountLoadedProcesses(), 3u);
    // With the game no longer marked as restored and false as the second argument, the hand-over
    // empties the store. Otherwise invitations from the loaded campaign would turn up in the new
    // one.
    game->SetRestored(false);
    HandOverLoadedProcesses(&manager, false);
    EXPECT_EQ(CountLoadedProcesses(), 0u);

    SetHandOverProcessManager(nullptr);
    SetSaveGameManager(nullptr);
}

TEST_F(GameFlow, DamagedSavedProcessRecordsAreRefused)
{
    // Each group as (count, name, words after the name).
    struct Group {
        // The count is written as it stands, while at most one record follows it. The two can
        // therefore disagree on purpose, as in the row with 0x7fffffff, where the reader runs out
        // of data long before the count is met.
        uint32_t count;
        std::string name;
        int words;
    };
    const struct {
        const char* what;
        Group first, second;
        bool reads;
    } cases[] = {
        {"both kinds of group 1 and a place-interview", {1, "ACTIVISTPROCESS", 3}, {1, "PLACEINTERVIEWPROCESS", 9}, true},
        {"a name group 1 does not hold", {1, "PLACEINTERVIEWPROCESS", 9}, {0, "", 0}, false},
        {"group 2 holds place-interviews only", {0, "", 0}, {1, "ACTIVISTPROCESS", 3}, false},
        {"a record cut short", {0, "", 0}, {1, "PLACEINTERVIEWPROCESS", 5}, false},
        {"a count past the data", {0x7fffffff, "ACTIVISTPROCESS", 3}, {0, "", 0}, false},
    };
    for (const auto& c : cases) {
        std::ostringstream bytes(std::ios::binary);
        {
            SaveWriter out(bytes);
            for (const Group* group : {&c.first, &c.second}) {
                out.U32(group->count);
                // A group without a name consists of its count alone, which is 0 in the table, so
                // the reader still finds both groups in their places.
                if (group->name.empty()) continue;
                out.Text(group->name);
                // Every word is 7, so the end week read back below is 7 whichever word holds it.
                // An invitation takes nine words and an activist three; the row that is cut short
                // writes five of the nine.
                for (int i = 0; i < group->words; ++i) out.U32(7);
            }
        }
        const std::string data = bytes.str();
        // The reader works on the bytes of data, which is a named string so that they stay in
        // place while it reads.
        SaveReader in(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        std::vector<SmartPtr<CProcess>> loaded;
        EXPECT_EQ(ReadSavedProcesses(in, loaded), c.reads) << c.what;
        if (c.reads) {
            // One process per group, in file order, so index 1 is the invitation of the second
            // group.
            ASSERT_EQ(loaded.size(), 2u);
            const auto* place = dynamic_cast<CPlaceInterviewProcess*>(loaded[1].Get());
            ASSERT_NE(place, nullptr);
            EXPECT_EQ(place->GetEndWeek(), 7);
        }
    }
}

TEST_F(GameFlow, ARestoreOfADamagedSaveReportsFailureAndKeepsTheGameStopped)
{
    bxtest::TempDir dir;
    const std::string path = dir.write("Broken.BX3Save", std::string(4000, 'x')).string();
    // A running campaign in week 4 is in place before the failed restore. Afterwards the campaign
    // must be stopped, yet the week is still 4, so the unreadable file did not get as far as
    // changing it.
    game->SetCampaignRunning(1);
    world->SetCurrentWeek(4);
    CBXPopupManager popups;
    SetPopupManager(&popups);
    EXPECT_FALSE(StartRestoredGame(path.c_str()));
    EXPECT_FALSE(game->IsCampaignRunning());
    EXPECT_EQ(world->GetCurrentWeek(), 4u);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"interviewWindow", "hideLoading", "hide"}));
    // The title menu, and over it the box that tells the player.
    ASSERT_EQ(popups.GetQueueLength(), 2u);
    EXPECT_EQ(popups.GetRequest(0).kind, 0);
    EXPECT_EQ(popups.GetRequest(1).kind, CBXPopupManager::kMessageBox);
    ASSERT_NE(popups.GetRequest(1).data, nullptr);
    EXPECT_EQ(popups.GetRequest(1).data->message, "GameLoadFailed");
    const auto* box = dynamic_cast<const CMessageBoxData*>(popups.GetRequest(1).data);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetTitle(), "GameLoadFailedCaption");   // where the box reads its title
    SetPopupManager(nullptr);
    // The shell's load callback needs a file and the shell's processes.
    EXPECT_EQ(LoadCampaignFile(path.c_str()), 0);
    // The same path was refused just above for want of a process manager. With one it returns 1
    // although the contents are damaged, because the call only attaches a process and does not
    // read the file yet.
    SetHandOverProcessManager(&manager);
    EXPECT_EQ(LoadCampaignFile(""), 0);
    EXPECT_EQ(LoadCampaignFile(path.c_str()), 1);
    EXPECT_EQ(manager.GetProcessCount(), 1u);
    // The waiting restore is dropped unrun, so that the search further down finds only the one
    // made for the automatic save.
    manager.RemoveAll(true);

    // The automatic save is restored only when the save manager has one.
    SaveGameManager saves;
    saves.SetFolder(dir.str().c_str());
    saves.SetExtension(".BX3Save");
    EXPECT_EQ(LoadAutoSave(), 0) << "no save manager";
    SetSaveGameManager(&saves);
    EXPECT_EQ(LoadAutoSave(), 0) << "no automatic save";
    dir.write("AutoSave.BX3Save", std::string(4000, 'x'));
    EXPECT_EQ(LoadAutoSave(), 1);
    ProcessList restores;
    manager.FindProcessesOfType(CRestoreGameProcess::kProcessType, restores, false, 0);
    ASSERT_EQ(restores.size(), 1u);
    std::string autoPath;
    ASSERT_TRUE(saves.BuildPath(nullptr, "AutoSave", autoPath));
    // The process must carry the full path the save manager builds, since it opens the file later
    // without asking the manager again.
    EXPECT_EQ(static_cast<CRestoreGameProcess*>(restores.front().Get())->GetFileName(), autoPath);
    SetSaveGameManager(nullptr);
    SetHandOverProcessManager(nullptr);
}

// The camera source is a plain function without a fixture behind it, so the test's local camera is
// reached through this pointer. Both are reset at the end of the test, before that camera goes out
// of scope.
CBXCamera* g_flightCamera = nullptr;
CCamera* FlightCamera() { return g_flightCamera; }

TEST_F(GameFlow, ACameraFlightEasesToItsEndAndStopsWhenThePresentationIsSkipped)
{
    CBXCamera camera;
    // With smoothing off the camera shows a new value at once; otherwise the positions read after
    // each update would lag behind the flight.
    camera.SetSmoothing(false, 0.25f);
    camera.SetFocus(D3DXVECTOR2(50.0f, 50.0f));
    camera.SetDistance(100.0f, true);
    camera.SetRotation(1.0f, 3.0f);
    g_flightCamera = &camera;
    SetMapCameraSource(FlightCamera);

    // 20 units at 10 units a second: two seconds; halfway the ease is at one half.
    const float from[3] = {0, 0, 0}, to[3] = {20, 0, 0};
    auto* flight = new CKenBurnsEffectProcess(from, to, 10.0f, 60.0f, false);
    manager.Attach(SmartPtr<CProcess>(flight));
    EXPECT_FLOAT_EQ(flight->GetDuration(), 2000.0f);
    // An update of 0 ms starts the flight and puts the camera on the start point, so the next 1000
    // ms are exactly half of the 2000 ms.
    manager.UpdateProcesses(0);   // starts at its start point
    EXPECT_FLOAT_EQ(camera.GetFocusX(), 0.0f);
    manager.UpdateProcesses(1000);
    // Halfway the ease is one half: the focus is at 0 + 20 / 2 = 10, and the distance, going from
    // 100 to 60, is at 80.
    EXPECT_NEAR(camera.GetFocusX(), 10.0f, 1e-3f);
    EXPECT_NEAR(camera.GetDistance(), 80.0f, 1e-3f);
    manager.UpdateProcesses(1000);
    EXPECT_NEAR(camera.GetFocusX(), 20.0f, 1e-3f);
    EXPECT_NEAR(camera.GetDistance(), 60.0f, 1e-3f);
    EXPECT_NEAR(camera.GetYaw(), CKenBurnsEffectProcess::kRestYaw, 1e-3f);
    EXPECT_TRUE(flight->IsDead());

    // No length, or no speed: the flight ends at its end point on its first update.
    struct Case {
        float to[3];
        float speed;
    };
    // A path of no length and a speed of zero or less have no usable quotient of length and speed,
    // so the duration has to be 0 and not infinite or negative. The camera must still arrive:
    // focus 0, then 5 twice, each time at distance 70.
    for (const Case& c : {Case{{0, 0, 0}, 10.0f}, Case{{5, 5, 0}, 0.0f}, Case{{5, 5, 0}, -1.0f}}) {
        auto* instant = new CKenBurnsEffectProcess(from, c.to, c.speed, 70.0f, false);
        manager.Attach(SmartPtr<CProcess>(instant));
        EXPECT_EQ(instant->GetDuration(), 0.0f);
        manager.UpdateProcesses(16);
        EXPECT_TRUE(instant->IsDead());
        EXPECT_FLOAT_EQ(camera.GetFocusX(), c.to[0]);
        EXPECT_FLOAT_EQ(camera.GetDistance(), 70.0f);
    }

    // Skipped: a flight that does not go on stops where it is; one that goes on keeps flying.
    auto* stopped = new CKenBurnsEffectProcess(from, to, 10.0f, 60.0f, false);
    auto* going = new CKenBurnsEffectProcess(from, to, 10.0f, 60.0f, true);
    manager.Attach(SmartPtr<CProcess>(stopped));
    manager.Attach(SmartPtr<CProcess>(going));
    // Both flights are started before the skip is switched on, so what is tested is a skip in
    // mid-flight. The one that goes on has 500 ms behind it when the other stops, and the
    // following 1500 ms complete its 2000.
    manager.UpdateProcesses(0);
    services.skipped = true;
    manager.UpdateProcesses(500);
    EXPECT_TRUE(stopped->IsDead());
    EXPECT_FALSE(going->IsDead());
    manager.UpdateProcesses(1500);
    EXPECT_TRUE(going->IsDead());
    EXPECT_NEAR(camera.GetFocusX(), 20.0f, 1e-3f);

    SetMapCameraSource(nullptr);
    g_flightCamera = nullptr;
}

// Takes what the map hooks are told. The colours are kept apart from the calls because one arrives
// with each frame, while selecting and clearing should happen once per tint. The hooks capture
// nothing and reach it as a global.
struct TintRecord {
    std::vector<std::string> calls;
    std::vector<std::vector<float>> colours;
} g_tint;

TEST_F(GameFlow, AnElectionTintShowsWhiteThenEasesToTheWinnersColourAndCountsTheVotes)
{
    const std::vector<uint8_t> record = SetupRecord(0, 7);
    InstallTurnIncrementProcess(game, &manager);
    services.mainWindow = services.map = IGameFlowServices::Readiness::Ready;
    manager.Attach(SmartPtr<CProcess>(new CStartGameProcess(record.data(), record.size())));
    manager.UpdateProcesses(16);
    manager.UpdateProcesses(16);
    ASSERT_NE(world->GetPlayer(1), nullptr);
    g_tint = TintRecord{};
    ElectionMapHooks hooks;
    hooks.selectState = [](int32_t state) { g_tint.calls.push_back("select" + std::to_string(state)); };
    hooks.setStateColor = [](int32_t, const float c[4]) { g_tint.colours.push_back({c[0], c[1], c[2], c[3]}); };
    hooks.clearSelection = [] { g_tint.calls.push_back("clear"); };
    SetElectionMapHooks(hooks);

    const float start[4] = {0.2f, 0.4f, 0.6f, 1.0f}, end[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const int32_t before = world->GetPlayer(1)->GetElectoralVotesWon();
    auto* tint = new CElectionTintProcess(0, 1, start, end, 2000.0f);
    manager.Attach(SmartPtr<CProcess>(tint));
    // (frame, green after it): white through the first tenth, then the ease towards 0.
    struct Step {
        unsigned long ms;
        float green;
    };
    // The expected values fit a colour worked out from the time gathered before each update. The
    // 800 ms update shows 200 of 2000 ms: (0.1 - 0.5) times pi is -0.4 pi, its sine about -0.951,
    // so eased is about 0.024 and green about 0.976. The 1000 ms update shows 1000 of 2000, where
    // the ease is exactly one half.
    const float eased = (std::sin(-0.4f * 3.14159265f) + 1.0f) / 2.0f;
    for (const Step& step : {Step{0, 1.0f}, Step{200, 1.0f}, Step{800, 1.0f - eased}, Step{1000, 0.5f}}) {
        manager.UpdateProcesses(step.ms);
        ASSERT_FALSE(g_tint.colours.empty());
        EXPECT_NEAR(g_tint.colours.back()[1], step.green, 1e-4f) << step.ms;
        EXPECT_NEAR(g_tint.colours.back()[3], 1.0f, 1e-4f);
    }
    // The updates so far add up to the full 2000 ms, yet the votes are not counted until the next
    // update finds the time used up and closes the tint.
    EXPECT_EQ(world->GetPlayer(1)->GetElectoralVotesWon(), before) << "no votes before the end";
    manager.UpdateProcesses(16);
    EXPECT_TRUE(tint->IsDead());
    // The last colour is compared exactly, not within a tolerance: the end sets the given colour
    // itself instead of an eased value close to it.
    EXPECT_EQ(g_tint.colours.back(), (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(world->GetPlayer(1)->GetElectoralVotesWon(), before + 13);
    EXPECT_EQ(world->GetStateOutcome(0), 1);
    // One selection and one clearing for five updates, so the state is selected when the tint
    // starts and not again with every frame.
    EXPECT_EQ(g_tint.calls, (std::vector<std::string>{"select0", "clear"}));

    // Skipped: the next update ends the tint with its colour and its votes.
    services.skipped = true;
    // Skipping shortens the show but not the result. A single update of 16 ms must give the final
    // colour and this state's 13 votes, which makes 26 with the first state's.
    auto* skipped = new CElectionTintProcess(1, 1, start, end, 2000.0f);
    manager.Attach(SmartPtr<CProcess>(skipped));
    manager.UpdateProcesses(16);
    EXPECT_TRUE(skipped->IsDead());
    EXPECT_EQ(g_tint.colours.back(), (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(world->GetPlayer(1)->GetElectoralVotesWon(), before + 26);
    // Empty hooks replace the recording ones, so map calls in later tests do not end up in this
    // test's record.
    SetElectionMapHooks(ElectionMapHooks());
}

}  // namespace
