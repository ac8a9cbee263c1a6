// The action windows of the campaign's action modes: the dialogs and panels that belong to one
// mode (or a run of modes) and go when the player moves to another. The table names windows of
// every screen library, so it is linked with the program, which hands it to the screens'
// presenter at start-up.
#pragma once

#include <cstdint>

// Each action window that exists and does not belong to the mode closes; the speech,
// fund-raising and both structure dialogs through their own closing (they release their stage
// scene or hand the map its selection back), the others hide.
void CloseActionWindowsOutsideMode(int32_t mode);
