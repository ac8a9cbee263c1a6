// Absent until the match-queue operations are built: queues the service reports as left,
// which ends their pollers.
#include "client/core/QPL_CLIENT.h"

int QPL_CLIENT::GetQuickStartGame()
{
    return 45;
}

int QPL_CLIENT::GetTournamentMatch()
{
    return 45;
}
