// The program's answers to what the map, the candidate set-up, the key maps and the shell ask of the
// parts around them: whether a popup shows, the local player's week request and the campaign clock of
// a match, which window re-binds its keys, the map-icon manager a load needs, and the windows the
// shell's controller reaches (the main screen, the lobby, the map's state selection, the chat
// balloons, the message box, the candidate set-up and ladder panels).
#include "game/shell/CBXShell.h"

#include "engine/foundation/SoundManager.h"
#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapIconManager.h"
#include "game/map/editor/CMapEditor.h"
#include "game/map/editor/CMapEditorWnd.h"
#include "game/online/CLobbyWnd.h"
#include "game/scene/CandidateWindowKeys.h"
#include "game/screens/CChatBalloonWnd.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CLadderSetupWnd.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CTurnIncrementProcess.h"
#include "game/shell/GameScreens.h"
#include "game/shell/MapIconTarget.h"
#include "game/shell/ShellWindowLink.h"

namespace {

// Supplies small functions that other parts of the program call through shared tables of function
// pointers, plus the music's reaction to the application gaining or losing focus. The functions
// find their window or manager again on each call, so a hook may run before its target exists or
// after it has gone; it then answers false, 0 or -1, or does nothing. InstallScreenHooks fills the
// tables and RemoveScreenHooks empties them.
bool PopupShowing()
{
    const CBXPopupManager* popups = GetPopupManager();
    return popups && popups->IsShowing();
}

// The local player has asked for the week's end and waits for the other player.
bool LocalPlayerReady()
{
    const classGame* game = GetGame();
    const classWorld* world = GetWorld();
    // The request is looked up under the world's active player, so both the game and the world
    // must exist; without either the answer is false.
    return game && world && game->IsWeekRequested(static_cast<int32_t>(world->GetActivePlayer()));
}

// In a match played in real time the week ends for both machines whether or not the player has
// chosen: the running-mate choice runs out with the week.
bool RunningMateTimer(float* progress, float* durationMs)
{
    const classGame* game = GetGame();
    const classWorld* world = GetWorld();
    CTurnIncrementProcess* clock = GetTurnIncrementProcess();
    // The timer applies only to a running multiplayer campaign whose clock is active, is not
    // turn-based and has a week length above zero. On a false return neither output is written, so
    // the caller must not read them.
    if (!game || !world || !clock || !game->IsMultiplayer() || !game->IsCampaignRunning() || !clock->IsActive() ||
        clock->IsTurnBased() || clock->GetWeekLength() <= 0)
        return false;
    // Either output may be null when the caller wants only the other or just the yes or no. The
    // duration is the length of the whole week, not the time left: with a week length of 20000 and
    // a fraction of 0.25, the outputs are 0.25 and 20000.
    if (progress) *progress = world->GetWeekFraction();
    if (durationMs) *durationMs = static_cast<float>(clock->GetWeekLength());
    return true;
}

// Null counts as not shown, so the result of a look-up can be passed in without its own check.
bool Shown(const MWin* window) { return window && !window->IsHiddenInTree(); }

// Serves the key targets and goes through the screen registry and the hidden-in-tree test, whereas
// MainWndShown serves the shell's window link and asks the main window itself. The two are
// separate tests, so a change to one does not carry over to the other.
bool MainScreenShown() { return Shown(GetGameScreen(GameScreen::Main)); }
bool MapDisplayShown() { return Shown(FindMapDisplay()); }
void RefreshMapDisplayKeys()
{
    // The cast makes the call resolve against classEditFieldWin rather than against a member of
    // the same name in the derived class.
    if (CMapDisplay* display = FindMapDisplay()) static_cast<classEditFieldWin*>(display)->ActivateKeyMap();
}
// Both the editor and its surrounding window must be shown; either one missing or hidden gives
// false.
bool MapEditorShown() { return Shown(FindMapEditor()) && Shown(FindMapEditorWnd()); }
void RefreshMapEditorKeys()
{
    if (CMapEditor* editor = FindMapEditor()) static_cast<classEditFieldWin*>(editor)->ActivateKeyMap();
}

// A campaign loaded before any map was shown still places its icons: the manager made here is
// the one the map display hangs under its map when it builds its scene.
void MakeMapIconManager()
{
    // An existing manager is kept, so calling this again neither replaces it nor creates a second
    // one.
    if (GetMapIconManager()) return;
    auto* icons = new CMapIconManager;
    // The reference is taken before the manager is handed over, so it is already held when the
    // installer receives it.
    icons->AddRef();
    InstallMapIconManager(icons);
}

bool MainWndExists() { return FindMainWnd() != nullptr; }
bool MainWndShown()
{
    const CMainWnd* main = FindMainWnd();
    return main && main->IsShown();
}
bool MainChatEntryHasFocus()
{
    const CMainWnd* main = FindMainWnd();
    return main && main->HasChatEntryFocus();
}
bool MainChatBoxHidden()
{
    const CMainWnd* main = FindMainWnd();
    return main && main->IsChatBoxHidden();
}
void ToggleMainChatBox(int32_t close)
{
    if (CMainWnd* main = FindMainWnd()) main->ToggleChatBox(close);
}
intptr_t SendToMainScreen(uint32_t eventWord, uintptr_t first, intptr_t second)
{
    CMainWnd* main = FindMainWnd();
    // A result of 0 can also mean that there was no main window to receive the event.
    return main ? main->SendEvent(eventWord, first, second) : 0;
}
void ShowStatePanel(int32_t state)
{
    if (CMainWnd* main = FindMainWnd()) {
        // The panel is updated before the window is shown, so it does not come up with the
        // previous state's contents.
        main->UpdateSelectedStatePanel(state);
        main->Show();
    }
}
void ShowMainMapMode(uint32_t mode)
{
    if (CMainWnd* main = FindMainWnd()) {
        // The map's mode and its button are set together; changing only one would leave the button
        // out of step with the map.
        main->SetMapMode(mode);
        main->SetMapViewButton(mode);
    }
}
int32_t MainSelectedState()
{
    const CMainWnd* main = FindMainWnd();
    // Here -1 stands for no main window, so a caller must test the result before using it as an
    // index.
    return main ? main->GetSelectedState() : -1;
}

// Existence and visibility are separate questions: a lobby window that has been created but is
// hidden answers true here and may answer false in LobbyWndShown.
bool LobbyWndExists() { return FindLobbyWnd() != nullptr; }
bool LobbyWndShown()
{
    const CLobbyWnd* lobby = FindLobbyWnd();
    return lobby && lobby->IsShown();
}
bool LobbyHostsLANServer()
{
    const CLobbyWnd* lobby = FindLobbyWnd();
    return lobby && lobby->IsHostingLANServer();
}
void PromptLANServerShutdown()
{
    if (CLobbyWnd* lobby = FindLobbyWnd()) lobby->PromptLANServerShutdown();
}
void LobbyConnected()
{
    if (CLobbyWnd* lobby = FindLobbyWnd()) lobby->OnConnected();
}
void UpdateLobbyPing(const char* address, uint32_t time)
{
    if (CLobbyWnd* lobby = FindLobbyWnd()) lobby->UpdatePing(address, time);
}
void RememberLobbyServer(const char* address, uint32_t time)
{
    if (CLobbyWnd* lobby = FindLobbyWnd()) lobby->RememberServer(address, time);
}
// The rows arrive by value and own their helpers. They are moved on to the lobby; without a lobby
// they are destroyed when this function returns, so the caller gives them up in both cases.
void RefreshLobbyRows(std::vector<std::unique_ptr<CJoinGameDataHelper>> rows)
{
    if (CLobbyWnd* lobby = FindLobbyWnd()) lobby->RefreshRows(std::move(rows));
}

// QueueProgramMessageBox passes its button value to CMessageBox unconverted, so the two sets of
// constants must agree. A change to one side stops the build here instead of showing the wrong
// buttons.
static_assert(kMessageBoxOk == CMessageBox::kOk && kMessageBoxYesNo == CMessageBox::kYesNo);

void QueueProgramMessageBox(const char* text, const char* caption, uint32_t buttons, uint32_t command, uint32_t value)
{
    CMessageBox::QueueMessage(nullptr, text, caption, buttons, command, value, 0);
}

void CheckCandidateSetup()
{
    if (CCandidateSetupWnd* setup = FindCandidateSetupWnd()) setup->CheckForValidCandidates();
}

bool LadderSetupExists() { return FindLadderSetupWnd() != nullptr; }

void RefreshLadder()
{
    if (CLadderSetupWnd* ladder = FindLadderSetupWnd()) ladder->RefreshLadder();
}

} // namespace

