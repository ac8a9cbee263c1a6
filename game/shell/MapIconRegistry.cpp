// The map-icon manager as the map installs it: null until the map display has made its manager.
#include "game/shell/MapIconTarget.h"

namespace {
CMapIconManager* g_manager = nullptr;
}  // namespace

void SetMapIconManager(CMapIconManager* manager) { g_manager = manager; }
CMapIconManager* GetMapIconManager() { return g_manager; }
