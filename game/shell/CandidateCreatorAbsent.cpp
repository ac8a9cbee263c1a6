// The candidate creator's scene is not part of the program yet: there are no candidates on
// screen to animate. The candidate creator's work deletes this file.
#include "game/shell/ShellServices.h"

void SetCandidateBobbling(int32_t) {}
