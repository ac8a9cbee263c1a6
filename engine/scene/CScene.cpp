// Scene: construction and registration, the update walk, the scene's own drawing walk, batches,
// cameras and distance fades.
#include "engine/scene/CScene.h"

#include <algorithm>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/DepthOrder.h"
#include "engine/render/IRenderer.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CSceneNode.h"
#include "engine/scene/ISceneNodeBatch.h"

namespace {

// BeginRender pushes and EndRender pops this same state, so the two must always use one index.
constexpr int32_t kStateDepthWrites = 3;

// The renderer's begin-scene or end-scene; E_FAIL without a renderer.
HRESULT RendererSceneBracket(bool begin)
{
    // GetRenderer hands out a reference, which is given back below whatever the bracket returned.
    CDrawManager* manager = GetDrawManager();
    IRenderer* renderer = manager ? manager->GetRenderer() : nullptr;
    if (!renderer) return E_FAIL;
    const HRESULT hr = begin ? renderer->BeginScene() : renderer->EndScene();
    renderer->Release();
    return hr;
}

} // namespace

// Moves the fade towards 0 while the threshold lies above the camera's zoom fraction and towards 1
// otherwise, at 2 per second, so a full change takes half a second. The limits stop an overshoot:
// 0.9 after 0.1 seconds would be 1.1 and becomes 1. Without a scene or camera the fade stays where
// it is.
void DistanceFadeCalculator::Step(float seconds)
{
    CCamera* camera = scene ? scene->GetCamera() : nullptr;
    if (!camera) return;
    const float zoom = camera->GetZoomFraction();
    if (threshold > zoom) {
        if (fade > 0.0f) fade = std::max(0.0f, fade - 2.0f * seconds);
    } else if (fade < 1.0f) {
        fade = std::min(1.0f, fade + 2.0f * seconds);
    }
}

CScene* CreateScene() { return new (std::nothrow) CScene; }

CScene::CScene() { Construct(true); }

CScene::CScene(Unregistered) { Construct(false); }

// Every scene gets a root node and a first camera, which is also the active one. Only a registered
// scene goes on to the draw manager; an unregistered one stops before anything that touches the
// render side.
void CScene::Construct(bool registered)
{
    CSceneNode* root = new CSceneNode;
    // A registered scene's root is held by the draw trees the render thread lets go of, while the
    // main thread builds the next frame's from it.
    if (registered) root->SetThreadSafe(1);
    // This is the reference ReleaseRootNode gives back.
    root->AddRef();
    root->SetName("Root");
    m_root = root;
    m_cameras.push_back(new CCamera(true));
    m_camera = m_cameras.back();
    if (!registered) return;
    CDrawManager* manager = GetDrawManager();
    if (manager) {
        // The singletons the drawing uses exist from here on; the draw manager ends them.
        CreateResourceManager();
        GetRenderStateManager();
        // Batches are locked only where a second thread can reach them.
        if (manager->IsThreaded()) m_batchLock = new RecursiveLock;
        // Tells the destructor that there is a registration to undo; it must be set before the
        // scene becomes reachable.
        m_registered = true;
        // Last: from here the render thread's frame reaches the scene, and the registry's lock
        // hands it every field set above.
        manager->RegisterScene(this);
    }
}

