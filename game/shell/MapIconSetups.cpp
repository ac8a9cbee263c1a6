// The icons of confirmed campaign events, filled by the set-ups the map display installs.
#include "game/shell/MapIconTarget.h"

#include <atomic>

#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/scene/MapIconData.h"

namespace {
std::atomic<AdIconSetup> g_adSetup{nullptr};
std::atomic<HeadquartersIconSetup> g_headquartersSetup{nullptr};
std::atomic<HeadquartersIconUpgrade> g_headquartersUpgrade{nullptr};

bool AddWithAsset(classWorld& world, CMapIconManager& manager, const GameMessageIcon& icon, int32_t creationTick)
{
    if (!ApplyAddIconRecord(manager, icon)) return false;
    WorldWriteLock lock;
    world.AddAsset(icon.iconId, creationTick);
    return true;
}
}  // namespace

void SetAdIconSetup(AdIconSetup setup) { g_adSetup.store(setup); }
void SetHeadquartersIconSetup(HeadquartersIconSetup setup) { g_headquartersSetup.store(setup); }
void SetHeadquartersIconUpgrade(HeadquartersIconUpgrade upgrade) { g_headquartersUpgrade.store(upgrade); }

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
    return AddWithAsset(world, *manager, icon, creationTick);
}

bool PlaceHeadquartersIcon(classWorld& world, int32_t side, int32_t state, int32_t creationTick)
{
    CMapIconManager* manager = GetMapIconManager();
    const HeadquartersIconSetup setup = g_headquartersSetup.load();
    if (!manager || !setup) return false;
    GameMessageIcon icon;
    {
        WorldReadLock lock;
        const classState* here = world.GetClassState(state);
        const classPlayer* player = world.GetPlayer(side);
        if (!here || !player || here->GetStructureType(side) <= 0) return false;
        setup(player, state, &icon, false);
    }
    if (!IsStructureIconType(icon.iconType)) return false;
    return AddWithAsset(world, *manager, icon, creationTick);
}

bool UpgradeHeadquartersMapIcon(classWorld& world, int32_t side, int32_t state)
{
    const HeadquartersIconUpgrade upgrade = g_headquartersUpgrade.load();
    if (!GetMapIconManager() || !upgrade) return false;
    int32_t owner;
    {
        WorldReadLock lock;
        const classPlayer* player = world.GetPlayer(side);
        const classCandidate* candidate = player ? player->GetCandidate() : nullptr;
        if (!player) return false;
        owner = candidate ? candidate->GetMapObjectId() : -1;
    }
    return upgrade(owner, state);
}
