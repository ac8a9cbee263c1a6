// Draw-manager nodes: the pool, the release that hands nodes back, drawing and tree building.
#include "engine/render/CDrawManagerNode.h"

#include "engine/foundation/DebugLog.h"
#include "engine/render/CObjectPool.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/scene/CBoundBox.h"
#include "engine/scene/CFrustum.h"
#include "engine/scene/CScene.h"
#include "engine/scene/ISceneNode.h"

namespace {
constexpr int32_t kStateDepthWrites = 3;
constexpr int32_t kStateAlphaBlending = 13;

// The pool is built on the first call and then shared by creation, return, statistics and
// shut-down, so it does not depend on the order in which static objects are constructed.
CObjectPool<CDrawManagerNode>& NodePool()
{
    static CObjectPool<CDrawManagerNode> pool;
    return pool;
}

void ReportPolygons(CScene* scene, int32_t before, const char* name)
{
    const int32_t after = scene->GetPolyCount();
    // An unchanged count logs nothing. Going from 1200 to 1500 logs 300 for the node and 1500 as
    // the total.
    if (after != before)
        EchoDebugMessage("SCENE NODE (%s) Poly Count: %ld  Total: %ld", name ? name : "",
                         static_cast<long>(after - before), static_cast<long>(after));
}
} // namespace

CDrawManagerNode* CreateDrawManagerNode(ISceneNode* node)
{
    CDrawManagerNode* drawNode = NodePool().Take();
    if (!drawNode) return nullptr;
    if (node) drawNode->SetSceneNode(node);
    // A node fresh from its constructor has count 0 and is raised to 1 here. A reused node still
    // has the 1 it went back with, and a second AddRef would keep it from ever returning.
    if (drawNode->GetRefCount() == 0) drawNode->AddRef();   // the pool's reference
    return drawNode;
}

void ReleaseDrawManagerNodePool()
{
    // A node still held somewhere lives in a chunk: freeing it would leave that holder dangling.
    if (const size_t inUse = NodePool().GetInUseCount()) {
        EchoDebugMessage("WARNING: %lu draw-manager nodes are still in use; the node pool is kept",
                         static_cast<unsigned long>(inUse));
        return;
    }
    NodePool().ReleaseAllChunks();
}
size_t GetDrawManagerNodeChunkCount() { return NodePool().GetChunkCount(); }
size_t GetDrawManagerNodesInUse() { return NodePool().GetInUseCount(); }

CDrawManagerNode::~CDrawManagerNode()
{
    // Only the pool's chunks destroy nodes, at shut-down: children die with their chunks.
    if (m_sceneNode) m_sceneNode->Release();
    SetScene(nullptr);
}

void CDrawManagerNode::Reset()
{
    // The pointer is only cleared, because Recycle already released the scene node when this node
    // went back.
    m_sceneNode = nullptr;
    SetScene(nullptr);
    m_name.clear();
    m_deferred.clear();
}

void CDrawManagerNode::Recycle()
{
    if (m_sceneNode) {
        // The field is cleared before the release, so code that runs inside that release no longer
        // finds the scene node bound here.
        ISceneNode* node = m_sceneNode;
        m_sceneNode = nullptr;
        node->Release();
    }
    SetScene(nullptr);
    DetachAllChildren();
}

void CDrawManagerNode::SetScene(CScene* scene)
{
    // The new reference is taken before the old one is dropped, so setting the same scene again
    // cannot destroy it in between.
    if (scene) scene->AddRef();
    CScene* old = m_scene;
    m_scene = scene;
    if (old) old->Release();
}

void CDrawManagerNode::ReturnToPool()
{
    // Everything is let go before the node is given back, since from then on Take may hand it to
    // another user.
    Recycle();
    NodePool().GiveBack(this);
}

const char* CDrawManagerNode::GetName()
{
    if (!m_name.empty()) return m_name.c_str();
    return m_sceneNode ? m_sceneNode->GetName() : nullptr;
}

void CDrawManagerNode::SetSceneNode(ISceneNode* node)
{
    if (node) node->AddRef();
    if (m_sceneNode) m_sceneNode->Release();
    m_sceneNode = node;
    // The name is copied into the node's own string. Unbinding with null keeps the former name
    // until Reset clears it.
    if (node) SetName(node->GetName());
}

LONG CDrawManagerNode::AddRef() { return m_refs.fetch_add(1, std::memory_order_acq_rel) + 1; }

LONG CDrawManagerNode::Release()
{
    // Two holders releasing at once must not both hand the node back: only the one decrement
    // that takes the count from 2 to 1 does.
    LONG count = m_refs.load(std::memory_order_acquire);
    // A failed exchange reloads count, so the test for 1 runs again on the fresh value. With the
    // pool and two holders the count is 3: one holder takes it to 2, the other to 1, and only the
    // latter returns the node.
    for (;;) {
        if (count <= 1) {
            Recycle();   // held by the pool alone
            return 0;
        }
        if (m_refs.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) break;
    }
    // Here count is still the value before the decrement, so 2 means that only the pool's
    // reference is left.
    if (count == 2) ReturnToPool();
    return count - 1;
}

