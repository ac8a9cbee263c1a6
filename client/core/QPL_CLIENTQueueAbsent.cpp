// Absent until the tournament-queue operations are built: a queue the service reports as
// left, which ends its poller.
#include "client/core/QPL_CLIENT.h"

int QPL_CLIENT::GetTournamentMatch()
{
    return 45;
}
