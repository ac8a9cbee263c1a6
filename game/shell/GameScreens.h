// The game's screens as the shell makes them at start: each screen's maker (named after its
// class) creates the window under the given parent, loads its layout and leaves it hidden, and
// the shell keeps what it made for the rest of the run.
#pragma once

#include <cstdint>

class MWin;

// Every screen the shell makes, in the order it makes them.
enum class GameScreen : int32_t {
    FullScreenVideo, MessageBox, MainMenu, LadderSetup, RepLadder, Login, Lobby, GameSetup, WorldSetup,
    SaveLoadConfigs, Candidate, PrintShop, Loading, CandidateSetup, Options,
    CandidateDetails, HighScores, SaveLoad, Credits, Main, News, AnnounceActivist, TVShowPopup, PoliticalCapital,
    SpecialInterest, AssetInfo, Why, StateDetails, Campaign, Interview, Newspaper, EndGameSummary, ElectionResults,
    Headquarters, BuildHeadquarters, FundRaising, CreateAd, ExitPoll, HelpPad, DemChatBalloon, RepChatBalloon,
    PostToFacebook, FacebookPopup,
    Count
};

// The screen made at start; null before it was made, when its making failed, and after the
// shut-down forgot the screens.
MWin* GetGameScreen(GameScreen screen);
void SetGameScreen(GameScreen screen, MWin* window);
// Forgets every screen (the root window deletes them).
void ForgetGameScreens();
// Hides the game set-up window, the title menu and the options window (those that exist): a
// saved game is being loaded.
void HideGameSetupScreens();
// The options window's return mark: the window to go back to when the options close (the title
// menu when opened from there; null from the running game).
void SetOptionsReturnWindow(MWin* window);
MWin* GetOptionsReturnWindow();

// The makers. Each answers the window (null when it could not be made).
MWin* CreateMessageBox(MWin* parent);
MWin* CreateMainMenu(MWin* parent);
// The ladder panel starts without a parent window; its follow-up set-up comes with it.
MWin* CreateLadderSetupWnd(MWin* parent);
MWin* CreateRepLadderWnd(MWin* parent);
MWin* CreateLoginWnd(MWin* parent);
MWin* CreateLobbyWnd(MWin* parent);
MWin* CreateGameSetupWnd(MWin* parent);
// The services the program's game room is made with (its window needs the room's header).
struct GameRoomServices;
GameRoomServices ProgramGameRoomServices();
MWin* CreateWorldSetupWnd(MWin* parent);
MWin* CreateSaveLoadConfigsWnd(MWin* parent);
MWin* CreateCandidateWnd(MWin* parent);
MWin* CreatePrintShopWnd(MWin* parent);
MWin* CreateLoadingWnd(MWin* parent);
MWin* CreateCandidateSetupWnd(MWin* parent);
MWin* CreateOptionsWnd(MWin* parent);
MWin* CreateCandidateDetailsWnd(MWin* parent);
MWin* CreateHighScoresWnd(MWin* parent);
MWin* CreateSaveLoadWnd(MWin* parent);
MWin* CreateCreditsWnd(MWin* parent);
MWin* CreateMainWnd(MWin* parent);
MWin* CreateNewsWnd(MWin* parent);
MWin* CreateAnnounceActivistWnd(MWin* parent);
MWin* CreateTVShowPopupWnd(MWin* parent);
MWin* CreatePoliticalCapitalWnd(MWin* parent);
MWin* CreateSpecialInterestWnd(MWin* parent);
MWin* CreateAssetInfoWnd(MWin* parent);
MWin* CreateWhyWnd(MWin* parent);
MWin* CreateStateDetailsWnd(MWin* parent);
MWin* CreateCampaignWnd(MWin* parent);
MWin* CreateInterviewWnd(MWin* parent);
MWin* CreateNewspaperWnd(MWin* parent);
MWin* CreateEndGameSummaryWnd(MWin* parent);
MWin* CreateElectionResultsWnd(MWin* parent);
MWin* CreateHeadquartersWnd(MWin* parent);
MWin* CreateBuildHeadquartersWnd(MWin* parent);
MWin* CreateFundRaisingWnd(MWin* parent);
MWin* CreateCreateAdWnd(MWin* parent);
MWin* CreateExitPollWnd(MWin* parent);
MWin* CreateHelpPadWnd(MWin* parent);
// A chat balloon of the main window, named "DemChatBalloon" or "RepChatBalloon".
MWin* CreateChatBalloonWnd(MWin* mainWindow, const char* name);
// (The social posting and notice windows are the online parts' own: the shell records them.)

// What the shell's device-lost handling tells last (on whichever thread lost the device): the
// print shop's preview lives in device memory and is drawn again afterwards. Set by the print
// shop's maker and cleared when the print shop goes; null without one.
using DeviceLostNotice = void (*)();
void SetDeviceLostNotice(DeviceLostNotice notice);
DeviceLostNotice GetDeviceLostNotice();
