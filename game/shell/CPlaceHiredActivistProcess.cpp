// The placement of a hired or won activist.
#include "game/shell/CPlaceHiredActivistProcess.h"

#include "game/campaign/CampaignActions.h"
#include "game/campaign/classWorld.h"
#include "game/shell/MapIconTarget.h"

CPlaceHiredActivistProcess::CPlaceHiredActivistProcess(int32_t activistId, int32_t creationTick, bool withIcon,
                                                       bool takesEffect)
    : CProcess(kProcessType), m_activistId(activistId), m_creationTick(creationTick), m_withIcon(withIcon),
      m_takesEffect(takesEffect)
{
}

void CPlaceHiredActivistProcess::OnInitialize()
{
    CProcess::OnInitialize();
    Kill();
    classWorld* world = GetWorld();
    if (!world) return;
    // The figure first: the activist works from where it stands (or waits, hidden, for its drop).
    if (m_withIcon) PlaceActivistIcon(*world, m_activistId, m_creationTick);
    if (m_takesEffect) {
        WorldWriteLock lock;
        PlaceActivist(*world, m_activistId);
    }
}
