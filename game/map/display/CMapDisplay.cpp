// The map display window: set-up, scene content, the loaded map, selection and picking, the
// frame's render step and the mouse actions that reach the game.
#include "game/map/CMapDisplay.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MersenneTwister.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/scene/CBoundBox.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CDXSASEngine.h"
#include "engine/scene/CGameObjectManager.h"
#include "engine/scene/CGameObjectGraphic.h"
#include "engine/scene/CScene.h"
#include "engine/ui/CBackgroundNode.h"
#include "engine/ui/CModelViewWindowNode.h"
#include "engine/ui/CModelViewWindowTasks.h"
#include "engine/ui/IWindowHost.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/CampaignText.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/content/CStateOutline.h"
#include "game/map/CMapBBoxTask.h"
#include "game/map/CMapCreateMeshTask.h"
#include "game/map/CMapDisplayDrawManagerNode.h"
#include "game/map/CMapGraphic.h"
#include "game/map/CMapIconManager.h"
#include "game/map/CMapIconRenderer.h"
#include "game/map/IMapScreenCommands.h"
#include "game/map/IStateMeshGraphic.h"
#include "game/map/MapCameraControl.h"
#include "game/map/MapPicking.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CandidateGraphicServices.h"
#include "game/candidate/CandidateGraphics.h"
#include "game/scene/CAnimManager.h"
#include "game/scene/CBXGameObjectManager.h"
#include "game/campaign/CBXMessageData.h"
#include "game/screens/ScreenConventions.h"
#include "game/shell/StateDetailsPopup.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBasicGameShell.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"
#include "platform/win32/WinUser.h"

namespace {

// Runs the campaign map's window: it builds the scene, loads a state map into it and turns mouse
// input into selections, camera moves and move requests. g_display holds the current window, so
// that free functions and the hooks set by the constructor can reach it. BuildScene has to come
// before LoadMap, which creates its batches in the map graphic made there. BuildDrawTree takes
// over finished bounds, corrects the camera and then collects the draw nodes. With a threaded
// renderer, the post effect is set up and switched through the draw manager's queue.
CMapDisplay* g_display = nullptr;
CMapIconRenderer g_iconRenderer;   // the map's icons and animations draw through it
int32_t g_drawOutlines = 1;
float g_iconScale = 1.0f;
int32_t g_snapBack = 1;
int32_t g_zoomToCursor = 1;
// Asked through PopupShowing; while it is unset, no popup counts as showing.
bool (*g_popupQuery)() = nullptr;
IMapScreenCommands* g_screenCommands = nullptr;   // the main screen while it exists
// PickState and PickIcon both write here, with z at 0, so it holds the latest point met on the map
// plane.
float g_pickPoint[3] = {0.0f, 0.0f, 0.0f};
int32_t g_pickedIcon = -1;   // the icon the last successful PickIcon posted

constexpr const char* kGlowEffect = "gfx/fx/post_countryglow.fx";
constexpr const char* kGlowName = kMapGlowEffectName;
constexpr uint32_t kHide = 0x8005;
constexpr uint32_t kToolTipQuery = 0x8500;
constexpr uint32_t kEdgePan = 0x8023;
constexpr int32_t kAssetsPopup = 36;
// Checked against the player's funds and sent along in the move request; a move within one state
// costs 0 instead.
constexpr int32_t kCandidateMoveCost = 25;
constexpr int32_t kAgentMoveCost = 5;

// While this holds, SelectState only marks the state in the graphic, and BuildDrawTree leaves the
// camera target unclamped.
bool ElectionNight()
{
    classWorld* world = GetWorld();
    return world && world->IsElectionRunning();
}

bool UILocked()
{
    CBasicGameShell* shell = GetGameShell();
    return shell && shell->IsUILocked();
}

// False without a draw manager, so code behind a true result uses GetDrawManager() without a null
// test.
bool RenderThreaded()
{
    CDrawManager* manager = GetDrawManager();
    return manager && manager->IsThreaded();
}

classPlayer* LocalPlayer()
{
    classWorld* world = GetWorld();
    return world ? world->GetPlayer(static_cast<int32_t>(world->GetActivePlayer())) : nullptr;
}

// The assets of the icon's party: payload 1 when that is not player 0's party.
void QueueAssetsPopup(const MAP_ICON_DATA& icon)
{
    CBXPopupManager* popups = GetPopupManager();
    classWorld* world = GetWorld();
    if (!popups || !world) return;
    auto* payload = new CBXMessageData;
    payload->AddRef();
    payload->SetObject(world->IsOtherSide(icon.IsRepType() ? 1 : 0) ? 1 : 0);
    popups->QueueRequest(kAssetsPopup, payload, 0);
    payload->Release();
}

// A campaign's map: the map is emptied while its graphic still exists, then the scene goes.
void ReleaseCampaignScene()
{
    if (!g_display) return;
    g_display->UnloadMap();
    g_display->ReleaseScene();
}

// The scene is built before the map is loaded: ReleaseScene leaves no map graphic, and LoadMap
// creates batches only if there is one.
void RebuildCampaignScene()
{
    if (!g_display) return;
    ReleaseCampaignScene();
    g_display->BuildScene();
    g_display->LoadMap();
}

// Every map-object type's template, as the world's types name it: a model node, or a figure of
// the side's candidate or of a configuration file.
void CreateMapObjectTypeGraphics(classWorld& world)
{
    CGameObjectManager* list = world.GetObjectList();
    if (!list || !g_display) return;
    for (int32_t type = 0; type < classWorld::kMapObjectTypes; ++type) {
        const classWorld::MapObjectType* t = world.GetMapObjectType(type);
        // The first type the world does not know ends the loop, so later types are not touched.
        if (!t) return;
        if (!t->figure) {
            // With an empty model name SetTemplate still runs, with a null node.
            ISceneNode* node = t->model.empty() ? nullptr : g_display->CreateGameObjectNode(type, t->model.c_str());
            list->SetTemplate(type, node);
            if (node) node->Release();
            continue;
        }
        CCandidateConfig* look = nullptr;
        // Without a file name the type number doubles as the player number whose candidate
        // supplies the look. If there is none, SetObjectNode is still called, with a null look.
        if (t->model.empty()) {
            if (classCandidate* candidate = world.GetPlayerCandidate(type)) look = candidate->GetConfig();
        } else {
            // By its path below the installation: a user's configuration of the same name is not
            // the agent's look.
            if (FindCandidateDataFile(t->model.c_str())) look = GetCandidateConfigFromFile(t->model.c_str());
        }
        world.SetObjectNode(type, look, t->tintSlots[0], t->tintSlots[1]);
        if (look) look->Release();
    }
}

} // namespace

// While true, BuildDrawTree calls StepResetView once per frame built and clears the flag when that
// returns true. A pan or rotate drag clears it as well, so the player's own move ends the reset.
bool CMapDisplay::s_resetRequested = false;

// ---- Construction ----------------------------------------------------------------------------

