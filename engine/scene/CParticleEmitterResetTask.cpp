// The device-thread task that restarts one particle emitter.
#include "engine/scene/CParticleEmitterResetTask.h"

#include "engine/scene/IParticleEmitter.h"

// Keeps the emitter alive from construction to destruction, so Execute can reset it later on the
// device thread; given a null emitter, the task still completes.
CParticleEmitterResetTask::CParticleEmitterResetTask(IParticleEmitter* emitter) : m_emitter(emitter)
{
    if (m_emitter) m_emitter->AddRef();
}

CParticleEmitterResetTask::~CParticleEmitterResetTask()
{
    if (m_emitter) m_emitter->Release();
}

void CParticleEmitterResetTask::Execute()
{
    if (m_emitter) m_emitter->Reset();
    Complete();
}
