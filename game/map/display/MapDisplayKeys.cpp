// The map display's key map: camera moves, the main screen's commands, the map's colouring
// modes, the next own token and the view reset.
#include "engine/scene/CCamera.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/map/CMapDisplay.h"
#include "game/map/IMapScreenCommands.h"
#include "game/map/MapCameraControl.h"
#include "game/shell/CBasicGameShell.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/ShellSaveGames.h"

namespace {
// Turns key codes into map actions in two steps: the table pairs a key and modifier with an action
// number, and the window's key handler sends that number to a press or a release routine. Camera
// moves and quick save act on the press; screen commands, world action modes and colouring modes
// act on the release. Before either runs, the handler turns keys away while the map is hidden, an
// election is running or the interface is locked.
constexpr int32_t kCtrl = 0x4000;
constexpr int32_t kTabKey = 258;
} // namespace

// The third column is the action number the two switches below use, so both must change together.
// The modifier tells rows with one key apart: 83 alone gives 9, a camera turn, and with kCtrl 35,
// the quick save.
const IMKey MapDisplayKeyTable[] = {
    {265, 0, 2, 1, 0},   {267, 0, 3, 1, 0},   {266, 0, 4, 1, 0},   {268, 0, 5, 1, 0},   {65, 0, 6, 1, 0},
    {68, 0, 7, 1, 0},    {87, 0, 8, 1, 0},    {83, 0, 9, 1, 0},    {107, 0, 10, 1, 0},  {109, 0, 11, 1, 0},
    {83, kCtrl, 35, 1, 0}, {257, 0, 1, 1, 0}, {49, 0, 13, 1, 0},   {50, 0, 14, 1, 0},   {51, 0, 15, 1, 0},
    {52, 0, 16, 1, 0},   {53, 0, 17, 1, 0},   {54, 0, 18, 1, 0},   {55, 0, 19, 1, 0},   {56, 0, 20, 1, 0},
    {57, 0, 21, 1, 0},   {48, 0, 22, 1, 0},   {48, 0, 22, 1, 0},   {273, 0, 24, 1, 0},  {275, 0, 25, 1, 0},
    {274, 0, 26, 1, 0},  {272, 0, 27, 1, 0},  {276, 0, 30, 1, 0},  {67, 0, 31, 1, 0},   {kTabKey, 0, 32, 1, 0},
    {32, 0, 34, 1, 0},   {0, 0, 0, -1, 0},
};

namespace {

// The world gets the new value before its colours are updated, so the update runs with it in
// place; the screen is then told, if there is one.
void SetMapMode(classWorld* world, uint32_t mode)
{
    world->SetMapModeValue(mode);
    world->UpdateMapColors(-1);
    if (IMapScreenCommands* screen = CMapDisplay::GetScreenCommands()) {
        screen->SetMapMode(mode);
        screen->SetMapViewButton(mode);
    }
}

// Returns 1 when the press was used and 0 when not. Actions that work on release fall to the
// default here.
int32_t KeyDown(CMapDisplay* display, int32_t action)
{
    // Tested ahead of the camera, so a quick save works without a map display.
    if (action == 35) {
        QuickSave();
        return 1;
    }
    CBXCamera* camera = display ? display->GetMapCamera() : nullptr;
    if (!camera) return 0;
    switch (action) {
    case 2: MapPanNow(camera, -2.0f, 0.0f); return 1;
    case 3: MapPanNow(camera, 2.0f, 0.0f); return 1;
    case 4: MapPanNow(camera, 0.0f, 2.0f); return 1;
    case 5: MapPanNow(camera, 0.0f, -2.0f); return 1;
    case 6: camera->AddRotation(0.0f, -1.0f, false); return 1;
    case 7: camera->AddRotation(0.0f, 1.0f, false); return 1;
    case 8: camera->AddRotation(1.0f, 0.0f, false); return 1;
    case 9: camera->AddRotation(-1.0f, 0.0f, false); return 1;
    case 10: MapZoomNow(camera, -2.0f); return 1;
    case 11: MapZoomNow(camera, 2.0f); return 1;
    default: return 0;
    }
}

// A known action returns 1 even if the screen, world or game it needs is absent, so the key still
// counts as used.
int32_t KeyUp(CMapDisplay* display, int32_t action)
{
    classWorld* world = GetWorld();
    IMapScreenCommands* screen = CMapDisplay::GetScreenCommands();
    switch (action) {
    case 1:
        if (display) display->RequestResetView();
        return 1;
    case 13: if (screen) screen->OnAdButton(); return 1;
    case 14: if (screen) screen->OnSpeechButton(); return 1;
    case 15: if (screen) screen->OnFundRaisingButton(0); return 1;
    case 16: if (screen) screen->OnBuildButton(0); return 1;
    case 17: if (screen) screen->OnSpecialInterestQuick(0); return 1;
    case 18: if (screen) screen->OnStateDetailsButton(); return 1;
    case 19: GetGameFlowServices().SetWorldActionMode(16); return 1;
    case 20: GetGameFlowServices().SetWorldActionMode(15); return 1;
    case 21: if (screen) screen->OnCandidateButton(); return 1;
    case 22: GetGameFlowServices().SetWorldActionMode(13); return 1;
    case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 30: {
        // Indexed by action less 23, and not in straight order: 27 gives 4, but 28 gives 6 and 29
        // gives 5.
        static constexpr uint32_t kModes[] = {0, 1, 2, 3, 4, 6, 5, 7};
        if (world) SetMapMode(world, kModes[action - 23]);
        return 1;
    }
    case 31:
        if (classGame* game = GetGame()) game->SendSelectCandidateRequest();
        return 1;
    case 32:
        // The game walks the asset list to the next own token and selects it (once a press).
        if (classGame* game = GetGame()) game->HandleGameKey(kTabKey);
        return 1;
    case 34: if (screen) screen->OnTurnButton(); return 1;
    default: return 0;
    }
}

} // namespace

int32_t OnMapDisplayKey(MWin* window, int32_t action, intptr_t pressed)
{
    auto* display = dynamic_cast<CMapDisplay*>(window);
    // The key may arrive at a window that is not the map; the map display is then looked up, and
    // may still be null.
    if (!display) display = FindMapDisplay();
    if (display && display->IsHiddenInTree()) {
        // The screen around the map has gone: its keys go too, until the map shows again.
        display->DeactivateKeyMap();
        return 0;
    }
    classWorld* world = GetWorld();
    // These two guards come before the split, so they stop quick save as well as the camera and
    // the commands.
    if (world && world->IsElectionRunning()) return 0;
    CBasicGameShell* shell = GetGameShell();
    if (shell && shell->IsUILocked()) return 0;
    return pressed ? KeyDown(display, action) : KeyUp(display, action);
}
