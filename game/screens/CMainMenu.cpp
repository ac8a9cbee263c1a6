// CMainMenu: every button but Resume first leaves a game-room game, so that the online service
// and the peer are told before the next way into the game starts.
#include "game/screens/CMainMenu.h"

#include <cstdlib>
#include <cstring>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/SoundManager.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CSceneViewWindow.h"
#include "engine/ui/IWindowHost.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/online/OnlineGameLeave.h"
#include "game/screens/CSaveLoadWnd.h"
#include "game/screens/CWorldSetupWnd.h"
#include "game/screens/SetupSceneLink.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameScreens.h"
#include "game/shell/GameStrings.h"
#include "game/shell/MilestoneEvents.h"
#include "game/shell/Preferences.h"
#include "game/shell/SaveGameManager.h"
#include "game/shell/SteamPlatform.h"
#include "platform/win32/WinUser.h"

namespace {

// Runs the title screen: it labels the buttons, keeps each one disabled until what it opens
// exists, and turns a click into the next screen. HandleEvent receives both the frame ticks, which
// enable late buttons, and the clicks, which pass through LeaveGameRoomGame to Act. Show refreshes
// the Resume state, and Act relies on the save path stored then. The first menu made registers
// itself here for FindMainMenu. The multiplayer gate is shared by all menus and outlives them.
CMainMenu* g_menu = nullptr;
// -1 means not asked yet, 0 closed and 1 open. OpenMultiplayer settles it on first use and the
// answer stays until ResetMultiplayerGate.
int32_t g_multiplayerGate = -1;
constexpr const char* kTable = "TitleScreenWnd";
// The addresses are settings ([Links] of the preferences) with our own defaults.
constexpr const char* kStoreDefault = "https://store.ballotrix.example/";

// Indexed by control number, so the order has to follow the Control enum; a name moved here would
// put a button's action on another button.
const char* const kNames[CMainMenu::kControlCount] = {
    "Title_Button_10", "Title_Button_1", "Title_Button_2", "Title_Button_4", "Title_Button_5",
    "Title_Button_6", "Title_Button_7", "Title_Button_8", "Title_Button_3", "Title_Button_11",
    "Title_Button_9", "TitleScreenWnd_Back", "TitleScreen_Model_View", "Title_Link_Title", "Title_Version_Title",
};
// One key for each button from kResume to kQuit, in that order. SetupControls indexes this with
// the control number itself, so a new button in that range needs a key at the same place.
const char* const kTextKeys[] = {"ResumeGame", "StartNewCampaign", "CampaignMode", "JoinMultiplayerCampaign",
                                  "OptionsBtn", "HighScore", "CreditsBtn", "LoadSaveBtn", "MapEditor",
                                  "PrintShopBtn", "QuitBtn"};

// Without string tables the key itself becomes the label, so the buttons still carry some text.
const char* Text(const char* key)
{
    StringTableManager* tables = GetStringTables();
    return tables ? tables->GetString(kTable, key) : key;
}

std::string Link(const char* key, const char* fallback)
{
    PrefsFile* prefs = GetPreferences();
    return prefs ? prefs->ReadString("Links", key, fallback) : fallback;
}

void OpenAddress(const std::string& address)
{
    if (address.rfind("https://", 0) != 0) return;   // only web addresses leave the game
    if (SteamPlatform* steam = SteamPlatform::Instance()) steam->OpenOverlayWebPage(address.c_str());
}

} // namespace

CMainMenu::CMainMenu(MWin* parent) : classEditFieldWin(parent)
{
    SetName("MainMenu");
    SetLayoutName("screens\\TitleScreenWnd.kvpack");
    SetUsesLayout(1);
    if (!g_menu) g_menu = this;
}

CMainMenu::~CMainMenu()
{
    // Ticks are stopped first, so none can be delivered to a menu that is being taken down.
    StopFrameUpdates();
    if (g_menu == this) g_menu = nullptr;
}

CMainMenu* FindMainMenu() { return g_menu; }

int32_t CMainMenu::GetMultiplayerGate() { return g_multiplayerGate; }
void CMainMenu::ResetMultiplayerGate() { g_multiplayerGate = -1; }

