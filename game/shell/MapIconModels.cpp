// The map's icon drawing as the move process asks for it: the states that carry icons refreshed
// through the map display's operations; no model frame is known until the icons' 3-D models
// report their frames.
#include "game/shell/MapIconTarget.h"

void RefreshMapIcons()
{
    const MapIconOperations* ops = GetMapIconOperations();
    CMapIconManager* manager = GetMapIconManager();
    if (ops && ops->refresh && manager) ops->refresh(*manager);
}

bool FindMapIconModelFrame(int32_t, const char*, float*) { return false; }
