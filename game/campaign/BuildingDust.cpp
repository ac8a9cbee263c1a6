/*
 * Builds the settings of two dust effects in code and returns each by value. Each function fills
 * one billboard emitter, gives it a single grey colour key and adds it to a named effect. Both
 * write every slot from 0 to 34, so none is left at what the emitter started with. Whole-number
 * slots are assigned through settings directly, the others through SetFloat; keep each slot's way
 * of writing when changing a value.
 */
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
    // Slot 9 is cleared together with 4 to 6; slots 7 and 8 get their own value below.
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

ParticleEffectSettings ExhaustEffect()
{
    ParticleEmitterSettings e;
    e.kindName = "ParticleEmitter_BillboardQuad";
    e.textureName = "Gfx/Particles/AlphaMap01.png";
    e.settings[0] = 1;
    e.SetFloat(1, 0.0f);
    e.SetFloat(2, 0.0f);    // no end: the move stops it
    e.SetFloat(3, 0.04f);
    e.SetFloat(4, 0.0f);
    e.SetFloat(5, 0.0f);
    e.SetFloat(6, -1.0f);   // up, away from the map
    e.SetFloat(7, 0.6f);
    e.SetFloat(8, 0.6f);
    e.SetFloat(9, 0.2f);
    e.SetFloat(10, 2.0f);
    e.SetFloat(11, 2.0f);
    e.SetFloat(12, 5.0f);
    e.SetFloat(13, 5.0f);
    e.SetFloat(14, 0.05f);
    e.SetFloat(15, 0.4f);
    e.SetFloat(16, 0.1f);
    // Has to run before the next two lines: it clears 17 to 22, and slots 19 and 22 then get
    // values that a later clearing would wipe out.
    for (size_t i = 17; i <= 22; ++i) e.SetFloat(i, 0.0f);
    e.SetFloat(19, 3.1415927f);
    e.SetFloat(22, 1.0f);
    e.settings[23] = 1;
    e.settings[24] = 0;
    e.SetFloat(25, 0.8f);
    e.SetFloat(26, 0.5f);
    e.SetFloat(27, 2.0f);
    e.SetFloat(28, 1.0f);
    for (size_t i = 29; i <= 34; ++i) e.settings[i] = 0;
    e.colorKeys.push_back(ParticleColorKey{{0.65f, 0.65f, 0.65f, 1.0f}});
    ParticleEffectSettings effect("ExhaustEffect");
    effect.AddEmitter(e);
    return effect;
}
