// The screens made once at start, in their fixed order, with the milestones they pass, and the
// first screen the player sees: the online start, a quick start, or the intro movie and the
// title menu.
#include "game/shell/CBXShell.h"

#include <string>

#include "engine/foundation/CThread.h"
#include "engine/foundation/CTimeBlock.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/ui/MWin.h"
#include "engine/ui/classBinkWin.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/online/CLobbyWnd.h"
#include "game/online/CTidewellLaunchData.h"
#include "game/online/CTidewellReactor.h"
#include "game/online/FacebookPopupWnd.h"
#include "game/online/FacebookShellOperations.h"
#include "game/online/PostToFacebookWnd.h"
#include "game/scene/StartupUtilities.h"
#include "game/screens/ActionWindows.h"
#include "game/screens/CScreensPresenter.h"
#include "game/screens/InGameScreens.h"
#include "game/screens/CMessageBoxData.h"
#include "game/screens/CWorldSetupWnd.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameScreens.h"
#include "game/shell/GameStrings.h"
#include "game/shell/MilestoneEvents.h"
#include "platform/win32/Windows.h"

namespace {

constexpr int32_t kTitleMenuPopup = 0;
constexpr int32_t kWorldSetupPopup = 1;
constexpr int32_t kLobbyPopup = 4;
constexpr int32_t kLoginPopup = 5;
constexpr uint32_t kFullScreenVideoFlag = 0x2;
constexpr int kGameWindowsWaits = 100;
constexpr DWORD kGameWindowsWaitMs = 100;
constexpr const char* kIntroMovie = "Movies/BX2012_Intro.bik";

// The screens of the game-window pass after the candidate details, with their profiling names.
struct TimedScreen {
    const char* block;
    GameScreen screen;
    MWin* (*create)(MWin* parent);
};
constexpr TimedScreen kMainScreens[] = {
    {"Mainscreen", GameScreen::Main, CreateMainWnd},
    {"News", GameScreen::News, CreateNewsWnd},
    {"Political_Activist", GameScreen::AnnounceActivist, CreateAnnounceActivistWnd},
    {"TV", GameScreen::TVShowPopup, CreateTVShowPopupWnd},
    {"Political_Capital", GameScreen::PoliticalCapital, CreatePoliticalCapitalWnd},
    {"Special_Interests", GameScreen::SpecialInterest, CreateSpecialInterestWnd},
    {"Assets", GameScreen::AssetInfo, CreateAssetInfoWnd},
    {"Why_Wnd", GameScreen::Why, CreateWhyWnd},
    {"State_Details", GameScreen::StateDetails, CreateStateDetailsWnd},
    {"Campaign", GameScreen::Campaign, CreateCampaignWnd},
    {"Interviews", GameScreen::Interview, CreateInterviewWnd},
    {"Newspapers", GameScreen::Newspaper, CreateNewspaperWnd},
    {"Summary", GameScreen::EndGameSummary, CreateEndGameSummaryWnd},
    {"Election_Results", GameScreen::ElectionResults, CreateElectionResultsWnd},
    {"Headquarters", GameScreen::Headquarters, CreateHeadquartersWnd},
    {"BuildHeadquarters", GameScreen::BuildHeadquarters, CreateBuildHeadquartersWnd},
    {"Fundraising", GameScreen::FundRaising, CreateFundRaisingWnd},
    {"Advertisements", GameScreen::CreateAd, CreateCreateAdWnd},
    {"Exit_Polls", GameScreen::ExitPoll, CreateExitPollWnd},
    {"Help", GameScreen::HelpPad, CreateHelpPadWnd},
};

// The block's report after "Loading " to the debugger output, and to the log while it is on.
void ReportLoading(CTimeBlock& block)
{
    block.Report();
    std::string text = block.GetText();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    ConsoleDebugMessage("Loading %s", text.c_str());
    if (IsDebugLogEnabled()) RawDebugMessage("Loading %s", text.c_str());
}

MWin* Make(GameScreen screen, MWin* (*create)(MWin*), MWin* parent)
{
    MWin* window = create(parent);
    SetGameScreen(screen, window);
    return window;
}

void MakeTimed(const char* name, GameScreen screen, MWin* (*create)(MWin*), MWin* parent)
{
    CTimeBlock block(name);
    Make(screen, create, parent);
    ReportLoading(block);
}

void QueuePopup(int32_t kind)
{
    if (CBXPopupManager* popups = GetPopupManager()) popups->QueuePopup(kind, 0);
}

std::string ErrorText(const char* key)
{
    StringTableManager* strings = GetStringTables();
    const char* text = strings ? strings->GetString("Errors", key, true) : nullptr;
    return text ? text : key;
}

// The login failure: one OK box over the title menu.
void ShowLoginFailure()
{
    QueuePopup(kTitleMenuPopup);
    CBXPopupManager* popups = GetPopupManager();
    if (!popups) return;
    auto* box = new CMessageBoxData();
    box->AddRef();
    box->SetTitle(ErrorText("TidewellLoginFailedCaption").c_str());
    box->SetMessage(ErrorText("TidewellLoginFailed").c_str());
    box->SetButtonSet(1);
    popups->QueueRequest(CBXPopupManager::kMessageBox, box, 0);
    box->Release();
}

} // namespace

