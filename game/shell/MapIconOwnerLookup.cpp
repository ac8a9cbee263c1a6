// The owner lookup of the map-icon manager, answered "no such icon" until the map builds the
// manager (which then defines it with its own; a program that defines it never links this).
#include "game/shell/MapIconTarget.h"

int32_t FindMapIconIdByOwner(CMapIconManager&, int32_t) { return -1; }
