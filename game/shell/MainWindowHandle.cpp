// The main window that every game-message sender posts to.
#include "game/shell/CBXShell.h"

HWND GetMainWindowHandle()
{
    CBasicGameShell* shell = GetGameShell();
    return shell ? shell->GetWindowHandle() : nullptr;
}
