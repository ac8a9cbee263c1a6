// What the world keeps for the campaign actions, and its clearing. Kept apart from the actions'
// own code so that the world's destruction needs nothing more of them.
#include "game/campaign/CampaignActionObjects.h"

#include "engine/foundation/SBLinkedList.h"
#include "game/campaign/CHeadquarters.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/classWorld.h"

// ---- The holder -------------------------------------------------------------------------------

CampaignActionObjects::~CampaignActionObjects()
{
    ClearAds();
    ClearActivists();
    for (CHeadquarters* h : structures)
        if (h) h->Release();
}

void CampaignActionObjects::ClearAds()
{
    DeleteLinkedChain(adHead);
    adHead = nullptr;
}

void CampaignActionObjects::ClearActivists()
{
    working.clear();
    std::vector<CPoliticalActivist*> owned;
    owned.swap(hired);
    for (CPoliticalActivist* a : owned) delete a;
}

void classWorld::ActionObjectsDeleter::operator()(CampaignActionObjects* objects) const { delete objects; }

CampaignActionObjects& classWorld::Actions() const
{
    if (!m_actions) m_actions.reset(new CampaignActionObjects);
    return *m_actions;
}

void classWorld::ClearActionObjects()
{
    CampaignActionObjects& a = Actions();
    a.ClearAds();
    a.ClearActivists();
    a.rangesKnown = false;
    a.battlegroundTipShown = false;
    a.strongLeadTipShown = false;
    a.cheatUsed = false;
}

bool classWorld::WasCheatUsed() const { return Actions().cheatUsed; }
void classWorld::SetCheatUsed(bool on) { Actions().cheatUsed = on; }