HRESULT CDrawManagerNode::AddChild(CDrawManagerNode* child)
{
    if (!child) return E_POINTER;
    // The new reference comes first: a child held only by its old parent survives the move.
    child->AddRef();
    // The old parent's list reference is released here, so a child at 2 goes to 3 and back to 2. A
    // child already under this node moves to the end of the drawing order.
    if (CDrawManagerNode* old = child->GetParent()) old->RemoveChild(child);
    m_children.push_back(child);
    child->SetParent(this);
    return S_OK;
}

HRESULT CDrawManagerNode::RemoveChild(CDrawManagerNode* child)
{
    const HRESULT hr = CHierarchical<CDrawManagerNode*>::RemoveChild(child);
    if (SUCCEEDED(hr)) {
        child->SetParent(nullptr);
        child->Release();
    }
    return hr;
}

void CDrawManagerNode::DetachAllChildren()
{
    while (!m_children.empty()) {
        CDrawManagerNode* child = m_children.front();
        // The subtree is emptied first, even if someone else still holds the child. The child
        // leaves the list before its release, because that release may return it to the pool for
        // reuse.
        child->DetachAllChildren();
        m_children.erase(m_children.begin());
        child->SetParent(nullptr);
        child->Release();
    }
}

HRESULT CDrawManagerNode::Draw(CScene* scene)
{
    CScene* const own = m_scene;
    // A node's own scene replaces the caller's for its whole subtree.
    if (own) scene = own;
    if (m_sceneNode) {
        m_sceneNode->PushTransform(scene);
        // A deferred scene node is not rendered here, but its transform is still pushed for its
        // children.
        if (!m_sceneNode->IsDeferred()) m_sceneNode->Render(scene);
    }
    if (own) own->BeginRender();
    for (CDrawManagerNode* child : m_children) {
        const bool report = scene && scene->GetReportPolyCounts();
        const int32_t before = report ? scene->GetPolyCount() : 0;
        child->Draw(scene);
        if (report) ReportPolygons(scene, before, child->GetName());
    }
    // Deferred nodes come after all children but before EndRender, so they belong to the same
    // scene pass.
    if (!m_deferred.empty()) DrawDeferred(scene);
    if (own) own->EndRender();
    if (m_sceneNode) m_sceneNode->PopTransform(scene);
    return S_OK;
}

void CDrawManagerNode::DrawDeferred(CScene* scene)
{
    CRenderStateManager* states = GetRenderStateManager();
    RenderStatePush(kStateDepthWrites, 0);
    RenderStatePush(kStateAlphaBlending, 1);
    for (auto it = m_deferred.rbegin(); it != m_deferred.rend(); ++it) {
        ISceneNode* node = *it;
        if (!node) continue;
        const bool report = m_scene && m_scene->GetReportPolyCounts();
        const int32_t before = report ? m_scene->GetPolyCount() : 0;
        D3DXMATRIX world;
        // The transform stack stands at this node, not at the deferred node's place in the tree,
        // so its full world matrix is fetched and pushed.
        node->GetWorldTransform(&world);
        if (states) states->PushWorld(&world, 1);
        node->Render(scene);
        if (states) states->PopWorld(1);
        if (report) ReportPolygons(m_scene, before, node->GetName());
    }
    RenderStatePop(kStateAlphaBlending);
    RenderStatePop(kStateDepthWrites);
}

int32_t BuildDrawTree(ISceneNode* node, std::vector<ISceneNode*>* deferred, CDrawManagerNode* parent, CScene* scene,
                      const CFrustum* volume)
{
    if (!node || node->IsHidden()) return 0;
    node->SetDirty(false);
    if (!node->IsInitialized()) node->Initialize(scene);
    if (volume) {
        CBoundBox box;
        node->GetBounds(&box);
        // A node with empty bounds is not culled, so its children still get their own test.
        if (!box.IsEmpty()) {
            D3DXMATRIX world;
            node->GetWorldTransform(&world);
            box.Transform(&world);
            if (FrustumCullsBox(volume, &box)) return 0;
        }
    }
    CDrawManagerNode* drawNode = CreateDrawManagerNode(node);
    if (!drawNode) return 0;
    // This reference keeps the node alive while its children are built. With a parent, the count
    // goes 1, 2, 3 and ends at 2 after the release below.
    drawNode->AddRef();
    if (parent) parent->AddChild(drawNode);
    if (deferred && node->IsDeferred()) deferred->push_back(node);
    int32_t made = 1;
    const uint32_t count = node->GetChildCount();
    for (uint32_t i = 0; i < count; ++i)
        made += BuildDrawTree(node->GetChild(i), deferred, drawNode, scene, volume);
    drawNode->Release();
    return made;
}
