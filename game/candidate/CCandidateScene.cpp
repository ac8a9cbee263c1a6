// The candidate scenes' shared mechanics and their cache of three slots.
#include "game/candidate/CCandidateScene.h"

#include <cstring>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CFrameHierarchyWrapper.h"
#include "engine/scene/CScene.h"
#include "engine/scene/ISceneGraphic.h"
#include "engine/scene/ISceneNode.h"
#include "engine/scene/ISkinnedModelNode.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateInterviewScene.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateSetupScene.h"
#include "game/candidate/CCandidateStageScene.h"
#include "game/candidate/ICandidateGraphic.h"
#include "game/candidate/CandidateGraphics.h"

namespace {

// Carries out camera work, figure placement and background pictures for a candidate scene, and
// keeps one shared scene per kind. Camera changes are not made at once: SetupCameraAt and
// QueueCameraMove record them under m_lock, and ApplyPendingCameraMove later applies the set-up
// first and then the move. Positions come from named frames in the background model, with a fixed
// spot as fallback. The lock is recursive because locked methods call each other. The cache holds
// its own reference to each scene, apart from those handed to callers.
constexpr float kPi = 3.14159265358979f;
// FindSpot writes this translation before it searches, so a figure still gets a usable place when
// the frame is missing.
const D3DXVECTOR3 kFallbackSpot(30.758f, 22.843f, 9.224f);

// Only the main thread reaches the cache.
CCandidateScene* g_slots[CCandidateScene::kKindCount] = {};

bool IsMove(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float duration)
{
    // There is no separate flag for a queued move: zero vectors with zero duration mean none. The
    // vectors are compared by squared length, so a length up to 0.01 counts as zero; position
    // (0.005, 0, 0) gives 0.000025 and is ignored if the rest is zero.
    return duration > 0.0001f || D3DXVec3LengthSq(&position) > 0.0001f || D3DXVec3LengthSq(&direction) > 0.0001f;
}

// The frame's model-space matrix: its local transform times those of its ancestors, worked out
// from the tree itself so that a frame never yet updated answers as well.
bool FrameMatrix(IGFXTransformFrame* frame, const char* name, const D3DXMATRIX& parent, D3DXMATRIX* out)
{
    // Siblings share the same parent matrix, so the loop passes it on unchanged, and only the
    // descent into children uses the combined one.
    for (IGFXTransformFrame* f = frame; f; f = f->GetSibling(false)) {
        D3DXMATRIX local, combined;
        f->GetTransform(&local);
        combined = local * parent;
        const char* own = f->GetName();
        if (own && std::strcmp(own, name) == 0) {
            *out = combined;
            return true;
        }
        // Searches depth first: a frame's whole subtree is tried before its next sibling, so of
        // two frames with the same name the first in that order wins. The output is written only
        // on a match.
        if (FrameMatrix(f->GetFirstChild(false), name, combined, out)) return true;
    }
    return false;
}

void InstallSceneHooks()
{
    // GetCandidateScene calls this before it creates anything, so both clean-up routines are
    // registered before a slot can be filled.
    SetCandidateSceneHooks(&ReleaseCandidateScenes, &ForgetCandidateScenes);
}

} // namespace

CCandidateScene::~CCandidateScene()
{
    if (m_scene) m_scene->Destroy();
}

const std::string& CCandidateScene::GetCameraName()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_cameraName;
}

int32_t CCandidateScene::HasPendingCameraMove()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // A set-up that recorded only the basics, because its frame was not found, does not count as a
    // pending move.
    return m_setup.placed || IsMove(m_pending.position, m_pending.direction, m_pending.duration) ? 1 : 0;
}

ISceneNode* CCandidateScene::FindBackground()
{
    if (!m_scene || m_backgroundName.empty()) return nullptr;
    ISceneNode* root = m_scene->GetRootNode();
    if (!root) return nullptr;
    const char* name = root->GetName();
    if (name && m_backgroundName == name) return root;
    return root->FindByName(m_backgroundName.c_str());
}

