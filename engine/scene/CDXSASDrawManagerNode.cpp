// DXSAS draw-manager nodes and their pool.
#include "engine/scene/CDXSASDrawManagerNode.h"

#include "engine/foundation/DebugLog.h"
#include "engine/render/CObjectPool.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/scene/CDXSASEngine.h"
#include "engine/scene/CScene.h"
#include "engine/scene/ISceneNode.h"

namespace {

constexpr int32_t kChunkSize = 50;
constexpr int32_t kStateDepthWrites = 3;
constexpr int32_t kStateAlphaBlending = 13;

CObjectPool<CDXSASDrawManagerNode>& Pool()
{
    static CObjectPool<CDXSASDrawManagerNode> pool(kChunkSize);
    return pool;
}

// The scene's count is a running total, so a node's share is the difference: 1200 before and 1500
// after logs 300 with a total of 1500. A node that adds nothing logs nothing.
void ReportPolygons(CScene* scene, int32_t before, const char* name)
{
    const int32_t after = scene->GetPolyCount();
    if (after != before)
        EchoDebugMessage("SCENE NODE (%s) Poly Count: %ld  Total: %ld", name ? name : "",
                         static_cast<long>(after - before), static_cast<long>(after));
}

} // namespace

CDXSASDrawManagerNode* CreateDXSASDrawManagerNode(CScene* scene, CDXSASEngine* engine)
{
    CDXSASDrawManagerNode* node = Pool().Take();
    if (!node) return nullptr;
    node->SetScene(scene);
    node->SetEngine(engine);
    if (node->GetRefCount() < 1) node->AddRef();   // the pool's reference
    return node;
}

size_t GetDXSASNodeChunkCount() { return Pool().GetChunkCount(); }
size_t GetDXSASNodesInUse() { return Pool().GetInUseCount(); }

void ReleaseDXSASNodePool()
{
    // Nodes live inside the chunks, so freeing them while one is held would leave its holder with
    // a dangling pointer.
    if (const size_t inUse = Pool().GetInUseCount()) {
        EchoDebugMessage("WARNING: %lu DXSAS draw-manager nodes are still in use; the node pool is kept",
                         static_cast<unsigned long>(inUse));
        return;
    }
    Pool().ReleaseAllChunks();
}

CDXSASDrawManagerNode::~CDXSASDrawManagerNode()
{
    if (m_engine) m_engine->Release();
}

void CDXSASDrawManagerNode::Recycle()
{
    CDrawManagerNode::Recycle();
    SetEngine(nullptr);
}

// Unlike Recycle, this drops the engine pointer without releasing it, so a reference still held
// here would never be given back.
void CDXSASDrawManagerNode::Reset()
{
    CDrawManagerNode::Reset();
    m_engine = nullptr;
}

void CDXSASDrawManagerNode::ReturnToPool()
{
    // Recycling first gives up the engine reference, so a node waiting in the pool does not keep
    // an engine alive.
    Recycle();
    Pool().GiveBack(this);
}

void CDXSASDrawManagerNode::SetEngine(CDXSASEngine* engine)
{
    // The new engine is referenced before the old one is released, so setting the same engine
    // again cannot drop its last reference in between.
    if (engine) engine->AddRef();
    if (m_engine) m_engine->Release();
    m_engine = engine;
}

// The node's own scene takes precedence over the argument. The scene node's transform stays pushed
// around whichever path draws the contents, and a deferred scene node is not rendered here. The
// engine receives this node so that its scripts can call back to DrawContents.
HRESULT CDXSASDrawManagerNode::Draw(CScene* scene)
{
    if (m_scene) scene = m_scene;
    if (m_sceneNode) {
        m_sceneNode->PushTransform(scene);
        if (!m_sceneNode->IsDeferred()) m_sceneNode->Render(scene);
    }
    if (m_engine && m_engine->GetEnabledEffectCount() != 0) m_engine->Execute(this, scene);
    else DrawContents(scene);
    if (m_sceneNode) m_sceneNode->PopTransform(scene);
    return S_OK;
}

HRESULT CDXSASDrawManagerNode::DrawContents(CScene* scene)
{
    if (m_scene) m_scene->BeginRender();
    for (CDrawManagerNode* child : m_children) {
        const bool report = scene && scene->GetReportPolyCounts();
        const int32_t before = report ? scene->GetPolyCount() : 0;
        child->Draw(scene);
        if (report) ReportPolygons(scene, before, child->GetName());
    }
    if (!m_deferred.empty()) {
        CRenderStateManager* states = GetRenderStateManager();
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        if (states) states->PushWorld(&identity, 1);
        // With depth writes off, a blended node leaves no depth behind that would hide the ones
        // drawn after it.
        RenderStatePush(kStateDepthWrites, 0);
        RenderStatePush(kStateAlphaBlending, 1);
        // The list is walked from its last entry to its first, each node under its own world
        // matrix, popped again before the next.
        for (auto it = m_deferred.rbegin(); it != m_deferred.rend(); ++it) {
            ISceneNode* node = *it;
            if (!node) continue;
            const bool report = scene && scene->GetReportPolyCounts();
            const int32_t before = report ? scene->GetPolyCount() : 0;
            D3DXMATRIX world;
            node->GetWorldTransform(&world);
            if (states) states->PushWorld(&world, 1);
            node->Render(scene);
            if (states) states->PopWorld(1);
            if (report) ReportPolygons(scene, before, node->GetName());
        }
        RenderStatePop(kStateAlphaBlending);
        RenderStatePop(kStateDepthWrites);
        if (states) states->PopWorld(1);
    }
    // Batches are drawn after the children and deferred nodes, once the pushed states and world
    // matrix are restored, and before EndRender closes the BeginRender above.
    if (m_scene) {
        m_scene->RenderBatches();
        m_scene->EndRender();
    }
    return S_OK;
}
