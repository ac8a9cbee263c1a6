// The game controller's and the world's answers to the game-flow processes.
#include "game/campaign/CampaignFlowServices.h"

#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"

// Each call is passed on to the controller or the world that exists at that moment, fetched anew
// every time; without one, the actions do nothing and the two questions answer false.
void CampaignFlowServices::ScheduleInterviews()
{
    if (classGame* game = GetGame()) game->ScheduleInterviews();
}

void CampaignFlowServices::PlanRandomEvents()
{
    if (classGame* game = GetGame()) game->ScheduleRandomActivists();
}

void CampaignFlowServices::SetWorldActionMode(int32_t mode)
{
    if (classWorld* world = GetWorld()) world->SetActionMode(mode);
}

bool CampaignFlowServices::TakeSoloRestartMark()
{
    const classGame* game = GetGame();
    // The mark is only read, not cleared, so while it stays set a second call answers the same.
    return game && game->GetSoloRestartMark() != 0;
}

void CampaignFlowServices::ClearTurnSuspension()
{
    if (classGame* game = GetGame()) game->ClearTurnSuspension();
}

bool CampaignFlowServices::IsPresentationSkipped()
{
    const classWorld* world = GetWorld();
    return world && world->IsPresentationSkipped();
}
