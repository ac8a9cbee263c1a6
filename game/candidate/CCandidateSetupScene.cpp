// The setup scene: its build, the render thread's camera set-up, the zoom, the pedestal
// candidate's edits and the title, versus and special candidates.
#include "game/candidate/CCandidateSetupScene.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "engine/foundation/MersenneTwister.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/scene/GeometryHelpers.h"
#include "engine/scene/ICatmullRomSplineMotionPath.h"
#include "engine/scene/ISceneGraphic.h"
#include "engine/scene/ISceneNode.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CandidateSceneCameraTasks.h"
#include "game/candidate/ICandidateGraphic.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/classCandidateFromFile.h"
#include "game/candidate/CandidateGraphics.h"
#include "game/shell/Preferences.h"

namespace {

// Angles here are in radians: a quarter turn is kPi / 2.
constexpr float kPi = 3.14159265358979f;
constexpr const char* kBackdropName = "CreateCandidateBG";
constexpr const char* kOptions = "SetupOptions";
// Names longer than this are no candidate's key: they show no special candidate.
constexpr size_t kLongestName = 256;

// Each title figure pairs its configuration file with the backdrop frame it stands at. Build and
// SetupCamera index this table and the first four m_titles slots with the same number, so the
// order must match.
struct TitleCandidate {
    const char* file;
    const char* spot;
};
constexpr TitleCandidate kTitles[4] = {{"desmondWhitlock.candidatecfgxml", "Candidate_Left_1"},
                                       {"HalVerrick.candidatecfgxml", "Candidate_Left_2"},
                                       {"GarrisonThale.candidatecfgxml", "Candidate_Right_1"},
                                       {"OwenMarchetti.candidatecfgxml", "Candidate_Right_2"}};
constexpr const char* kSpecialSpot = "Candidate_Middle";
// The four title figures' own names: such a setting would show one figure twice.
constexpr const char* kTitleNames[4] = {"DesmondWhitlock", "HalVerrick", "GarrisonThale", "OwenMarchetti"};
constexpr const char* kVersusSpots[2] = {"Loading_Left_1", "Loading_Right_1"};
// These arrays are indexed by side, 0 for left and 1 for right, in step with m_versus and
// m_versusSpots.
constexpr const char* kVersusNames[2] = {"VSCandidate_Left", "VSCandidate_Right"};

// Gives a figure the bobbing used in this scene: damping 0.5 and range 5 on each axis. With
// randomPush it also gets a push between -1 and 1 on both axes, so that several figures do not
// sway in step.
void Bob(ICandidateGraphic* g, bool randomPush)
{
    if (randomPush) g->AddBobPushIfBobbing(RandomFloatInRange(-1, 1), RandomFloatInRange(-1, 1));
    g->SetBobDamping(D3DXVECTOR3(0.5f, 0.5f, 0.5f));
    g->SetBobRange(D3DXVECTOR3(5, 5, 5));
}

// Missing preferences and a missing key both come back as an empty string, which ConfigOfCandidate
// turns into null, so callers need no separate check.
std::string ReadOption(const char* key)
{
    PrefsFile* prefs = GetPreferences();
    if (!prefs) return std::string();
    return prefs->ReadString(kOptions, key, "");
}

// The configuration of a named candidate (a reference added), or null.
CCandidateConfig* ConfigOfCandidate(const std::string& name)
{
    // An empty name means that no candidate was chosen, so the file list is not searched for it.
    if (name.empty() || name.size() > kLongestName) return nullptr;
    CCandidateFileList* list = CCandidateFileList::Get();
    classCandidateFromFile* candidate = list ? list->FindCandidate(name.c_str()) : nullptr;
    if (!candidate) return nullptr;
    CCandidateConfig* config = GetCandidateConfigFromFile(candidate->GetConfig().c_str());
    // The lookup's reference to the candidate is given back here; the configuration has been
    // fetched by then and is handed on with its own reference.
    candidate->Release();
    return config;
}

// A title figure's configuration: the installation's file, not a user's configuration that
// happens to share its name.
CCandidateConfig* TitleConfig(const char* file)
{
    return GetCandidateConfigFromFile((std::string("Data/Configs/") + file).c_str());
}

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

} // namespace

// The background name must equal the name Build gives the backdrop, because the base class finds
// that node by name. The versus spots start as identity and hold that until SetupCamera has read
// the real frames.
CCandidateSetupScene::CCandidateSetupScene()
{
    m_backgroundName = kBackdropName;
    m_versusSpots[0] = Identity();
    m_versusSpots[1] = Identity();
}

