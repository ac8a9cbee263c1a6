// Particle emitter settings: the initial values the particle system expects.
#include "engine/scene/ParticleEffectSettings.h"

#include <cstring>

ParticleEmitterSettings::ParticleEmitterSettings()
{
    settings[23] = 1;   // the burst count is an integer, as every flag and count here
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
