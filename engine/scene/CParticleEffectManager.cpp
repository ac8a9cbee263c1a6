// The particle effect manager: the effect list under one lock, ids, and the back-to-front draw.
#include "engine/scene/CParticleEffectManager.h"

#include <atomic>
#include <new>

#include "engine/render/CDrawManager.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/scene/CParticleEffect.h"

namespace {

// Keeps the list of effects, gives them ids, and draws them from the farthest to the nearest. The
// calls that touch the list take one shared lock, so updating, drawing and changes by id do not
// overlap. Render sorts the effects into a binary tree built anew for each draw, and DrawSubtree
// walks it. The manager itself hangs on one global pointer that the create and destroy functions
// swap.
std::atomic<CParticleEffectManager*> g_manager{nullptr};

} // namespace

// The mutex is recursive because one thread takes it twice: DestroyParticleEffectManager holds it
// while the destructor locks it again.
std::recursive_mutex& ParticleSystemLock()
{
    static std::recursive_mutex lock;
    return lock;
}

CParticleEffectManager::~CParticleEffectManager()
{
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    // Only the list's reference goes; an effect handed out by CreateEffect lives on until its
    // holder releases it.
    for (CParticleEffect* effect : m_effects) effect->Release();
    m_effects.clear();
}

// On 0 the id becomes -1 but *out keeps its old value, so the result must be tested before the
// pointer is used.
int32_t CParticleEffectManager::CreateEffect(const ParticleEffectSettings& settings, const D3DXVECTOR3& position,
                                             CParticleEffect** out, int32_t* id)
{
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    if (static_cast<int32_t>(m_effects.size()) >= kMaxEffects) {
        // The caller must not go on with an id it never got.
        if (id) *id = -1;
        return 0;
    }
    CParticleEffect* effect = new (std::nothrow) CParticleEffect;
    if (!effect) {
        if (id) *id = -1;
        return 0;
    }
    effect->AddRef();
    // Ids count up and are not handed back when an effect goes, so an old id finds nothing instead
    // of a newer effect.
    const int32_t newId = m_nextId++;
    if (id) *id = newId;
    effect->Init(settings, newId, position);
    m_effects.push_back(effect);
    if (out) {
        // This second reference belongs to the caller, who must release it.
        effect->AddRef();
        *out = effect;
    }
    return 1;
}

