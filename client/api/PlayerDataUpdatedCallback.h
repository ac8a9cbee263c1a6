// The program's player-data-updated callback as the library keeps it (apart from the client, so
// it may be set before an initialisation), and the raising of its event.
#pragma once

#include <cstdint>

// The reason the event hands to the program's callback.
constexpr uint32_t kPlayerDataUpdatedReason = 71;

// The players of the current game or their connection states changed: the program's callback,
// else the library's own handler. Runs on the caller's (a library) thread, with no lock held.
void RaisePlayerDataUpdated();
// The slot emptied (tests).
void ClearPlayerDataUpdatedCallback();
