// The map animation manager: its list under a lock, the icon renderer's set-up and the draw.
#include "game/scene/CAnimManager.h"

#include <algorithm>
#include <atomic>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CRenderStateManager.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "game/scene/IAnim.h"
#include "game/scene/MapEffectServices.h"

namespace {

// Keeps a list of animations and draws them in one pass as quads turned to the camera. Update
// takes the facing from the camera of the scene given to Initialize; PushTransform prepares the
// renderer and the depth states, Render runs the animations between BeginDrawing and EndDrawing,
// and PopTransform takes the states back. While drawing, an animation calls back for the quad
// engine and the facing. The list holds plain pointers, so an animation must be removed before it
// is destroyed.
std::atomic<CAnimManager*> g_manager{nullptr};

constexpr int32_t kStateDepthTest = 0;
constexpr int32_t kStateDepthWrites = 3;

} // namespace

void SetAnimManager(CAnimManager* manager) { g_manager.store(manager); }
CAnimManager* GetAnimManager() { return g_manager.load(); }

CAnimManager::CAnimManager()
{
    m_quads.Init(1);
}

CAnimManager::~CAnimManager()
{
    // Clears the published pointer only if it still names this manager; one published since then
    // stays. The local is needed because a failed exchange writes the current value into it.
    CAnimManager* self = this;
    g_manager.compare_exchange_strong(self, nullptr);
}

HRESULT CAnimManager::AddAnimation(IAnim* animation)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (std::find(m_animations.begin(), m_animations.end(), animation) != m_animations.end()) {
        ConsoleDebugMessage("Trying to add animation that already exists. Disaster avoided");
        return S_OK;
    }
    m_animations.push_back(animation);
    return S_OK;
}

HRESULT CAnimManager::RemoveAnimation(IAnim* animation)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto it = std::find(m_animations.begin(), m_animations.end(), animation);
    if (it == m_animations.end()) return E_POINTER;
    m_animations.erase(it);
    return S_OK;
}

size_t CAnimManager::GetAnimationCount()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_animations.size();
}

bool CAnimManager::QueryInterface(REFIID id, void** out)
{
    if (out) *out = nullptr;
    return CSceneNode::QueryInterface(id, out);
}

HRESULT CAnimManager::Initialize(CScene* scene)
{
    m_scene = scene;
    return CSceneNode::Initialize(scene);
}

HRESULT CAnimManager::Update(float)
{
    // Without a scene or camera the last facing stays in use.
    if (m_scene && m_scene->GetCamera()) {
        D3DXVECTOR3 view;
        m_scene->GetCamera()->GetViewDirection(&view);
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // A camera looking along (0, 0, 1) gives (0, 0, -1), the direction from the scene back to
        // the viewer.
        m_facing = -view;
    }
    return S_OK;
}

HRESULT CAnimManager::PushTransform(CScene*)
{
    if (IMapIconRenderer* renderer = GetMapIconRenderer()) {
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        renderer->SetParameter(0, IMapIconRenderer::kColour, white);
        if (CRenderStateManager* states = GetRenderStateManager())
            renderer->SetParameter(0, IMapIconRenderer::kViewProjection, states->GetViewProjection());
        // An identity world matrix means the quads' coordinates are taken as world positions.
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        renderer->SetParameter(0, IMapIconRenderer::kWorld, &identity);
    }
    // Pushed even when there is no renderer, because PopTransform pops both states regardless.
    RenderStatePush(kStateDepthTest, 0);
    RenderStatePush(kStateDepthWrites, 0);
    return S_OK;
}

HRESULT CAnimManager::Render(CScene*)
{
    IMapIconRenderer* renderer = GetMapIconRenderer();
    if (!renderer) return S_OK;
    if (m_quads.GetCapacity() == 0) m_quads.Init(1);   // no resource manager when this was made
    if (FAILED(renderer->BeginDrawing(1, 0))) return S_OK;
    {
        // Held over the whole loop. The animations call GetFacing from their Render, which takes
        // the lock again on this thread, so a non-recursive mutex would not do. For the same
        // reason the lock does not stop an animation's Render from adding or removing entries,
        // which would invalidate this iteration.
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        for (IAnim* animation : m_animations) animation->Render();
    }
    renderer->EndDrawing();
    // Bound buffers hold the device: leave none bound, so the device can go when its owner ends.
    if (CDrawManager* manager = GetDrawManager())
        if (IDirect3DDevice9* device = manager->GetNativeDevice()) {
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetVertexDeclaration(nullptr);
        }
    return S_OK;
}

HRESULT CAnimManager::PopTransform(CScene*)
{
    // Reverse order of the pushes.
    RenderStatePop(kStateDepthWrites);
    RenderStatePop(kStateDepthTest);
    return S_OK;
}

BX::CQuadEngine* CAnimManager::GetQuadEngine() { return &m_quads; }

D3DXVECTOR3 CAnimManager::GetFacing()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_facing;
}
