// The world's map mode: stored here, shown by whatever presents the campaign (the main screen
// answers through the presenter; programs without it show nothing).
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/classWorld.h"

int32_t classWorld::SetMapMode(uint32_t mode)
{
    m_mapMode = mode;
    ICampaignPresenter* presenter = GetCampaignPresenter();
    return presenter ? presenter->ShowMapMode(mode) : 0;
}