void CMainMenu::Hide() { classEditFieldWin::Hide(1); }

void CMainMenu::Initialize()
{
    // A repeated call does nothing, which SetupControls depends on: it disables the milestone
    // buttons, and a second run would leave off those already marked in m_enabled, because
    // RefreshMilestoneButtons skips them.
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    if (!HasRecords()) return;   // no layout yet: initialised once it loads
    SetupControls();
    classEditFieldWin::Initialize();
}

void CMainMenu::SetupControls()
{
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kNames[i], i);
    CreateControls();
    SetControlImage(kBackdrop, "", 0);
    for (int32_t i = kResume; i <= kQuit; ++i) SetControlText(i, Text(kTextKeys[i]));
    SetControlText(kLink, Text("WebsiteLink"));
    for (int32_t index : {kOptions, kCredits, kHighScore}) SetControlDisabled(index, 1, 1);
    // The milestone buttons wait for their screens; Quit too until the game windows exist.
    SetControlDisabled(kLoadSave, 1, 1);
    SetControlDisabled(kQuit, 1, 1);
    const std::string version = std::string(Text("Version")) + " " + kVersionText;
    SetControlText(kVersion, version.c_str());
    // With the pass-through flag the link text would let clicks go to what lies behind it;
    // clearing it lets HandleEvent hear about them.
    if (MWin* link = GetControl(kLink)) link->ClearFlags(MWinFlag::PassThrough);

    // The title candidates' view: a scene view once the creator registered its user type.
    const SetupSceneLink& scene = GetSetupSceneLink();
    auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kModelView));
    if (CScene* shared = scene.getScene ? scene.getScene(0) : nullptr; view && shared) {
        if (scene.setCandidate) scene.setCandidate(nullptr);
        view->AttachScene(shared, nullptr, nullptr);
        view->Show();
        view->SetupCamera();
        view->SetAutoRotateSpeed(0.0f);
        const float direction[3] = {1.0f, -1.0f, 1.0f};
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        view->SetLight(direction, white);
        if (scene.viewSwitches) scene.viewSwitches(view);
    }
    // The milestone buttons are enabled from the frame tick, so without these updates a screen
    // created while the menu is already open would not unlock its button until the next Show.
    StartFrameUpdates();
}

void CMainMenu::Show()
{
    if (classGame* game = GetGame()) game->SetMusic("Title_Temp", true);
    if (SoundManager* sound = GetSoundManager()) sound->SetMusicEnabled(true);
    classEditFieldWin::Show();
    RefreshButtons();
    classWorld* world = GetWorld();
    // Decided anew at each Show: once the world records a used cheat, multiplayer is disabled, and
    // without a world it is available.
    SetControlDisabled(kMultiplayer, world && world->WasCheatUsed() ? 1 : 0, 0);
    const SetupSceneLink& scene = GetSetupSceneLink();
    // The first show passes 0 to the camera call and later ones 0.5; m_firstShow is cleared at the
    // end, after this read.
    if (scene.setCamera) scene.setCamera("Cam_Title", m_firstShow ? 0.0f : 0.5f);
    if (scene.refreshTitle) scene.refreshTitle();
    m_firstShow = 0;
}

void CMainMenu::RefreshButtons()
{
    RefreshMilestoneButtons();
    SaveGameManager* saves = GetSaveGameManager();
    const char* newest = saves ? saves->FindNewestSave() : nullptr;
    // The path is copied into the menu because Act needs it when Resume is clicked, which may be
    // long after this search.
    m_resumePath = newest ? newest : "";
    // Resume works for a campaign still running in memory or, failing that, for the newest save.
    // With neither it is disabled.
    const bool resumable = IsCampaignInProgress() || !m_resumePath.empty();
    SetControlDisabled(kResume, resumable ? 0 : 1, resumable ? 0 : 1);
}

