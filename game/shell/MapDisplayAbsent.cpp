// The map's icon manager is not part of the program yet: no icon is selected. The icon
// manager's work deletes this file.
#include "game/map/CMapIconManager.h"

int32_t CMapIconManager::GetSelectedIcon() const { return -1; }
