// The map's icon drawing as the move process asks for it: the states that carry icons refreshed
// and the frames of an icon's 3-D model, through the map display's operations.
#include "game/shell/MapIconTarget.h"

void RefreshMapIcons()
{
    const MapIconOperations* ops = GetMapIconOperations();
    CMapIconManager* manager = GetMapIconManager();
    if (ops && ops->refresh && manager) ops->refresh(*manager);
}

bool FindMapIconModelFrame(int32_t iconId, const char* frame, float offset[3])
{
    const MapIconOperations* ops = GetMapIconOperations();
    CMapIconManager* manager = GetMapIconManager();
    return ops && ops->modelFrame && manager && ops->modelFrame(*manager, iconId, frame, offset);
}
