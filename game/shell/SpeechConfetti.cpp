// The confetti of a speech.
#include "game/shell/SpeechConfetti.h"

#include "engine/scene/CParticleEffectManager.h"

ParticleEffectSettings SpeechConfettiEffect()
{
    ParticleEmitterSettings e;
    e.kindName = "ParticleEmitter_FreeRotatingQuad";
    e.settings[0] = 0;                  // flat colour: no texture
    e.SetFloat(1, 0.0f);                // at once
    e.SetFloat(2, 0.1f);                // the window closes after the burst
    e.SetFloat(3, 0.0f);
    e.SetFloat(6, -1.0f);               // thrown up (the map's up is -z) and out
    e.SetFloat(7, 1.6f);
    e.SetFloat(8, 1.6f);
    e.SetFloat(9, 0.4f);
    e.SetFloat(10, 0.9f);               // small oblong flakes
    e.SetFloat(11, 0.5f);
    e.SetFloat(12, 0.9f);
    e.SetFloat(13, 0.5f);
    e.SetFloat(14, 0.05f);              // fade-in
    e.SetFloat(15, 0.6f);               // fade-out centre and spread
    e.SetFloat(16, 0.3f);
    for (size_t i = 17; i < 20; ++i) e.SetFloat(i, 6.28f);   // any attitude
    for (size_t i = 20; i < 23; ++i) e.SetFloat(i, 12.0f);   // tumbling
    e.settings[23] = 60;                // flakes in the burst
    e.settings[24] = 1;                 // one-shot
    e.SetFloat(25, 2.5f);               // lifetime
    e.SetFloat(26, 1.0f);               // opacity
    e.SetFloat(27, 14.0f);              // speed and its random part
    e.SetFloat(28, 8.0f);
    e.settings[29] = 1;                 // they fall back
    e.SetFloat(30, 0.0f);
    e.SetFloat(31, 0.0f);
    e.SetFloat(32, 12.0f);
    e.settings[33] = 0;                 // no bounce: they fall through to the map and fade
    // Each flake takes one of the keys.
    e.colorKeys.push_back(ParticleColorKey{{1.0f, 0.0f, 0.0f, 1.0f}});
    e.colorKeys.push_back(ParticleColorKey{{1.0f, 1.0f, 1.0f, 1.0f}});
    e.colorKeys.push_back(ParticleColorKey{{0.0f, 0.0f, 1.0f, 1.0f}});
    ParticleEffectSettings effect("SpeechConfettiEffect");
    effect.AddEmitter(e);
    return effect;
}

int32_t StartSpeechConfetti(const float position[3])
{
    CParticleEffectManager* particles = GetParticleEffectManager();
    if (!particles || !position) return -1;
    int32_t id = -1;
    if (particles->CreateEffect(SpeechConfettiEffect(), D3DXVECTOR3(position[0], position[1], position[2]), nullptr, &id) != 1)
        return -1;
    return id;
}
