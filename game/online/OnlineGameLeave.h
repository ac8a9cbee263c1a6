// Leaving the online service's game through the bridge when the player leaves a started campaign.
#pragma once

#include <cstdint>

#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/online/CTidewellReactor.h"

// A started game left before its campaign was decided is an abandoned game: its host reports it
// to the service as incomplete (a guest's bridge posts nothing), then the bridge quits it.
inline int32_t QuitOnlineGame(CTidewellReactor& bridge)
{
    const classGame* game = GetGame();
    const classWorld* world = GetWorld();
    const bool decided = (game && game->IsCampaignEnded()) || (world && world->IsCampaignOver());
    if (bridge.IsStarted() && !decided) bridge.PostIncompleteGame();
    return bridge.QuitGame();
}
