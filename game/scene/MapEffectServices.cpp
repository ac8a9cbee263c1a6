// The registered icon renderer and process factory of the map animations.
#include "game/scene/MapEffectServices.h"

#include <atomic>

namespace {

std::atomic<IMapIconRenderer*> g_renderer{nullptr};
std::atomic<IMapEffectProcessFactory*> g_factory{nullptr};

} // namespace

void SetMapIconRenderer(IMapIconRenderer* renderer) { g_renderer.store(renderer); }
IMapIconRenderer* GetMapIconRenderer() { return g_renderer.load(); }
void SetMapEffectProcessFactory(IMapEffectProcessFactory* factory) { g_factory.store(factory); }
IMapEffectProcessFactory* GetMapEffectProcessFactory() { return g_factory.load(); }
