// The program's player-data-updated callback as the library exports its setter.
#include "client/api/Norvask.h"

#include "client/multiplayer/PlayerDataUpdatedCallback.h"

QPL_API void QPLSetOnPlayerDataUpdatedCallback(QPL_PlayerDataUpdatedCallback callback)
{
    SetPlayerDataUpdatedCallback(callback);
}
