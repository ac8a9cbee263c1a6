// The world's ads: adding, finding and deleting them, their weekly pass, the spread of awareness
// to neighbouring states, and the holder of everything the campaign actions keep in the world.
#include <algorithm>

#include "game/campaign/CHeadquarters.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/CampaignActionObjects.h"
#include "game/campaign/CampaignActions.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/CState.h"
#include "game/shell/MapIconTarget.h"
#include "game/shell/SteamPlatform.h"

// ---- Ads ------------------------------------------------------------------------------------------

int32_t classWorld::AddAd(const AdRecord& record, int32_t identifier)
{
    auto* ad = new classAd(record);
    ad->SetId(identifier);
    ad->AppendTo(&Actions().adHead);
    if (static_cast<uint32_t>(record.ownerSide) == m_activePlayer && record.subjectSide != record.ownerSide) {
        // An ad about the opponent: its achievement and the platform's count of such ads.
        if (SteamPlatform* steam = SteamPlatform::Instance()) {
            steam->AwardAchievement(7);
            steam->AddToStat(3, 1);
        }
    }
    if (classGame* game = GetGame()) {
        if (record.type == 0) game->PlayCymbalLite();
        else if (record.type == 1) game->PlayCymbalHit();
        else game->PlayCymbalCrash();
    }
    return identifier;
}

classAd* classWorld::FindAd(int32_t identifier) const
{
    for (classAd* ad = GetFirstAd(); ad; ad = ad->GetNextAd())
        if (ad->GetId() == identifier) return ad;
    return nullptr;
}

bool classWorld::DeleteAd(int32_t identifier)
{
    classAd* ad = FindAd(identifier);
    if (!ad) return false;
    // The ad's map icon carries the ad's identifier as its owner.
    const int32_t iconId = FindOwnedMapIcon(identifier, &IsAdIconType);
    if (iconId != -1) {
        if (classGame* game = GetGame()) game->RequestDeleteIcon(iconId);
    }
    ad->ApplyRemovalEffect();
    ad->RemoveFrom(&Actions().adHead);
    delete ad;
    if (iconId != -1) RemoveAsset(iconId);
    return true;
}

classAd* classWorld::GetFirstAd() const { return static_cast<classAd*>(Actions().adHead); }

size_t classWorld::GetAdCount() const
{
    size_t n = 0;
    for (classAd* ad = GetFirstAd(); ad; ad = ad->GetNextAd()) ++n;
    return n;
}

const char* classWorld::GetAdName(int32_t type) const
{
    if (type < 0 || type > 2) return nullptr;
    return m_scenario ? m_scenario->GetAdName(type) : nullptr;
}

// ---- Week pass ------------------------------------------------------------------------------------

void ApplyWeeklyAd(classWorld&, classAd& ad)
{
    ad.AddWeekRunning();
    ad.ApplyEffect();
}

void ApplyWeeklyAds(classWorld& world)
{
    for (classAd* ad = world.GetFirstAd(); ad; ad = ad->GetNextAd()) ApplyWeeklyAd(world, *ad);
}

int32_t SpreadAwarenessToAdjacentStates(classWorld& world, int32_t stateIndex, float amount, int32_t side)
{
    CState* state = world.GetState(stateIndex);
    if (!state) return 0;
    std::vector<int32_t> ids;
    state->GetAdjacentStates(ids);
    int32_t reached = 0;
    if (!ids.empty()) {
        for (int32_t id : ids) {
            if (CState* other = world.FindStateById(id)) {
                other->AddAwareness(amount, side);
                ++reached;
            }
        }
        return reached;
    }
    // A state without a definition of its own (a test map) answers adjacency directly.
    for (int32_t i = 0; i < world.GetStateCount(); ++i) {
        if (i == stateIndex) continue;
        if (CState* other = world.GetState(i); other && state->IsAdjacentTo(i)) {
            other->AddAwareness(amount, side);
            ++reached;
        }
    }
    return reached;
}
