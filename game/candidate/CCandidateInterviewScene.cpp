// The television interview set: the studio, the two people, their heads, the camera and the
// set's pictures.
#include "game/candidate/CCandidateInterviewScene.h"

#include "engine/render/CDrawManager.h"
#include "engine/scene/CScene.h"
#include "engine/scene/ISceneGraphic.h"
#include "engine/scene/ISceneNode.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CandidateSceneCameraTasks.h"
#include "game/candidate/ICandidateGraphic.h"

namespace {

// Sets up and runs the interview set. Build creates the scene once and queues a task for the
// camera set-up; SetStudio loads the model whose named frames serve as camera poses and as spots
// for the people, and PlacePeople puts the configured figures there. Update then runs the
// processes, applies a waiting camera move and looks again for spots that were missing. Scene
// state is guarded by m_lock, which is recursive because locked methods call one another.
constexpr const char* kStudioName = "CandidateInterviewScene";
// At this rate a half turn takes about 1.33 seconds (π / 2.356).
constexpr float kHeadTurnSpeed = 2.3561945f;   // 3π/4 a second

} // namespace

CCandidateInterviewScene::CCandidateInterviewScene() { m_backgroundName = kStudioName; }

CCandidateInterviewScene::~CCandidateInterviewScene()
{
    DropNode(m_studio);
    DropNode(m_host);
    DropNode(m_candidate);
    if (m_scene) m_scene->RemoveAllNodes();
    // These releases balance the AddRef in SetCandidateConfig and SetHostConfig.
    if (m_candidateConfig) m_candidateConfig->Release();
    if (m_hostConfig) m_hostConfig->Release();
}

void CCandidateInterviewScene::Build()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_built) return;
    if (!m_scene) m_scene = ::CreateScene();
    // m_built is still 0 here, so a later Build tries again to create the scene.
    if (!m_scene) return;
    if (CDrawManager* manager = GetDrawManager()) {
        auto* task = new CSetupCandidateInterviewSceneCameraTask(this);
        // The local reference keeps the task alive across QueueTask; after the Release below the
        // task must not be touched here.
        task->AddRef();
        manager->QueueTask(task);
        task->Release();
    }
    m_built = 1;
}

HRESULT CCandidateInterviewScene::SetStudio(const char* file)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_studioFile = file ? file : "";
    // The old studio goes before the new one is loaded, so a failed load leaves the set without a
    // studio.
    if (m_scene) DropNode(m_studio);
    ISceneNode* studio = LoadSceneModel(m_scene, ("Gfx\\Scenes\\" + m_studioFile).c_str(), kStudioName);
    if (!studio) return E_FAIL;
    m_studio = studio;
    if (ISceneGraphic* g = SceneGraphicOf(m_studio)) {
        // Party 0 turns on the first attribute and party 1 the second; any other value leaves both
        // off.
        g->SetDrawAttribute1(m_party == 0);
        g->SetDrawAttribute2(m_party == 1);
        g->Release();
    }
    m_studio->Initialize(m_scene);
    m_scene->AddNode(m_studio);
    SetBackgroundPicture(kGameLogoPicture, "gfx/logos/GameLogo.png");
    classWorld* world = GetWorld();
    // The logo and flag are set again after each successful load. Without a world the flag falls
    // back to US_Flag_50.png.
    SetFlagTexture((std::string("gfx/logos/") + (world ? world->GetFlagImageName() : "US_Flag_50.png")).c_str());
    return S_OK;
}

HRESULT CCandidateInterviewScene::SetupCamera()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const HRESULT result = SetupCameraAt(m_cameraName.c_str());
    // Reached only when the camera was really placed; on failure the caller gets the error code
    // and the set-up does not count as done.
    if (SUCCEEDED(result)) SetupDone();
    return result;
}

void CCandidateInterviewScene::SetCameraName(const char* name)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_cameraName = name ? name : "";
}

HRESULT CCandidateInterviewScene::SetCamera(const char* name, float duration)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_cameraName = name ? name : "";
    // Before Build the name is only remembered, and SetupCamera uses it later; an empty name also
    // counts as success.
    if (!m_built || m_cameraName.empty()) return S_OK;
    D3DXVECTOR3 position, direction;
    // A frame the studio lacks moves nothing (the set-up still places the camera once the studio
    // has loaded).
    if (CameraPoseFromFrame(m_cameraName.c_str(), &position, &direction))
        QueueCameraMove(position, direction, duration, 0);
    return S_OK;
}

// Goes through SetCamera, so the exit camera also becomes the remembered name that a later
// SetupCamera would use.
HRESULT CCandidateInterviewScene::PlayExitMove(float duration) { return SetCamera(kExitCamera, duration); }

int32_t CCandidateInterviewScene::GetCameraPosition(const char* name, D3DXVECTOR3* position)
{
    if (!position) return 0;
    *position = D3DXVECTOR3(0, 0, 0);
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_built) return 0;
    // Asking for a position also replaces the remembered camera name, even when the spot is then
    // not found.
    m_cameraName = name ? name : "";
    // The position is the translation in the matrix's fourth row, _41 to _43. On the failure paths
    // the caller's vector keeps the zeros set above.
    D3DXMATRIX frame;
    if (!name || !FindSpot(name, &frame)) return 0;
    *position = D3DXVECTOR3(frame._41, frame._42, frame._43);
    return 1;
}

