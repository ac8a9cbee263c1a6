// The networking engine of the game and the client library (declaration of what its callers
// use so far; the engine itself is built with the multiplayer subsystem).
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

class CMultiplayerEngine {
public:
    // True when the engine's peer is connected to its server (with includeInProgress set, a
    // connection attempt still under way counts too).
    BOOL IsConnectedToServer(BOOL includeInProgress);

    // Sends `length` bytes as one game-data message (reliable, ordered on orderingChannel, at
    // the given priority) to every connected system other than this one; with loopback set,
    // this engine also receives a copy. False for null data, length 0 or no peer.
    BOOL SendGameData(const void* data, uint32_t length, int orderingChannel, BOOL loopback, int priority);
};
