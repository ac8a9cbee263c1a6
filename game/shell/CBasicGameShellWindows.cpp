// The shell's input into the window toolkit: mouse and window messages routed from the root
// window, keys straight to the root window's callback.
#include "engine/ui/MWin.h"
#include "game/shell/CBXShell.h"
#include "game/shell/ShellRootWindow.h"

LRESULT RouteRootInput(uint32_t eventWord, uint32_t first, uint32_t second)
{
    MWin* root = MWin::GetRootWindow();
    return root ? MWin::RouteInputMessage(root, eventWord, first, second) : 0;
}

LRESULT RouteRootWindowMessage(uint32_t message, WPARAM first, LPARAM second)
{
    MWin* root = MWin::GetRootWindow();
    return root ? MWin::RouteInputMessage(root, MWinMsg::Word(message), first, second) : 0;
}

bool IsRootWindowReady()
{
    MWin* root = MWin::GetRootWindow();
    return root && MWin::HasCallback(root);
}

LRESULT DeliverToRootCallback(uint32_t eventWord, uint32_t first, uint32_t second)
{
    MWin* root = MWin::GetRootWindow();
    return root && MWin::HasCallback(root) ? MWin::CallOwnCallback(root, eventWord, first, second) : 0;
}
