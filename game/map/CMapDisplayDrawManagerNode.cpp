// The map display's draw nodes: the pool, the render modes and the passes they draw.
#include "game/map/CMapDisplayDrawManagerNode.h"

#include <atomic>
#include <cstring>
#include <strings.h>
#include <unordered_map>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/foundation/DebugLog.h"
#include "engine/render/CObjectPool.h"
#include "engine/scene/CBXGameObject.h"
#include "engine/scene/CBoundBox.h"
#include "engine/scene/CCamera.h"
#include "engine/render/IGFXEffect.h"
#include "engine/scene/CDXSASEffect.h"
#include "engine/scene/CDXSASEngine.h"
#include "engine/scene/CFrustum.h"
#include "engine/scene/CParticleEffectManager.h"
#include "engine/scene/CScene.h"
#include "engine/scene/IGameObjectBatch.h"
#include "engine/scene/IModelBatch.h"
#include "engine/scene/ISceneNode.h"
#include "engine/scene/ISceneNodeBatch.h"
#include "game/map/CMapGraphic.h"
#include "game/map/IMapGlowNode.h"
#include "game/map/IMapGraphic.h"

namespace {

std::atomic<void (*)(int32_t)> g_iconPass{nullptr};

constexpr int32_t kChunkSize = 50;

CObjectPool<CMapDisplayDrawManagerNode>& Pool()
{
    static CObjectPool<CMapDisplayDrawManagerNode> pool(kChunkSize);
    return pool;
}

// Set once a full pass of the frame has drawn the scene's batches; every frame starts clear, so
// glow nodes stay out of the full pass of each frame until then, not only the first frame's.
std::atomic<bool> g_fullPassDone{false};

constexpr const char* kModeNames[] = {"render_entire_scene", "render_scene", "render_mapglow",
                                      "render_model", "render_background", "render_pause"};

template <class I>
bool Offers(ISceneNode* node, REFIID id)
{
    void* out = nullptr;
    if (!node->QueryInterface(id, &out) || !out) return false;
    static_cast<I*>(out)->Release();
    return true;
}

void ReportPolygons(CScene* scene, int32_t before, const char* name)
{
    const int32_t after = scene->GetPolyCount();
    if (after != before)
        EchoDebugMessage("SCENE NODE (%s) Poly Count: %ld  Total: %ld", name ? name : "",
                         static_cast<long>(after - before), static_cast<long>(after));
}

// The map graphic of the scene (near its top), or null.
CMapGraphic* FindMapGraphic(ISceneNode* node, int depth)
{
    if (!node) return nullptr;
    if (auto* graphic = dynamic_cast<CMapGraphic*>(node)) return graphic;
    if (depth == 0) return nullptr;
    const uint32_t count = node->GetChildCount();
    for (uint32_t i = 0; i < count; ++i)
        if (CMapGraphic* graphic = FindMapGraphic(node->GetChild(i), depth - 1)) return graphic;
    return nullptr;
}

int32_t GlowTechnique(CDXSASEngine* engine)
{
    int32_t technique = -1;
    CDXSASEffect* effect = engine->FindEffect(kMapGlowEffectName);
    if (!effect) return technique;
    for (uint32_t i = 0; i < effect->GetParamInfoCount(); ++i) {
        CDXSASParamInfo* info = effect->GetParamInfo(i);
        if (!info) continue;
        INT value = 0;
        if (info->uiName == "ActiveTechnique" && info->GetParameter() && SUCCEEDED(info->GetParameter()->GetInt(&value)))
            technique = value;
        info->Release();
    }
    effect->Release();
    return technique;
}

// What the glow's halo was last made from, per engine (one per map view).
struct HaloSource {
    D3DXMATRIX view, projection;
    float width = 0.0f, height = 0.0f;
    uint64_t plain = 0;
    int32_t technique = -1;
    bool operator==(const HaloSource& other) const
    {
        return std::memcmp(&view, &other.view, sizeof view) == 0 &&
               std::memcmp(&projection, &other.projection, sizeof projection) == 0 && width == other.width &&
               height == other.height && plain == other.plain && technique == other.technique;
    }
};
std::unordered_map<const CDXSASEngine*, HaloSource> g_haloSources;

// The halo behind a popup costs two blurred full-view passes and a draw of the map's silhouette:
// the frames after the popup's first make it only when the silhouette has changed (the camera,
// the view's size, the map's states) or the targets were made again, and otherwise add the one
// made before.
void ChooseHaloRefresh(CDXSASEngine* engine, CScene* scene)
{
    HaloSource now{};
    now.technique = GlowTechnique(engine);
    if (now.technique < 0) return;
    if (CCamera* camera = scene ? scene->GetRenderCamera() : nullptr) {
        camera->GetViewMatrix(&now.view);
        camera->GetProjectionMatrix(&now.projection);
    }
    engine->GetViewportSize(&now.width, &now.height);
    if (CMapGraphic* graphic = scene ? FindMapGraphic(scene->GetRootNode(), 2) : nullptr) now.plain = graphic->GetPlainKey();
    HaloSource& last = g_haloSources[engine];
    // A pulse: the engine's targets were made again (a new screen size, a reset device), empty.
    const bool keep = now.technique == 2 && last == now && !engine->GetResetPulse();
    if (now.technique == 2) engine->SetEffectUIParameterValue(kMapGlowEffectName, "HaloRefresh", keep ? 0 : 1);
    last = now;
}

} // namespace

