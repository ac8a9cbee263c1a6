// The ad's icon at its tick.
#include "game/shell/CPlaceAdProcess.h"

#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/shell/CPlaceIconProcess.h"
#include "game/shell/MapIconTarget.h"

CPlaceAdProcess::CPlaceAdProcess(int32_t adId, int32_t tick) : CProcess(kProcessType), m_adId(adId), m_tick(tick) {}

void CPlaceAdProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (IsDead()) return;
    classGame* game = GetGame();
    classWorld* world = GetWorld();
    if (game && game->GetGameState() < m_tick) return;
    Kill();
    // The ad may have been withdrawn while it waited; without a map nothing stands for it. Its
    // news item came with its confirmation.
    MAP_ICON_DATA icon;
    if (!world || !PrepareAdIcon(*world, m_adId, icon)) return;
    SetNext(SmartPtr<CProcess>(new CPlaceIconProcess(icon)));
}