// The count is kept in a local because the object is gone after the delete. The acquire and
// release ordering lets the deleting thread see what other threads wrote before they let go.
LONG CScene::Release()
{
    const LONG left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

// Unregistering comes first, so the draw manager no longer hands the scene out while its parts are
// taken down. The batch lock goes last because RemoveAllBatches still takes it.
CScene::~CScene()
{
    if (m_registered)
        if (CDrawManager* manager = GetDrawManager()) manager->UnregisterScene(this);
    // Deletes the cameras in the list only; one made active through SetCamera without being added
    // stays with its owner.
    for (CCamera* camera : m_cameras) delete camera;
    m_cameras.clear();
    m_camera = nullptr;
    RemoveAllBatches();
    RemoveAllNodes();
    ReleaseRootNode();
    delete[] m_fades;
    m_fades = nullptr;
    m_fadeCount = 0;
    delete m_batchLock;
}

// ---- Tree -----------------------------------------------------------------------------------

bool CScene::IsDirty() { return m_root && m_root->IsDirty(true); }

HRESULT CScene::AddNode(ISceneNode* node) { return m_root ? m_root->AddChild(node) : E_POINTER; }

HRESULT CScene::RemoveAllNodes() { return m_root ? m_root->RemoveAllChildren() : S_OK; }

HRESULT CScene::ReleaseRootNode()
{
    if (m_root) m_root->Release();
    m_root = nullptr;
    return S_OK;
}

// ---- Cameras --------------------------------------------------------------------------------

int32_t CScene::AddCamera(CCamera* camera)
{
    if (!camera) return -1;
    // From here the scene owns the camera and deletes it at the end. The returned index is the one
    // SetActiveCamera takes; the constructor's own camera has index 0.
    m_cameras.push_back(camera);
    return static_cast<int32_t>(m_cameras.size() - 1);
}

void CScene::SetActiveCamera(int32_t index)
{
    // A bad index leaves the current camera active, so the scene does not lose its view.
    if (index < 0 || static_cast<size_t>(index) >= m_cameras.size() || !m_cameras[index]) return;
    m_camera = m_cameras[index];
}

void CScene::SetCamera(CCamera* camera)
{
    // The camera is not added to the list, so the caller must keep it alive for as long as it is
    // the active one.
    if (camera) m_camera = camera;
}

CCamera* CScene::GetRenderCamera()
{
    // Loaded once into a local, so the null test and the call work on the same camera even if
    // another one is made active in between.
    CCamera* camera = m_camera.load();
    return camera ? camera->GetRenderCamera() : nullptr;
}

HRESULT CScene::SetClearColor(float r, float g, float b, float a)
{
    m_clearColor[0] = r;
    m_clearColor[1] = g;
    m_clearColor[2] = b;
    m_clearColor[3] = a;
    return S_OK;
}

float* CScene::GetClearColor(float out[4])
{
    for (int i = 0; i < 4; ++i) out[i] = m_clearColor[i];
    return out;
}

int32_t CScene::AddPolyCount(int32_t count)
{
    // Returns the amount added, not the total. DrawNode and RenderBatches find the share of one
    // node or batch by comparing the total before and after it draws.
    m_polyCount += count;
    return count;
}

// ---- Update ---------------------------------------------------------------------------------

HRESULT CScene::Update(float seconds)
{
    // The camera moves first because the fades read its zoom; batches follow and the node tree
    // comes last.
    if (CCamera* camera = m_camera.load()) camera->Update(seconds);
    for (uint32_t i = 0; i < m_fadeCount; ++i) m_fades[i].Step(seconds);
    if (m_batchesEnabled) {
        RecursiveLockGuard guard(m_batchLock);
        for (size_t i = 0; i < m_batches.size();) {
            ISceneNodeBatch* batch = m_batches[i];
            if (batch && batch->GetRefCount() == 2) {
                // Erasing moves the next batch into this index, so the loop continues without
                // advancing; stepping on would skip that batch. The release gives back the
                // reference AddBatch took.
                m_batches.erase(m_batches.begin() + static_cast<std::ptrdiff_t>(i));
                batch->Release();
                continue;
            }
            if (batch) {
                const HRESULT hr = batch->AdvanceTime(seconds);
                // A failing batch ends the whole update here: the clock does not advance and no
                // node is updated.
                if (FAILED(hr)) return hr;
            }
            ++i;
        }
    }
    m_lastElapsed = seconds;
    m_totalTime += seconds;
    if (!m_root) return E_POINTER;
    return UpdateNode(m_root, seconds);
}

// Updates the node, then its children depth first; the children are skipped when the node itself
// fails.
HRESULT CScene::UpdateNode(ISceneNode* node, float seconds)
{
    HRESULT hr = node->Update(seconds);
    if (SUCCEEDED(hr)) {
        const uint32_t count = node->GetChildCount();
        for (uint32_t i = 0; i < count; ++i)
            if (ISceneNode* child = node->GetChild(i)) hr = UpdateNode(child, seconds);
    }
    // Done after the children, so a parent's bounds are rebuilt from bounds that are already
    // current for this update, and done even when an update failed.
    if (node->AreBoundsInvalid()) node->UpdateBounds();
    return hr;
}

// ---- Drawing --------------------------------------------------------------------------------

HRESULT CScene::BeginRender()
{
    m_polyCount = 0;
    m_sortDeferred = 0;
    m_deferred.clear();   // the scene never draws its deferred list: it lasts one pass
    CDrawManager* manager = GetDrawManager();
    HRESULT result = S_OK;
    // Bit 1 of the flags clears the target and bit 2 puts the drawing between the renderer's
    // begin-scene and end-scene. RenderWithBatches uses the two separately for its two passes.
    if (m_flags & 1u)
        result = manager ? manager->Clear(m_clearColor[0], m_clearColor[1], m_clearColor[2], m_clearColor[3], 1.0f, 0,
                                          true, true, true)
                         : E_FAIL;
    // Records whether the states were really pushed. Without a camera or state manager nothing is,
    // and EndRender must then pop nothing.
    m_pushed = false;
    if (CCamera* camera = GetRenderCamera()) {
        camera->Apply(true);
        if (CRenderStateManager* states = GetRenderStateManager()) {
            states->PushWorld(nullptr, 1);
            states->PushRenderState(kStateDepthWrites, 1);
            states->SetViewProjection(camera->GetMatrix(2), camera->GetMatrix(3));
            m_pushed = true;
        }
    }
    if (m_flags & 2u) return RendererSceneBracket(true);
    return result;
}

HRESULT CScene::EndRender()
{
    // A poly count report lasts for one pass and has to be asked for again.
    m_reportPolyCounts = 0;
    HRESULT result = S_OK;
    if (m_flags & 2u) result = RendererSceneBracket(false);
    if (m_pushed) {
        if (CRenderStateManager* states = GetRenderStateManager()) {
            // Popped in the reverse order of the pushes in BeginRender.
            states->PopRenderState(kStateDepthWrites);
            states->PopWorld(1);
        }
        m_pushed = false;
    }
    return result;
}

HRESULT CScene::Render()
{
    HRESULT hr = BeginRender();
    if (FAILED(hr)) return hr;
    // Taken after BeginRender and from the same render camera, so culling matches the view that
    // was just applied. Without a camera the previous frustum stays in use.
    UpdateFrustum();
    if (m_root) DrawNode(m_root, &m_frustum);
    // BeginRender clears this flag, so the list is sorted only if the flag was set during the
    // walk.
    if (m_sortDeferred) SortDeferredNodes();
    return EndRender();
}

// Draws a node and its subtree: hidden and off-screen nodes are left out first, then the transform
// is pushed, the node drawn or deferred, the children walked and the transform popped. After a
// successful push every way out pops, or the nodes that follow would inherit a wrong transform.
HRESULT CScene::DrawNode(ISceneNode* node, const CFrustum* frustum)
{
    if (node->IsHidden()) return S_OK;
    node->SetOwner(m_owner);
    CBoundBox box;
    node->GetBounds(&box);
    // Empty bounds mean the extent is unknown, so the node is drawn without a test. Otherwise the
    // box is moved into world space, where the frustum lies.
    if (!box.IsEmpty()) {
        D3DXMATRIX world;
        node->GetWorldTransform(&world);
        box.Transform(&world);
        // Culling a node drops its children too, so a node's bounds must cover its whole subtree.
        if (FrustumCullsBox(frustum, &box)) return S_OK;
    }
    HRESULT hr = node->PushTransform(this);
    if (FAILED(hr)) return hr;
    const int32_t before = m_polyCount;
    // A deferred node is only listed here, but its children are still walked and drawn in place.
    if (node->IsDeferred()) AddDeferredNode(node);
    else hr = node->Render(this);
    if (m_reportPolyCounts && m_polyCount != before)
        DebugMessage("SCENE NODE (%s) Poly Count: %ld  Total: %ld", node->GetName(),
                     static_cast<long>(m_polyCount - before), static_cast<long>(m_polyCount));
    if (FAILED(hr)) {
        node->PopTransform(this);
        return hr;
    }
    const uint32_t count = node->GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        ISceneNode* child = node->GetChild(i);
        if (!child || child->IsHidden()) continue;
        const HRESULT childResult = DrawNode(child, frustum);
        // A failed child stops the siblings after it. The failure goes no further up, because the
        // result returned is that of PopTransform.
        if (FAILED(childResult)) break;
    }
    return node->PopTransform(this);
}

