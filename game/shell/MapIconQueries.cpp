// Look-ups over the map-icon manager that the campaign's objects share.
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"

namespace {

// Both predicates ask for a candidate icon first and then split on IsRepIconType, so no type
// passes both and an icon that is no candidate passes neither.
bool IsFirstPartyCandidateIcon(int32_t type) { return IsCandidateIconType(type) && !IsRepIconType(type); }
bool IsSecondPartyCandidateIcon(int32_t type) { return IsCandidateIconType(type) && IsRepIconType(type); }

}  // namespace

// Finds an icon by owner and kind, or gives -1. The display's own search is preferred and its
// answer is final; the look-up by owner below serves a display that did not install that search.
int32_t FindOwnedMapIcon(int32_t owner, bool (*ofKind)(int32_t iconType))
{
    CMapIconManager* manager = GetMapIconManager();
    if (!manager || !ofKind) return -1;
    const MapIconOperations* ops = GetMapIconOperations();
    if (ops && ops->findOwnedOfKind) return ops->findOwnedOfKind(*manager, owner, ofKind);
    const int32_t iconId = FindMapIconIdByOwner(*manager, owner);
    GameMessageIcon icon;
    // The order matters: -1 is ruled out before the record is read, and iconType is looked at
    // after FindMapIconRecord has succeeded in filling the icon.
    if (iconId == -1 || !FindMapIconRecord(*manager, iconId, icon) || !ofKind(icon.iconType)) return -1;
    return iconId;
}

int32_t FindCandidateMapIcon(const classCandidate& candidate)
{
    // Party 1 selects the second-party predicate; every other value, 0 as well as 2, falls to the
    // first-party one.
    const bool secondParty = candidate.GetPoliticalParty() == 1;
    return FindOwnedMapIcon(candidate.GetMapObjectId(),
                            secondParty ? &IsSecondPartyCandidateIcon : &IsFirstPartyCandidateIcon);
}

int32_t FindSlotInterviewIcon(int32_t slot)
{
    CMapIconManager* manager = GetMapIconManager();
    const MapIconOperations* ops = GetMapIconOperations();
    // No manager, no operations and no such search all give the same -1, so a caller cannot tell a
    // missing display from a missing icon by this check.
    if (!manager || !ops || !ops->findInterviewByOwner) return -1;
    return ops->findInterviewByOwner(*manager, slot);
}

int32_t FindSelectedMapIcon()
{
    CMapIconManager* manager = GetMapIconManager();
    const MapIconOperations* ops = GetMapIconOperations();
    if (!manager || !ops || !ops->selected) return -1;
    return ops->selected(*manager);
}

// Walks from side to player to candidate under the read lock and returns a plain number, which the
// caller can use after the lock is gone. A side other than 0 or 1 never reaches GetPlayer and
// gives -1, as does a player without a candidate.
int32_t HeadquartersIconOwner(classWorld& world, int32_t side)
{
    WorldReadLock lock;
    const classPlayer* player = (side == 0 || side == 1) ? world.GetPlayer(side) : nullptr;
    // A structure's icon names its side by the side's candidate figure.
    const classCandidate* candidate = player ? player->GetCandidate() : nullptr;
    return candidate ? candidate->GetMapObjectId() : -1;
}

// Combines the side's party and its icon owner into one search by the map display. On the early
// false returns, out is left as the caller passed it.
bool FindHeadquartersMapIcon(classWorld& world, int32_t side, int32_t state, GameMessageIcon& out)
{
    CMapIconManager* manager = GetMapIconManager();
    const MapIconOperations* ops = GetMapIconOperations();
    if (!manager || !ops || !ops->findHeadquarters) return false;
    // Declared outside the block so that the party outlives the lock. The block ends the lock
    // before HeadquartersIconOwner takes its own and before the display's operation runs, so
    // neither happens with this one held.
    int32_t party;
    {
        WorldReadLock lock;
        const classPlayer* player = (side == 0 || side == 1) ? world.GetPlayer(side) : nullptr;
        if (!player) return false;
        party = player->GetParty();
    }
    // A side whose player has no candidate still gets here, with -1 as the owner; the operation
    // then decides the result.
    return ops->findHeadquarters(*manager, HeadquartersIconOwner(world, side), party, state, out);
}
