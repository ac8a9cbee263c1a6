// The process-wide owner of every live particle effect: advances them once per tick, drops the
// finished ones and draws them back to front from the camera.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/scene/ParticleEffectSettings.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/win32/WinTypes.h"

class CParticleEffect;

// The one lock of the particle system: the manager's list, the effects and their emitters'
// rings. The main thread updates while the render thread may draw or reset an emitter.
std::recursive_mutex& ParticleSystemLock();

// Not reference-counted; one instance behind a global pointer (CreateParticleEffectManager).
// Every operation takes the particle system's lock.
class CParticleEffectManager {
public:
    static constexpr int32_t kMaxEffects = 255;

    CParticleEffectManager() = default;
    ~CParticleEffectManager();   // releases every effect

    // 1 with a new effect listed (id and, when asked, the effect with a reference for the caller
    // written); 0 when kMaxEffects effects are listed: nothing made, the id set to -1.
    int32_t CreateEffect(const ParticleEffectSettings& settings, const D3DXVECTOR3& position,
                         CParticleEffect** effect, int32_t* id);
    // Unless paused: running effects advance; stopped or finished ones are released.
    void Update(float seconds);
    // Every listed effect, farthest from the camera first; the first failure stops the walk.
    HRESULT Render();
    void SetPaused(int32_t paused);
    int32_t IsPaused();
    void StopAllEffects();
    // By id: false when no listed effect has it.
    bool SetEffectPosition(int32_t id, const D3DXVECTOR3& position);
    bool SetEffectFrozen(int32_t id, int32_t frozen);
    bool SetEffectHidden(int32_t id, int32_t hidden);
    bool StopEffect(int32_t id);
    // Where a listed effect stands and whether it is hidden; false when no listed effect has the id.
    bool GetEffectPlace(int32_t id, D3DXVECTOR3* position, int32_t* hidden);
    bool ResetEffect(int32_t id);

    size_t GetEffectCount();
    int32_t GetNextId();
    uint32_t GetParticlesDrawn();
    // The effects in the order the last Render drew them (ids).
    std::vector<int32_t> GetLastDrawOrder();

    CParticleEffectManager(const CParticleEffectManager&) = delete;
    CParticleEffectManager& operator=(const CParticleEffectManager&) = delete;

private:
    struct SortNode {
        CParticleEffect* effect = nullptr;
        float distance = 0.0f;   // squared
        int32_t farther = 0;     // child indices; 0 is none
        int32_t nearer = 0;
    };
    CParticleEffect* Find(int32_t id);
    HRESULT DrawSubtree(int32_t node);

    std::vector<CParticleEffect*> m_effects;   // one reference each, in creation order
    std::array<SortNode, kMaxEffects> m_nodes{};
    int32_t m_nodeCount = 0;
    int32_t m_nextId = 0;
    uint32_t m_particlesDrawn = 0;
    int32_t m_paused = 0;
    std::vector<int32_t> m_drawOrder;
};

// Deletes any manager there is (releasing its effects), then publishes an empty one; 1.
int32_t CreateParticleEffectManager();
void DestroyParticleEffectManager();
// The manager, or null before CreateParticleEffectManager and after DestroyParticleEffectManager.
CParticleEffectManager* GetParticleEffectManager();
