// The one shell of the process, as every part of the game reaches it.
#include "game/shell/CBasicGameShell.h"

namespace {

CBasicGameShell* g_shell = nullptr;

} // namespace

CBasicGameShell* GetGameShell() { return g_shell; }
void SetGameShell(CBasicGameShell* shell) { g_shell = shell; }
