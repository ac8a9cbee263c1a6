// Election night's reach into the map display and the main screen.
#include "game/screens/ElectionNightPresentation.h"

#include "engine/scene/CBoundBox.h"
#include "engine/scene/CCamera.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/map/CMapDisplay.h"
#include "game/map/IStateMeshGraphic.h"
#include "game/map/MapCameraControl.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/CScreensPresenter.h"
#include "game/shell/CEndElectionProcess.h"

namespace {

// Supplies election night with its camera points and its screen changes, and installs both as
// hooks. ElectionNightPoints reads the map camera and the state map, then fills each step's target
// through StateTarget. The remaining functions act on the main window and the map display, which
// are looked up at each call, so a missing one is simply skipped and the hooks can be installed
// before those windows exist.
constexpr float kStateHeight = 50.0f;
constexpr float kTowardsViewer = 7.5f;

void StateTarget(classWorld* world, int32_t state, float out[3])
{
    // The fallback is written first, so each early return leaves a usable target of (0, -7.5, 50).
    out[0] = 0.0f, out[1] = -kTowardsViewer, out[2] = kStateHeight;
    CState* s = world ? world->GetState(state) : nullptr;
    CStateMesh* mesh = s ? s->GetStateMesh() : nullptr;
    IStateMeshGraphic* graphic = mesh ? mesh->GetMeshGraphic(true) : nullptr;
    if (!graphic) return;
    CBoundBox box;
    graphic->GetBoundBox(&box);
    // The box is a copy held here, so the graphic can be released before the emptiness test and no
    // return path leaks it.
    graphic->Release();
    if (box.IsEmpty()) return;
    D3DXVECTOR3 centre;
    box.GetCenter(&centre);
    // Only x and y come from the box; the height stays 50. A centre of (120, 40) gives the target
    // (120, 32.5, 50).
    out[0] = centre.x, out[1] = centre.y - kTowardsViewer;
}

} // namespace

bool ElectionNightPoints(std::vector<ElectionNightStep>& steps, float start[3], float home[3])
{
    CMapDisplay* display = FindMapDisplay();
    CCamera* camera = display ? static_cast<CCamera*>(display->GetMapCamera()) : nullptr;
    // Tested before anything is written, so on false the steps, start and home are as the caller
    // passed them.
    if (!camera) return false;
    start[0] = camera->GetFocusX(), start[1] = camera->GetFocusY(), start[2] = camera->GetDistance();
    const CStateMap* map = display->GetLoadedStateMap();
    // Without a loaded state map, home is the origin at the rest distance and the call still
    // succeeds.
    home[0] = map ? map->GetViewCentreX() : 0.0f;
    home[1] = map ? map->GetViewCentreY() : 0.0f;
    home[2] = mapcamera::kDistance;
    classWorld* world = GetWorld();
    for (ElectionNightStep& step : steps) StateTarget(world, step.state, step.target);
    return true;
}

void BeginElectionNightScreens()
{
    if (CMainWnd* main = FindMainWnd()) {
        main->ShowTurnCounter(1);
        main->RefreshActivistCards(1);
        classGame* game = GetGame();
        // The chat box is touched in multiplayer games only, and only when the main window exists.
        if (game && game->IsMultiplayer()) main->ToggleChatBox(0);
    }
    if (CMapDisplay* display = FindMapDisplay()) display->ClearSelection();
}

void InstallElectionNightPresentation()
{
    CScreensPresenter::ElectionNightHooks night;
    night.points = &ElectionNightPoints;
    night.begin = &BeginElectionNightScreens;
    CScreensPresenter::SetElectionNightHooks(night);

    EndElectionScreenHooks screen;
    // The same two panel calls as at the night's start, without the chat box and the map
    // selection.
    screen.putAwayCampaignPanels = [] {
        if (CMainWnd* main = FindMainWnd()) {
            main->ShowTurnCounter(1);
            main->RefreshActivistCards(1);
        }
    };
    screen.resetTurnButton = [] {
        if (CMainWnd* main = FindMainWnd()) main->UpdateTurnButton(0);
    };
    SetEndElectionScreenHooks(screen);
}