// Looks the named frame up in the background model. The result is in the model's own space, as the
// background node's transform is not applied. It takes no lock itself; SetupCameraAt and
// PlaceFigure hold it around the call.
bool CCandidateScene::FindSpot(const char* frameName, D3DXMATRIX* out)
{
    D3DXMatrixTranslation(out, kFallbackSpot.x, kFallbackSpot.y, kFallbackSpot.z);
    ISceneNode* background = FindBackground();
    if (!background || !frameName) return false;
    ISkinnedModelNode* model = nullptr;
    // QueryInterface adds a reference on success, so every path from here on must reach the
    // Release at the end.
    if (!background->QueryInterface(IID_ISkinnedModelNode, reinterpret_cast<void**>(&model)) || !model) return false;
    bool found = false;
    if (CFrameHierarchyWrapper* hierarchy = model->GetFrameHierarchy()) {
        if (hierarchy->IsLoaded()) {
            if (IGFXTransformFrame* root = hierarchy->GetRootFrame()) {
                D3DXMATRIX identity, matrix;
                D3DXMatrixIdentity(&identity);
                if (FrameMatrix(root, frameName, identity, &matrix)) {
                    *out = matrix;
                    found = true;
                }
                root->Release();
            }
        }
        hierarchy->Release();
    }
    model->Release();
    return found;
}

bool CCandidateScene::CameraPoseFromFrame(const char* frameName, D3DXVECTOR3* position, D3DXVECTOR3* direction)
{
    *position = D3DXVECTOR3(0, 0, 0);
    *direction = D3DXVECTOR3(0, 0, -1);
    D3DXMATRIX frame;
    // The fallback spot is not used for the camera: on failure the caller keeps the defaults set
    // above, the origin looking along negative z.
    if (!FindSpot(frameName, &frame)) return false;
    *position = D3DXVECTOR3(frame._41, frame._42, frame._43);
    frame._41 = frame._42 = frame._43 = 0.0f;
    const D3DXVECTOR3 back(0, 0, -1);
    // Only the frame's rotation and scale act on the direction. An unturned frame looks along (0,
    // 0, -1); one turned a quarter about y by D3DX's convention looks along (-1, 0, 0).
    D3DXVec3TransformNormal(direction, &back, &frame);
    return true;
}

HRESULT CCandidateScene::SetupCameraAt(const char* frameName)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_scene || !m_scene->GetCamera()) return E_FAIL;
    // Runs on the render thread: the camera itself is the game thread's, so the set-up is only
    // recorded here and the next update applies it.
    m_setup.basics = true;
    D3DXVECTOR3 position, direction;
    // On this failure the basics flag stays set, so the next update still applies the field of
    // view, limits and viewport, just without a pose.
    if (!FindBackground() || !CameraPoseFromFrame(frameName, &position, &direction)) return E_FAIL;
    m_setup.placed = true;
    m_setup.position = position;
    m_setup.direction = direction;
    // Drops a move queued earlier, which would otherwise be applied right after the new placement
    // and carry the camera away from it.
    m_pending = PendingMove{};
    return S_OK;
}

void CCandidateScene::SetupDone()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_setup.done = true;
    // Remembers which name this set-up used, so that ApplyCameraSetup can tell it from a name
    // assigned afterwards.
    m_setup.frameName = m_cameraName;
}

void CCandidateScene::ApplyCameraSetup()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CCamera* camera = m_scene ? m_scene->GetCamera() : nullptr;
    // Without a camera the recorded set-up is kept and tried again at the next update.
    if (!camera || !m_setup.basics) return;
    // Pi / 8 is 22.5 degrees.
    camera->SetFieldOfView(kPi / 8);
    camera->SetPitchLimits(-kPi / 2, kPi / 2);
    camera->SetYUp(true);
    camera->SetFocus(D3DXVECTOR2(0, 0));
    D3DVIEWPORT9 viewport{};
    // The viewport is read first so that its position and size survive; only the depth range is
    // replaced.
    camera->GetViewport(&viewport);
    viewport.MinZ = 10.0f;
    viewport.MaxZ = 500.0f;
    camera->SetViewport(viewport);
    camera->SetPathMode(true);
    if (m_setup.placed) camera->SetPathPose(m_setup.position, m_setup.direction);
    // A frame named since the set-up read its name stays for that later move.
    if (m_setup.done && m_cameraName == m_setup.frameName) m_cameraName.clear();
    m_setup = PendingSetup{};
}

