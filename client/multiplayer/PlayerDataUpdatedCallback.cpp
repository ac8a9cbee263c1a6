// The player-data-updated callback slot and the raising of its event.
#include "client/multiplayer/PlayerDataUpdatedCallback.h"

#include <atomic>

#include "client/api/Norvask.h"
#include "engine/foundation/DebugLog.h"

namespace {

// Written by the program's thread, read by the connection threads.
std::atomic<QPL_PlayerDataUpdatedCallback> g_playerDataUpdated{nullptr};
// The library's own handler, registered with the exports that it reads through.
std::atomic<void (*)()> g_defaultHandler{nullptr};

} // namespace

void RaisePlayerDataUpdated()
{
    TimeStampedDebugMessage("QPLOnPlayerDataUpdatedCallback");
    if (QPL_PlayerDataUpdatedCallback callback = g_playerDataUpdated.load())
        callback(kPlayerDataUpdatedReason);
    else
        RunDefaultPlayerDataUpdatedHandler();
}

void SetDefaultPlayerDataUpdatedHandler(void (*handler)()) { g_defaultHandler.store(handler); }

void RunDefaultPlayerDataUpdatedHandler()
{
    if (void (*handler)() = g_defaultHandler.load())
        handler();
}

void ClearPlayerDataUpdatedCallback() { g_playerDataUpdated.store(nullptr); }

void SetPlayerDataUpdatedCallback(QPL_PlayerDataUpdatedCallback callback)
{
    if (callback)
        g_playerDataUpdated.store(callback);
}
