// The owner look-up of the map-icon manager, answered by the map display's operations; "no such
// icon" without them.
#include "game/shell/MapIconTarget.h"

int32_t FindMapIconIdByOwner(CMapIconManager& manager, int32_t owner)
{
    const MapIconOperations* ops = GetMapIconOperations();
    return ops && ops->findByOwner ? ops->findByOwner(manager, owner) : -1;
}