// Keeps one move only, so a later call replaces one not yet applied, and a call with zero vectors
// and zero duration cancels it.
void CCandidateScene::QueueCameraMove(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float duration,
                                      int32_t pathFlag)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_pending.position = position;
    m_pending.direction = direction;
    m_pending.duration = duration;
    m_pending.pathFlag = pathFlag;
}

void CCandidateScene::ApplyPendingCameraMove()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The set-up goes first, so that a move queued after it starts from the placed pose. It takes
    // m_lock again, which the recursive mutex allows.
    ApplyCameraSetup();
    if (!IsMove(m_pending.position, m_pending.direction, m_pending.duration)) return;
    if (CCamera* camera = m_scene ? m_scene->GetCamera() : nullptr) {
        // A duration above the threshold flies the camera there; a shorter one places it at once.
        if (m_pending.duration > 0.0001f)
            camera->FlyTo(m_pending.position, m_pending.direction, m_pending.duration, m_pending.pathFlag != 0);
        else
            camera->SetPathPose(m_pending.position, m_pending.direction);
    }
    // Clearing these three marks the move as done, also when there was no camera to apply it to.
    // The path flag can stay, because IsMove does not look at it and the next queued move
    // overwrites it.
    m_pending.position = D3DXVECTOR3(0, 0, 0);
    m_pending.direction = D3DXVECTOR3(0, 0, 0);
    m_pending.duration = 0.0f;
}

void CCandidateScene::DropNode(ISceneNode*& node)
{
    if (!node) return;
    // The node is detached while our own reference still keeps it alive. The pointer is passed by
    // reference, so the caller's copy becomes null and a second call does nothing.
    if (ISceneNode* parent = node->GetParent()) parent->RemoveChild(node);
    node->Release();
    node = nullptr;
}

// Loads a model and sets its name and lights. It gives null if creation fails, and it does not
// itself add the node to the scene.
ISceneNode* CCandidateScene::LoadSceneModel(CScene* scene, const char* file, const char* name)
{
    ISceneNode* node = CreateCandidateSceneGraphic(scene, file, "gfx\\fx\\scene.fx", D3DXVECTOR3(-1000, 1500, -600),
                                                   D3DXVECTOR3(1240, 540, 650), D3DXVECTOR3(0.25f, 0.25f, 0.25f),
                                                   D3DXVECTOR3(1, 1, 1));
    if (!node) return nullptr;
    node->SetName(name);
    if (ISceneGraphic* g = SceneGraphicOf(node)) {
        g->SetLightDiffuse0(0.5f, 0.5f, 0.5f, 1);
        g->SetLightDiffuse1(1, 1, 1, 1);
        g->Release();
    }
    return node;
}

// Accepts a null node. A non-null result carries a reference that the caller must release, as with
// SceneGraphicOf.
ICandidateGraphic* CCandidateScene::GraphicOf(ISceneNode* node)
{
    ICandidateGraphic* g = nullptr;
    if (node && node->QueryInterface(IID_ICandidateGraphic, reinterpret_cast<void**>(&g))) return g;
    return nullptr;
}

ISceneGraphic* CCandidateScene::SceneGraphicOf(ISceneNode* node)
{
    ISceneGraphic* g = nullptr;
    if (node && node->QueryInterface(IID_ISceneGraphic, reinterpret_cast<void**>(&g))) return g;
    return nullptr;
}

// A null or empty name gives null without touching the resource manager. The caller releases a
// texture it receives.
CTextureWrapper* CCandidateScene::LoadTexture(const char* file)
{
    if (!file || !*file) return nullptr;
    CResourceManager* resources = AcquireResourceManager();
    if (!resources) return nullptr;
    CTextureWrapper* texture = resources->GetTexture(file, true, true, true, -1);
    ReleaseResourceManager();
    return texture;
}

void CCandidateScene::SetBackgroundPicture(BackgroundPicture picture, const char* file)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    ISceneGraphic* g = SceneGraphicOf(FindBackground());
    if (!g) return;
    // If nothing could be loaded, the chosen setter is still called, with a null texture.
    CTextureWrapper* texture = LoadTexture(file);
    switch (picture) {
    case kPartyLogoPicture: g->SetAttribute3Texture(texture); break;
    case kGameLogoPicture: g->SetAttribute4Texture(texture); break;
    case kShowLogoPicture: g->SetAttribute6Texture(texture); break;
    case kFlagPicture: g->SetAttribute7Texture(texture); break;
    case kStagePicture: g->SetAttribute8Texture(texture); break;
    }
    if (texture) texture->Release();
    g->Release();
}