void CBXShell::InstallScreenHooks()
{
    // The tables are taken by reference; filling a copy would leave the shared one unchanged.
    ShellWindowLink& windows = GetShellWindowLink();
    windows.mainScreenExists = &MainWndExists;
    windows.mainScreenShown = &MainWndShown;
    windows.mainChatEntryHasFocus = &MainChatEntryHasFocus;
    windows.mainChatBoxHidden = &MainChatBoxHidden;
    windows.toggleMainChatBox = &ToggleMainChatBox;
    windows.sendToMainScreen = &SendToMainScreen;
    windows.showStatePanel = &ShowStatePanel;
    windows.showMainMapMode = &ShowMainMapMode;
    windows.mainSelectedState = &MainSelectedState;
    windows.lobbyExists = &LobbyWndExists;
    windows.lobbyShown = &LobbyWndShown;
    windows.lobbyHostsLANServer = &LobbyHostsLANServer;
    windows.promptLANServerShutdown = &PromptLANServerShutdown;
    windows.lobbyConnected = &LobbyConnected;
    windows.updateLobbyPing = &UpdateLobbyPing;
    windows.rememberLobbyServer = &RememberLobbyServer;
    windows.refreshLobbyRows = &RefreshLobbyRows;
    // This entry and showReceivedChat point straight at functions declared elsewhere, so their
    // signatures must match the table's fields exactly.
    windows.selectMapState = &MapDisplaySelectState;
    windows.showReceivedChat = &ShowReceivedChat;
    windows.queueMessageBox = &QueueProgramMessageBox;
    windows.checkCandidateSetup = &CheckCandidateSetup;
    windows.ladderSetupExists = &LadderSetupExists;
    windows.refreshLadder = &RefreshLadder;
    CMapDisplay::SetPopupQuery(&PopupShowing);
    // Only two fields are set here. The same link's snapshot field is set by CreateFacebookWindows
    // and cleared by ReleaseFacebookOperations.
    CandidateSetupLink& setup = GetCandidateSetupLink();
    setup.localPlayerReady = &LocalPlayerReady;
    setup.runningMateTimer = &RunningMateTimer;
    CandidateWindowKeyTargets& keys = GetCandidateWindowKeyTargets();
    keys.mainScreenShown = &MainScreenShown;
    keys.mapDisplayShown = &MapDisplayShown;
    keys.refreshMapDisplayKeys = &RefreshMapDisplayKeys;
    keys.mapEditorShown = &MapEditorShown;
    keys.refreshMapEditorKeys = &RefreshMapEditorKeys;
    SetMapIconManagerMaker(&MakeMapIconManager);
}