// The base destructor destroys m_scene after this body has run, so the figures are detached and
// released first, while their parent nodes still exist. The configuration and the zoom path are
// separate references held by this class.
CCandidateSetupScene::~CCandidateSetupScene()
{
    DropNode(m_candidate);
    for (ISceneNode*& node : m_titles) DropNode(node);
    for (ISceneNode*& node : m_versus) DropNode(node);
    if (m_scene) m_scene->RemoveAllNodes();
    if (m_config) m_config->Release();
    if (m_zoomSpline) m_zoomSpline->Release();
}

// The comparison ignores case, so a setting that differs from a title name just in capitals still
// counts as that title figure. A null name is no title name.
bool CCandidateSetupScene::IsTitleCandidateName(const char* name)
{
    if (!name) return false;
    for (const char* title : kTitleNames)
        if (strcasecmp(name, title) == 0) return true;
    return false;
}

// The result is the stored pointer with no reference added, and null for an index outside the
// title slots or for a slot whose figure was not made.
ISceneNode* CCandidateSetupScene::GetTitleNode(int32_t index) const
{
    return index >= 0 && index < kTitleCount ? m_titles[index] : nullptr;
}

// Maps the index used by picking and poking to a node: kPedestalIndex means the edited candidate,
// other values are title slots. No reference is added.
ISceneNode* CCandidateSetupScene::GraphicAt(int32_t index) const
{
    if (index == kPedestalIndex) return m_candidate;
    return GetTitleNode(index);
}

// The interface comes with a reference added, so each caller that gets a non-null result has to
// release it.
ICandidateGraphic* CCandidateSetupScene::PedestalGraphic() { return GraphicOf(m_candidate); }

// Fills the scene once: backdrop, trap doors, title figures and special figure, then queues the
// camera task. If no scene can be created it returns with m_built still 0, so a later call tries
// again. The lock is held to the end, so the render thread's SetupCamera waits until the nodes are
// in place.
void CCandidateSetupScene::Build()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_built) return;
    if (!m_scene) m_scene = CreateScene();
    if (!m_scene) return;

    ISceneNode* backdrop = LoadSceneModel(m_scene, "Gfx\\Scenes\\V_00_CreateCandidateBG.x", kBackdropName);
    if (backdrop) {
        if (ISceneGraphic* g = SceneGraphicOf(backdrop)) {
            // Party 0 turns on the first switch and party 1 the second; with another value both
            // are off.
            g->SetDrawAttribute1(m_party == 0);
            g->SetDrawAttribute2(m_party == 1);
            g->Release();
        }
        backdrop->Initialize(m_scene);
        m_scene->AddNode(backdrop);
        SetBackgroundPicture(kGameLogoPicture, "gfx/logos/GameLogo.png");
        // A logo file set before the build was merely stored by SetPartyLogoFile, so it is applied
        // here, now that the backdrop is in the scene.
        if (!m_partyLogoFile.empty()) SetBackgroundPicture(kPartyLogoPicture, m_partyLogoFile.c_str());
    }
    ISceneNode* traps[2] = {};
    // SetupCamera finds the traps again by these names, so both lists have to stay the same.
    const char* trapNames[2] = {"CreateCandidateTrapLeft", "CreateCandidateTrapRight"};
    for (int i = 0; i < 2; ++i) {
        traps[i] = LoadSceneModel(m_scene, "Gfx\\Scenes\\V_00_CreateCandidateTrap.x", trapNames[i]);
        if (!traps[i]) continue;
        traps[i]->Initialize(m_scene);
        m_scene->AddNode(traps[i]);
    }
    // Just the first four slots come from the table; the last slot belongs to
    // SetSpecialTitleCandidate.
    for (int32_t i = 0; i < 4; ++i) {
        CCandidateConfig* config = TitleConfig(kTitles[i].file);
        // The slot is emptied before the configuration is checked, so a missing file leaves it
        // null instead of keeping an old figure.
        DropNode(m_titles[i]);
        if (!config) continue;
        m_titles[i] = CreateCandidateGraphicFromConfig(m_scene, config, false);
        if (m_titles[i]) {
            char name[32];
            std::snprintf(name, sizeof name, "TitleCandidate%ld", static_cast<long>(i));
            m_titles[i]->SetName(name);
            D3DXMATRIX spot;
            // The result is not checked because FindSpot fills in its fallback when the frame is
            // missing. SetupCamera places the figures again once the backdrop's frames can be
            // read.
            FindSpot(kTitles[i].spot, &spot);
            m_titles[i]->SetLocalTransform(&spot);
            m_scene->AddNode(m_titles[i]);
        }
        config->Release();
    }
    SetSpecialTitleCandidate();
    // These are the references from LoadSceneModel. They are kept until the nodes have been
    // initialized, added and dressed.
    if (backdrop) backdrop->Release();
    for (ISceneNode* trap : traps)
        if (trap) trap->Release();
    if (CDrawManager* manager = GetDrawManager()) {
        // The task calls back into this scene from the render thread. The reference taken here
        // keeps the task object alive across the queueing and is dropped straight after.
        auto* task = new CSetupCandidateSceneCameraTask(this);
        task->AddRef();
        manager->QueueTask(task);
        task->Release();
    }
    classWorld* world = GetWorld();
    const char* flag = world ? world->GetFlagImageName() : nullptr;
    // The default flag is used when there is no world, or when its flag name is null or empty.
    SetFlagTexture((std::string("gfx/logos/") + (flag && *flag ? flag : "US_Flag_50.png")).c_str());
    // Set last, because SetCamera and SetPartyLogoFile read it to decide between storing a value
    // for later and acting on the scene at once.
    m_built = 1;
}

