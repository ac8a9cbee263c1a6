// The icons of confirmed campaign events, filled by the set-ups the map display installs.
#include "game/shell/MapIconTarget.h"

#include <atomic>

#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/scene/MapIconData.h"

namespace {
// Turns confirmed campaign events into map icons through function pointers that the map display
// stores here; until a pointer is set, the call that needs it returns false or does nothing. The
// Prepare functions only fill a record, while the Place functions also hand it to the icon manager
// and then give the world an asset row for the same identifier. Campaign data is read under the
// world's read lock and the row is written under its write lock, one after the other and never
// nested. Set-up pointers are atomic and copied to a local first, so the value tested is the value
// called.
std::atomic<AdIconSetup> g_adSetup{nullptr};
std::atomic<HeadquartersIconSetup> g_headquartersSetup{nullptr};
std::atomic<HeadquartersIconUpgrade> g_headquartersUpgrade{nullptr};
std::atomic<InterviewIconSetup> g_interviewSetup{nullptr};
std::atomic<ActivistMarkerSetup> g_markerSetup{nullptr};
std::atomic<ActivistIconSetup> g_activistSetup{nullptr};
std::atomic<CandidateObjectsMaker> g_candidateObjects{nullptr};
std::atomic<CandidateIconSetup> g_candidateSetup{nullptr};
std::atomic<RunningMateIconSetup> g_runningMateSetup{nullptr};
std::atomic<MapSceneStep> g_sceneRebuild{nullptr};
std::atomic<MapSceneStep> g_sceneRelease{nullptr};

// Joins types 36 to 38 with 39 to 84, so the search for an activist's earlier icon finds it
// whether it stood as a question mark or as a figure.
bool IsActivistOrMarkerIcon(int32_t type) { return IsActivistIconType(type) || IsQuestionMarkIconType(type); }

bool AddWithAsset(classWorld& world, CMapIconManager& manager, const GameMessageIcon& icon, int32_t creationTick)
{
    // The icon goes in first, so a record the manager refuses leaves no asset row behind.
    if (!ApplyAddIconRecord(manager, icon)) return false;
    WorldWriteLock lock;
    world.AddAsset(icon.iconId, creationTick);
    return true;
}
}  // namespace

void SetAdIconSetup(AdIconSetup setup) { g_adSetup.store(setup); }
void SetHeadquartersIconSetup(HeadquartersIconSetup setup) { g_headquartersSetup.store(setup); }
void SetHeadquartersIconUpgrade(HeadquartersIconUpgrade upgrade) { g_headquartersUpgrade.store(upgrade); }
void SetInterviewIconSetup(InterviewIconSetup setup) { g_interviewSetup.store(setup); }
void SetActivistMarkerSetup(ActivistMarkerSetup setup) { g_markerSetup.store(setup); }
void SetActivistIconSetup(ActivistIconSetup setup) { g_activistSetup.store(setup); }
void SetCandidateObjectsMaker(CandidateObjectsMaker maker) { g_candidateObjects.store(maker); }
void SetCandidateIconSetup(CandidateIconSetup setup) { g_candidateSetup.store(setup); }
void SetRunningMateIconSetup(RunningMateIconSetup setup) { g_runningMateSetup.store(setup); }

bool PrepareRunningMateIcon(const classPlayer* player, int32_t state, int32_t recordKey, GameMessageIcon& icon)
{
    const RunningMateIconSetup setup = g_runningMateSetup.load();
    if (!setup || !player) return false;
    setup(player, state, recordKey, &icon);
    return true;
}

void SetMapSceneSteps(MapSceneStep rebuild, MapSceneStep release)
{
    g_sceneRebuild.store(rebuild);
    g_sceneRelease.store(release);
}

void RebuildMapScene()
{
    if (const MapSceneStep step = g_sceneRebuild.load()) step();
}

void ReleaseMapScene()
{
    if (const MapSceneStep step = g_sceneRelease.load()) step();
}

void MakeCandidateMapObjects()
{
    if (const CandidateObjectsMaker maker = g_candidateObjects.load()) maker();
}

bool PrepareCandidateIcon(classCandidate* candidate, int32_t state, GameMessageIcon& icon)
{
    const CandidateIconSetup setup = g_candidateSetup.load();
    if (!setup || !candidate) return false;
    setup(candidate, state, &icon);
    return true;
}

bool PrepareHeadquartersIcon(const classPlayer* player, int32_t state, GameMessageIcon& icon, bool restore)
{
    const HeadquartersIconSetup setup = g_headquartersSetup.load();
    if (!setup || !player) return false;
    // No world lock is taken and no structure is looked for here, unlike in PlaceHeadquartersIcon;
    // the state goes on unchecked, so -1 reaches the set-up.
    setup(player, state, &icon, restore);
    return true;
}