HRESULT CScene::RenderBatches()
{
    if (!m_batchesEnabled) return S_OK;
    // Held through all the drawing, so no other thread can add or remove a batch while the list is
    // walked.
    RecursiveLockGuard guard(m_batchLock);
    for (ISceneNodeBatch* batch : m_batches) {
        if (!batch || !batch->IsVisible() || batch->IsEmpty()) continue;
        // A locked batch is drawn as it stands; only unlocked ones are updated first.
        if (!batch->IsLocked()) batch->Update();
        const int32_t before = m_polyCount;
        const HRESULT hr = batch->Render(this);
        if (FAILED(hr)) return hr;
        if (m_reportPolyCounts && m_polyCount != before)
            DebugMessage("SCENE NODE BATCH (ID:%ld) Poly Count: %ld  Total: %ld", static_cast<long>(batch->GetId()),
                         static_cast<long>(m_polyCount - before), static_cast<long>(m_polyCount));
    }
    return S_OK;
}

void CScene::ResetBatches()
{
    // The count and each batch are fetched under separate locks, so the list may shrink in
    // between; GetBatch then returns null and the entry is skipped. Its reference keeps the batch
    // alive outside the lock until the release below.
    const uint32_t count = GetBatchCount();
    for (uint32_t i = 0; i < count; ++i) {
        ISceneNodeBatch* batch = GetBatch(i);
        if (!batch) continue;
        batch->Unlock();
        batch->Reset();
        batch->Release();
    }
}

