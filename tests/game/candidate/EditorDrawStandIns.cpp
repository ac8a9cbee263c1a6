// What the offscreen creator tests need of the program's main window: the popup manager's kinds
// reach it, and no test here has one.
#include "game/shell/CBXShell.h"
#include "game/shell/GameScreens.h"

HWND GetMainWindowHandle() { return nullptr; }
#ifndef BX_REAL_SHELL_INPUT   // a test with the shell's real input path links the real one
void HideAllGameWindows() {}
#endif
