// Candidate and game-object pictures drawn on the device thread: one pass per draw-manager pass
// until the figure or object is ready, framed and drawn.
#include "game/candidate/CCandidateGenerateThumbnailTask.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/IRenderer.h"
#include "engine/scene/CBoundBox.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CGameObjectGraphic.h"
#include "engine/scene/CScene.h"
#include "engine/scene/IGameObjectGraphic.h"
#include "engine/scene/ISceneNode.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/ICandidateGraphic.h"
#include "game/candidate/CandidateGraphics.h"

namespace {

// Draws a thumbnail of a candidate or a game object over one or more runs of Execute. A run
// creates the scene and node if they are missing, waits for the graphic in MakeReady, frames it in
// PlaceCamera, and draws and copies it in Render, after which Complete ends the task. With a
// threaded draw manager a run makes one update and returns; otherwise UpdateUntilReady loops
// inside the run. The fields carry the progress from one run to the next.
constexpr float kPi = 3.14159265358979f;
// In radians, like the kPi / 4 used beside it: about 32.7 degrees.
constexpr float kNarrowView = 0.5711987f;
constexpr int kUpdateBound = 100;
constexpr const char* kCandidateWarning = "WARNING: Could not load candidate while generating thumbnail";
constexpr const char* kObjectWarning = "WARNING: Could not load object node while generating thumbnail";

// The scale enlarges the bounding box that sets the camera distance, and the lift is the share of
// the box centre's height added to the object's position. The table is indexed by type minus
// kAdPaper, so type 4 reads the first entry and type 16 the thirteenth.
struct ObjectFraming {
    float scale;
    float lift;
};
// Types 4 (AD_PAPER) to 16 (INTERVIEW).
constexpr ObjectFraming kObjectFraming[13] = {{8.3f, 1}, {4.75f, 1}, {5, 1},       {4.5f, 1},     {4, 1},
                                              {4, 1},    {4, 1},     {4, 1},       {4, 1},        {5, 1},
                                              {2.5f, 0.75f}, {2.5f, 0.75f}, {4.5f, 1}};

// A graphic returned from here carries a reference that the caller must release; a null node, or
// one of another kind, gives null.
ICandidateGraphic* CandidateOf(ISceneNode* node)
{
    ICandidateGraphic* g = nullptr;
    // The result is tested as a plain truth value, not with SUCCEEDED as a COM HRESULT would be.
    if (node && node->QueryInterface(IID_ICandidateGraphic, reinterpret_cast<void**>(&g))) return g;
    return nullptr;
}

IGameObjectGraphic* ObjectOf(ISceneNode* node)
{
    IGameObjectGraphic* g = nullptr;
    if (node && node->QueryInterface(IID_IGameObjectGraphic, reinterpret_cast<void**>(&g))) return g;
    return nullptr;
}

// An object whose look changed keeps drawing its old batches until the new ones are in: ready
// for a picture only once nothing is pending.
bool ObjectReady(IGameObjectGraphic* g, ISceneNode* node)
{
    if (!g->IsReady()) return false;
    const auto* graphic = dynamic_cast<const CGameObjectGraphic*>(node);
    // A graphic of another class has no pending batch to ask about, so IsReady alone decides for
    // it.
    return !graphic || !graphic->GetPendingMainBatch();
}

} // namespace

// The candidate form: scene and node stay null here and are made by the first run of Execute that
// gets that far.
CCandidateGenerateThumbnailTask::CCandidateGenerateThumbnailTask(CTextureWrapper* texture,
                                                                 CRenderTargetSurfaceWrapper* target,
                                                                 CCandidateConfig* config, uint32_t type)
    : m_texture(texture), m_target(target), m_ownsScene(1), m_type(type)
{
    if (m_texture) m_texture->AddRef();
    if (m_target) m_target->AddRef();
    if (config) {
        // The editor goes on changing its configuration while the render thread reads the parts:
        // the task draws a copy of the look as it was when the picture was asked for.
        m_config = new CCandidateConfig(*config);
        // The task may drop its reference on the render thread.
        m_config->SetThreadSafe(1);
        m_config->AddRef();
    }
}