int32_t MapRenderModeFromName(const char* name)
{
    if (!name) return -1;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kModeNames)); ++i)
        if (strcasecmp(name, kModeNames[i]) == 0) return i;
    return -1;
}

CMapDisplayDrawManagerNode* AcquireMapDrawNode(ISceneNode* sceneNode, CDXSASEngine* engine, int32_t mode)
{
    CMapDisplayDrawManagerNode* node = Pool().Take();
    if (!node) return nullptr;
    if (sceneNode) node->SetSceneNode(sceneNode);
    node->SetEngine(engine);
    if (mode != -1) node->SetRenderMode(mode);
    if (node->GetRefCount() == 0) node->AddRef();   // the pool's reference
    node->AddRef();                                 // the caller's
    return node;
}

int32_t BuildMapDrawNodes(ISceneNode* node, std::vector<ISceneNode*>* deferred, CMapDisplayDrawManagerNode* parent,
                          CScene* scene, const CFrustum* frustum)
{
    if (!node || node->IsHidden()) return 0;
    node->SetDirty(false);
    if (!node->IsInitialized()) node->Initialize(scene);
    // The frame's draw node may drop its reference on the render thread.
    if (auto* counted = dynamic_cast<CCoreRefCount*>(node); counted && !counted->IsThreadSafe()) counted->SetThreadSafe(1);
    // The top of the scene tree (the scene's root) is never culled.
    if (frustum && node->GetParent()) {
        CBoundBox box;
        node->GetBounds(&box);
        if (!box.IsEmpty()) {
            D3DXMATRIX world;
            node->GetWorldTransform(&world);
            box.Transform(&world);
            if (FrustumCullsBox(frustum, &box)) return 0;
        }
    }
    CMapDisplayDrawManagerNode* drawNode = AcquireMapDrawNode(node, nullptr, parent ? parent->GetRenderMode() : -1);
    if (!drawNode) return 0;
    if (parent) {
        drawNode->SetPopupGlowStarting(parent->IsPopupGlowStarting());
        parent->AddChild(drawNode);
    }
    if (deferred && node->IsDeferred()) deferred->push_back(node);
    int32_t made = 1;
    const uint32_t count = node->GetChildCount();
    for (uint32_t i = 0; i < count; ++i) made += BuildMapDrawNodes(node->GetChild(i), deferred, drawNode, scene, frustum);
    drawNode->Release();
    return made;
}

int32_t OnSetRenderModeUpdate() { return 1; }

void SetMapIconPass(void (*drawPass)(int32_t pass)) { g_iconPass.store(drawPass); }

int32_t OnSetRenderModeCommand(const char* option, CEffectWrapper*, CDrawManagerNode* node)
{
    if (auto* mapNode = dynamic_cast<CMapDisplayDrawManagerNode*>(node)) {
        const int32_t mode = MapRenderModeFromName(option);
        if (mode >= 0) mapNode->SetRenderMode(mode);
    }
    return 1;
}

size_t GetMapDrawNodeChunkCount() { return Pool().GetChunkCount(); }
size_t GetMapDrawNodesInUse() { return Pool().GetInUseCount(); }
bool IsMapFullPassDone() { return g_fullPassDone.load(std::memory_order_relaxed); }

void CMapDisplayDrawManagerNode::Reset()
{
    CDXSASDrawManagerNode::Reset();
    m_renderMode = 0;
    m_popupGlowStarting = false;
}

void CMapDisplayDrawManagerNode::ReturnToPool()
{
    Recycle();
    Pool().GiveBack(this);
}