// Runs on the render thread, and can run more than once because a failed result is retried. So
// each step replaces what an earlier run left: the zoom path is released and rebuilt, and traps
// and figures are given their transforms anew.
HRESULT CCandidateSetupScene::SetupCamera()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    HRESULT result = SetupCameraAt(m_cameraName.c_str());

    if (FindBackground()) {
        D3DXVECTOR3 positions[3];
        const char* stops[3] = {"Cam_Candidate_Min", "Cam_Candidate", "Cam_Candidate_Max"};
        bool all = true;
        // The call stands before "&& all" so that it is made for all three stops even after one
        // has failed. The other way round, the first failure would skip the remaining frames.
        for (int i = 0; i < 3; ++i) all = CameraPoseFromFrame(stops[i], &positions[i], &m_zoomDirections[i]) && all;
        if (all) {
            // A path from an earlier run is released before the pointer is overwritten. When a
            // stop is missing, this block is skipped and the old path stays.
            if (m_zoomSpline) m_zoomSpline->Release();
            m_zoomSpline = CreateCatmullRomSplineMotionPath();
            if (m_zoomSpline) {
                const D3DXVECTOR3& lo = positions[0];
                const D3DXVECTOR3& mid = positions[1];
                const D3DXVECTOR3& hi = positions[2];
                // A Catmull-Rom curve needs a neighbour beyond each end, so the end stops are
                // mirrored outwards. On one axis with stops 10, 16 and 20, the extra keys lie at
                // 10 + (10 - 16) = 4 and 20 + (20 - 16) = 24. Zoom values 0, 0.5 and 1 then match
                // the three real stops.
                m_zoomSpline->AddKey(lo + (lo - mid), 0.0f);
                m_zoomSpline->AddKey(lo, 0.0f);
                m_zoomSpline->AddKey(mid, 0.5f);
                m_zoomSpline->AddKey(hi, 1.0f);
                m_zoomSpline->AddKey(hi + (hi - mid), 1.0f);
            }
        }
        // SetVersus runs on the main thread and reads these cached matrices instead of searching
        // the model.
        for (int side = 0; side < 2; ++side) FindSpot(kVersusSpots[side], &m_versusSpots[side]);
    }
    ISceneNode* root = m_scene ? m_scene->GetRootNode() : nullptr;
    const char* trapNames[2] = {"CreateCandidateTrapLeft", "CreateCandidateTrapRight"};
    const char* hinges[2] = {"Left_Hinge", "Right_Hinge"};
    for (int i = 0; i < 2; ++i) {
        ISceneNode* trap = root ? root->FindByName(trapNames[i]) : nullptr;
        if (!trap) {
            // A missing trap fails the whole set-up even when the camera itself was placed, so
            // SetupDone is not called. The loop still goes on to the other trap.
            result = E_FAIL;
            continue;
        }
        D3DXMATRIX hinge;
        FindSpot(hinges[i], &hinge);
        trap->SetLocalTransform(&hinge);
    }
    for (int32_t i = 0; i < kTitleCount; ++i) {
        if (!m_titles[i]) continue;
        D3DXMATRIX spot;
        // Here a missing frame puts the figure at the origin, not at FindSpot's fallback
        // translation.
        if (!FindSpot(i < 4 ? kTitles[i].spot : kSpecialSpot, &spot)) spot = Identity();
        m_titles[i]->SetLocalTransform(&spot);
    }
    // The task retries a failed set-up: the frame's name stays for the retry (cleared, the
    // camera would never reach the frame once the backdrop had loaded).
    if (SUCCEEDED(result)) SetupDone();
    return result;
}