// The object form: the node is held by a reference, but the scene is only pointed to and must
// outlive the task.
CCandidateGenerateThumbnailTask::CCandidateGenerateThumbnailTask(CTextureWrapper* texture,
                                                                 CRenderTargetSurfaceWrapper* target,
                                                                 ISceneNode* node, CScene* scene, uint32_t type)
    : m_texture(texture), m_target(target), m_node(node), m_scene(scene), m_ownsScene(0), m_type(type)
{
    if (m_texture) m_texture->AddRef();
    if (m_target) m_target->AddRef();
    if (m_node) m_node->AddRef();
}

CCandidateGenerateThumbnailTask::~CCandidateGenerateThumbnailTask()
{
    if (m_config) m_config->Release();
    if (m_target) m_target->Release();
    if (m_texture) m_texture->Release();
    if (m_node) {
        // The node leaves its parent before it is released, so a borrowed scene does not go on
        // showing the thumbnail's node.
        if (ISceneNode* parent = m_node->GetParent()) parent->RemoveChild(m_node);
        m_node->Release();
    }
    // A scene passed in by the caller is left alone.
    if (m_ownsScene && m_scene) m_scene->Destroy();
}

bool CCandidateGenerateThumbnailTask::UpdateUntilReady(const char* warning)
{
    const auto ready = [this] {
        if (ICandidateGraphic* g = CandidateOf(m_node)) {
            const bool r = g->IsReady();
            g->Release();
            return r;
        }
        if (IGameObjectGraphic* g = ObjectOf(m_node)) {
            const bool r = ObjectReady(g, m_node);
            g->Release();
            return r;
        }
        // A node that is neither kind of graphic never becomes ready.
        return false;
    };
    // Readiness is tested before each update, so a graphic that is already ready gets none. The
    // bound keeps one that never loads from holding the thread for ever, and the zero time step
    // asks for loading work without advancing time.
    for (int i = 0; i < kUpdateBound && !ready(); ++i) m_node->Update(0.0f);
    // Asked once more because the loop may have ended on its count just as the last update
    // finished the work.
    if (ready()) return true;
    DebugMessage("%s", warning);
    return false;
}

// False means no picture can be drawn in this run. When threaded that is the normal answer while
// loading goes on: one update is made and the next run asks again.
bool CCandidateGenerateThumbnailTask::MakeReady(bool threaded)
{
    if (ICandidateGraphic* g = CandidateOf(m_node)) {
        bool ready = g->IsReady();
        if (!ready) {
            if (threaded) m_node->Update(0.0f);
            else ready = UpdateUntilReady(kCandidateWarning);
        }
        // A single threaded update may already have finished the figure, so it is asked again
        // before the run is given up.
        ready = ready || g->IsReady();
        // Kept for PlaceCamera, which aims the head-only picture by the height of the face.
        if (ready) g->GetFacePosition(&m_face);
        g->Release();
        return ready;
    }
    if (IGameObjectGraphic* g = ObjectOf(m_node)) {
        bool ready = ObjectReady(g, m_node);
        if (!ready) {
            if (threaded) m_node->Update(0.0f);
            else ready = UpdateUntilReady(kObjectWarning);
        }
        // The lights come from the bounding box, which is known only once the model is loaded
        // (lit earlier, the lights sat at the origin inside the object and left it at ambient).
        if (ready && !m_lightsDone) {
            CBoundBox box;
            m_node->GetBounds(&box);
            // Only this local box grows, not the object. A box from 0 to 2 on each axis becomes -9
            // to 11, which puts the first light at (11, 11, 11) and the second at (1, 11, -9).
            box.ScaleAboutCenter(D3DXVECTOR3(10, 10, 10));
            D3DXVECTOR3 centre;
            box.GetCenter(&centre);
            g->SetLightPosition0(box.GetMax().x, box.GetMax().y, box.GetMax().z);
            g->SetLightPosition1(centre.x, box.GetMax().y, box.GetMin().z);
            g->SetAmbientColor(0.1f, 0.1f, 0.1f, 1.0f);
            g->SetLightDiffuse0(1, 1, 1);
            g->SetLightDiffuse1(2, 2, 2);
            // Keeps later runs from lighting the object again, and makes Execute skip its own
            // lighting of candidates.
            m_lightsDone = 1;
            // Drawn once the lit batches are in: on a later pass when threaded.
            m_node->Update(0.0f);
            ready = threaded ? false : UpdateUntilReady(kObjectWarning);
        }
        g->Release();
        return ready;
    }
    return false;
}

