// The wait before a new campaign starts.
#include "game/shell/CStartGameWaitProcess.h"

#include "game/campaign/GameSetupData.h"
#include "game/campaign/SaveGameHooks.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/shell/GameFlowServices.h"

namespace {

// The schedules are drawn from the campaign's own seed (mixed, so that they do not repeat the
// first draws of the start that seeds the generators with it again): one seed gives one
// campaign, whatever the menus drew before.
constexpr uint32_t kScheduleSeedMix = 0x3C6EF372u;

}  // namespace

void CStartGameWaitProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (IsDead()) return;
    IGameFlowServices& services = GetGameFlowServices();
    classGame* game = GetGame();
    if (!game || !services.AreGameWindowsCreated() || !game->BothSetupsReceived()) return;
    if (classWorld* world = GetWorld())
        ReseedGameGenerators(world->GetSetupValue(WorldSetupLayout::kSeed) ^ kScheduleSeedMix);
    services.ScheduleInterviews();
    services.PlanRandomEvents();
    game->SendStartGame();
    m_started = true;
    Kill();
}
