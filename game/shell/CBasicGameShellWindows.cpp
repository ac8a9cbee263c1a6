// The shell's input into the window toolkit: mouse and window messages routed from the root
// window, keys straight to the root window's callback.
#include <string_view>
#include <vector>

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

void HideAllGameWindows()
{
    MWin* root = MWin::GetRootWindow();
    if (!root) return;
    std::vector<MWin*> children;
    for (unsigned i = 0; i < root->GetChildCount(); ++i) children.push_back(root->GetChild(i));
    // The splash frame is the backdrop of every screen, not one of the game's windows.
    for (MWin* child : children)
        if (child && std::string_view(child->GetName()) != kSplashWindowName) child->Hide(1);
}