// Draws in two passes: the node tree with a clear, then the batches inside a begin-scene and
// end-scene bracket. Later steps run even after a failure, so the bracket is closed and the flags
// restored, and the first failure is the one returned.
HRESULT CScene::RenderWithBatches()
{
    const uint32_t flags = m_flags;
    ResetBatches();
    m_flags = 1;
    HRESULT result = Render();
    m_flags = 2;
    // This second start also sets the poly count back to 0, so afterwards the total covers the
    // batches alone.
    const HRESULT begun = BeginRender();
    if (SUCCEEDED(result)) result = begun;
    const HRESULT drawn = RenderBatches();
    if (SUCCEEDED(result)) result = drawn;
    const HRESULT ended = EndRender();
    if (SUCCEEDED(result)) result = ended;
    ResetBatches();
    m_flags = flags;
    return result;
}

void CScene::UpdateFrustum()
{
    CCamera* camera = GetRenderCamera();
    if (!camera) return;
    m_frustum.SetFromViewProjection(*camera->GetMatrix(2), *camera->GetMatrix(3));
}

// Orders the deferred nodes by the depth of their world origin as seen from the render camera.
// Without a camera the list keeps the order of the walk.
void CScene::SortDeferredNodes()
{
    CCamera* camera = GetRenderCamera();
    if (!camera) return;
    D3DXVECTOR3 eye, lookAt;
    camera->GetEye(&eye);
    camera->GetLookAt(&lookAt);
    const BX::DepthOrder order(false, GFXVector3{eye.x, eye.y, eye.z}, GFXVector3{lookAt.x, lookAt.y, lookAt.z});
    auto key = [&](ISceneNode* node) {
        // A null entry gets depth 0 instead of being dropped, so the sorted list fits back into
        // m_deferred entry for entry.
        if (!node) return 0.0f;
        D3DXMATRIX world;
        node->GetWorldTransform(&world);
        // The fourth row of the world matrix holds the translation, which is the node's origin in
        // the world.
        return order.Depth(GFXVector3{world._41, world._42, world._43});
    };
    std::vector<std::pair<float, ISceneNode*>> keyed;
    keyed.reserve(m_deferred.size());
    for (ISceneNode* node : m_deferred) keyed.emplace_back(key(node), node);
    // Nearest along the view direction first; the keys are taken once, not per comparison.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) m_deferred[i] = keyed[i].second;
}

