// The icons of confirmed campaign events, filled by the set-ups the map display installs.
#include "game/shell/MapIconTarget.h"

#include <atomic>

#include "game/campaign/classWorld.h"
#include "game/scene/MapIconData.h"

namespace {
std::atomic<AdIconSetup> g_adSetup{nullptr};
}  // namespace

void SetAdIconSetup(AdIconSetup setup) { g_adSetup.store(setup); }

bool PlaceAdIcon(classWorld& world, int32_t adId, int32_t creationTick)
{
    CMapIconManager* manager = GetMapIconManager();
    const AdIconSetup setup = g_adSetup.load();
    if (!manager || !setup) return false;
    GameMessageIcon icon;
    {
        WorldReadLock lock;
        if (!setup(world.FindAd(adId), &icon)) return false;
    }
    if (!ApplyAddIconRecord(*manager, icon)) return false;
    WorldWriteLock lock;
    world.AddAsset(icon.iconId, creationTick);
    return true;
}
