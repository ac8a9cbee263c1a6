// The icon records the dispatcher and the receipt apply and look up on the map-icon manager, answered "no such
// icon" until the map builds the manager (which then defines them with its own; a program that
// defines them never links these).
#include "game/shell/MapIconTarget.h"

bool ApplyAddIconRecord(CMapIconManager&, const GameMessageIcon&) { return false; }
bool FindMapIconRecord(CMapIconManager&, int32_t, GameMessageIcon&) { return false; }
bool DeleteMapIconRecord(CMapIconManager&, int32_t) { return false; }
