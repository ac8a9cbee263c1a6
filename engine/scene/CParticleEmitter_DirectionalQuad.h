// The particle emitter of quads stretched along their direction of travel.
#pragma once

#include "engine/scene/CParticleEmitterBase.h"

class CParticleEmitter_DirectionalQuad : public CParticleEmitterBase {
public:
    CParticleEmitter_DirectionalQuad() : CParticleEmitterBase(kDirectional) {}
};
