// The program's services for the options screen: the renderer, the shell, the map and the
// candidate creator as the running game has them.
#include "game/screens/OptionsServices.h"

#include "engine/foundation/PrefsFile.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/IDrawManagerHost.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CGameObjectGraphic.h"
#include "engine/scene/CScene.h"
#include "game/candidate/CCandidateGraphic.h"
#include "game/candidate/CCandidateScene.h"
#include "game/map/CMapDisplay.h"
#include "game/screens/SetupSceneLink.h"
#include "game/shell/CBXShell.h"
#include "game/shell/Preferences.h"

namespace {

// The camera's tolerances for "at rest": position and angle.
constexpr float kLinearTolerance = 0.01f;
// CCamera::IsMoving takes this beside the position tolerance when cameraMoving asks whether the
// camera has come to rest.
constexpr float kAngularTolerance = 0.1f;

}   // namespace

// Passes one switch on to three places: the map and the candidates take the integer as it is, the
// game objects a bool. It stores nothing, so setDrawOutlines tells the shell first.
void ApplyDrawOutlines(int32_t on)
{
    CMapDisplay::SetDrawOutlines(on);
    SetGameObjectOutlinesEnabled(on != 0);
    SetCandidateOutlines(on);
}

void ApplyMapIconScaleRate(int32_t rate)
{
    // Rate 5 gives 1.0, rate 0 gives 1 - 5/25 = 0.8 and rate 10 gives 1 + 5/25 = 1.2. The rate is
    // not bounded here.
    CMapDisplay::SetIconScaleFactor(1.0f - static_cast<float>(5 - rate) / 25.0f);
}

// The lambdas capture nothing and look up the shell, draw manager or scene at each call. The table
// can therefore be made before those exist, and a call that finds none falls back to a default or
// does nothing.
OptionsServices MakeProgramOptionsServices()
{
    OptionsServices s;
    s.displayModes = []() {
        std::vector<GFXResolution> modes;
        CDrawManager* draw = GetDrawManager();
        if (!draw) return modes;
        IDrawManagerHost* host = draw->GetHost();
        // A draw manager without a host counts as windowed.
        const bool full = host && host->IsFullScreen();
        return full ? draw->GetResolutionList() : draw->GetWindowedResolutionList();
    };
    s.maxMultisample = []() {
        CDrawManager* draw = GetDrawManager();
        return draw ? draw->GetMaxMultisampleType() : 0;
    };
    s.drawsOwnCursor = []() {
        CBXShell* shell = GetBXShell();
        return shell ? shell->UsesDrawnCursor() : 1;
    };
    s.setDrawsOwnCursor = [](int32_t on) {
        if (CBXShell* shell = GetBXShell()) shell->SetDrawOwnCursor(on);
    };
    s.drawOutlines = []() {
        CBXShell* shell = GetBXShell();
        return shell ? shell->GetDrawOutlines() : 1;
    };
    s.setDrawOutlines = [](int32_t on) {
        CBXShell* shell = GetBXShell();
        // Without a shell to keep the setting, the map, objects and candidates are left alone too,
        // so the two cannot drift apart.
        if (!shell) return;
        shell->SetDrawOutlines(on);
        ApplyDrawOutlines(on);
    };
    s.iconScaleRate = []() {
        CBXShell* shell = GetBXShell();
        return shell ? shell->GetMapIconScaleRate() : 5;
    };
    s.setIconScaleRate = [](int32_t rate) {
        CBXShell* shell = GetBXShell();
        if (!shell) return;
        // The shell takes the rate as a float, while the map's factor is worked out from the
        // integer.
        shell->SetMapIconScaleRate(static_cast<float>(rate));
        ApplyMapIconScaleRate(rate);
    };
    // The map keeps no readable copy of its snap-back switch: the shell set it from this
    // setting at start, and every change since went through the setting too.
    s.snapBack = []() {
        PrefsFile* prefs = GetPreferences();
        return prefs ? prefs->ReadInt("GameOptions", "SnapBackWhenRotating", 1) : 1;
    };
    // Switches the map only; the preference that snapBack reads is not written here.
    s.setSnapBack = [](int32_t on) { CMapDisplay::SetSnapBackWhenRotating(on); };
    s.bobbling = []() { return IsCandidateBobblingOn() ? 1 : 0; };
    s.setBobbling = [](int32_t on) { SetCandidateBobbling(on); };
    s.moveCamera = [](const char* camera, float seconds) {
        // The request is dropped when the setup scene has linked no setCamera.
        if (const SetupSceneLink& link = GetSetupSceneLink(); link.setCamera) link.setCamera(camera, seconds);
    };
    s.cameraMoving = []() {
        // This reference is given back by the Release below, so a new early return after the null
        // test must release it as well.
        CCandidateScene* setup = GetCandidateScene(CCandidateScene::kSetup);
        if (!setup) return false;
        // A move still waiting to start counts as moving, although the camera itself may be at
        // rest.
        bool moving = setup->HasPendingCameraMove() != 0;
        // Without a scene or camera the pending move alone decides.
        if (CScene* scene = setup->GetScene(); scene && scene->GetCamera())
            moving = moving || scene->GetCamera()->IsMoving(kLinearTolerance, kAngularTolerance);
        setup->Release();
        return moving;
    };
    return s;
}

