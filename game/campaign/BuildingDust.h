// The dust cloud of a building going up or coming down: grey billboards that rise slowly and
// fade.
#pragma once

#include "engine/scene/ParticleEffectSettings.h"

// `rate` is the emitter's spawn rate (1 for a new or falling building, 4 for an upgrade).
ParticleEffectSettings BuildingDustEffect(const char* name, float rate);

// The cloud starts this far below the icon (the map's up is -z), at the building's foot.
constexpr float kBuildingDustDepth = 3.0f;

// The dust a travelling character's vehicle trails: a steady stream of small grey billboards that
// rise, swell and fade, for as long as the effect runs (it has no end of its own).
ParticleEffectSettings ExhaustEffect();
