// The options and save-and-load windows at game initialisation and shut-down.
#include "game/screens/OptionsScreens.h"

#include "game/screens/COptionsWnd.h"
#include "game/screens/CSaveLoadWnd.h"
#include "game/screens/OptionsServices.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameScreens.h"

namespace {

// Doubles as the installed flag: InstallOptionsScreens returns early while it is set, and
// RemoveOptionsScreens clears it so that a later install can run again. The manager is not owned.
CBXPopupManager* g_popups = nullptr;

template <class Window>
Window* MakeHidden(MWin* parent)
{
    auto* window = new Window(parent);
    // The cast makes the call resolve to classEditFieldWin's Hide rather than to one the window
    // class may declare itself.
    static_cast<classEditFieldWin*>(window)->Hide(0);
    return window;
}

}   // namespace

// The start-up's makers.
MWin* CreateOptionsWnd(MWin* parent) { return MakeHidden<COptionsWnd>(parent); }
MWin* CreateSaveLoadWnd(MWin* parent) { return MakeHidden<CSaveLoadWnd>(parent); }

void InstallOptionsScreens(MWin* root, CBXPopupManager* popups)
{
    if (g_popups || !root || !popups) return;
    g_popups = popups;
    // The services go in before either window can be made below.
    GetOptionsServices() = MakeProgramOptionsServices();
    // A window the start-up already made is reused, so no second one appears under the root.
    COptionsWnd* options = FindOptionsWnd() ? FindOptionsWnd() : MakeHidden<COptionsWnd>(root);
    CSaveLoadWnd* saves = FindSaveLoadWnd() ? FindSaveLoadWnd() : MakeHidden<CSaveLoadWnd>(root);
    popups->SetKindWindow(COptionsWnd::kPopupKind, options);
    popups->SetKindWindow(CSaveLoadWnd::kPopupKind, saves);
}

void RemoveOptionsScreens()
{
    if (!g_popups) return;
    g_popups->SetKindWindow(COptionsWnd::kPopupKind, nullptr);
    g_popups->SetKindWindow(CSaveLoadWnd::kPopupKind, nullptr);
    g_popups = nullptr;
    // The windows are not destroyed here; they only lose their kinds and their services.
    ResetOptionsServices();
}
