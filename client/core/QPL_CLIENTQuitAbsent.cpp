// Absent until leaving a game is built: the quit reaches no service and reports failure.
#include "client/core/QPL_CLIENT.h"

int QPL_CLIENT::QuitGame()
{
    return 0;
}