// Sets the camera's pose, view angle and depth range from the node's bounds. Execute calls it
// after the node has joined the scene and its transform has been reset, so the bounds do not
// include an earlier placement.
void CCandidateGenerateThumbnailTask::PlaceCamera()
{
    CCamera* camera = m_scene->GetCamera();
    if (!camera) return;
    CBoundBox box;
    m_node->GetBounds(&box);
    D3DXVECTOR3 c;
    box.GetCenter(&c);
    // Candidate pictures keep this direction along +z and change only the position, standing in
    // front of the box's smallest z.
    D3DXVECTOR3 p(0, 0, 0), d(0, 0, 1);
    if (m_type <= kBodyOnly) {
        const float minZ = box.GetMin().z;
        switch (m_type) {
        case kCloseUp:
            camera->SetFieldOfView(kNarrowView);
            // With a centre height of 2.3 and a smallest z of -1, the camera stands at (0, 3.3,
            // -4).
            p = D3DXVECTOR3(0, c.y + c.y / 2.3f, minZ - 3);
            break;
        case kFullBody:
            camera->SetFieldOfView(kPi / 4);
            p = D3DXVECTOR3(0, 1.15f * c.y, minZ - 6);
            break;
        case kHeadOnly:
            camera->SetFieldOfView(kNarrowView);
            // At least 4.5 units away, and further if the near plane demands it, so that the front
            // of the figure is not cut off.
            p = D3DXVECTOR3(0, 0.95f * m_face.y, minZ - std::max(4.5f, camera->GetNearPlane()));
            break;
        default:
            camera->SetFieldOfView(kPi / 4);
            p = D3DXVECTOR3(0, 0.45f * c.y, minZ - 55);
            break;
        }
        camera->SetYUp(true);
    } else {
        camera->SetFieldOfView(kNarrowView);
        camera->SetYUp(true);
        // Types past the table are framed as the last one.
        const ObjectFraming framing = kObjectFraming[std::min<uint32_t>(m_type, kInterview) - kAdPaper];
        D3DXMATRIX turn;
        // Half a turn about z sends (x, y) to (-x, -y), so the box centre's height c.y becomes
        // -c.y. The lift added below brings it back to 0 for a lift of 1, or to -0.25 * c.y for
        // 0.75.
        D3DXMatrixRotationZ(&turn, kPi);
        m_node->SetLocalTransform(&turn);
        box.ScaleAboutCenter(D3DXVECTOR3(framing.scale, framing.scale, framing.scale));
        // The largest side is used so that a long, flat object gets as much distance as its length
        // needs.
        const float m = std::max({box.GetExtent(0), box.GetExtent(1), box.GetExtent(2)});
        D3DXVECTOR3 direction;
        if (m_type == kInterview) {
            p = D3DXVECTOR3(-0.15f * m, -m, -m);
            direction = D3DXVECTOR3(0.15f * m, m, m);
        } else {
            p = D3DXVECTOR3(m, -m, -m);
            // The exact opposite of the position, so the camera looks at the origin, around which
            // the turn and the lift have placed the object.
            direction = D3DXVECTOR3(-m, m, m);
        }
        D3DXVec3Normalize(&d, &direction);
        D3DXMATRIX placed;
        m_node->GetLocalTransform(&placed);
        // _42 is the vertical translation in a Direct3D matrix; adding to it keeps the half turn
        // set above.
        placed._42 += c.y * framing.lift;
        m_node->SetLocalTransform(&placed);
    }
    camera->SetPitchLimits(-kPi / 2, kPi / 2);
    camera->SetOrthographic(true);
    camera->SetPathMode(true);
    camera->SetPathPose(p, d);
    D3DVIEWPORT9 viewport{};
    camera->GetViewport(&viewport);
    viewport.X = 0;
    viewport.Y = 0;
    // A negative size is raised to 0 first, since cast to DWORD it would become a huge number.
    viewport.Width = static_cast<DWORD>(std::max(0, m_target->GetWidth()));
    viewport.Height = static_cast<DWORD>(std::max(0, m_target->GetHeight()));
    viewport.MinZ = 0.1f;
    // MinZ and MaxZ carry near and far distances here, not the usual 0 to 1 range. A camera 40
    // units from the origin gets a far plane of 80; one 10 units away gets the minimum of 50.
    viewport.MaxZ = std::max(50.0f, 2.0f * D3DXVec3Length(&p));
    camera->SetViewport(viewport);
    camera->Update(0.0f);
    m_cameraPosition = p;
    m_farPlane = viewport.MaxZ;
}