CMapDisplay::CMapDisplay(MWin* parent) : CSceneViewWindow(parent)
{
    SetName("MapDisplay");
    // The scene, template and copy hooks installed below reach the window through g_display; while
    // it is null they return early or yield null.
    g_display = this;
    SetMapIconRenderer(&g_iconRenderer);
    SetMapSceneSteps(&RebuildCampaignScene, &ReleaseCampaignScene);
    classWorld::SetObjectTypeGraphicsMaker(&CreateMapObjectTypeGraphics);
    classWorld::SetObjectGraphicMaker(&MapDisplayCreateGameObjectGraphic);
    CBXGameObjectManager::SetCopyMakers(&MapDisplayCreateGameObjectNode, &MapDisplayCreateGameObjectGraphic);
}

CMapDisplay::~CMapDisplay()
{
    // A window that is no longer registered must not take down the hooks a newer one has
    // installed.
    if (g_display == this) {
        g_display = nullptr;
        if (GetMapIconRenderer() == &g_iconRenderer) SetMapIconRenderer(nullptr);
        classWorld::SetObjectTypeGraphicsMaker(nullptr);
        classWorld::SetObjectGraphicMaker(nullptr);
        CBXGameObjectManager::SetCopyMakers(nullptr, nullptr);
    }
    // ReleaseScene leaves m_mapGraphic null, so UnloadMap after it only clears the selection and
    // the pending bounds and releases the state map.
    ReleaseScene();
    UnloadMap();
}

MWin* CreateMapDisplay(MWin* parent, MemManager*, uint16_t id)
{
    if (g_display) {
        CMapDisplay* old = g_display;
        // Cleared before Close, so that nothing reaches the closing window through g_display and
        // its destructor skips the removal of the hooks.
        g_display = nullptr;
        old->Close();
    }
    auto* display = new CMapDisplay(parent);
    display->SetId(id);
    display->Initialize();
    return display;
}

CMapDisplay* FindMapDisplay() { return g_display; }

void MapDisplaySelectState(int32_t state, bool sound)
{
    if (g_display) g_display->SelectState(state, sound);
}

// Plain-function form of the method, since the constructor passes it by address to the world and
// the object manager. It returns null without a window.
ISceneNode* MapDisplayCreateGameObjectGraphic(int32_t kind, CCandidateConfig* config, int32_t slotA, int32_t slotB)
{
    return g_display ? g_display->CreateGameObjectGraphic(kind, config, slotA, slotB) : nullptr;
}

ISceneNode* MapDisplayCreateGameObjectNode(int32_t kind, const char* modelName)
{
    return g_display ? g_display->CreateGameObjectNode(kind, modelName) : nullptr;
}

void CMapDisplay::SetDrawOutlines(int32_t on)
{
    g_drawOutlines = on;
    SetGameObjectOutlinesEnabled(on != 0);
}
void CMapDisplay::SetIconScaleFactor(float factor) { g_iconScale = factor; }

// The zoom fraction is read only in icon-only mode and with a camera present; otherwise it keeps
// the default of MapIconScaleSettings.
MapIconScaleSettings CMapDisplay::GetIconScaleSettings()
{
    MapIconScaleSettings settings;
    CBXShell* shell = GetBXShell();
    settings.iconOnly = shell && shell->GetMapIconOnlyMode() != 0;
    if (settings.iconOnly && g_display && g_display->m_mapCamera) settings.zoomFraction = g_display->m_mapCamera->GetZoomFraction();
    settings.rate = g_iconScale;
    return settings;
}

float CMapDisplay::GetIconScaleFactor()
{
    CMapIconManager* icons = GetMapIconManager();
    const int32_t count = icons ? icons->GetIconCount() : 0;
    const MapIconScaleSettings settings = GetIconScaleSettings();
    return CMapIconManager::ComputeIconScaleFactor(count, settings.iconOnly, settings.zoomFraction, settings.rate);
}

// Picks a whole angle from 140 to 219 degrees and writes its direction to the first two elements;
// facing[2] stays as the caller set it. An angle of 180 gives about (0, -1), and 140 gives about
// (-0.64, -0.77), so y is negative over the whole range.
void CMapDisplay::SetRandomFacing(float facing[3])
{
    constexpr float kDegrees = 3.14159265358979323846f / 180.0f;
    const float a = static_cast<float>(CosmeticMersenneTwister().RandomBelow(80) + 140) * kDegrees;
    facing[0] = -std::sin(a);
    facing[1] = std::cos(a);
}
void CMapDisplay::SetSnapBackWhenRotating(int32_t on) { g_snapBack = on; }
void CMapDisplay::SetZoomToCursor(int32_t on) { g_zoomToCursor = on; }
void CMapDisplay::SetScreenCommands(IMapScreenCommands* commands) { g_screenCommands = commands; }
IMapScreenCommands* CMapDisplay::GetScreenCommands() { return g_screenCommands; }
void CMapDisplay::SetPopupQuery(bool (*query)()) { g_popupQuery = query; }
bool (*CMapDisplay::GetPopupQuery())() { return g_popupQuery; }
const float* CMapDisplay::GetPickPoint() { return g_pickPoint; }
bool CMapDisplay::PopupShowing() const { return g_popupQuery && g_popupQuery(); }

// ---- Set-up ----------------------------------------------------------------------------------

void CMapDisplay::Initialize()
{
    // A second run would add another camera to the scene and set up the effect again.
    if (m_initialised) return;
    ClearScene();
    SetupCamera();
    SetAutoRotateSpeed(0.0f);
    SetAutoRotateEnabled(0);
    const float direction[3] = {1.0f, -1.0f, 1.0f}, colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    SetLight(direction, colour);
    if (m_scene) {
        m_scene->SetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        m_mapCamera = new CBXCamera;
        m_scene->SetActiveCamera(m_scene->AddCamera(m_mapCamera));
        // Both members point at the one camera, so code that works through m_camera moves the
        // map's view too.
        m_camera = m_mapCamera;
        CBXShell* shell = GetBXShell();
        ConfigureMapCamera(m_mapCamera, shell && shell->GetMapIconOnlyMode());
        // Called here because the viewport planes, the lens and the pitch limits all need
        // m_mapCamera, which did not exist before.
        UpdateDrawCoordinates();
    }
    EnableKeyMap(1);
    SetKeyMap("MapDisplayKeys", MapDisplayKeyTable, &OnMapDisplayKey);
    m_popupGlowActive = m_popupGlowSteady = false;
    classEditFieldWin::Initialize();

    // The post effect: through the render thread's queue when there is one.
    CResourceManager* resources = AcquireResourceManager();
    CEffectWrapper* effect = resources ? resources->GetEffect(kGlowEffect, true, false) : nullptr;
    if (resources) ReleaseResourceManager();
    // With no draw manager at all neither branch runs, and only the result of the load is kept.
    if (RenderThreaded()) {
        CDrawManager* manager = GetDrawManager();
        manager->QueueTask(new CModelViewWindowInitDXSASEngineTask(this));
        manager->QueueTask(new CModelViewWindowAddDXSASUserDefinedCommandTask(this, "SetRenderMode", &OnSetRenderModeUpdate,
                                                                               &OnSetRenderModeCommand));
        if (effect) manager->QueueTask(new CModelViewWindowAddDXSASEffectTask(this, effect, kGlowName, 1));
    } else if (GetDrawManager()) {
        InitDXSASEngine();
        AddDXSASUserDefinedCommand("SetRenderMode", &OnSetRenderModeUpdate, &OnSetRenderModeCommand);
        if (effect) AddDXSASEffect(effect, kGlowName, 1);
        else EchoDebugMessage("WARNING: InitDXSASEffects failed to load %s", kGlowEffect);
    }
    // UpdateMapGlow tests this before it touches the effect, so a failed load costs the glow but
    // not the map.
    m_glowLoaded = effect != nullptr;
    if (effect) effect->Release();
}

