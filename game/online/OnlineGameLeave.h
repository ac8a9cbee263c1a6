// Leaving the online service's game through the bridge when the player leaves a started campaign.
#pragma once

#include <cstdint>

#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/online/CTidewellReactor.h"

// A started game left before its election was held is an abandoned game: its host reports it to
// the service as incomplete (a guest's bridge posts nothing), then the bridge quits it. The quit
// clears the bridge's game, so whichever road reaches here next finds nothing left to report.
// The world's players must still exist: the report carries their scores.
inline int32_t QuitOnlineGame(CTidewellReactor& bridge)
{
    const classWorld* world = GetWorld();
    const bool decided = world && world->IsCampaignOver();
    if (bridge.IsStarted() && !decided) bridge.PostIncompleteGame();
    return bridge.QuitGame();
}

// The end of the world's game in a game made through the online service: a bridge still in the
// started game (no menu left it first) leaves it. Never creates the bridge.
inline void LeaveStartedOnlineGame()
{
    const classGame* game = GetGame();
    if (!game || !game->HasReturnWindow()) return;
    if (CTidewellReactor* bridge = FindTidewellReactor(); bridge && bridge->IsStarted()) QuitOnlineGame(*bridge);
}
