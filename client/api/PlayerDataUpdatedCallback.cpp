// The player-data-updated callback slot and the raising of its event.
#include "client/api/PlayerDataUpdatedCallback.h"

#include <atomic>

#include "client/api/Norvask.h"
#include "client/multiplayer/GameConnectivity.h"
#include "engine/foundation/DebugLog.h"

namespace {

// Written by the program's thread, read by the connection threads.
std::atomic<QPL_PlayerDataUpdatedCallback> g_playerDataUpdated{nullptr};

} // namespace

void RaisePlayerDataUpdated()
{
    TimeStampedDebugMessage("QPLOnPlayerDataUpdatedCallback");
    if (QPL_PlayerDataUpdatedCallback callback = g_playerDataUpdated.load())
        callback(kPlayerDataUpdatedReason);
    else
        QPLDefaultPlayerDataUpdatedCallback();
}

void ClearPlayerDataUpdatedCallback() { g_playerDataUpdated.store(nullptr); }

QPL_API void QPLSetOnPlayerDataUpdatedCallback(QPL_PlayerDataUpdatedCallback callback)
{
    if (callback)
        g_playerDataUpdated.store(callback);
}