// Runs once a frame on the main thread. A recorded camera set-up and a queued move are applied
// first, then the zoom, so a zoom step has the last word on the camera in that frame.
HRESULT CCandidateSetupScene::Update(float seconds)
{
    // Processes count in whole milliseconds, cut off rather than rounded: 0.0167 seconds becomes
    // 16. They run before the lock is taken, so they do not hold up the render thread's set-up.
    m_processes.UpdateProcesses(static_cast<unsigned long>(seconds * 1000.0f));
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    ApplyPendingCameraMove();
    const float before = m_zoom;
    // The zoom moves 2 units a second, so going from one level to the next (0.5) takes a quarter
    // of a second. The min and max below stop it exactly on the target, which the equality test in
    // SetZoomLevel relies on.
    const float step = 2.0f * seconds;
    if (m_zoom < m_zoomTarget) m_zoom = std::min(m_zoomTarget, m_zoom + step);
    else if (m_zoom > m_zoomTarget) m_zoom = std::max(m_zoomTarget, m_zoom - step);
    CCamera* camera = m_scene ? m_scene->GetCamera() : nullptr;
    // The camera is written only in frames where the zoom has moved. A resting zoom would
    // otherwise overwrite a path move queued by SetCamera.
    if (m_zoom != before && camera && m_zoomSpline) {
        D3DXVECTOR3 position, direction;
        m_zoomSpline->Evaluate(m_zoom, &position, nullptr);
        // Each half of the zoom range blends two of the three directions, its value stretched to
        // 0..1. Zoom 0.25 is halfway between the near and middle directions, and zoom 0.75 gives 2
        // * (0.75 - 0.5) = 0.5, halfway between middle and far.
        if (m_zoom < 0.5f) D3DXVec3Lerp(&direction, &m_zoomDirections[0], &m_zoomDirections[1], 2.0f * m_zoom);
        else D3DXVec3Lerp(&direction, &m_zoomDirections[1], &m_zoomDirections[2], 2.0f * (m_zoom - 0.5f));
        camera->SetPathPose(position, direction);
    }
    // A pedestal figure made before the backdrop's frames could be read stands at the fallback
    // place. Each update looks for the frame again until it is found.
    if (m_spotMissing && m_candidate) {
        D3DXMATRIX spot;
        if (FindSpot("Candidate", &spot)) m_spotMissing = 0;
        m_candidate->SetLocalTransform(&spot);
    }
    return S_OK;
}

// Stores the configuration for later use; the figure on the pedestal does not change until
// RebuildCandidate runs. Null clears it.
void CCandidateSetupScene::SetConfig(CCandidateConfig* config, int32_t headTracking)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The new reference is taken before the old one is dropped. If the same configuration is
    // passed again, releasing first could destroy it.
    if (config) config->AddRef();
    if (m_config) m_config->Release();
    m_config = config;
    m_headTracking = headTracking;
}

// Replaces the pedestal figure with one made from m_config. Without a configuration or a scene the
// pedestal is left empty, which is also how it gets cleared.
void CCandidateSetupScene::RebuildCandidate()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    D3DXMATRIX kept = Identity();
    if (m_candidate) {
        m_candidate->GetLocalTransform(&kept);
        // The old figure's position is removed, because the spot's matrix supplies the position
        // again below. Kept, it would be added on top and shift the figure away from the spot.
        kept._41 = kept._42 = kept._43 = 0.0f;
    }
    if (!m_config || !m_scene) {
        DropNode(m_candidate);
        return;
    }
    DropNode(m_candidate);
    m_candidate = CreateCandidateGraphicFromConfig(m_scene, m_config, false);
    if (!m_candidate) return;
    m_candidate->SetName("PedestalCandidate");
    D3DXMATRIX spot;
    m_spotMissing = FindSpot("Candidate", &spot) ? 0 : 1;
    // With row vectors the left matrix acts first: the figure is turned about its own origin and
    // then moved to the spot.
    const D3DXMATRIX placed = kept * spot;
    m_candidate->SetLocalTransform(&placed);
    m_scene->AddNode(m_candidate);
    if (ICandidateGraphic* g = PedestalGraphic()) {
        Bob(g, false);
        // Position, velocity and acceleration are zeroed so that the new figure starts at rest.
        g->SetBobPosition(D3DXVECTOR3(0, 0, 0));
        g->SetBobVelocity(D3DXVECTOR3(0, 0, 0));
        g->SetBobAcceleration(D3DXVECTOR3(0, 0, 0));
        if (m_headTracking) g->SetLookAtCamera(1);
        g->Release();
    }
}