bool CMainMenu::RefreshMilestoneButtons()
{
    struct Gate {
        int32_t index;
        bool (*reached)();
    };
    // The position in this table is also the position in m_enabled, so both must keep the same
    // length and order.
    static const Gate gates[5] = {{kQuit, &AreGameWindowsCreated},
                                  {kOptions, &AreOptionsWindowsCreated},
                                  {kLoadSave, &AreSaveLoadWindowsCreated},
                                  {kHighScore, &AreHighScoreWindowsCreated},
                                  {kCredits, &AreCreditsWindowsCreated}};
    bool all = true;
    for (int i = 0; i < 5; ++i) {
        // A button goes on once and stays on: its milestone is not asked again. The loop carries
        // on past one that is not reached, so the buttons unlock in whatever order their screens
        // appear. The result is true only when all five are on.
        if (m_enabled[i]) continue;
        if (!gates[i].reached()) {
            all = false;
            continue;
        }
        m_enabled[i] = true;
        SetControlDisabled(gates[i].index, 0, 0);
    }
    return all;
}

void CMainMenu::OnFrameTick()
{
    // A hidden menu skips the check; Show catches up through RefreshButtons.
    if (IsHiddenInTree()) return;
    const bool allEnabled = RefreshMilestoneButtons();
    // Start-up measurements: BX_QUIT_AT_TITLE=shown closes the program at the menu's first frame
    // tick on display (that frame is drawn and presented before the close is read), =buttons at
    // the first tick with all five milestone buttons enabled.
    static const int mark = [] {
        const char* text = std::getenv("BX_QUIT_AT_TITLE");
        if (!text) return 0;
        return std::strcmp(text, "shown") == 0 ? 1 : std::strcmp(text, "buttons") == 0 ? 2 : 0;
    }();
    // The close message is posted once for the whole program run, as ticks can keep coming until
    // the window handles it.
    static bool closing = false;
    if (mark == 0 || closing || (mark == 2 && !allEnabled)) return;
    closing = true;
    if (IWindowHost* host = MWin::GetWindowHost()) host->PostToMainWindow(WM_CLOSE, 0, 0);
}

bool CMainMenu::IsCampaignInProgress() const
{
    classGame* game = GetGame();
    // A network game keeps running after its election until it is left: decided, it is no longer
    // one to go back to.
    const classWorld* world = GetWorld();
    // All four conditions must hold. A missing world does not count against the campaign, while a
    // missing game does.
    return game && game->IsCampaignRunning() && !game->IsCampaignEnded() && !(world && world->IsCampaignOver());
}

void CMainMenu::LeaveGameRoomGame()
{
    classGame* game = GetGame();
    if (!game) return;
    // The online part is for games that have a return window; the local reset below runs for every
    // game, so a plain campaign also loses its running state here.
    if (game->HasReturnWindow()) {
        // Only a bridge that exists can be in a game: asking must not start the online services.
        CTidewellReactor* bridge = FindTidewellReactor();
        if (bridge && (bridge->IsHosting() || bridge->HasJoined())) {
            // A started game or a joined one is quit; the host of a game not yet started cancels it.
            if (bridge->IsStarted() || game->IsOnlineGame())
                QuitOnlineGame(*bridge);
            else
                bridge->CancelGame();
        }
    }
    // The flags are cleared after the online part, which still asks the game whether it is online
    // to choose between quitting and cancelling.
    game->SetCampaignRunning(0);
    game->SetMultiplayer(0, 0);
    if (CMultiplayerEngine* engine = game->GetMultiplayerEngine()) engine->RequestShutdown(TRUE, TRUE);
}

int32_t CMainMenu::HandleEvent(MWin*, uint32_t codeWord, WPARAM, LPARAM)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    // The low 16 bits of the code word carry the control number; CodeOf gives the event part.
    const auto index = static_cast<int32_t>(codeWord & 0xFFFF);
    if (code == 0x8036) {
        if (index == kLink) OpenAddress(GameWebsiteAddress());
        return 1;
    }
    if (code == MWinMsg::FrameUpdate) {
        OnFrameTick();
        return 1;
    }
    if (code != MWinMsg::ButtonClicked) return 0;
    if (classGame* game = GetGame()) game->PlayGuitarStrum();
    // This runs before Act, so the cases there find the old game already marked as not running.
    // Resume is left out because it needs that state to go back to the campaign.
    if (index != kResume) LeaveGameRoomGame();
    Act(index);
    return 1;
}

