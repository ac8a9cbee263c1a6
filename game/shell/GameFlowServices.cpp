// The game-flow services in use, with a default set that has nothing ready.
#include "game/shell/GameFlowServices.h"

namespace {

IGameFlowServices g_defaultServices;
IGameFlowServices* g_services = nullptr;

}  // namespace

void SetGameFlowServices(IGameFlowServices* services) { g_services = services; }
IGameFlowServices& GetGameFlowServices() { return g_services ? *g_services : g_defaultServices; }
