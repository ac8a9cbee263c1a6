// The state-details popup of the in-game screens (declared here for its callers; the popup is
// built with the in-game screens).
#pragma once

#include <cstdint>

class classPlayer;

// Queues popup kind 38: the details of the state as the player sees them.
void QueueStateDetailsPopup(int32_t state, classPlayer* viewer);
