// The device-thread task that restarts one particle emitter.
#pragma once

#include "engine/render/CDrawManagerTask.h"

class IParticleEmitter;

// Holds one reference to the emitter until it is destroyed.
class CParticleEmitterResetTask : public CDrawManagerTask {
public:
    explicit CParticleEmitterResetTask(IParticleEmitter* emitter);
    ~CParticleEmitterResetTask() override;
    void Execute() override;

    CParticleEmitterResetTask(const CParticleEmitterResetTask&) = delete;
    CParticleEmitterResetTask& operator=(const CParticleEmitterResetTask&) = delete;

private:
    IParticleEmitter* m_emitter;
};
