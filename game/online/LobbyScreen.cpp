// The lobby as the program makes it at start: made hidden under the root window and registered
// for its popup kind.
#include "game/online/CLobbyWnd.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameScreens.h"

MWin* CreateLobbyWnd(MWin* parent)
{
    auto* window = new CLobbyWnd(parent);
    window->Hide(0);
    if (CBXPopupManager* popups = GetPopupManager()) popups->SetKindWindow(CLobbyWnd::kPopupKind, window);
    return window;
}
