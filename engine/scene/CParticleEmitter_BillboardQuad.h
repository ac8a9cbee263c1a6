// The particle emitter of camera-facing quads turning in the screen plane.
#pragma once

#include "engine/scene/CParticleEmitterBase.h"

class CParticleEmitter_BillboardQuad : public CParticleEmitterBase {
public:
    CParticleEmitter_BillboardQuad() : CParticleEmitterBase(kBillboard) {}
};