void CMapDisplay::UpdateDrawCoordinates()
{
    // The base class step runs even before the camera exists; the map's own part waits until
    // Initialize has made it.
    CModelViewWindow::UpdateDrawCoordinates();
    if (!m_mapCamera) return;
    // The map's own planes and pitch range over the view window's.
    D3DVIEWPORT9 viewport;
    m_mapCamera->GetViewport(&viewport);
    viewport.MinZ = mapcamera::kNearPlane;
    viewport.MaxZ = mapcamera::kFarPlane;
    m_mapCamera->SetViewport(viewport);
    // The fit reads the camera's viewport and aspect ratio, so it has to follow SetViewport.
    FitLens();
    m_mapCamera->Apply(false);
    CBXShell* shell = GetBXShell();
    ApplyMapPitchLimits(m_mapCamera, shell && shell->GetMapIconOnlyMode());
}

void CMapDisplay::SetSidePanels(const RECT& left, const RECT& right)
{
    const auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    // Unchanged panels stop here, which saves projecting every state of the map again.
    if (same(left, m_sidePanels[0]) && same(right, m_sidePanels[1])) return;
    m_sidePanels[0] = left;
    m_sidePanels[1] = right;
    FitLens();
}

// Returns one screen point per state, in state order: the middle of the outline's bounding box as
// the start view shows it. A state without outline points still gets an entry, NaN in both
// coordinates, so that indexes keep matching state numbers. Without a camera or a map the list is
// empty.
std::vector<D3DXVECTOR2> CMapDisplay::ProjectStartViewCentres() const
{
    std::vector<D3DXVECTOR2> centres;
    if (!m_mapCamera || !m_stateMap) return centres;
    // A camera of its own at the start view: the fit must not follow the player's moves.
    D3DVIEWPORT9 viewport;
    // Only the viewport is taken from the live camera: the window's size counts, its present
    // focus, zoom and pitch do not.
    m_mapCamera->GetViewport(&viewport);
    viewport.MinZ = mapcamera::kNearPlane;
    viewport.MaxZ = mapcamera::kFarPlane;
    CBXCamera start;
    start.SetViewport(viewport);
    CBXShell* shell = GetBXShell();
    const bool iconOnly = shell && shell->GetMapIconOnlyMode();
    ConfigureMapCamera(&start, iconOnly);
    ApplyMapPitchLimits(&start, iconOnly);
    start.SetFocus(D3DXVECTOR2(m_stateMap->GetViewCentreX(), m_stateMap->GetViewCentreY()));
    for (int32_t i = 0; i < m_stateMap->GetStateCount(); ++i) {
        const CStateOutline* outline = m_stateMap->GetStateOutline(i);
        // Inverted limits stand for an empty box. The first point sets all four; with no points
        // left stays at 1e30 and right at -1e30, and the left <= right test below then skips the
        // projection.
        float left = 1e30f, bottom = 1e30f, right = -1e30f, top = -1e30f;
        for (uint32_t piece = 0; outline && piece < outline->GetPieceCount(); ++piece) {
            std::vector<OutlinePoint> points(outline->GetPiecePointCount(piece));
            outline->GetPiecePoints(piece, points.data(), static_cast<uint32_t>(points.size()));
            for (const OutlinePoint& p : points) {
                left = std::min(left, p.x), right = std::max(right, p.x);
                bottom = std::min(bottom, p.y), top = std::max(top, p.y);
            }
        }
        D3DXVECTOR2 centre(std::nanf(""), std::nanf(""));
        // A box from x 2 to 6 and y -1 to 3 has its middle at (4, 1).
        const D3DXVECTOR3 middle(0.5f * (left + right), 0.5f * (bottom + top), mapcamera::kMapPlane);
        if (left <= right) start.ProjectToScreen(&centre, middle);
        centres.push_back(centre);
    }
    return centres;
}

// Runs after a change of the viewport or the side panels and after a map is loaded. Without a map
// the lens keeps the defaults of MapLens, whatever the panels are.
void CMapDisplay::FitLens()
{
    if (!m_mapCamera) return;
    MapLens lens;
    if (m_stateMap) {
        D3DVIEWPORT9 viewport;
        m_mapCamera->GetViewport(&viewport);
        lens = FitMapLens(ProjectStartViewCentres(), viewport, m_sidePanels[0], m_sidePanels[1]);
    }
    // The field of view is worked out afresh from the aspect ratio, not from the camera's present
    // value, so repeated fits do not pile up the zoom.
    m_mapCamera->SetFieldOfView(MapLensFieldOfView(MapFieldOfView(m_mapCamera->GetAspectRatio()), lens.zoom));
    m_mapCamera->SetLensShift(lens.shift);
}

void CMapDisplay::Show()
{
    classEditFieldWin::Show();
    CBXShell* shell = GetBXShell();
    // The mode is read again at each Show, so a switch to or from icon-only mode made while the
    // window was hidden reaches the pitch limits here.
    if (m_mapCamera) ApplyMapPitchLimits(m_mapCamera, shell && shell->GetMapIconOnlyMode());
}

void CMapDisplay::KeepKeyMapActive()
{
    CKeyMapManager* keys = GetKeyMapManager();
    const CKeyMap* map = keys ? keys->FindKeyMap("MapDisplayKeys") : nullptr;
    // Bit 0 of active is the test: a key map that already has it set is not activated a second
    // time.
    if (map && !(map->active & 1u)) ActivateKeyMap();
}

// ---- Scene content and the map ---------------------------------------------------------------

