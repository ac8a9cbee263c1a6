// The bridge's cancel beside the title menu's stand-ins: the stand-in game has no bridge, so it
// is never reached.
#include "game/online/CTidewellReactor.h"

int32_t CTidewellReactor::CancelGame() { return 0; }
