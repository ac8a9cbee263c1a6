// The window toolkit's root window for the shell's tests: it records what it receives.
#include "game/shell/CBXShell.h"
#include "game/shell/ShellRootWindow.h"
#include "tests/game/shell/ShellStandIns.h"

LRESULT RouteRootInput(uint32_t word, uint32_t first, uint32_t second)
{
    shellstandins::Routed().push_back({word, first, second});
    return 7;
}
LRESULT RouteRootWindowMessage(uint32_t message, WPARAM first, LPARAM second)
{
    shellstandins::Routed().push_back({message, static_cast<uint32_t>(first), static_cast<uint32_t>(second)});
    return 7;
}
bool IsRootWindowReady() { return shellstandins::IsRootReady(); }
LRESULT DeliverToRootCallback(uint32_t word, uint32_t first, uint32_t second)
{
    shellstandins::Delivered().push_back({word, first, second});
    return 1;
}
void HideAllGameWindows() {}
