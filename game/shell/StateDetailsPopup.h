// The request for the state-details popup: the shell's keys, the map and the in-game screens all
// ask for it, and its window reads the payload queued here.
#pragma once

#include <cstdint>

class classPlayer;

// Queues popup kind 38: the details of the state as the player sees them.
void QueueStateDetailsPopup(int32_t state, classPlayer* viewer);
