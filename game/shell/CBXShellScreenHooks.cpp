// The program's answers to what the map, the candidate set-up and the key maps ask of the parts
// around them: whether a popup shows, the local player's week request and the campaign clock of a
// match, which window re-binds its keys, and the map-icon manager a load needs.
#include "game/shell/CBXShell.h"

#include "engine/foundation/SoundManager.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapIconManager.h"
#include "game/map/editor/CMapEditor.h"
#include "game/map/editor/CMapEditorWnd.h"
#include "game/scene/CandidateWindowKeys.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CTurnIncrementProcess.h"
#include "game/shell/GameScreens.h"
#include "game/shell/MapIconTarget.h"

namespace {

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
    return game && world && game->IsWeekRequested(static_cast<int32_t>(world->GetActivePlayer()));
}

// In a match played in real time the week ends for both machines whether or not the player has
// chosen: the running-mate choice runs out with the week.
bool RunningMateTimer(float* progress, float* durationMs)
{
    const classGame* game = GetGame();
    const classWorld* world = GetWorld();
    CTurnIncrementProcess* clock = GetTurnIncrementProcess();
    if (!game || !world || !clock || !game->IsMultiplayer() || !game->IsCampaignRunning() || !clock->IsActive() ||
        clock->IsTurnBased() || clock->GetWeekLength() <= 0)
        return false;
    if (progress) *progress = world->GetWeekFraction();
    if (durationMs) *durationMs = static_cast<float>(clock->GetWeekLength());
    return true;
}

bool Shown(const MWin* window) { return window && !window->IsHiddenInTree(); }

bool MainScreenShown() { return Shown(GetGameScreen(GameScreen::Main)); }
bool MapDisplayShown() { return Shown(FindMapDisplay()); }
void RefreshMapDisplayKeys()
{
    if (CMapDisplay* display = FindMapDisplay()) static_cast<classEditFieldWin*>(display)->ActivateKeyMap();
}
bool MapEditorShown() { return Shown(FindMapEditor()) && Shown(FindMapEditorWnd()); }
void RefreshMapEditorKeys()
{
    if (CMapEditor* editor = FindMapEditor()) static_cast<classEditFieldWin*>(editor)->ActivateKeyMap();
}

// A campaign loaded before any map was shown still places its icons: the manager made here is
// the one the map display hangs under its map when it builds its scene.
void MakeMapIconManager()
{
    if (GetMapIconManager()) return;
    auto* icons = new CMapIconManager;
    icons->AddRef();
    InstallMapIconManager(icons);
}

} // namespace

void CBXShell::InstallScreenHooks()
{
    CMapDisplay::SetPopupQuery(&PopupShowing);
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
    SetMapIconManagerMaker(nullptr);
    CandidateWindowKeyTargets& keys = GetCandidateWindowKeyTargets();
    keys.mainScreenShown = nullptr;
    keys.mapDisplayShown = nullptr;
    keys.refreshMapDisplayKeys = nullptr;
    keys.mapEditorShown = nullptr;
    keys.refreshMapEditorKeys = nullptr;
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
        if (sound->GetPlayingMask() == 0) sound->ResumeAllMusic();
    } else if (sound->GetPlayingMask() != 0) {
        sound->PauseAllMusic();
    }
}