bool CCandidateGenerateThumbnailTask::Render()
{
    CDrawManager* manager = GetDrawManager();
    IRenderer* renderer = manager ? manager->GetRenderer() : nullptr;
    if (!renderer) return false;
    // Only the head-only and body-only pictures hide a part; for other types this stays null and
    // the show switches are not touched.
    ICandidateGraphic* candidate = (m_type == kHeadOnly || m_type == kBodyOnly) ? CandidateOf(m_node) : nullptr;
    if (candidate) {
        candidate->SetShowBody(m_type == kBodyOnly);
        candidate->SetShowHead(m_type == kHeadOnly);
    }
    IGFXSurface* surface = m_target->GetSurface(true);
    if (!surface) {
        if (candidate) candidate->Release();
        renderer->Release();
        return false;
    }
    D3DVIEWPORT9 saved{};
    const bool haveViewport = SUCCEEDED(manager->GetViewport(&saved));
    IGFXSurface* previous = nullptr;
    renderer->GetRenderTarget(0, &previous);
    renderer->SetRenderTarget(0, surface);
    if (CCamera* camera = m_scene->GetCamera()) camera->CopyToRenderCopy();
    // A picture drawn from shared batches starts from empty ones, as the draw manager's frame does.
    m_scene->RenderWithBatches();
    renderer->SetRenderTarget(0, previous);
    if (previous) previous->Release();
    IGFXSurface* level = nullptr;
    if (SUCCEEDED(m_texture->GetSurfaceLevel(0, &level)) && level) {
        // Both rectangles are null, so the whole target is stretched over the whole texture level.
        manager->StretchRect(surface, nullptr, level, nullptr, 1);
        level->Release();
    }
    if (candidate) {
        // Both parts are set to shown, whatever they were before the picture.
        candidate->SetShowBody(1);
        candidate->SetShowHead(1);
        candidate->Release();
    }
    surface->Release();
    // Put back after the render target, whose change would otherwise reset it.
    if (haveViewport) manager->SetViewport(&saved);
    renderer->Release();
    return true;
}

void CCandidateGenerateThumbnailTask::Execute()
{
    // Either source will do, but if there is no node this test guarantees the configuration that
    // the node is built from below.
    if ((!m_config && !m_node) || !m_target || !m_target->IsLoaded()) return;
    // The copy needs the texture's device object as much as the target's.
    if (!m_texture || !m_texture->IsLoaded()) return;
    CDrawManager* manager = GetDrawManager();
    const bool threaded = manager && manager->IsThreaded();
    if (!m_scene) {
        m_scene = CreateScene();
        if (!m_scene) return;
        // Also covers an object task that was given no scene: the one made here is the task's own,
        // and the destructor destroys it.
        m_ownsScene = 1;
    }
    if (!m_node) {
        m_node = CreateCandidateGraphicFromConfig(m_scene, m_config, false);
        if (!m_node) return;
        m_node->SetName(m_config ? "ThumbnailCandidate" : "ThumbnailObjectNode");
    }
    if (!MakeReady(threaded)) return;

    m_scene->SetClearColor(0, 0, 0, 0);
    // A run repeated after lighting passes here again, so the node is taken out of its parent
    // first and never added twice.
    if (ISceneNode* parent = m_node->GetParent()) parent->RemoveChild(m_node);
    m_scene->AddNode(m_node);
    m_node->SetLocalTransform(nullptr);
    PlaceCamera();

    // Reached with the flag unset only by candidates, as MakeReady has already lit an object.
    if (!m_lightsDone) {
        if (ICandidateGraphic* g = CandidateOf(m_node)) {
            g->SetAmbientColor(0.1f, 0.1f, 0.1f, 1.0f);
            g->SetLightDiffuse0(1, 1, 1);
            g->SetLightDiffuse1(3, 3, 3);
            m_lightsDone = 1;
            g->Release();
            // The flag is set by now, so the next run goes through MakeReady and straight on to
            // drawing.
            if (threaded) return;   // drawn once the new lights' batches are in
            if (!UpdateUntilReady(kCandidateWarning)) return;
        }
    }
    // If drawing fails the task is not completed, and the scene and node stay for another run.
    if (Render()) Complete();
}
