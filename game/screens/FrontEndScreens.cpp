// The front-end windows at game initialisation and shut-down.
#include "game/screens/FrontEndScreens.h"

#include "engine/ui/CMessageData.h"
#include "game/screens/CLoadingWnd.h"
#include "game/screens/CMainMenu.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CWorldSetupWnd.h"
#include "game/screens/CandidateSetupScreens.h"
#include "game/screens/LadderScreens.h"
#include "game/screens/OptionsScreens.h"
#include "game/screens/SetupSceneLink.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameScreens.h"
#include "game/shell/GameSetupExchange.h"

namespace {

constexpr int32_t kTitleMenuKind = 0;
constexpr int32_t kWorldSetupKind = 1;

CBXPopupManager* g_popups = nullptr;

// Made hidden: nothing of the front end shows before its kind is asked for.
template <class Window>
Window* MakeHidden(MWin* parent)
{
    auto* window = new Window(parent);
    static_cast<classEditFieldWin*>(window)->Hide(0);
    return window;
}

// A guest's world setup shows the host's block as it arrives.
void ShowReceivedWorldSetup()
{
    if (CWorldSetupWnd* setup = FindWorldSetupWnd()) setup->ShowReceivedRecord();
}

template <class Window>
Window* FindOrMake(Window* existing, MWin* root)
{
    return existing ? existing : MakeHidden<Window>(root);
}

} // namespace

// The start-up's makers of the front-end screens.
MWin* CreateMessageBox(MWin* parent) { return MakeHidden<CMessageBox>(parent); }
MWin* CreateMainMenu(MWin* parent) { return MakeHidden<CMainMenu>(parent); }
MWin* CreateWorldSetupWnd(MWin* parent) { return MakeHidden<CWorldSetupWnd>(parent); }
MWin* CreateLoadingWnd(MWin* parent) { return MakeHidden<CLoadingWnd>(parent); }

void InstallFrontEndScreens(MWin* root, CBXPopupManager* popups)
{
    if (g_popups || !root || !popups) return;
    g_popups = popups;
    // Before the windows: each takes the shared setup scene when it sets up its view.
    InstallSetupSceneLink();
    CMessageBox* box = FindOrMake(FindMessageBox(), root);
    CLoadingWnd* loading = FindOrMake(FindLoadingWnd(), root);
    CMainMenu* menu = FindOrMake(FindMainMenu(), root);
    CWorldSetupWnd* setup = FindOrMake(FindWorldSetupWnd(), root);

    // The table hands the box its payload and brings it to the front itself.
    popups->SetKindWindow(CMessageBox::kPopupKind, box);
    popups->SetKindWindow(CLoadingWnd::kPopupKind, loading, [](const PopupRequest& request, classEditFieldWin& window) {
        return static_cast<CLoadingWnd&>(window).ShowFor(request.data) ? 1 : 0;
    });
    popups->SetKindWindow(kTitleMenuKind, menu);
    popups->SetKindWindow(kWorldSetupKind, setup);
    InstallCandidateSetupScreens(root, popups);
    InstallLadderScreens(root, popups);
    InstallOptionsScreens(root, popups);
    SetWorldSetupReceivedHook(&ShowReceivedWorldSetup);
}

void RemoveFrontEndScreens()
{
    if (!g_popups) return;
    RemoveCandidateSetupScreens();
    RemoveLadderScreens();
    RemoveOptionsScreens();
    for (int32_t kind : {CMessageBox::kPopupKind, CLoadingWnd::kPopupKind, kTitleMenuKind, kWorldSetupKind})
        g_popups->SetKindWindow(kind, nullptr);
    RemoveSetupSceneLink();
    SetWorldSetupReceivedHook(nullptr);
    g_popups = nullptr;
}
