// The confirmed records of ads and structures applied to the world.
#include "game/campaign/CampaignActions.h"

#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/shell/GameMessages.h"

namespace {
classPlayer* SidePlayer(const classWorld& w, int32_t side) { return (side == 0 || side == 1) ? w.GetPlayer(side) : nullptr; }
}  // namespace

bool ApplyNewAd(classWorld& world, const NewAdPayload& record)
{
    classPlayer* owner = SidePlayer(world, record.ownerSide);
    // The refusals come before the first change, so false leaves the world untouched. An
    // identifier already in use is refused, so the same record applied twice adds and charges
    // once.
    if (!owner || record.adId == -1 || world.FindAd(record.adId)) return false;
    world.AddAd(AdRecord::FromPayload(record), record.adId);
    classCandidate* candidate = owner->GetCandidate();
    if (candidate) candidate->AddStamina(-3);
    // Without a candidate the cost is worked out for state -1 and no stamina is taken, but the
    // owner still pays.
    owner->AdjustFunds(-AdCost(record.adType, candidate ? candidate->GetCurrentState() : -1, record.ownerSide));
    return true;
}

bool ApplyAdPlacement(classWorld& world, int32_t adId)
{
    classAd* ad = world.FindAd(adId);
    if (!ad) return false;
    ad->ApplyPlacementEffect();
    return true;
}

bool ApplyAdDelete(classWorld& world, const AdDeletePayload& record) { return world.DeleteAd(record.adId); }

bool ApplyHeadquarters(classWorld& world, const HeadquartersPayload& record)
{
    classState* state = world.GetClassState(record.state);
    if (!state || !SidePlayer(world, record.side)) return false;
    // An existing structure is upgraded whatever type the record carries, so the 1..9 check below
    // applies only to a new one.
    if (state->GetStructureLevel(record.side) > 0) return state->UpgradeStructure(record.side, true, false);
    if (record.structureType < 1 || record.structureType > 9) return false;
    return state->BuildStructure(record.side, record.structureType, true, false);
}

bool ApplyHeadquartersDelete(classWorld& world, const HeadquartersDeletePayload& record)
{
    classState* state = world.GetClassState(record.state);
    // Only the side's number is checked here; unlike building, removal does not need the player
    // object to exist.
    if (!state || (record.side != 0 && record.side != 1)) return false;
    return state->RemoveStructure(record.side);
}
