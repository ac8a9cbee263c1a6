// Particle emitter settings: the initial values the particle system expects.
#include "engine/scene/ParticleEffectSettings.h"

#include <cstring>

ParticleEmitterSettings::ParticleEmitterSettings()
{
    SetFloat(23, 1.0f);
}

void ParticleEmitterSettings::SetFloat(size_t index, float value)
{
    if (index >= kSettingCount) return;
    std::memcpy(&settings[index], &value, sizeof value);
}

float ParticleEmitterSettings::GetFloat(size_t index) const
{
    float value = 0.0f;
    if (index < kSettingCount) std::memcpy(&value, &settings[index], sizeof value);
    return value;
}
