// One emitter of a particle effect: spawns, moves and draws its particles from one settings record.
#pragma once

#include <cstdint>

#include "engine/foundation/CCoreRefCount.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/win32/WinTypes.h"

struct ParticleEmitterSettings;

// Emitters are reference-counted (a new one starts at 0); their effect holds one reference.
// Update and Render run under the particle system's lock (CParticleEffectManager).
class IParticleEmitter : public CCoreRefCount {
public:
    // Copies the settings and takes the draw resources; always 1.
    virtual int32_t Init(const ParticleEmitterSettings& settings, const D3DXVECTOR3& position) = 0;
    virtual void Update(float seconds) = 0;
    virtual void Stop() = 0;    // clears the alive flag
    virtual void Reset() = 0;   // age back to the start time, every particle dead
    virtual void SetPosition(const D3DXVECTOR3& position) = 0;
    virtual void GetPosition(D3DXVECTOR3* out) = 0;
    virtual void GetBounds(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) = 0;
    virtual uint32_t GetParticleCount() = 0;   // live in the last update
    virtual int32_t IsAlive() = 0;
    virtual HRESULT Render() = 0;              // on the device thread
};