void CMainMenu::Act(int32_t index)
{
    classGame* game = GetGame();
    classWorld* world = GetWorld();
    switch (index) {
    case kResume:
        // A campaign in memory wins over the save file. When loading the save fails the menu stays
        // up, so the player is not left without a screen.
        if (IsCampaignInProgress()) {
            Hide();
            if (world) world->SetActionMode(0);
        } else if (!m_resumePath.empty()) {
            SaveGameManager* saves = GetSaveGameManager();
            if (saves && saves->LoadFromPath(m_resumePath.c_str())) Hide();
        }
        break;
    case kNewCampaign:
        // Checked before anything is ended: without the setup window there would be nowhere to go,
        // so the world keeps its game and the menu stays.
        if (!FindWorldSetupWnd()) break;
        if (game) game->SetCampaignRunning(0);
        if (world) {
            world->EndCurrentGame();
            // The four randomize choices live in the world's setup values and would carry over
            // from an earlier set-up, so each new campaign starts with them at 0.
            for (size_t field : {WorldSetupLayout::kRandomizePopulation, WorldSetupLayout::kRandomizeDemographics,
                                 WorldSetupLayout::kRandomizeWealth, WorldSetupLayout::kRandomizeIssues})
                world->SetSetupValue(field, 0);
        }
        if (game) {
            game->SetMultiplayer(0, 0);
            game->SetNetworkMode(0);
        }
        PresentPopup(kWorldSetupKind, nullptr);
        Hide();
        break;
    case kLadder:
        if (game) game->SetCampaignRunning(0);
        if (world) world->EndCurrentGame();
        if (game) game->OpenCandidateSetup();
        Hide();
        break;
    case kMultiplayer:
        OpenMultiplayer();
        break;
    case kOptions:
        SetOptionsReturnWindow(this);   // the options' Done comes back here
        PresentPopup(kOptionsKind, nullptr);
        break;
    case kHighScore:
        PresentPopup(kHighScoreKind, nullptr);
        break;
    case kCredits:
        Hide();
        PresentPopup(kCreditsKind, nullptr);
        break;
    case kLoadSave:
        // Closing the load and save screen comes back here, not to a caller before.
        if (CSaveLoadWnd* saveLoad = FindSaveLoadWnd()) saveLoad->SetReturnWindow(this);
        PresentPopup(kLoadSaveKind, nullptr);
        Hide();
        break;
    case kMapEditor:   // the tutorial browser under the key "MapEditor"
        PresentPopup(kTutorialsKind, nullptr);
        break;
    case kPrintShop:
        Hide();
        if (game) game->OpenCandidateSetupForScenario(true);
        break;
    case kStore:
        OpenAddress(Link("Store", kStoreDefault));
        // The store button opens the page and then quits like kQuit; the address goes first
        // because QuitFromCampaign starts the way out.
        [[fallthrough]];
    case kQuit:
        if (game) game->QuitFromCampaign();
        break;
    default:
        break;
    }
}

void CMainMenu::OpenMultiplayer()
{
    CTidewellReactor* bridge = GetTidewellReactor();
    // The update question is asked only while the gate is -1. A missing bridge counts as closed,
    // and that 0 is kept too: later clicks return at the next line until ResetMultiplayerGate is
    // called.
    if (g_multiplayerGate < 0) g_multiplayerGate = bridge && bridge->IsUpdateRequired() == 0 ? 1 : 0;
    if (g_multiplayerGate == 0 || !FindWorldSetupWnd()) return;
    if (classGame* game = GetGame()) game->SetCampaignRunning(0);
    if (classWorld* world = GetWorld()) world->EndCurrentGame();
    // The bridge's game state is reset before the login screen opens, so an earlier online game
    // does not leak into the next. The menu is not hidden here, unlike for a new campaign.
    if (bridge) bridge->ResetGameState();
    PresentPopupWithOption(kLoginKind, 0, nullptr);
}