// Loads the configuration named in the settings, with head tracking on. The old one is dropped
// first, so an unknown or empty name leaves no configuration at all. As with SetConfig, the figure
// itself waits for RebuildCandidate.
void CCandidateSetupScene::SetCandidateFromPrefs()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_config) m_config->Release();
    m_config = nullptr;
    m_headTracking = 0;
    if (CCandidateConfig* config = ConfigOfCandidate(ReadOption("CandidateName"))) {
        SetConfig(config, 1);
        // SetConfig has taken its own reference, so the one from ConfigOfCandidate is given back.
        config->Release();
    }
}

// Refills the last title slot. A usable current candidate is shown and remembered in the settings;
// otherwise the last remembered one is used. When neither gives a configuration, the slot stays
// empty.
void CCandidateSetupScene::SetSpecialTitleCandidate()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // This is a reference to the slot itself, so dropping and creating the figure below changes
    // m_titles directly.
    ISceneNode*& special = m_titles[kTitleCount - 1];
    DropNode(special);
    std::string name = ReadOption("CandidateName");
    if (!name.empty() && name.size() <= kLongestName && !IsTitleCandidateName(name.c_str())) {
        if (PrefsFile* prefs = GetPreferences()) prefs->WriteString(kOptions, "LastTitleScreenCandidate", name.c_str());
    } else {
        name = ReadOption("LastTitleScreenCandidate");
        // A setting that names a title figure would show it twice.
        if (IsTitleCandidateName(name.c_str())) name.clear();
    }
    if (CCandidateConfig* config = ConfigOfCandidate(name)) {
        if (m_scene) special = CreateCandidateGraphicFromConfig(m_scene, config, false);
        if (special) {
            special->SetName("SpecialTitleCandidate");
            if (ICandidateGraphic* g = GraphicOf(special)) {
                Bob(g, true);
                g->Release();
            }
            m_scene->AddNode(special);
        }
        config->Release();
    }
    if (special) {
        D3DXMATRIX spot;
        if (!FindSpot(kSpecialSpot, &spot)) spot = Identity();
        special->SetLocalTransform(&spot);
    }
}

// Replaces the figure on one side, 0 or 1. A null configuration just empties that side and counts
// as success; E_FAIL means the side is now empty because no figure could be made.
HRESULT CCandidateSetupScene::SetVersus(int32_t side, CCandidateConfig* config)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    DropNode(m_versus[side]);
    if (!config) return S_OK;
    m_versus[side] = m_scene ? CreateCandidateGraphicFromConfig(m_scene, config, false) : nullptr;
    if (!m_versus[side]) return E_FAIL;
    m_versus[side]->SetLocalTransform(&m_versusSpots[side]);
    m_versus[side]->SetName(kVersusNames[side]);
    m_scene->AddNode(m_versus[side]);
    return S_OK;
}

HRESULT CCandidateSetupScene::SetVersusLeft(CCandidateConfig* config) { return SetVersus(0, config); }
HRESULT CCandidateSetupScene::SetVersusRight(CCandidateConfig* config) { return SetVersus(1, config); }

