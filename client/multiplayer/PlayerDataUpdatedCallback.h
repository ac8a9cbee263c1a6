// The program's player-data-updated callback as the library keeps it (apart from the client, so
// it may be set before an initialisation), and the raising of its event.
#pragma once

#include <cstdint>

#include "client/api/Norvask.h"

// The reason the event hands to the program's callback.
constexpr uint32_t kPlayerDataUpdatedReason = 71;

// The players of the current game or their connection states changed: the program's callback,
// else the library's own handler. Runs on the caller's (a library) thread, with no lock held.
void RaisePlayerDataUpdated();
// The slot emptied (tests).
void ClearPlayerDataUpdatedCallback();
// The program's callback (QPLSetOnPlayerDataUpdatedCallback); a null one leaves the slot as it is.
void SetPlayerDataUpdatedCallback(QPL_PlayerDataUpdatedCallback callback);

// The library's own handler (the connection list's rows), which the library's start-up registers;
// until then the connection layer's refreshes of the list do nothing.
void SetDefaultPlayerDataUpdatedHandler(void (*handler)());
void RunDefaultPlayerDataUpdatedHandler();