void CMapDisplay::BuildScene()
{
    // Replaces the background, the map graphic and the animation manager, but keeps an existing
    // icon manager and moves it over. The map graphic must be made before the two managers are
    // added, because both become its children.
    if (!m_scene) return;
    classWorld* world = GetWorld();
    CScenario* scenario = world ? world->GetScenario() : nullptr;
    const std::string picture =
        std::string("gfx/map_data/") + (scenario && !scenario->bgImage.empty() ? scenario->bgImage : "MainScreenBackgroundFlag.png");

    if (m_background) {
        RemoveSceneNode(m_background);
        m_background->Release();
    }
    m_background = new CBackgroundNode;
    m_background->AddRef();
    // These sizes stay in use when there is no draw manager to ask.
    int32_t width = 1280, height = 720;
    if (CDrawManager* manager = GetDrawManager()) manager->GetScreenSize(&width, &height);
    m_background->SetTexture(RECT{0, 0, width, height}, picture.c_str());
    m_background->Initialize(m_scene);
    AddSceneNode(m_background, nullptr);

    if (m_mapGraphic) {
        RemoveSceneNode(m_mapGraphic);
        m_mapGraphic->Release();
    }
    m_mapGraphic = new CMapGraphic;
    m_mapGraphic->AddRef();
    m_mapGraphic->Initialize(m_scene);
    AddSceneNode(m_mapGraphic, nullptr);

    if (CAnimManager* old = GetAnimManager()) {
        // The global is cleared before the old manager is taken apart, so that GetAnimManager no
        // longer returns it meanwhile.
        SetAnimManager(nullptr);
        if (ISceneNode* parent = old->GetParent()) parent->RemoveChild(old);
        old->Release();
    }
    auto* animations = new CAnimManager;
    animations->AddRef();
    animations->Initialize(m_scene);
    // Starts hidden; SetMapObjectsHidden(false) shows it together with the icons.
    animations->SetHidden(true);
    m_mapGraphic->AddChild(animations);
    SetAnimManager(animations);

    // One icon manager across games, hung under each new map graphic.
    CMapIconManager* icons = GetMapIconManager();
    if (!icons) {
        icons = new CMapIconManager;
        icons->AddRef();
        InstallMapIconManager(icons);
    } else if (ISceneNode* parent = icons->GetParent()) {
        parent->RemoveChild(icons);
    }
    icons->Initialize(m_scene);
    // A reused manager may still hold an older raised state, so it is brought in line with the
    // current selection, or with -1 for none.
    icons->SetRaisedState(m_selectedState);
    m_mapGraphic->AddChild(icons);
}

// Takes the animation and icon managers out first, while the map graphic that is their parent
// still exists, then clears the scene and releases the rest. Each pointer is set to null as it
// goes, so a second call finds nothing left to release.
void CMapDisplay::ReleaseScene()
{
    if (CAnimManager* animations = GetAnimManager()) {
        SetAnimManager(nullptr);
        if (ISceneNode* parent = animations->GetParent()) parent->RemoveChild(animations);
        animations->Release();
    }
    if (CMapIconManager* icons = GetMapIconManager()) {
        InstallMapIconManager(nullptr);
        if (ISceneNode* parent = icons->GetParent()) parent->RemoveChild(icons);
        icons->Release();
    }
    ClearScene();
    if (m_mapGraphic) {
        if (RenderThreaded() || !GetDrawManager()) {
            // The render thread lets go of the graphics it made with the last frame using them.
            m_mapGraphic->Release();
        } else {
            // With a draw manager but no render thread, the state graphics and batches are
            // released by hand, and that has to happen before this window's reference to the map
            // graphic goes.
            m_mapGraphic->ReleaseStateGraphics();
            m_mapGraphic->ReleaseBatches();
            m_mapGraphic->Release();
        }
        m_mapGraphic = nullptr;
    }
    if (m_background) m_background->Release();
    m_background = nullptr;
}

// Drops the old map before asking the world for the new one. If there is no world or no state map,
// the window ends up without a map: GetStateCount gives 0 and picking finds no state.
void CMapDisplay::LoadMap()
{
    if (m_stateMap) m_stateMap->Release();
    m_stateMap = nullptr;
    // A result still pending belongs to the old map and must not be applied to the new one.
    m_bounds.reset();
    classWorld* world = GetWorld();
    m_stateMap = world ? world->GetStateMap(true) : nullptr;
    if (!m_stateMap) return;
    uint32_t unlit = 0, lit = 0;
    for (int32_t i = 0; i < m_stateMap->GetStateCount(); ++i) {
        CStateMesh* mesh = m_stateMap->GetStateMesh(i);
        if (!mesh) continue;
        // Two zero counts are taken to mean not counted yet; the outline is counted now, because
        // the batches need the totals of all states.
        if (mesh->GetUnlitCount() == 0 && mesh->GetLitCount() == 0) mesh->ComputeCounts(m_stateMap->GetStateOutline(i));
        unlit += mesh->GetUnlitCount();
        lit += mesh->GetLitCount();
    }
    CDrawManager* manager = GetDrawManager();
    if (m_mapGraphic && manager) {
        // Two states with counts of 300 and 120, and of 200 and 80, ask for 500 unlit and 200 lit.
        // The batches come before the mesh task is queued, since a render thread may start on it
        // at once.
        m_mapGraphic->CreateBatches(unlit, lit);
        manager->QueueTask(new CMapCreateMeshTask(m_mapGraphic, m_stateMap));
        CBasicGameShell* shell = GetGameShell();
        // For a language folder "L/", a map named "M" and a terrain file "T.png", the terrain path
        // is L/Maps/M/Terrain/T.png. No slash is added after the language folder, so it has to end
        // with one. Missing names become empty strings.
        const std::string folder = std::string(shell && shell->GetLanguageDataFolder() ? shell->GetLanguageDataFolder() : "") +
                                   "Maps/" + (m_stateMap->GetMapName() ? m_stateMap->GetMapName() : "") + "/";
        const char* terrain = m_stateMap->GetTerrainFile();
        m_mapGraphic->SetTerrainTexture((folder + "Terrain/" + (terrain ? terrain : "")).c_str());
        m_mapGraphic->SetSheenTexture((folder + "StateSheen.png").c_str());
        m_mapGraphic->SetWoodTexture((folder + "StateWood.png").c_str());
    }
    // The box may not be ready yet; ApplyBounds collects it when a later frame is built.
    m_bounds = QueueMapBoundsTask(m_stateMap);
    if (m_mapCamera) m_mapCamera->SetFocus(D3DXVECTOR2(m_stateMap->GetViewCentreX(), m_stateMap->GetViewCentreY()));
    FitLens();
}

void CMapDisplay::UnloadMap()
{
    // Goes first because it switches the highlight off in m_stateMap, which is released below.
    ClearSelection();
    m_bounds.reset();
    // With a render thread running, the graphics are left alone here, just as ReleaseScene leaves
    // them.
    if (m_mapGraphic && !RenderThreaded() && GetDrawManager()) {
        m_mapGraphic->ReleaseStateGraphics();
        m_mapGraphic->ReleaseBatches();
    }
    if (m_stateMap) m_stateMap->Release();
    m_stateMap = nullptr;
}

// Polled whenever a frame is built. Take fails until there is a box; the box is then applied once,
// to the state map and to the graphic alike, and m_bounds is dropped so that later frames return
// at once.
void CMapDisplay::ApplyBounds()
{
    CBoundBox box;
    if (!m_bounds || !m_bounds->Take(&box)) return;
    m_bounds.reset();
    ApplyMapBounds(m_stateMap, box);
    if (m_mapGraphic) m_mapGraphic->SetLocalBounds(&box);
}

