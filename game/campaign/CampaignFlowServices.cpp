// The game controller's and the world's answers to the game-flow processes.
#include "game/campaign/CampaignFlowServices.h"

#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"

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
