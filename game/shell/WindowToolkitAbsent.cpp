// The window toolkit is not part of the program yet: there is no root window, so no input
// event is routed and no window is hidden. The toolkit's work deletes this file.
#include "game/shell/CBXShell.h"
#include "game/shell/ShellRootWindow.h"

LRESULT RouteRootInput(uint32_t, uint32_t, uint32_t) { return 0; }
bool IsRootWindowReady() { return false; }
LRESULT DeliverToRootCallback(uint32_t, uint32_t, uint32_t) { return 0; }
void HideAllGameWindows() {}