int32_t CMapDisplay::GetStateCount() const { return m_stateMap ? m_stateMap->GetStateCount() : 0; }

// The caller gets a reference of its own and has to release it.
CMapGraphic* CMapDisplay::GetMapGraphic()
{
    if (m_mapGraphic) m_mapGraphic->AddRef();
    return m_mapGraphic;
}

// ---- Selection and state appearance ----------------------------------------------------------

HRESULT CMapDisplay::SelectState(int32_t state, bool sound)
{
    // Only a state of the loaded map can be selected: any other index would be posted on.
    if (state < 0 || state >= GetStateCount()) return E_FAIL;
    // In an election only the graphic shows the state. m_selectedState, the highlight and the
    // raised icons stay as they are, no message is posted and no sound is played.
    if (ElectionNight()) {
        if (m_mapGraphic) m_mapGraphic->SetSelectedState(state);
        return S_OK;
    }
    // The old highlight goes off before the new one comes on, so that choosing the selected state
    // again leaves it lit. m_stateMap cannot be null here: without a map the count is 0 and the
    // range test has already refused.
    if (m_selectedState >= 0) m_stateMap->SetStateHighlight(m_selectedState, false);
    // Choosing the same state again reaches the graphic as a deselection followed by a selection.
    if (m_mapGraphic) m_mapGraphic->SetSelectedState(-1);
    m_selectedState = state;
    if (CMapIconManager* icons = GetMapIconManager()) icons->SetRaisedState(state);
    m_stateMap->SetStateHighlight(state, true);
    if (m_mapGraphic) m_mapGraphic->SetSelectedState(state);
    classGame* game = GetGame();
    // Posted, not sent, so the main window handles it after this call, when the new selection is
    // fully in place. Without a game the handle is null, and Windows puts the message in this
    // thread's own queue.
    PostMessageA(game ? game->GetMainWindowHandle() : nullptr, kStateSelectedMessage, static_cast<WPARAM>(state), 0);
    if (sound) PlayRandomClickSound();
    return S_OK;
}

// Undoes what SelectState set but posts no message, so the main window is not told that the
// selection is gone.
void CMapDisplay::ClearSelection()
{
    if (m_selectedState < 0) return;
    if (m_stateMap) m_stateMap->SetStateHighlight(m_selectedState, false);
    if (m_mapGraphic) m_mapGraphic->SetSelectedState(-1);
    m_selectedState = -1;
    if (CMapIconManager* icons = GetMapIconManager()) icons->SetRaisedState(-1);
}

void CMapDisplay::SetStateColor(int32_t state, const float colour[4])
{
    if (m_stateMap && colour) m_stateMap->SetStateColor(state, colour[0], colour[1], colour[2], colour[3]);
}

void CMapDisplay::UpdateStateAppearance(int32_t state, int32_t displayValue)
{
    if (!m_stateMap) return;
    m_stateMap->SetStateDisplayValue(state, displayValue);
    // Passing false for the other states also takes away a highlight left from before. Even the
    // selected state loses its highlight while an election runs or a popup shows.
    m_stateMap->SetStateHighlight(state, !ElectionNight() && state == m_selectedState && !PopupShowing());
}

void CMapDisplay::SetStateExtensionShown(int32_t state, bool shown)
{
    CStateMesh* mesh = m_stateMap ? m_stateMap->GetStateMesh(state) : nullptr;
    if (mesh) mesh->SetShowExtension(shown ? 1 : 0);
}

void CMapDisplay::SetAllExtensionsHidden(bool hidden)
{
    for (int32_t i = 0; i < GetStateCount(); ++i) SetStateExtensionShown(i, !hidden);
}

void CMapDisplay::SetMapObjectsHidden(bool hidden)
{
    if (CAnimManager* animations = GetAnimManager()) {
        animations->SetHidden(hidden);
        animations->SetAuxFlag(hidden);
    }
    if (CMapIconManager* icons = GetMapIconManager()) {
        icons->SetHidden(hidden);
        icons->SetAuxFlag(hidden);
    }
}

// The key is the right edge of the state's box: one reaching from x -12 to -5 gives -5. A state
// without a mesh or graphic, or with an empty box, gives 0.
float CMapDisplay::GetStateSortKey(int32_t state)
{
    classWorld* world = GetWorld();
    CState* s = world ? world->GetState(state) : nullptr;
    CStateMesh* mesh = s ? s->GetStateMesh() : nullptr;
    // Held by reference: the render thread may hand over a rebuilt graphic meanwhile.
    IStateMeshGraphic* graphic = mesh ? mesh->GetMeshGraphic(true) : nullptr;
    if (!graphic) return 0.0f;
    CBoundBox box;
    graphic->GetBoundBox(&box);
    graphic->Release();
    return box.IsEmpty() ? 0.0f : box.GetMax().x;
}

// Fills out in every case, with z at -1.5, so there is no result to check. RequestMoveSelectedIcon
// takes only x and y from it and sets its own z.
void CMapDisplay::GetStateAnchor(int32_t state, float out[3])
{
    AnchorPoint anchor{};
    if (m_stateMap && m_stateMap->NextAnchorPoint(state, anchor)) {
        out[0] = anchor.x, out[1] = anchor.y, out[2] = -1.5f;
        return;
    }
    // No anchors: the middle of the state's box, else where the map's centre lies.
    out[0] = 0.0f, out[1] = 0.0f, out[2] = -1.5f;
    CStateMesh* mesh = m_stateMap ? m_stateMap->GetStateMesh(state) : nullptr;
    IStateMeshGraphic* graphic = mesh ? mesh->GetMeshGraphic(true) : nullptr;
    if (!graphic) return;
    CBoundBox box;
    graphic->GetBoundBox(&box);
    graphic->Release();
    if (box.IsEmpty()) return;
    D3DXVECTOR3 centre;
    box.GetCenter(&centre);
    out[0] = centre.x, out[1] = centre.y;
}

// ---- Picking ---------------------------------------------------------------------------------

int32_t CMapDisplay::PickState(int32_t x, int32_t y, bool* extensionHit)
{
    // Cleared ahead of the early returns, so that a failed pick does not leave the caller with an
    // old value.
    if (extensionHit) *extensionHit = false;
    if (!m_mapCamera || !m_stateMap) return -1;
    D3DXVECTOR2 point;
    if (FAILED(m_mapCamera->PickPointOnPlane(POINT{x, y}, &point, mapcamera::kMapPlane))) return -1;
    // Stored before the state is looked up, so a click that meets the plane but no state moves the
    // point too.
    g_pickPoint[0] = point.x, g_pickPoint[1] = point.y, g_pickPoint[2] = 0.0f;
    return PickMapState(m_stateMap, point.x, point.y, extensionHit);
}

