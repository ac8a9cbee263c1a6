// A particle effect: a named group of emitters that start together at one position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/scene/ParticleEffectSettings.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/win32/WinTypes.h"

class IParticleEmitter;

// Reference-counted (a new effect starts at 0). The manager drives it under the particle
// system's lock; it holds one reference to each of its emitters.
class CParticleEffect : public CCoreRefCount {
public:
    CParticleEffect() = default;
    ~CParticleEffect() override;

    // Makes one emitter per settings record of a known kind (others are skipped); always 1.
    int32_t Init(const ParticleEffectSettings& settings, int32_t id, const D3DXVECTOR3& position);
    // Nothing while frozen; emitters that died are released; the last one gone stops the effect.
    void Update(float seconds);
    // 0 while hidden; else the first failing emitter's result.
    HRESULT Render();
    void SetPosition(const D3DXVECTOR3& position);
    // Queues one reset task per emitter on the draw manager.
    void Reset();
    uint32_t GetParticleCount();
    int32_t IsRunning() const { return m_running; }
    void Stop() { m_running = 0; }
    void SetFrozen(int32_t frozen) { m_frozen = frozen; }
    void SetHidden(int32_t hidden) { m_hidden = hidden; }
    int32_t IsFrozen() const { return m_frozen; }
    int32_t IsHidden() const { return m_hidden; }
    int32_t GetId() const { return m_id; }
    const std::string& GetName() const { return m_name; }
    const D3DXVECTOR3& GetPosition() const { return m_position; }
    float GetElapsedTime() const { return m_elapsed; }
    size_t GetEmitterCount() const { return m_emitters.size(); }
    IParticleEmitter* GetEmitter(size_t index) const { return index < m_emitters.size() ? m_emitters[index] : nullptr; }

    CParticleEffect(const CParticleEffect&) = delete;
    CParticleEffect& operator=(const CParticleEffect&) = delete;

private:
    D3DXVECTOR3 m_position{0, 0, 0};
    std::string m_name;
    int32_t m_id = 0;
    std::vector<IParticleEmitter*> m_emitters;   // one reference each
    float m_elapsed = 0.0f;
    int32_t m_frozen = 0;
    int32_t m_running = 1;
    int32_t m_hidden = 0;
    std::list<ParticleEmitterSettings> m_settings;
};