void CParticleEffectManager::Update(float seconds)
{
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    // A pause also holds back removal, so stopped effects stay listed and are still drawn.
    if (m_paused) return;
    // A finished effect goes whatever the number listed: a lone one would stay on screen.
    for (size_t i = 0; i < m_effects.size();) {
        CParticleEffect* effect = m_effects[i];
        // An effect that stops during its own Update has already been passed, so it is released on
        // the next call.
        if (effect->IsRunning()) {
            effect->Update(seconds);
            ++i;
        } else {
            effect->Release();
            m_effects.erase(m_effects.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

HRESULT CParticleEffectManager::Render()
{
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    m_particlesDrawn = 0;
    m_drawOrder.clear();
    if (m_effects.empty()) return S_OK;

    // The near-plane point at the viewport's top-left corner stands for the camera.
    D3DXVECTOR3 camera(0, 0, 0);
    CDrawManager* manager = GetDrawManager();
    CRenderStateManager* states = GetRenderStateManager();
    D3DVIEWPORT9 viewport{};
    // If this fails, the camera point stays at the origin and the effects are still drawn, sorted
    // by their distance from there.
    if (manager && states && SUCCEEDED(manager->GetViewport(&viewport))) {
        D3DXMATRIX world;
        D3DXMatrixIdentity(&world);
        const D3DXVECTOR3 corner(0, 0, 0);
        D3DXVec3Unproject(&camera, &corner, &viewport, states->GetProjection(), states->GetView(), &world);
    }

    m_nodeCount = 0;
    for (CParticleEffect* effect : m_effects) {
        if (m_nodeCount >= kMaxEffects) break;
        const D3DXVECTOR3 offset = effect->GetPosition() - camera;
        SortNode& added = m_nodes[m_nodeCount];
        // A link of 0 means no child, which works because node 0 is the root and is never linked
        // to. The squared distance gives the same order as the distance without a square root.
        added = SortNode{effect, D3DXVec3LengthSq(&offset), 0, 0};
        if (m_nodeCount > 0) {
            int32_t at = 0;
            for (;;) {
                // Equal distances go to the nearer side, so ties draw in list order. Squared
                // distances 9, 25, 4, 16 put 25 on the farther side of 9, 4 on its nearer side,
                // and 16 on the nearer side of 25; the walk then draws 25, 16, 9, 4.
                int32_t& link = added.distance > m_nodes[at].distance ? m_nodes[at].farther : m_nodes[at].nearer;
                if (link == 0) {
                    // The count is raised only after linking, so here it is still the new node's
                    // own index.
                    link = m_nodeCount;
                    break;
                }
                at = link;
            }
        }
        ++m_nodeCount;
    }
    return DrawSubtree(0);
}

HRESULT CParticleEffectManager::DrawSubtree(int32_t index)
{
    // Recursion on the farther side, a loop along the nearer: never deeper than the node count.
    while (true) {
        SortNode& node = m_nodes[index];
        if (node.farther != 0) {
            const HRESULT hr = DrawSubtree(node.farther);
            if (FAILED(hr)) return hr;
        }
        const HRESULT hr = node.effect->Render();
        m_particlesDrawn += node.effect->GetParticleCount();
        m_drawOrder.push_back(node.effect->GetId());
        // Tested after the count and the order are recorded, so a failing effect is still listed
        // in both, while the nearer ones are neither drawn nor listed.
        if (FAILED(hr)) return hr;
        if (node.nearer == 0) return S_OK;
        index = node.nearer;
    }
}

void CParticleEffectManager::SetPaused(int32_t paused)
{
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    m_paused = paused;
}

int32_t CParticleEffectManager::IsPaused()
{
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    return m_paused;
}

void CParticleEffectManager::StopAllEffects()
{
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    // Only the flags change here; the next unpaused Update releases the effects.
    for (CParticleEffect* effect : m_effects) effect->Stop();
}

// Takes no lock itself, so the caller must hold it for as long as it uses the result: the pointer
// carries no reference and Update may release the effect.
CParticleEffect* CParticleEffectManager::Find(int32_t id)
{
    for (CParticleEffect* effect : m_effects)
        if (effect->GetId() == id) return effect;
    return nullptr;
}

bool CParticleEffectManager::SetEffectPosition(int32_t id, const D3DXVECTOR3& position)
{
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    CParticleEffect* effect = Find(id);
    if (effect) effect->SetPosition(position);
    return effect != nullptr;
}

// Either output may be null, and both are left untouched when the id is not found.
bool CParticleEffectManager::GetEffectPlace(int32_t id, D3DXVECTOR3* position, int32_t* hidden)
{
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    CParticleEffect* effect = Find(id);
    if (!effect) return false;
    if (position) *position = effect->GetPosition();
    if (hidden) *hidden = effect->IsHidden();
    return true;
}

bool CParticleEffectManager::SetEffectFrozen(int32_t id, int32_t frozen)
{
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    CParticleEffect* effect = Find(id);
    if (effect) effect->SetFrozen(frozen);
    return effect != nullptr;
}

bool CParticleEffectManager::SetEffectHidden(int32_t id, int32_t hidden)
{
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    CParticleEffect* effect = Find(id);
    if (effect) effect->SetHidden(hidden);
    return effect != nullptr;
}

bool CParticleEffectManager::StopEffect(int32_t id)
{
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    CParticleEffect* effect = Find(id);
    if (effect) effect->Stop();
    return effect != nullptr;
}

// True means that the effect was found, not that it has been reset: its emitters are reset by
// tasks queued on the draw manager.
bool CParticleEffectManager::ResetEffect(int32_t id)
{
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    CParticleEffect* effect = Find(id);
    if (effect) effect->Reset();
    return effect != nullptr;
}

size_t CParticleEffectManager::GetEffectCount()
{
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    return m_effects.size();
}

int32_t CParticleEffectManager::GetNextId()
{
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    return m_nextId;
}

uint32_t CParticleEffectManager::GetParticlesDrawn()
{
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    return m_particlesDrawn;
}

std::vector<int32_t> CParticleEffectManager::GetLastDrawOrder()
{
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    // The copy is made before the guard lets go, so a later Render cannot change what the caller
    // reads.
    return m_drawOrder;
}

int32_t CreateParticleEffectManager()
{
    // The old manager goes first, releasing its effects; until the store below,
    // GetParticleEffectManager returns null.
    DestroyParticleEffectManager();
    g_manager.store(new CParticleEffectManager);
    return 1;
}

void DestroyParticleEffectManager()
{
    // Under the lock: a drawing node that found the manager holds the lock while it draws.
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    // The pointer is cleared before the delete, so a lookup during the destructor gets null. With
    // no manager this deletes null, which does nothing.
    delete g_manager.exchange(nullptr);
}

// Takes no lock, so a caller on another thread must hold ParticleSystemLock from before this call
// until it is done with the pointer.
CParticleEffectManager* GetParticleEffectManager()
{
    return g_manager.load();
}
