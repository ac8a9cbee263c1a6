#include "game/campaign/BuildingDust.h"

ParticleEffectSettings BuildingDustEffect(const char* name, float rate)
{
    ParticleEmitterSettings e;
    e.kindName = "ParticleEmitter_BillboardQuad";
    e.textureName = "Gfx/Particles/AlphaMap01.png";
    e.settings[0] = 1;
    e.SetFloat(1, 0.0f);
    e.SetFloat(2, rate);
    e.SetFloat(3, 0.01f);
    for (size_t i : {4, 5, 6, 9}) e.SetFloat(i, 0.0f);
    e.SetFloat(7, 0.3f);
    e.SetFloat(8, 0.3f);
    for (size_t i = 10; i <= 13; ++i) e.SetFloat(i, 10.0f);
    e.SetFloat(14, 0.1f);
    e.SetFloat(15, 0.75f);
    e.SetFloat(16, 0.1f);
    for (size_t i = 17; i <= 22; ++i) e.SetFloat(i, 0.0f);
    e.settings[23] = 10;
    e.settings[24] = 1;
    e.SetFloat(25, 1.0f);
    e.SetFloat(26, 1.0f);
    e.SetFloat(27, 5.0f);
    e.SetFloat(28, 1.0f);
    for (size_t i = 29; i <= 34; ++i) e.settings[i] = 0;
    e.colorKeys.push_back(ParticleColorKey{{0.65f, 0.65f, 0.65f, 1.0f}});
    ParticleEffectSettings effect(name);
    effect.AddEmitter(e);
    return effect;
}