void CMapDisplayDrawManagerNode::SetRenderMode(int32_t mode)
{
    if (mode == -1) return;
    m_renderMode = mode;
    for (CDrawManagerNode* child : m_children)
        if (auto* mapChild = dynamic_cast<CMapDisplayDrawManagerNode*>(child)) mapChild->SetRenderMode(mode);
}

bool CMapDisplayDrawManagerNode::RendersInMode(ISceneNode* node, CScene* scene)
{
    const int32_t mode = m_renderMode;
    const bool deferred = node->IsDeferred();
    bool glow = Offers<IMapGlowNode>(node, IID_IMapGlowNode);
    if (mode == kMapRenderEntireScene) return !deferred && (!glow || g_fullPassDone.load(std::memory_order_relaxed));
    if (mode == kMapRenderBackground) glow = false;
    if (glow || deferred) return false;
    if (dynamic_cast<CBXGameObject*>(node)) return mode == kMapRenderModel || m_popupGlowStarting;
    if (mode == kMapRenderGlow) {
        // The silhouette pass draws the map's plain shape and nothing else of the scene.
        void* out = nullptr;
        if (node->QueryInterface(IID_IMapGraphic, &out) && out) {
            auto* graphic = static_cast<IMapGraphic*>(out);
            graphic->RenderPlain(scene);
            graphic->Release();
        }
        return false;
    }
    return mode == kMapRenderScene || mode == kMapRenderModel || mode == kMapRenderBackground;
}

HRESULT CMapDisplayDrawManagerNode::Draw(CScene* context)
{
    CScene* const scene = m_scene ? m_scene : context;
    // The frame's top node (under a node of another kind, or none) starts the frame's passes.
    if (!dynamic_cast<CMapDisplayDrawManagerNode*>(GetParent())) g_fullPassDone.store(false, std::memory_order_relaxed);
    bool pushed = false;
    if (m_sceneNode && m_renderMode != kMapRenderPause) {
        m_sceneNode->PushTransform(scene);
        pushed = true;
        if (RendersInMode(m_sceneNode, scene)) m_sceneNode->Render(scene);
    }
    CDXSASEngine* engine = GetEngine();
    if (engine && engine->GetEnabledEffectCount() != 0 && !dynamic_cast<CMapDisplayDrawManagerNode*>(GetParent()))
        ChooseHaloRefresh(engine, scene);
    if (engine && engine->GetEnabledEffectCount() != 0) engine->Execute(this, scene);
    else DrawContents(scene);
    if (pushed) m_sceneNode->PopTransform(scene);
    return S_OK;
}

HRESULT CMapDisplayDrawManagerNode::DrawContents(CScene* context)
{
    CScene* const scene = m_scene ? m_scene : context;
    const int32_t mode = m_renderMode;
    if (m_scene) {
        m_scene->BeginRender();
        const bool objects = mode == kMapRenderEntireScene || mode == kMapRenderModel || m_popupGlowStarting;
        const uint32_t batches = m_scene->GetBatchCount();
        for (uint32_t i = 0; i < batches; ++i) {
            ISceneNodeBatch* batch = m_scene->GetBatch(i);
            if (!batch) continue;
            void* out = nullptr;
            bool kind = false;
            if (batch->QueryInterface(IID_IGameObjectBatch, &out) && out) {
                static_cast<ICoreUnknown*>(out)->Release();
                kind = true;
            } else if (batch->QueryInterface(IID_IModelBatch, &out) && out) {
                static_cast<ICoreUnknown*>(out)->Release();
                kind = true;
            }
            if (kind) batch->SetVisible(objects);
            batch->Release();
        }
    }
    if (mode == kMapRenderEntireScene) g_fullPassDone.store(true, std::memory_order_relaxed);
    for (CDrawManagerNode* child : m_children) {
        const bool report = scene && scene->GetReportPolyCounts();
        const int32_t before = report ? scene->GetPolyCount() : 0;
        child->Draw(scene);
        if (report) ReportPolygons(scene, before, child->GetName());
    }
    // The game objects and figures add their instances while the children draw: the batches
    // go once they all have, before what draws over them.
    if (m_scene) m_scene->RenderBatches();
    if ((mode == kMapRenderEntireScene || mode == kMapRenderScene) && !m_deferred.empty()) DrawDeferred(scene);
    if (m_scene) {
        if (CParticleEffectManager* particles = GetParticleEffectManager()) particles->Render();
        if (mode == kMapRenderEntireScene || mode == kMapRenderScene)
            if (void (*drawPass)(int32_t) = g_iconPass.load()) drawPass(1);
        m_scene->EndRender();
    }
    return S_OK;
}