void CBXShell::RemoveScreenHooks()
{
    // Assigning a fresh object resets the whole window link at once, so a field added to it needs
    // no line here. The other two tables are cleared field by field, and a hook added to them in
    // InstallScreenHooks must also be cleared below.
    GetShellWindowLink() = ShellWindowLink();
    SetMapIconManagerMaker(nullptr);
    CandidateWindowKeyTargets& keys = GetCandidateWindowKeyTargets();
    keys.mainScreenShown = nullptr;
    keys.mapDisplayShown = nullptr;
    keys.refreshMapDisplayKeys = nullptr;
    keys.mapEditorShown = nullptr;
    keys.refreshMapEditorKeys = nullptr;
    // The setup link is not reset as a whole, since that would also drop the snapshot hook, which
    // has its own lifetime.
    CandidateSetupLink& setup = GetCandidateSetupLink();
    setup.localPlayerReady = nullptr;
    setup.runningMateTimer = nullptr;
    CMapDisplay::SetPopupQuery(nullptr);
}

void CBXShell::OnAppActivated(CBasicGameShell& /*shell*/, int active)
{
    SoundManager* sound = GetSoundManager();
    if (!sound) return;
    if (active) {
        // Music resumes only when the playing mask is 0 and pauses only when it is not, so
        // repeated notices of the same kind do not resume what already plays or pause what is
        // already silent.
        if (sound->GetPlayingMask() == 0) sound->ResumeAllMusic();
    } else if (sound->GetPlayingMask() != 0) {
        sound->PauseAllMusic();
    }
}