// Records the named camera and queues a move to it. A null or empty name changes nothing and still
// returns S_OK.
HRESULT CCandidateSetupScene::SetCamera(const char* name, float duration, int32_t pathFlag)
{
    if (!name || !*name) return S_OK;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The zoom is put back to the middle with the target equal to it. This ends a running zoom,
    // which would otherwise overwrite the pose in Update, and lets SetZoomLevel take a new level
    // at once.
    m_zoom = 0.5f;
    m_zoomTarget = 0.5f;
    m_zoomLevel = 1;
    m_cameraName = name;
    // Before the build there are no frames to look up. The stored name is enough, since
    // SetupCamera hands it to SetupCameraAt later.
    if (!m_built) return S_OK;
    D3DXVECTOR3 position(0, 0, 0), direction(0, 0, -1);
    if (std::strcmp(name, "Cam_Candidate") != 0) {
        CameraPoseFromFrame(name, &position, &direction);
    } else {
        // The candidate camera is the middle stop of the zoom, so its position is read from the
        // path at 0.5 and its direction from the middle entry. Later zoom steps then start from
        // the same pose.
        if (m_zoomSpline) m_zoomSpline->Evaluate(0.5f, &position, nullptr);
        D3DXVec3Normalize(&direction, &m_zoomDirections[1]);
    }
    QueueCameraMove(position, direction, duration, pathFlag);
    return S_OK;
}

void CCandidateSetupScene::SetZoomLevel(int32_t level)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // A new level is ignored while a zoom is still running.
    if (m_zoom != m_zoomTarget) return;
    m_zoomLevel = level;
    // Levels 0, 1 and 2 are the near, middle and far stops. Another value leaves the target where
    // it is.
    if (level == 0) m_zoomTarget = 0.0f;
    else if (level == 1) m_zoomTarget = 0.5f;
    else if (level == 2) m_zoomTarget = 1.0f;
}

// Puts the figure back on its spot. The whole transform is replaced, so a turn made by
// RotateCandidate or FaceCamera is lost.
void CCandidateSetupScene::UpdateCandidateTransform()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_candidate) return;
    D3DXMATRIX spot;
    m_spotMissing = FindSpot("Candidate", &spot) ? 0 : 1;
    m_candidate->SetLocalTransform(&spot);
}

void CCandidateSetupScene::RotateCandidate(float angle)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_candidate) return;
    D3DXMATRIX turn, current;
    D3DXMatrixRotationY(&turn, angle);
    m_candidate->GetLocalTransform(&current);
    // The turn is on the left, so it acts about the figure's own Y axis. Its translation is zero,
    // so the figure's position comes through unchanged and repeated calls add up their angles.
    const D3DXMATRIX turned = turn * current;
    m_candidate->SetLocalTransform(&turned);
}

// Sets the heading from the figure's position and the camera's focus plus an extra angle. Unlike
// RotateCandidate it builds a fresh rotation, so earlier turns do not add up; only the position is
// copied over.
void CCandidateSetupScene::FaceCamera(float extraAngle)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CCamera* camera = m_scene ? m_scene->GetCamera() : nullptr;
    if (!m_candidate || !camera) return;
    D3DXMATRIX current;
    m_candidate->GetLocalTransform(&current);
    const float heading = AngleFromComponents(camera->GetFocusX() - current._41, camera->GetFocusY() - current._43);
    D3DXMATRIX turned;
    D3DXMatrixRotationY(&turned, heading + extraAngle);
    turned._41 = current._41;
    turned._42 = current._42;
    turned._43 = current._43;
    m_candidate->SetLocalTransform(&turned);
}

void CCandidateSetupScene::FaceCameraRight() { FaceCamera(0.0f); }
void CCandidateSetupScene::FaceCameraLeft() { FaceCamera(kPi); }
void CCandidateSetupScene::FaceCameraFront() { FaceCamera(kPi / 2); }

// ---- part edits -----------------------------------------------------------------------------

D3DXMATRIX CCandidateSetupScene::PartRotation(int32_t slot) const
{
    // Reads m_config without a check, so it may be called only where a configuration is known to
    // be set, as the edit methods ensure.
    D3DXMATRIX m;
    D3DXMatrixRotationYawPitchRoll(&m, m_config->GetPartYaw(slot), m_config->GetPartPitch(slot),
                                   m_config->GetPartRoll(slot));
    return m;
}

void CCandidateSetupScene::ApplyFaceScale(ICandidateGraphic* g, int32_t slot)
{
    const float size = m_config->GetPartSize(slot);
    // Girth and height are factors on top of the overall size. Size 1.5 with girth 0.8 and height
    // 1.2 gives a texture scale of 1.2 by 1.8, which is why a change to one of the three has to
    // recompute both.
    const float x = size * m_config->GetPartGirth(slot), y = size * m_config->GetPartHeight(slot);
    if (slot == CCandidateConfig::kEyeLeft) g->SetEyeLeftTexScale(x, y);
    else if (slot == CCandidateConfig::kEyeRight) g->SetEyeRightTexScale(x, y);
    else if (slot == CCandidateConfig::kMouth) g->SetMouthTexScale(x, y);
}

