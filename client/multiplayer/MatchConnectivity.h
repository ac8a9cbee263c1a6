// What a match in play asks of the connection manager beyond the session ends: stopping its
// running connection attempt when the match is ready, and dropping a kicked player's connection.
#pragma once

#include <cstdint>

#include "client/core/ClientConnectivity.h"   // the kinds of connection attempt

// Ends the connection manager's running connection attempt of that kind; nothing when none runs.
void EndConnectionAttempt(int kind);
// Drops the player's connection for the kick's action (the action is passed on as given).
void RemoveKickedPlayer(int32_t playerID, uint32_t action);