void CBXShell::CreateGameWindows()
{
    DebugMessage("Create setup screens.");
    CreateMilestoneEvents();
    ConsoleDebugMessage("*** Start CreateInitialScreens ***");
    InitializeWorld();
    CreateInitialScreens();
    CreateMainWindows();
    // The in-game screens (their popup windows and the campaign's presenter) over the windows just
    // made, before the first screen is chosen: what the start asks of the game controller
    // reaches the popup manager.
    InstallInGameScreens(MWin::GetRootWindow(), GetPopupManager());
    // The presenter closes the action windows of the other modes through the program's table.
    CScreensPresenter::SetActionWindowHooks({&CloseActionWindowsOutsideMode});
    StartFirstScreen();
}

void CBXShell::CreateInitialScreens()
{
    CTimeBlock block("CreateInitialScreens:");
    MWin* root = MWin::GetRootWindow();
    if (!root) return;
    auto* video = new classBinkWin(root, 1);
    video->SetName("FullScreenBink");
    video->SetPosition(0, 0);
    video->SetSize(static_cast<int16_t>(GetClientWidth()), static_cast<int16_t>(GetClientHeight()));
    video->SetFlags(kFullScreenVideoFlag);
    video->Hide(0);
    SetGameScreen(GameScreen::FullScreenVideo, video);

    Make(GameScreen::MessageBox, CreateMessageBox, root);
    Make(GameScreen::MainMenu, CreateMainMenu, root);
    // The ladder panel's own parent, the candidate window, comes later: the panel lives under
    // the root so that it is part of the window tree from the start.
    Make(GameScreen::LadderSetup, CreateLadderSetupWnd, root);
    Make(GameScreen::RepLadder, CreateRepLadderWnd, root);
    Make(GameScreen::Login, CreateLoginWnd, root);
    Make(GameScreen::Lobby, CreateLobbyWnd, root);
    Make(GameScreen::GameSetup, CreateGameSetupWnd, root);
    Make(GameScreen::WorldSetup, CreateWorldSetupWnd, root);
    Make(GameScreen::SaveLoadConfigs, CreateSaveLoadConfigsWnd, root);
    Make(GameScreen::Candidate, CreateCandidateWnd, root);
    Make(GameScreen::PrintShop, CreatePrintShopWnd, root);
    Make(GameScreen::Loading, CreateLoadingWnd, root);
    if (CBXPopupManager* popups = GetPopupManager()) {
        // The movie requests (the intro first) play in the full-screen video window.
        popups->SetKindWindow(CBXPopupManager::kMovieKind, video);
        popups->SetLoadingWindow(GetGameScreen(GameScreen::Loading));
    }
    if (Make(GameScreen::CandidateSetup, CreateCandidateSetupWnd, root)) SignalMilestone(Milestone::CandidateSetupWndCreated);
    if (Make(GameScreen::Options, CreateOptionsWnd, root)) SignalMilestone(Milestone::OptionsWindowsCreated);
    SignalMilestone(Milestone::InitialWindowsCreated);
    ConsoleDebugMessage("*** End CreateInitialScreens ***");
}

void CBXShell::CreateMainWindows()
{
    ConsoleDebugMessage("*** Start Create Game Windows ***");
    {
        CTimeBlock whole("Create Main Windows:");
        MWin* root = MWin::GetRootWindow();
        if (root) {
            Make(GameScreen::CandidateDetails, CreateCandidateDetailsWnd, root);
            MakeTimed("HighScore", GameScreen::HighScores, CreateHighScoresWnd, root);
            if (GetGameScreen(GameScreen::HighScores)) SignalMilestone(Milestone::HighScoreWindowsCreated);
            MakeTimed("SaveLoad", GameScreen::SaveLoad, CreateSaveLoadWnd, root);
            if (GetGameScreen(GameScreen::SaveLoad)) SignalMilestone(Milestone::SaveLoadWindowsCreated);
            MakeTimed("Credits", GameScreen::Credits, CreateCreditsWnd, root);
            if (GetGameScreen(GameScreen::Credits)) SignalMilestone(Milestone::CreditsWindowsCreated);
            for (const TimedScreen& screen : kMainScreens) MakeTimed(screen.block, screen.screen, screen.create, root);
            // The chat balloons belong to the main window (none without it).
            if (MWin* main = GetGameScreen(GameScreen::Main)) {
                {
                    CTimeBlock block("Dem_Chat");
                    SetGameScreen(GameScreen::DemChatBalloon, CreateChatBalloonWnd(main, "DemChatBalloon"));
                    ReportLoading(block);
                }
                CTimeBlock block("Rep_Chat");
                SetGameScreen(GameScreen::RepChatBalloon, CreateChatBalloonWnd(main, "RepChatBalloon"));
                ReportLoading(block);
            }
            // The posting and notice windows come with the online parts (made just before this
            // pass, none without them): the pass records them.
            {
                CTimeBlock block("FacebookPost");
                SetGameScreen(GameScreen::PostToFacebook, m_facebook ? m_facebook->GetPostWindow() : nullptr);
                ReportLoading(block);
            }
            CTimeBlock block("FacebookPopup");
            SetGameScreen(GameScreen::FacebookPopup, m_facebook ? m_facebook->GetNoticeWindow() : nullptr);
            ReportLoading(block);
        }
    }
    ConsoleDebugMessage("*** End Create Main Windows ***");
    SignalMilestone(Milestone::GameWindowsCreated);
    for (int wait = 0; wait < kGameWindowsWaits && !AreGameWindowsCreated(); ++wait) {
        Sleep(kGameWindowsWaitMs);
        SignalMilestone(Milestone::GameWindowsCreated);
    }
    // The render thread draws from here on (a thread that already runs is left as it is).
    if (CThread* thread = GetGfxThread()) thread->Resume();
}