void CCandidateSetupScene::ApplyFaceOffset(ICandidateGraphic* g, int32_t slot)
{
    const float x = m_config->GetPartLeftRight(slot), y = m_config->GetPartUpDown(slot);
    if (slot == CCandidateConfig::kEyeLeft) g->SetEyeLeftTexOffset(x, y);
    else if (slot == CCandidateConfig::kEyeRight) g->SetEyeRightTexOffset(x, y);
    else if (slot == CCandidateConfig::kMouth) g->SetMouthTexOffset(x, y);
}

namespace {
// Eyes and mouth are textures on the face, while the other slots are models; the edit methods
// branch on this.
bool IsFaceSlot(int32_t slot)
{
    return slot == CCandidateConfig::kEyeLeft || slot == CCandidateConfig::kEyeRight || slot == CCandidateConfig::kMouth;
}
} // namespace

// Shared frame of the part edits: it takes the lock, leaves quietly without a configuration or
// figure, runs the body and releases the figure. The body must not return early, or the release is
// skipped. A comma in the body has to stand inside parentheses, or the preprocessor reads it as a
// second argument. It declares guard and g, so it fits once in a scope.
#define BX_WITH_PEDESTAL(body)                                           \
    std::lock_guard<std::recursive_mutex> guard(m_lock);                 \
    if (!m_config) return;                                               \
    ICandidateGraphic* g = PedestalGraphic();                            \
    if (!g) return;                                                      \
    body;                                                                \
    g->Release()

void CCandidateSetupScene::ApplyPartSize(int32_t slot)
{
    // A face part's size goes into its texture scale instead of SetPartSize.
    BX_WITH_PEDESTAL(if (IsFaceSlot(slot)) ApplyFaceScale(g, slot); else g->SetPartSize(slot, m_config->GetPartSize(slot)));
}

void CCandidateSetupScene::ApplyPartGirth(int32_t slot)
{
    // Girth, and likewise height below, is given to the figure for each slot; face parts also need
    // their texture scale worked out again.
    BX_WITH_PEDESTAL(g->SetPartGirth(slot, m_config->GetPartGirth(slot)); if (IsFaceSlot(slot)) ApplyFaceScale(g, slot));
}

void CCandidateSetupScene::ApplyPartHeight(int32_t slot)
{
    BX_WITH_PEDESTAL(g->SetPartHeight(slot, m_config->GetPartHeight(slot));
                     if (IsFaceSlot(slot)) ApplyFaceScale(g, slot));
}

void CCandidateSetupScene::ApplyPartLeftRight(int32_t slot)
{
    // Face parts are moved by shifting their texture, so the offset follows each change of
    // position.
    BX_WITH_PEDESTAL(g->SetPartLeftRight(slot, m_config->GetPartLeftRight(slot));
                     if (IsFaceSlot(slot)) ApplyFaceOffset(g, slot));
}

void CCandidateSetupScene::ApplyPartUpDown(int32_t slot)
{
    BX_WITH_PEDESTAL(g->SetPartUpDown(slot, m_config->GetPartUpDown(slot)); if (IsFaceSlot(slot)) ApplyFaceOffset(g, slot));
}

void CCandidateSetupScene::ApplyPartInOut(int32_t slot)
{
    BX_WITH_PEDESTAL(g->SetPartInOut(slot, m_config->GetPartInOut(slot)));
}

void CCandidateSetupScene::ApplyPartFlipped(int32_t slot)
{
    BX_WITH_PEDESTAL(g->SetPartFlipped(slot, m_config->GetPartFlipped(slot)));
}

void CCandidateSetupScene::ApplyPartRotation(int32_t slot)
{
    BX_WITH_PEDESTAL(const D3DXMATRIX rotation = PartRotation(slot); g->SetPartRotation(slot, &rotation));
}

void CCandidateSetupScene::ApplyBeard() { BX_WITH_PEDESTAL(g->SetBearded(m_config->GetBearded())); }