// A miss gives -1, which SelectState refuses, and the old selection stays.
void CMapDisplay::PickAndSelectState(int32_t x, int32_t y) { SelectState(PickState(x, y, nullptr), true); }

// Sends a ray through the pixel from the near to the far end of the view and asks the icon manager
// which icon it meets. A hit is remembered, sounded and posted to the main window; on failure none
// of this happens, though g_pickPoint may have moved.
HRESULT CMapDisplay::PickIcon(int32_t x, int32_t y)
{
    CMapIconManager* icons = GetMapIconManager();
    if (!m_mapCamera || !icons) return E_FAIL;
    D3DXVECTOR2 point;
    // Missing the plane is no failure here, since the ray may still meet an icon; g_pickPoint then
    // keeps its earlier value.
    if (SUCCEEDED(m_mapCamera->PickPointOnPlane(POINT{x, y}, &point, mapcamera::kMapPlane)))
        g_pickPoint[0] = point.x, g_pickPoint[1] = point.y, g_pickPoint[2] = 0.0f;
    D3DXVECTOR3 nearPoint, farPoint;
    const float sx = static_cast<float>(x), sy = static_cast<float>(y);
    // Depth 0 is the near end of the view and depth 1 the far end; both points are needed for a
    // direction.
    if (FAILED(m_mapCamera->UnprojectFromScreen(&nearPoint, sx, sy, 0.0f)) ||
        FAILED(m_mapCamera->UnprojectFromScreen(&farPoint, sx, sy, 1.0f)))
        return E_FAIL;
    const float origin[3] = {nearPoint.x, nearPoint.y, nearPoint.z};
    // Not normalised, so its length is the distance between the two points: from (1, 2, -10) to
    // (1, 2, 90) it is (0, 0, 100).
    const float direction[3] = {farPoint.x - nearPoint.x, farPoint.y - nearPoint.y, farPoint.z - nearPoint.z};
    float hit[3];
    const int32_t id = icons->PickIcon(origin, direction, hit);
    MAP_ICON_DATA icon;
    // An id for which the manager has no data counts as a miss.
    if (id == -1 || !icons->FindIconData(id, icon)) return E_FAIL;
    // The double-click case reads the id from here, because PickIcon returns only success or
    // failure.
    g_pickedIcon = id;
    PlayRandomClickSound();
    classGame* game = GetGame();
    // The message carries the address of g_pickPoint, not a copy. The static array outlives the
    // posted message, but the receiver reads whatever the latest pick has left in it.
    PostMessageA(game ? game->GetMainWindowHandle() : nullptr, kIconPickedMessage, static_cast<WPARAM>(static_cast<uint32_t>(id)),
                 reinterpret_cast<LPARAM>(g_pickPoint));
    return S_OK;
}

// Does nothing until a screen is set through SetScreenCommands; without an icon manager the panel
// is given -1.
void CMapDisplay::ShowSelectedIconInfo()
{
    CMapIconManager* icons = GetMapIconManager();
    if (IMapScreenCommands* screen = GetScreenCommands())
        screen->UpdateSelectedObjectPanel(icons ? icons->GetSelectedIcon() : -1);
}

// ---- Moving tokens ---------------------------------------------------------------------------

HRESULT CMapDisplay::RequestMoveSelectedIcon(int32_t x, int32_t y)
{
    // Settles whose icon it is and what its move costs, then the target, then whether the player
    // can pay. Every refusal returns S_OK as well, so the result does not tell the caller whether
    // a move was requested.
    classWorld* world = GetWorld();
    CMapIconManager* icons = GetMapIconManager();
    classPlayer* player = LocalPlayer();
    classCandidate* candidate = player ? player->GetCandidate() : nullptr;
    MAP_ICON_DATA icon;
    if (!world || !icons || !candidate || !icons->FindIconData(icons->GetSelectedIcon(), icon)) return S_OK;
    const int32_t side = player->GetSide();

    int32_t cost = 0;
    bool needsStamina = false;
    CPoliticalActivist* activist = nullptr;
    if (icon.IsCandidate()) {
        // Owner numbers of tokens without a figure agree across parties: the party tells them apart.
        if (icon.ownerId != candidate->GetMapObjectId() || icon.IsRepType() != (player->GetParty() == 1)) return S_OK;
        cost = kCandidateMoveCost;
        needsStamina = true;
    } else if (icon.IsAgent()) {
        const classWorld::OperativeRecord* record = world->FindRunningMateRecord(static_cast<uint32_t>(icon.ownerId));
        if (!record || record->side != side) return S_OK;
        cost = kAgentMoveCost;
        needsStamina = true;
    } else if (icon.IsActivist()) {
        // An activist costs neither money nor stamina; what limits it is CanMove, tested once the
        // target is known. The cursor has changed by then, even if the move is refused.
        activist = world->FindActivist(icon.ownerId);
        if (!activist || activist->GetOwner() != side) return S_OK;
        if (CDrawManager* manager = GetDrawManager()) manager->SetCursorImage("Arrow.png");
    } else {
        return S_OK;
    }

    // The target first: a click over the sea asks for nothing, not even money.
    bool extension = false;
    const int32_t target = PickState(x, y, &extension);
    if (target < 0) return S_OK;
    // A local copy, which the anchor may replace below without changing g_pickPoint.
    float point[3] = {g_pickPoint[0], g_pickPoint[1], mapcamera::kMapPlane};
    if (activist && !activist->CanMove()) return S_OK;
    // A move within the icon's own state is free: a candidate's 25 and its one point of stamina
    // both fall away, and the two checks below are passed over.
    if (target == icon.stateIndex) {
        cost = 0;
        needsStamina = false;
    } else if (cost > 0 && !player->HasFunds(cost)) {
        // Money is tested before stamina, so a player short of both sees only this error.
        QueueScreenError("NeedMoney", "ErrorMoney");
        return S_OK;
    } else if (needsStamina && !candidate->HasStamina(1)) {
        // The stamina tested is the candidate's, for an agent's move too.
        QueueScreenError("NeedStamina", "ErrorStamina");
        return S_OK;
    }
    // After a click on the extension the icon goes to the state's anchor, not to the clicked
    // point.
    if (extension) GetStateAnchor(target, point);

    IconMovePayload move;
    move.icon = icon;
    move.targetState = target;
    move.targetPosition[0] = point[0];
    move.targetPosition[1] = point[1];
    move.targetPosition[2] = mapcamera::kMapPlane;
    move.staminaCost = needsStamina ? 1 : 0;
    move.moneyCost = cost;
    classGame* game = GetGame();
    if (game && game->RequestMoveIcon(move, nullptr)) game->PlayMovementSound();
    return S_OK;
}

// ---- Camera input ----------------------------------------------------------------------------

void CMapDisplay::PanDrag(POINT from, POINT to)
{
    MapPanDrag(m_mapCamera, from, to);
    s_resetRequested = false;
}

void CMapDisplay::RotateDrag(POINT from, POINT to)
{
    MapRotateDrag(m_mapCamera, from, to);
    s_resetRequested = false;
}

