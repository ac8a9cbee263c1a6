// What the three quad emitters share: the ring of particle records, emission in bursts over a
// time window, gravity with a bounce at the emitter's level, fades and growth, and the drawing of
// every live particle through the particle effect file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/IParticleEmitter.h"
#include "engine/scene/ParticleEffectSettings.h"

class CEffectWrapper;
class CInputLayoutWrapper;
class CTextureWrapper;
class CVertexBufferWrapper;
class IGFXEffectParameter;
class IGFXEffectTechnique;

// One particle; each kind reads only its own fields (the angles of the billboard kind are the roll
// pair, the start position is the directional kind's).
struct ParticleRecord {
    D3DXVECTOR3 position{0, 0, 0};
    D3DXVECTOR3 startPosition{0, 0, 0};
    D3DXVECTOR3 velocity{0, 0, 0};
    float life = 0.0f;   // remaining seconds; dead at 0 or less
    float opacity = 0.0f;
    float width = 0.0f, height = 0.0f;
    float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
    float yawSpeed = 0.0f, pitchSpeed = 0.0f, rollSpeed = 0.0f;
    float fadeOut = 0.0f;
    ParticleColorKey colour;
};

class CParticleEmitterBase : public IParticleEmitter {
public:
    enum Kind { kDirectional = 0, kBillboard = 1, kFreeRotating = 2 };
    // Indices of the settings values.
    enum Setting : size_t {
        kTextured = 0, kStartTime = 1, kDuration = 2, kEmitInterval = 3, kDirection = 4, kDirectionVariation = 7,
        kStartWidth = 10, kStartHeight = 11, kEndWidth = 12, kEndHeight = 13, kFadeIn = 14, kFadeOut = 15,
        kFadeOutVariation = 16, kAngleVariation = 17, kSpinVariation = 20, kBurstCount = 23, kEmitOnce = 24,
        kLifetime = 25, kOpacity = 26, kSpeed = 27, kSpeedVariation = 28, kGravityEnabled = 29, kGravity = 30,
        kBounce = 33, kShadowPass = 34
    };
    static constexpr uint32_t kMaxRingSize = 1u << 20;   // a runaway lifetime / interval ratio stops here

    ~CParticleEmitterBase() override;

    int32_t Init(const ParticleEmitterSettings& settings, const D3DXVECTOR3& position) override;
    void Update(float seconds) override;
    void Stop() override { m_alive = 0; }
    void Reset() override;
    void SetPosition(const D3DXVECTOR3& position) override;
    void GetPosition(D3DXVECTOR3* out) override;
    void GetBounds(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) override;
    uint32_t GetParticleCount() override { return m_liveCount; }
    int32_t IsAlive() override { return m_alive; }
    HRESULT Render() override;

    Kind GetKind() const { return m_kind; }
    const std::vector<ParticleRecord>& GetParticles() const { return m_ring; }
    const ParticleEmitterSettings& GetSettings() const { return m_settings; }
    float GetAge() const { return m_age; }
    float GetEmitTimer() const { return m_emitTimer; }
    const char* GetVertexBufferName() const { return m_bufferName.c_str(); }

    CParticleEmitterBase(const CParticleEmitterBase&) = delete;
    CParticleEmitterBase& operator=(const CParticleEmitterBase&) = delete;

protected:
    explicit CParticleEmitterBase(Kind kind) : m_kind(kind) {}

private:
    float Value(size_t index) const { return m_settings.GetFloat(index); }
    bool Flag(size_t index) const { return m_settings.settings[index] != 0; }
    uint32_t RingSize() const;
    void Emit();
    void Spawn(float timerAtStart);
    void Step(ParticleRecord& particle, float seconds);
    bool LookUpHandles();
    void SetRecordParameters(const ParticleRecord& particle, bool withColour, const D3DXMATRIX& view);
    void ReleaseHandles();

    Kind m_kind;
    ParticleEmitterSettings m_settings;
    D3DXVECTOR3 m_position{0, 0, 0};
    D3DXVECTOR3 m_previousPosition{0, 0, 0};
    D3DXVECTOR3 m_boundsMin{0, 0, 0};
    D3DXVECTOR3 m_boundsMax{0, 0, 0};
    std::vector<ParticleRecord> m_ring;
    uint32_t m_next = 0;
    uint32_t m_liveCount = 0;
    float m_age = 0.0f;
    float m_windowEnd = 0.0f;
    float m_emitTimer = 0.0f;
    float m_widthRate = 0.0f, m_heightRate = 0.0f;
    bool m_grows = false;
    int32_t m_alive = 1;
    bool m_emittedOnce = false;
    std::string m_bufferName;

    CTextureWrapper* m_texture = nullptr;          // one reference each
    CInputLayoutWrapper* m_layout = nullptr;
    CVertexBufferWrapper* m_vertices = nullptr;
    CEffectWrapper* m_effect = nullptr;
    IGFXEffectTechnique* m_technique = nullptr;
    IGFXEffectParameter* m_worldViewProjection = nullptr;
    IGFXEffectParameter* m_textureParameter = nullptr;
    IGFXEffectParameter* m_alpha = nullptr;
    IGFXEffectParameter* m_colour = nullptr;
    IGFXEffectParameter* m_scale = nullptr;
    IGFXEffectParameter* m_particlePosition = nullptr;
    IGFXEffectParameter* m_rotation = nullptr;
    IGFXEffectParameter* m_lengthDisplacement = nullptr;
    IGFXEffectParameter* m_widthDisplacement = nullptr;
    IGFXEffectParameter* m_billboard = nullptr;
};
