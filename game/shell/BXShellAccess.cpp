// The one shell as the game's shell: there is exactly one game, so the global shell is always
// a CBXShell when there is one.
#include "game/shell/CBXShell.h"

CBXShell* GetBXShell() { return static_cast<CBXShell*>(GetGameShell()); }