// ---- Game objects ----------------------------------------------------------------------------

ISceneNode* CMapDisplay::CreateGameObjectNode(int32_t kind, const char* modelName)
{
    classWorld* world = GetWorld();
    if (!m_scene || !world) return nullptr;
    std::array<float, 4> colour{};
    world->GetPartyColor(world->GetMapObjectGraphicKind(kind), colour);
    const D3DXVECTOR4 tint(colour[0], colour[1], colour[2], colour[3]);
    // The leading :: is needed: inside the class the bare name finds the method of the same name,
    // which takes other arguments.
    CGameObjectGraphic* graphic = ::CreateGameObjectGraphic(m_scene, kind, modelName, &tint, nullptr);
    if (!graphic) return nullptr;
    char name[256];
    // A long model name is cut to fit the buffer, and the text is still terminated.
    std::snprintf(name, sizeof name, "GameObjectNode_Type%ld_%s", static_cast<long>(kind), modelName ? modelName : "");
    graphic->SetName(name);
    return graphic;
}

ISceneNode* CMapDisplay::CreateGameObjectGraphic(int32_t kind, CCandidateConfig* config, int32_t slotA, int32_t slotB)
{
    classWorld* world = GetWorld();
    if (!config || !m_scene || !world) return nullptr;
    std::array<float, 4> colour{};
    world->GetPartyColor(world->GetMapObjectGraphicKind(kind), colour);
    // Turns 0 to 1 into 0 to 255 with rounding and clamps what lies outside: 0.5 gives 127.5 + 0.5
    // = 128, and 1.2 gives 255.
    auto byte = [](float c) -> uint32_t { return c >= 1.0f ? 255u : c <= 0.0f ? 0u : static_cast<uint32_t>(255.0f * c + 0.5f); };
    // The array holds red first and alpha last, while the packed value wants alpha in the top
    // byte: opaque red (1, 0, 0, 1) becomes 0xFFFF0000.
    const uint32_t argb = byte(colour[3]) << 24 | byte(colour[0]) << 16 | byte(colour[1]) << 8 | byte(colour[2]);
    // The party's colours go on a copy: the appearance itself is the candidate's.
    auto* copy = new CCandidateConfig(*config);
    copy->AddRef();
    // A slot of -1 is left out; with both at -1 the copy keeps the colours of the original.
    if (slotA != -1) copy->SetMaterialColor(slotA, argb);
    if (slotB != -1) copy->SetMaterialColor(slotB, argb);
    ISceneNode* node = CreateCandidateGraphicFromConfig(m_scene, copy, true);
    copy->Release();
    if (!node) return nullptr;
    ICandidateGraphicSetup* figure = nullptr;
    if (node->QueryInterface(IID_ICandidateGraphicSetup, reinterpret_cast<void**>(&figure)) && figure) {
        figure->SetMode(1);   // drawn as a figure on the map
        figure->Release();
    }
    const char* name = config->GetDisplayName();
    // The source file stands in for a missing or empty display name, so the node's label still
    // shows where the look came from.
    if (!name || !*name) name = config->GetSourceFile().c_str();
    char text[256];
    std::snprintf(text, sizeof text, "GameObjectGraphic_Type%ld_Config:%s", static_cast<long>(kind), name);
    node->SetName(text);
    return node;
}

// ---- The frame -------------------------------------------------------------------------------

void CMapDisplay::CreateNode()
{
    CModelViewWindow::CreateNode();
}

int32_t CMapDisplay::NeedsRedraw()
{
    if (IsHiddenInTree()) return 0;
    return CModelViewWindow::NeedsRedraw();
}

// Switches the glow with the popup and picks its technique: 0 without a popup, 1 on the first call
// that finds one, 2 on the calls after that. Closing the popup clears both flags, so the next one
// starts at 1 again.
void CMapDisplay::UpdateMapGlow()
{
    const bool popup = PopupShowing();
    int32_t technique = 0;
    if (popup) {
        // On the first call active is still false, which gives technique 1 and leaves steady
        // false; the second call finds active true, which gives 2 and sets steady.
        technique = m_popupGlowActive ? 2 : 1;
        m_popupGlowSteady = m_popupGlowActive;
        m_popupGlowActive = true;
    } else {
        m_popupGlowActive = m_popupGlowSteady = false;
    }
    // The flags above are kept up to date even when the effect did not load.
    if (!m_glowLoaded) return;
    if (RenderThreaded()) {
        CDrawManager* manager = GetDrawManager();
        manager->QueueTask(new CModelViewWindowEnableDXSASEffectTask(this, kGlowName, popup ? 1 : 0));
        manager->QueueTask(new CModelViewWindowSetDXSASEffectUIParameterValueIntTask(this, kGlowName, "ActiveTechnique", technique));
    } else {
        EnableDXSASEffect(kGlowName, popup ? 1 : 0);
        SetDXSASEffectUIParameterValueInt(kGlowName, "ActiveTechnique", technique);
    }
}

void CMapDisplay::BuildDrawTree(CDrawManagerNode* parentNode)
{
    if (m_closed || !parentNode || IsHiddenInTree()) return;
    ApplyBounds();
    // Corrections first, so the frame shows them.
    if (m_mapCamera) {
        if (!ElectionNight()) {
            MapBounds bounds;
            if (m_stateMap) m_stateMap->GetBounds(&bounds);
            ClampCameraTarget(m_mapCamera, bounds.min[0], bounds.min[1], bounds.max[0], bounds.max[1]);
        }
        // Bit 4 is the middle button. While it is held the yaw is left alone, or the easing would
        // pull against the rotate drag.
        if (!(m_dragButtons & 4u) && g_snapBack) EaseYawToDefault(m_mapCamera);
        if (s_resetRequested && StepResetView(m_mapCamera)) s_resetRequested = false;
    }
    UpdateMapGlow();

    auto* windowNode = dynamic_cast<CModelViewWindowNode*>(m_node);
    // The last frame's node is used again unless it is missing or of another type, the window is
    // dirty or any byte of the viewport differs. A change of viewport alone gives a new node
    // without the FillNode below.
    if (!windowNode || m_dirty || std::memcmp(&windowNode->GetViewport(), &m_viewport, sizeof m_viewport) != 0) {
        CreateNode();
        windowNode = static_cast<CModelViewWindowNode*>(m_node);
        windowNode->SetViewport(m_viewport.X, m_viewport.Y, m_viewport.Width, m_viewport.Height, m_viewport.MinZ,
                                m_viewport.MaxZ);
    }
    CDrawManagerNode* drawNode = CreateDrawManagerNode(m_node);
    if (!drawNode) return;
    drawNode->AddRef();
    parentNode->AddChild(drawNode);
    if (m_dirty) FillNode();
    if (m_scene) {
        // Comes after the corrections above and before the draw nodes are collected, so those are
        // built for the corrected view.
        if (m_mapCamera) m_mapCamera->Update(0.0f);
        CDXSASEngine* engine = GetDXSASEngine();
        CMapDisplayDrawManagerNode* frame = AcquireMapDrawNode(nullptr, engine, -1);
        if (engine) engine->Release();
        if (frame) {
            frame->SetScene(m_scene);
            frame->SetPopupGlowStarting(IsPopupGlowStarting());
            // Emptied before BuildMapDrawNodes gets it, so that entries already in the list are
            // not drawn with this frame.
            frame->GetDeferredList()->clear();
            if (m_scene->GetFlags() != 1) m_scene->SetFlags(1);
            BuildMapDrawNodes(m_scene->GetRootNode(), frame->GetDeferredList(), frame, m_scene, nullptr);
            drawNode->AddChild(frame);
            frame->Release();
        }
    }
    // The loop runs over a snapshot, so a child that opens or closes windows meanwhile does not
    // disturb it. The children come after the map's own frame in the tree.
    for (MWin* child : SnapshotChildren()) child->BuildDrawTree(drawNode);
    drawNode->Release();
}