// ---- Batches --------------------------------------------------------------------------------

void CScene::AddBatch(ISceneNodeBatch* batch)
{
    RecursiveLockGuard guard(m_batchLock);
    // A batch is listed at most once. A second entry would draw it twice and take a second
    // reference, while RemoveBatch gives back only one.
    if (!batch || std::find(m_batches.begin(), m_batches.end(), batch) != m_batches.end()) return;
    batch->Reset();
    batch->Unlock();
    batch->AddRef();
    m_batches.push_back(batch);
    // Higher render orders come first: 1, 5, 3 becomes 5, 3, 1. The sort is stable, so batches of
    // equal order keep the sequence in which they were added.
    std::stable_sort(m_batches.begin(), m_batches.end(), [](ISceneNodeBatch* a, ISceneNodeBatch* b) {
        return a && b && a->GetRenderOrder() > b->GetRenderOrder();
    });
}

void CScene::RemoveBatch(ISceneNodeBatch* batch)
{
    RecursiveLockGuard guard(m_batchLock);
    if (!batch) return;
    auto it = std::find(m_batches.begin(), m_batches.end(), batch);
    // Only a listed batch is released, since only listing it took a reference.
    if (it == m_batches.end()) return;
    m_batches.erase(it);
    batch->Release();
}

ISceneNodeBatch* CScene::GetBatch(uint32_t index)
{
    RecursiveLockGuard guard(m_batchLock);
    if (index >= m_batches.size() || !m_batches[index]) return nullptr;
    // The reference is taken under the lock, so the batch cannot be removed and destroyed before
    // the caller holds it. The caller must release it.
    m_batches[index]->AddRef();
    return m_batches[index];
}

uint32_t CScene::GetBatchCount()
{
    RecursiveLockGuard guard(m_batchLock);
    return static_cast<uint32_t>(m_batches.size());
}

void CScene::RemoveAllBatches()
{
    RecursiveLockGuard guard(m_batchLock);
    for (ISceneNodeBatch* batch : m_batches)
        if (batch) batch->Release();
    m_batches.clear();
}

// ---- Distance fades -------------------------------------------------------------------------

void CScene::SetFadeCalculatorCount(uint32_t count)
{
    // Changing the count starts over: earlier thresholds and fades are lost, even when the number
    // grows.
    delete[] m_fades;
    m_fades = nullptr;
    m_fadeCount = 0;
    if (count == 0) return;
    m_fades = new (std::nothrow) DistanceFadeCalculator[count];
    if (!m_fades) {
        DebugMessage("ERROR: Scene failed to allocate LOD calculators: out of memory");
        return;
    }
    // Step reads the camera through this pointer; without it a calculator would never move.
    for (uint32_t i = 0; i < count; ++i) m_fades[i].scene = this;
    // Set only once the array exists. After a failed allocation the count stays 0, so the setters
    // and getters refuse every index and never touch the null array.
    m_fadeCount = count;
}

void CScene::SetFadeThreshold(uint32_t index, float threshold)
{
    if (index < m_fadeCount) m_fades[index].threshold = threshold;
}

void CScene::SetFade(uint32_t index, float fade)
{
    if (index < m_fadeCount) m_fades[index].fade = fade;
}

float CScene::GetFadeThreshold(uint32_t index) { return index < m_fadeCount ? m_fades[index].threshold : 0.0f; }

// An index out of range reads as 1, the value a fade rises to, so something without a calculator
// counts as not faded.
float CScene::GetFade(uint32_t index) { return index < m_fadeCount ? m_fades[index].fade : 1.0f; }
