// The confetti thrown over a candidate's token when a speech is given: red, white and blue
// flakes tumbling up and falling back, one burst that ends by itself.
#pragma once

#include <cstdint>

#include "engine/scene/ParticleEffectSettings.h"

ParticleEffectSettings SpeechConfettiEffect();

// Throws the confetti at the map position; the effect's identifier, -1 without a particle
// manager or with its list full.
int32_t StartSpeechConfetti(const float position[3]);