bool PrepareAdIcon(classWorld& world, int32_t adId, GameMessageIcon& icon)
{
    const AdIconSetup setup = g_adSetup.load();
    if (!GetMapIconManager() || !setup) return false;
    // Held until the set-up returns, because the set-up works on the ad that FindAd found in the
    // world.
    WorldReadLock lock;
    return setup(world.FindAd(adId), &icon);
}

bool PlaceAdIcon(classWorld& world, int32_t adId, int32_t creationTick)
{
    CMapIconManager* manager = GetMapIconManager();
    GameMessageIcon icon;
    // The chain stops at the first failure, so an ad without an icon adds nothing and writes no
    // row. PrepareAdIcon has released its read lock by the time AddWithAsset asks for the write
    // lock.
    return manager && PrepareAdIcon(world, adId, icon) && AddWithAsset(world, *manager, icon, creationTick);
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
    // The set-up returns nothing, so its result is judged by the type it left: 10 to 27 pass,
    // while 9, an ad type, ends here with nothing added.
    if (!IsStructureIconType(icon.iconType)) return false;
    return AddWithAsset(world, *manager, icon, creationTick);
}

bool UpgradeHeadquartersMapIcon(classWorld& world, int32_t side, int32_t state)
{
    const HeadquartersIconUpgrade upgrade = g_headquartersUpgrade.load();
    if (!GetMapIconManager() || !upgrade) return false;
    // Copied out under the lock so that the upgrade runs after it is released. A player without a
    // candidate gives owner -1, and the party then still tells the sides apart.
    int32_t owner, party;
    {
        WorldReadLock lock;
        const classPlayer* player = world.GetPlayer(side);
        const classCandidate* candidate = player ? player->GetCandidate() : nullptr;
        if (!player) return false;
        owner = candidate ? candidate->GetMapObjectId() : -1;
        party = player->GetParty();
    }
    return upgrade(owner, party, state);
}

bool PlaceInterviewIcon(classWorld& world, int32_t state, int32_t forumSlot, int32_t side, int32_t creationTick,
                        int32_t* placedId)
{
    CMapIconManager* manager = GetMapIconManager();
    const InterviewIconSetup setup = g_interviewSetup.load();
    if (!manager || !setup) return false;
    GameMessageIcon icon;
    {
        WorldReadLock lock;
        const classPlayer* player = world.GetPlayer(side);
        // Everything is checked before the set-up, which cannot report a failure. With 50 states,
        // 49 passes and 50 does not.
        if (!player || state < 0 || state >= world.GetStateCount() || !world.GetForumSlot(forumSlot)) return false;
        setup(state, forumSlot, player->GetParty() == 1, &icon);
    }
    if (!AddWithAsset(world, *manager, icon, creationTick)) return false;
    if (placedId) *placedId = icon.iconId;
    return true;
}

bool PlaceActivistIcon(classWorld& world, int32_t activistId, int32_t creationTick, int32_t* placedId,
                       GameMessageIcon* placed)
{
    CMapIconManager* manager = GetMapIconManager();
    const ActivistMarkerSetup marker = g_markerSetup.load();
    if (!manager || !marker) return false;
    GameMessageIcon icon;
    // Stays -1 while nobody owns the activist, which later skips the step that makes a figure.
    int32_t ownerParty = -1;
    bool waitsForDrop = false;
    {
        WorldReadLock lock;
        const CPoliticalActivist* activist = world.FindActivist(activistId);
        if (!activist) return false;
        const int32_t state = activist->GetState();
        if (state < 0 || state >= world.GetStateCount()) return false;
        // Filled as a question mark in every case; for an owned activist the second set-up then
        // works on this same record, so this step must come first.
        marker(state, activistId, &icon);
        if (activist->GetOwner() != -1) {
            const classPlayer* owner = world.GetPlayer(activist->GetOwner());
            if (!owner) return false;
            ownerParty = owner->GetParty();
            waitsForDrop = activist->NeedsDrop() && !activist->IsDropped();
        }
    }
    if (ownerParty != -1) {
        // The figure is a campaign-world object: made outside the world's read lock.
        const ActivistIconSetup own = g_activistSetup.load();
        // A failure returns before the earlier icon is deleted, so that one stays on the map.
        if (!own || !own(&icon, activistId, ownerParty == 1)) return false;
        // Clears the shown bit alone: the icon is still placed and gets its asset row, but starts
        // hidden.
        if (waitsForDrop) icon.flags &= ~MAP_ICON_DATA::kShown;
    }
    // An activist has one icon: the one it had goes.
    const int32_t previous = FindOwnedMapIcon(activistId, &IsActivistOrMarkerIcon);
    // The earlier icon's row is removed only when the manager did delete the icon. This comes
    // before the new icon is added, so the search by owner cannot find the new one instead.
    if (previous != -1 && DeleteMapIconRecord(*manager, previous)) {
        WorldWriteLock lock;
        world.RemoveAsset(previous);
    }
    if (!AddWithAsset(world, *manager, icon, creationTick)) return false;
    if (placedId) *placedId = icon.iconId;
    if (placed) *placed = icon;
    return true;
}