void CCandidateSetupScene::ApplyPartElement(int32_t slot)
{
    // An empty slot in the configuration leaves the figure's present part as it is.
    BX_WITH_PEDESTAL({
        if (CCandidateElement* element = m_config->GetPartElement(slot)) {
            if (IsFaceSlot(slot)) {
                const std::string file = std::string("gfx\\CandidateElements\\Thumbnails\\") + element->GetTextureFileName();
                // The texture may be null, in which case the setter is given null. The loading
                // reference is released after the setter has run.
                CTextureWrapper* texture = LoadTexture(file.c_str());
                if (slot == CCandidateConfig::kEyeLeft) g->SetEyeLeftTexture(texture);
                else if (slot == CCandidateConfig::kEyeRight) g->SetEyeRightTexture(texture);
                else g->SetMouthTexture(texture);
                if (texture) texture->Release();
                // The configured scale and offset are set again along with the new texture, so
                // that the part keeps the player's adjustments.
                ApplyFaceScale(g, slot);
                ApplyFaceOffset(g, slot);
            } else {
                g->SetPartModel(slot, element->GetModelFileName());
                g->SetPartAttachmentPoint(slot, element->GetAttachmentPoint());
                // The configured rotation is likewise set again after the model and its attachment
                // point have been changed.
                const D3DXMATRIX rotation = PartRotation(slot);
                g->SetPartRotation(slot, &rotation);
            }
            element->Release();
        }
    });
}

#undef BX_WITH_PEDESTAL

// ---- picking and pushes ---------------------------------------------------------------------

int32_t CCandidateSetupScene::PickPart(int32_t index, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    ICandidateGraphic* g = GraphicOf(GraphicAt(index));
    if (!g) return kNoPart;
    const int32_t part = g->PickPart(origin, direction);
    g->Release();
    return part;
}

void CCandidateSetupScene::PokeCandidate(int32_t index, const D3DXVECTOR3& direction, float strength)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    ISceneNode* node = GraphicAt(index);
    ICandidateGraphic* g = GraphicOf(node);
    if (!g) return;
    D3DXMATRIX local;
    node->GetLocalTransform(&local);
    local._41 = local._42 = local._43 = 0.0f;
    D3DXVECTOR3 turned, unit;
    // The push is turned by the figure's own rotation before it is applied. Normalizing afterwards
    // keeps scale in the matrix or the length of the direction from changing the strength.
    D3DXVec3TransformNormal(&turned, &direction, &local);
    D3DXVec3Normalize(&unit, &turned);
    // X is negated and Z is not: a unit direction of (0.6, 0, -0.8) with strength 2 pushes by
    // (-1.2, -1.6). The vertical part is dropped, so a steep direction gives a weaker push.
    g->AddBobPush(-strength * unit.x, strength * unit.z);
    g->Release();
    // Which boing plays is cosmetic.
    if (classGame* game = GetGame()) {
        if (CosmeticMersenneTwister().RandomBelow(3) == 1) game->PlayBoingSound2();
        else game->PlayBoingSound();
    }
}

// Pushes the pedestal figure by the given amounts directly, without the turning or the sound of
// PokeCandidate.
void CCandidateSetupScene::NudgeCandidate(float x, float z)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (ICandidateGraphic* g = PedestalGraphic()) {
        g->AddBobPush(x, z);
        g->Release();
    }
}

void CCandidateSetupScene::WobbleTitleCandidates()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Covers the special figure too, since it sits in the last title slot; slots without a figure
    // are passed over.
    for (ISceneNode* node : m_titles) {
        if (ICandidateGraphic* g = GraphicOf(node)) {
            Bob(g, true);
            g->Release();
        }
    }
}

// ---- backdrop pictures ----------------------------------------------------------------------

void CCandidateSetupScene::SetParty(int32_t party) { SetBackgroundParty(party); }

void CCandidateSetupScene::SetPartyLogoFile(const char* file)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Null is stored as an empty name, which clears the picture.
    m_partyLogoFile = file ? file : "";
    // The scenario names a party's logo by its file name alone; the logos lie in one folder.
    if (!m_partyLogoFile.empty() && m_partyLogoFile.find_first_of("/\\") == std::string::npos)
        m_partyLogoFile = "gfx/Logos/" + m_partyLogoFile;
    // Before the build the name is just kept, and Build applies it. A bare "logo.png" has become
    // "gfx/Logos/logo.png" by now, while a name with a slash of either kind is used as given.
    if (m_built) SetBackgroundPicture(kPartyLogoPicture, m_partyLogoFile.c_str());
}

// Takes a full path, with no folder added, and does not check m_built, because Build itself calls
// it before setting that flag.
void CCandidateSetupScene::SetFlagTexture(const char* file)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    SetBackgroundPicture(kFlagPicture, file);
}