HRESULT CCandidateInterviewScene::Update(float seconds)
{
    // Runs before m_lock is taken, so this method does not hold the lock while processes work.
    // Seconds become whole milliseconds, cut down: 0.0169 gives 16.
    m_processes.UpdateProcesses(static_cast<unsigned long>(seconds * 1000.0f));
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    ApplyPendingCameraMove();
    // Each row points at the member flag itself, so clearing it in the loop ends the search for
    // that role in later updates.
    const struct {
        ISceneNode* node;
        int32_t* missing;
        const char* spot;
    } roles[2] = {{m_candidate, &m_candidateSpotMissing, "Candidate"}, {m_host, &m_hostSpotMissing, "Host"}};
    for (const auto& role : roles) {
        // Only a figure whose spot was missing when it was placed needs this; the others are left
        // where they stand.
        if (!*role.missing || !role.node) continue;
        D3DXMATRIX spot;
        if (FindSpot(role.spot, &spot)) *role.missing = 0;
        role.node->SetLocalTransform(&spot);
    }
    return S_OK;
}

// ---- people ---------------------------------------------------------------------------------

void CCandidateInterviewScene::SetCandidateConfig(CCandidateConfig* config)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Taken before the old reference is released, so setting the same configuration again cannot
    // destroy it. The figure itself changes only at the next PlacePeople.
    if (config) config->AddRef();
    if (m_candidateConfig) m_candidateConfig->Release();
    m_candidateConfig = config;
}

void CCandidateInterviewScene::SetHostConfig(CCandidateConfig* config)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Same order as for the candidate: add first, then release.
    if (config) config->AddRef();
    if (m_hostConfig) m_hostConfig->Release();
    m_hostConfig = config;
}

// Takes the node by reference, so PlaceFigure can put the new figure straight into m_candidate or
// m_host. A figure without a graphic still counts as placed; it just gets no head settings.
bool CCandidateInterviewScene::PlacePerson(ISceneNode*& node, CCandidateConfig* config, const char* nodeName,
                                           const char* spot, int32_t* spotMissing)
{
    if (!PlaceFigure(node, config, nodeName, spot, 5.0f, spotMissing)) return false;
    if (ICandidateGraphic* g = GraphicOf(node)) {
        g->SetLimitHeadTurn(0);
        g->SetHeadTurnSpeed(kHeadTurnSpeed);
        g->Release();
    }
    return true;
}

void CCandidateInterviewScene::PlacePeople()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // A role without a configuration keeps its figure.
    if (m_candidateConfig && !PlacePerson(m_candidate, m_candidateConfig, "Interview_Candidate", "Candidate",
                                          &m_candidateSpotMissing))
        return;
    // Not reached when a configured candidate could not be placed, so the host then stays as it
    // was. A failure to place the host is not reported.
    if (m_hostConfig) PlacePerson(m_host, m_hostConfig, "Interview_Host", "Host", &m_hostSpotMissing);
}

void CCandidateInterviewScene::LookAt(ISceneNode* node, const D3DXVECTOR3& point)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (ICandidateGraphic* g = GraphicOf(node)) {
        g->LookAt(&point, 0);
        g->Release();
    }
}

void CCandidateInterviewScene::CandidateLookAt(const D3DXVECTOR3& point) { LookAt(m_candidate, point); }
void CCandidateInterviewScene::HostLookAt(const D3DXVECTOR3& point) { LookAt(m_host, point); }

void CCandidateInterviewScene::FaceEachOther()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Both graphics are needed, because each head turns to the other's face. Both positions are
    // read before either LookAt, so neither aim depends on a turn begun here. The releases are
    // separate since one graphic may exist without the other.
    ICandidateGraphic* candidate = GraphicOf(m_candidate);
    ICandidateGraphic* host = GraphicOf(m_host);
    if (candidate && host) {
        D3DXVECTOR3 candidateFace, hostFace;
        candidate->GetFacePosition(&candidateFace);
        host->GetFacePosition(&hostFace);
        host->LookAt(&candidateFace, 0);
        candidate->LookAt(&hostFace, 0);
    }
    if (candidate) candidate->Release();
    if (host) host->Release();
}

void CCandidateInterviewScene::SetHeadTracking(int32_t on)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The setting is not stored here, so it reaches only the figures present at the time of the
    // call.
    for (ISceneNode* node : {m_candidate, m_host}) {
        if (ICandidateGraphic* g = GraphicOf(node)) {
            g->SetLookAtCamera(on);
            g->Release();
        }
    }
}

void CCandidateInterviewScene::EnableHeadTracking() { SetHeadTracking(1); }
void CCandidateInterviewScene::DisableHeadTracking() { SetHeadTracking(0); }

// ---- pictures -------------------------------------------------------------------------------

void CCandidateInterviewScene::SetParty(int32_t party) { SetBackgroundParty(party); }

// SetStudio also calls this, so a flag chosen earlier is replaced when a studio loads.
void CCandidateInterviewScene::SetFlagTexture(const char* file) { SetBackgroundPicture(kFlagPicture, file); }

// SetStudio sets the game logo and the flag but not this picture, which has to come from the
// caller.
void CCandidateInterviewScene::SetShowLogo(const char* file) { SetBackgroundPicture(kShowLogoPicture, file); }
