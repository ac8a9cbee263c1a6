// The particle emitter of quads turned about three axes.
#pragma once

#include "engine/scene/CParticleEmitterBase.h"

class CParticleEmitter_FreeRotatingQuad : public CParticleEmitterBase {
public:
    CParticleEmitter_FreeRotatingQuad() : CParticleEmitterBase(kFreeRotating) {}
};