int CBXShell::StartQuickGame()
{
    if (!m_quickStart) return 0;
    m_quickStart = 0;
    DebugMessage("Quick start: a new campaign.");
    CTidewellLaunchData* launch = GetTidewellLaunchData();
    if (launch && launch->GetMultiplayer()) {
        // The online game is set up from the world set-up, as after a login.
        QueuePopup(kWorldSetupPopup);
        return 1;
    }
    // A single-player campaign with the local player as player 0 starts at its candidate set-up,
    // on the world the world set-up offers (the last scenario played, the settings kept).
    classGame* game = GetGame();
    if (game) {
        game->SetMultiplayer(0, 0);
        game->SetNetworkMode(0);
    }
    CWorldSetupWnd* setup = FindWorldSetupWnd();
    if (!game || !setup || !setup->TakeUnseen()) {
        DebugMessage("Quick start: the world set-up could not be prepared; the title menu instead.");
        return 0;
    }
    // On from the world set-up as its Create goes on.
    game->OpenCandidateSetupForScenario(false);
    return 1;
}

void CBXShell::StartFirstScreen()
{
    CTidewellLaunchData* launch = GetTidewellLaunchData();
    if (launch && launch->HasCredentials() && launch->GetMultiplayer()) {
        StartOnline(*launch);
        return;
    }
    if (StartMapEditor()) return;
    if (StartQuickGame()) return;
    QueueMoviePopup(kIntroMovie);
    QueuePopup(kTitleMenuPopup);
}

// A game made through the online service returns to the lobby afterwards; the mark is what the
// lobby, the bridge's thread and the connection handling tell an online game by, as after a login
// through the login window. Without it a program started online met the local network's lobby.
static void MarkOnlineGame(CBXShell* shell, bool online)
{
    classGame* game = GetGame();
    if (!game) return;
    void* lobby = FindLobbyWnd();
    game->SetReturnWindow(online ? (lobby ? lobby : static_cast<void*>(shell)) : nullptr);
}

void CBXShell::StartOnline(CTidewellLaunchData& launch)
{
    if (m_iconOnly) m_iconOnly = 0;
    CTidewellReactor* reactor = GetTidewellReactor();
    // Without the online service (or with a version it refuses) the player starts at the title menu.
    if (!reactor || IsAppUpdateRequired()) {
        QueuePopup(kTitleMenuPopup);
        return;
    }
    reactor->SetCredentials(launch.GetUserName().c_str(), launch.GetPassword().c_str());
    classGame* game = GetGame();
    // A host named on the command line is the game to join.
    if (launch.HasHostAddress()) {
        reactor->SetHostAddressOverride(launch.GetHostAddress().c_str(), static_cast<uint32_t>(launch.GetPort()));
        MarkOnlineGame(this, true);
        if (reactor->JoinGame(static_cast<uint32_t>(launch.GetGameId()), launch.GetGamePassword().c_str(),
                              launch.GetGameData().c_str(), 0)) {
            return;
        }
        QueuePopup(kTitleMenuPopup);
        if (CBXPopupManager* popups = GetPopupManager()) popups->QueueRequestWithOption(kLoginPopup, 0, nullptr, 0);
        MarkOnlineGame(this, false);
        return;
    }
    if (!reactor->Login()) {
        ShowLoginFailure();
        return;
    }
    MarkOnlineGame(this, true);
    if (launch.GetLobby()) {
        if (!StartQuickGame()) QueuePopup(kLobbyPopup);
        return;
    }
    if (game) game->SetNetworkMode(3);
    if (!StartQuickGame()) QueuePopup(kWorldSetupPopup);
}