void CCandidateScene::SetBackgroundParty(int32_t party)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (ISceneGraphic* g = SceneGraphicOf(FindBackground())) {
        // Party 0 turns on the first attribute and party 1 the second; any other value turns both
        // off.
        g->SetDrawAttribute1(party == 0);
        g->SetDrawAttribute2(party == 1);
        g->Release();
    }
    classWorld* world = GetWorld();
    const char* logo = world ? world->GetPartyLogo(party) : nullptr;
    // A party without a logo leaves the current logo picture in place. A logo named "a.png" is
    // loaded from "gfx/Logos/a.png".
    if (logo && *logo) SetBackgroundPicture(kPartyLogoPicture, (std::string("gfx/Logos/") + logo).c_str());
}

// Replaces the figure held in node and returns whether there is a new one. A missing spot is not a
// failure: the figure stands at the fallback, the result is true and spotMissing, if given,
// receives 1. On an early return spotMissing is left unwritten.
bool CCandidateScene::PlaceFigure(ISceneNode*& node, CCandidateConfig* config, const char* nodeName, const char* spot,
                                  float bobRange, int32_t* spotMissing)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The old figure goes before the configuration is checked, so a null configuration serves to
    // clear the figure.
    DropNode(node);
    if (!config || !m_scene) return false;
    node = CreateCandidateGraphicFromConfig(m_scene, config, false);
    if (!node) return false;
    node->SetName(nodeName);
    D3DXMATRIX placed;
    const bool found = FindSpot(spot, &placed);
    if (spotMissing) *spotMissing = found ? 0 : 1;
    node->SetLocalTransform(&placed);
    m_scene->AddNode(node);
    if (ICandidateGraphic* g = GraphicOf(node)) {
        g->SetBobDamping(D3DXVECTOR3(0.5f, 0.5f, 0.5f));
        g->SetBobRange(D3DXVECTOR3(bobRange, bobRange, bobRange));
        g->Release();
    }
    return true;
}

// ---- the cache ------------------------------------------------------------------------------

CCandidateScene* GetCandidateScene(uint32_t kind)
{
    if (kind >= CCandidateScene::kKindCount) return nullptr;
    InstallSceneHooks();
    CCandidateScene*& slot = g_slots[kind];
    if (!slot) {
        switch (kind) {
        case CCandidateScene::kSetup: slot = new (std::nothrow) CCandidateSetupScene; break;
        case CCandidateScene::kStage: slot = new (std::nothrow) CCandidateStageScene; break;
        default: slot = new (std::nothrow) CCandidateInterviewScene; break;
        }
        if (!slot) return nullptr;
        // This reference belongs to the cache and lasts until ReleaseCandidateScene; the one added
        // below is the caller's to release.
        slot->AddRef();
    }
    slot->AddRef();
    return slot;
}

void ReleaseCandidateScene(uint32_t kind)
{
    if (kind >= CCandidateScene::kKindCount || !g_slots[kind]) return;
    CCandidateScene* scene = g_slots[kind];
    // The slot is emptied before the release, so a later request makes a new scene even if someone
    // still holds this one.
    g_slots[kind] = nullptr;
    // A remaining count means other holders exist. It is only logged, and the scene lives on until
    // they release it.
    if (const LONG left = scene->Release())
        EchoDebugMessage("CandidateManager LEAK: Candidate Scene.  Type=%ld  %ld extra refs", static_cast<long>(kind),
                         static_cast<long>(left));
}

void ReleaseCandidateScenes()
{
    for (uint32_t kind = 0; kind < CCandidateScene::kKindCount; ++kind) ReleaseCandidateScene(kind);
}

HRESULT UpdateCandidateScenes(float seconds)
{
    HRESULT result = S_OK;
    // Updates only scenes that already exist; an empty slot is skipped and not filled.
    for (CCandidateScene* scene : g_slots)
        if (scene) result = scene->Update(seconds);
    return result;
}

void ForgetCandidateScenes()
{
    // Empties the slots without releasing anything, unlike ReleaseCandidateScenes, so the scene
    // objects themselves are not touched.
    for (CCandidateScene*& slot : g_slots) slot = nullptr;
}