// ---- Input -----------------------------------------------------------------------------------

int32_t CMapDisplay::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    using namespace MWinMsg;
    const uint32_t code = CodeOf(codeWord);
    if (code == kToolTipQuery) return 0;
    // While the UI is locked this drops frame updates along with the input, so the colour timer
    // stands still too.
    if (UILocked()) return 0;
    // Unpacked for every message, but meaningful only where second carries a mouse position;
    // kEdgePan uses it as a distance.
    const POINT local = UnpackPoint(second);
    const POINT point = LocalToScreen(local.x, local.y);
    int32_t handled = 0;
    switch (code) {
    case LeftDown:
    case RightDown:
    case MiddleDown:
        MWin::SetCapture(this);
        // One bit per button: 1 left, 2 right, 4 middle. With left and right held the value is 3,
        // and letting go of left leaves 2, so the capture stays until the last button is up.
        m_dragButtons |= code == LeftDown ? 1u : code == RightDown ? 2u : 4u;
        m_lastMouse = point;
        return 1;
    case LeftUp:
    case RightUp:
    case MiddleUp:
        m_dragButtons &= ~(code == LeftUp ? 1u : code == RightUp ? 2u : 4u);
        if (m_dragButtons == 0 && MWin::GetCapture() == this) MWin::ReleaseCapture();
        return 1;
    case kHide:
    case OutsideFocusLock:
        // The button-up message may go elsewhere once the capture is lost, so the drag is
        // forgotten here. The base class still gets the message.
        if (MWin::GetCapture() == this) MWin::ReleaseCapture();
        m_dragButtons = 0;
        break;
    case MouseMove:
        if (MWin::GetCapture() == this) {
            // With both held, left wins and the map pans; the right button alone moves nothing.
            // Each call covers only the step since the last message, because m_lastMouse moves on
            // below.
            if (m_dragButtons & 1u) PanDrag(m_lastMouse, point);
            else if (m_dragButtons & 4u) RotateDrag(m_lastMouse, point);
        }
        m_lastMouse = point;
        return 1;
    case Wheel: {
        IWindowHost* host = MWin::GetWindowHost();
        MapWheelZoom(m_mapCamera, host ? host->GetWheelDelta() : 0, g_zoomToCursor != 0, point);
        return 1;
    }
    case kEdgePan:
        // The two parameters are signed distances. The cast to int32_t comes first to keep the
        // sign: -3 in the unsigned WPARAM would otherwise turn into a huge positive number.
        if (m_mapCamera)
            m_mapCamera->AddPan(D3DXVECTOR2(static_cast<float>(static_cast<int32_t>(first)),
                                            static_cast<float>(static_cast<int32_t>(second))),
                                false);
        return 1;
    case LeftClick: {
        // Icons are tried first, and a hit ends the click without selecting the state beneath.
        if (SUCCEEDED(PickIcon(point.x, point.y))) {
            handled = 1;
            break;
        }
        // Every click on a state flips it in the strategy view, the selected one too (a second
        // click puts it back); a click on the sea flips nothing.
        const int32_t picked = PickState(point.x, point.y, nullptr);
        SelectState(picked, true);
        classWorld* world = GetWorld();
        // The last comparison keeps out a state that SelectState did not make the selection, as
        // can happen while an election runs.
        if (world && world->GetActionMode() == 18 && picked >= 0 && m_selectedState == picked) {
            world->ToggleStateAllegiance(m_selectedState);
            // Recoloured at once, without waiting for the timer in FrameUpdate.
            world->UpdateMapColors(-1);
        }
        handled = 1;
        break;
    }
    case LeftDoubleClick: {
        // Cleared so that the look-up below cannot use the icon of an earlier click.
        g_pickedIcon = -1;
        MAP_ICON_DATA icon;
        CMapIconManager* icons = GetMapIconManager();
        if (SUCCEEDED(PickIcon(point.x, point.y))) {
            if (icons && icons->FindIconData(g_pickedIcon, icon)) QueueAssetsPopup(icon);
        } else {
            // Details only of a state under the pointer, not of one selected before.
            const int32_t state = PickState(point.x, point.y, nullptr);
            // SelectState refuses -1, so a double click that meets no state opens nothing. In an
            // election it succeeds, but the popup is held back.
            if (SUCCEEDED(SelectState(state, true)) && !ElectionNight()) QueueStateDetailsPopup(state, LocalPlayer());
        }
        handled = 1;
        break;
    }
    case RightClick: {
        classWorld* world = GetWorld();
        // The last week itself still counts: with a last week of 20, a move is taken in week 20
        // but not in week 21.
        if (world && world->GetLastWeek() >= world->GetCurrentWeek()) RequestMoveSelectedIcon(point.x, point.y);
        handled = 1;
        break;
    }
    case FrameUpdate: {
        // Frames come only while the map shows. Its screen shown again does not show the map
        // itself again (only a hidden window is shown), and its keys went when a key met it hidden.
        KeepKeyMapActive();
        // The frame's milliseconds are counted down in seconds, and the map is recoloured about
        // once a second. From 1.010 a frame of 16 ms leaves 0.994, which triggers the update and
        // sets 1.994. After a very long frame only 1 is added back, so the following frames
        // recolour too until the timer has caught up.
        m_colourTimer -= static_cast<float>(first) / 1000.0f;
        if (m_colourTimer < 1.0f) {
            m_colourTimer += 1.0f;
            if (classWorld* world = GetWorld()) world->UpdateMapColors(-1);
        }
        break;
    }
    default:
        break;
    }
    // The button-down and move cases store the point themselves and return; clicks do it here, so
    // that the next drag step starts from where the pointer is.
    if (code == LeftClick || code == LeftDoubleClick || code == RightClick) m_lastMouse = point;
    if (handled) return 1;
    // Messages that only break out of the switch, such as FrameUpdate and kHide, go on to the base
    // class.
    return CSceneViewWindow::HandleEvent(sender, codeWord, first, second);
}
