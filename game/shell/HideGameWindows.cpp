// Hiding the game's windows before a full-screen movie or a connection notice takes the display.
#include <string_view>
#include <vector>

#include "engine/ui/MWin.h"
#include "game/shell/CBXShell.h"
#include "game/shell/ShellRootWindow.h"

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
