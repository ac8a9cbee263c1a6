// Emitter settings the particle tests share: a plain record to vary and the map's coin burst.
#pragma once

#include <initializer_list>
#include <utility>

#include "engine/scene/CParticleEmitterBase.h"
#include "engine/scene/ParticleEffectSettings.h"

namespace bxtest {

using S = CParticleEmitterBase;

// Emits at once, no gravity, no variation, no fades; the caller changes what its case needs.
inline ParticleEmitterSettings PlainEmitter(const char* kind)
{
    ParticleEmitterSettings e;
    e.kindName = kind;
    e.SetFloat(S::kStartTime, 0.0f);
    e.SetFloat(S::kDuration, 5.0f);
    e.SetFloat(S::kEmitInterval, 0.1f);
    e.SetFloat(S::kDirection + 2, -1.0f);
    for (size_t i = S::kStartWidth; i <= S::kEndHeight; ++i) e.SetFloat(i, 1.0f);
    e.SetFloat(S::kFadeIn, 0.0f);
    e.SetFloat(S::kFadeOut, 0.0f);
    e.settings[S::kBurstCount] = 1;
    e.settings[S::kEmitOnce] = 1;
    e.SetFloat(S::kLifetime, 10.0f);
    e.SetFloat(S::kOpacity, 1.0f);
    e.SetFloat(S::kSpeed, 10.0f);
    return e;
}

// The fund-raiser's coin burst: fifteen textured billboards thrown up once after 0.33 s, falling
// back under gravity onto the effect's level and fading over their last 0.7 to 0.8 s.
inline ParticleEmitterSettings CoinBurstEmitter()
{
    ParticleEmitterSettings e;
    e.kindName = "ParticleEmitter_BillboardQuad";
    e.textureName = "Gfx/Map_Data/icons/Coin.png";
    e.settings[S::kTextured] = 1;
    const std::pair<size_t, float> values[] = {
        {S::kStartTime, 0.33f}, {S::kDuration, 5.0f}, {S::kEmitInterval, 0.1f}, {4, 0.0f}, {5, 0.0f}, {6, -1.0f},
        {7, 0.2f}, {8, 0.2f}, {9, -0.25f}, {10, 2.5f}, {11, 2.5f}, {12, 2.5f}, {13, 2.5f}, {S::kFadeIn, 0.1f},
        {S::kFadeOut, 0.75f}, {S::kFadeOutVariation, 0.1f}, {17, 0.0f}, {18, 0.0f}, {19, 2.0f}, {20, 0.0f},
        {21, 0.0f}, {22, 5.0f}, {S::kLifetime, 3.25f}, {S::kOpacity, 1.0f}, {S::kSpeed, 40.0f},
        {S::kSpeedVariation, 5.0f}, {30, 0.0f}, {31, 0.0f}, {32, 45.0f}};
    for (const auto& [index, value] : values) e.SetFloat(index, value);
    e.settings[S::kBurstCount] = 15;
    e.settings[S::kEmitOnce] = 1;
    e.settings[S::kGravityEnabled] = 1;
    e.settings[S::kBounce] = 1;
    e.settings[S::kShadowPass] = 0;
    return e;
}

inline ParticleEffectSettings Effect(const char* name, std::initializer_list<ParticleEmitterSettings> emitters)
{
    ParticleEffectSettings effect(name);
    for (const ParticleEmitterSettings& e : emitters) effect.AddEmitter(e);
    return effect;
}

} // namespace bxtest
