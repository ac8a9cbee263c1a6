// The icon records the dispatcher and the receipt apply and look up, answered by the operations
// the map display installs with its icon manager; "no such icon" in programs without a map.
#include "game/shell/MapIconTarget.h"

bool ApplyAddIconRecord(CMapIconManager& manager, const GameMessageIcon& icon)
{
    const MapIconOperations* ops = GetMapIconOperations();
    return ops && ops->apply(manager, icon);
}

bool FindMapIconRecord(CMapIconManager& manager, int32_t iconId, GameMessageIcon& out)
{
    const MapIconOperations* ops = GetMapIconOperations();
    return ops && ops->find(manager, iconId, out);
}

bool SetMapIconShown(CMapIconManager& manager, int32_t iconId, bool shown)
{
    const MapIconOperations* ops = GetMapIconOperations();
    return ops && ops->setShown && ops->setShown(manager, iconId, shown);
}

bool SetMapIconRotation(CMapIconManager& manager, int32_t iconId, float radians)
{
    const MapIconOperations* ops = GetMapIconOperations();
    return ops && ops->setRotation && ops->setRotation(manager, iconId, radians);
}

bool DeleteMapIconRecord(CMapIconManager& manager, int32_t iconId)
{
    const MapIconOperations* ops = GetMapIconOperations();
    return ops && ops->remove(manager, iconId);
}

void SelectMapIconRecord(CMapIconManager& manager, int32_t iconId)
{
    const MapIconOperations* ops = GetMapIconOperations();
    if (ops && ops->select) ops->select(manager, iconId);
}
