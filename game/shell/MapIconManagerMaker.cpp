// The program's maker of the map-icon manager, for a load that needs the manager before any map
// was shown; alone in its file so that tests with their own registry can link it.
#include "game/shell/MapIconTarget.h"

namespace {
void (*g_maker)() = nullptr;
}  // namespace

void SetMapIconManagerMaker(void (*maker)()) { g_maker = maker; }

void EnsureMapIconManager()
{
    if (!GetMapIconManager() && g_maker) g_maker();
}
