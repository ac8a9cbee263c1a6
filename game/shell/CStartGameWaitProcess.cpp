// The wait before a new campaign starts.
#include "game/shell/CStartGameWaitProcess.h"

#include "game/campaign/classGame.h"
#include "game/shell/GameFlowServices.h"

void CStartGameWaitProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (IsDead()) return;
    IGameFlowServices& services = GetGameFlowServices();
    classGame* game = GetGame();
    if (!game || !services.AreGameWindowsCreated() || !game->BothSetupsReceived()) return;
    services.ScheduleInterviews();
    services.PlanRandomEvents();
    game->SendStartGame();
    m_started = true;
    Kill();
}
