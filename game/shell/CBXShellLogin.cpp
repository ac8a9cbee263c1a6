// The program's login dialog: made with the services the online parts installed, and shown as
// its popup kind with the request's option word as its mode.
#include "engine/ui/CPopupManager.h"
#include "game/online/CLoginWnd.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameScreens.h"

MWin* CreateLoginWnd(MWin* parent)
{
    auto* login = new CLoginWnd(parent, CLoginWnd::ProgramServices());
    login->Hide(0);
    if (CBXPopupManager* popups = GetPopupManager())
        popups->SetKindWindow(CLoginWnd::kPopupKind, login, [](const PopupRequest& request, classEditFieldWin& window) {
            if (auto* dialog = dynamic_cast<CLoginWnd*>(&window)) dialog->SetMode(request.option);
            return 1;
        });
    return login;
}
