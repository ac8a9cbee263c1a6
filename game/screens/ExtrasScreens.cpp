// The extras' windows at game initialisation and shut-down.
#include "game/screens/ExtrasScreens.h"

#include "game/screens/CCreditsWnd.h"
#include "game/screens/CHelpPadWnd.h"
#include "game/screens/CHighScoresWnd.h"
#include "game/screens/CTutorialWnd.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameScreens.h"

namespace {

// Makes the extras' windows hidden and ties each to its popup kind. Installing reuses a window
// that already exists and makes the others under the root; this pointer then marks the work as
// done, so a second install returns early until the removal clears it.
CBXPopupManager* g_popups = nullptr;

template <class Window>
Window* MakeHidden(MWin* parent)
{
    auto* window = new Window(parent);
    // A new window must not appear by itself; it stays hidden until something shows it.
    static_cast<classEditFieldWin*>(window)->Hide(0);
    return window;
}

template <class Window>
Window* FindOrMake(Window* existing, MWin* root)
{
    // The template argument comes from the Find function's result, so a null result still names
    // the class to make.
    return existing ? existing : MakeHidden<Window>(root);
}

} // namespace

MWin* CreateHighScoresWnd(MWin* parent) { return MakeHidden<CHighScoresWnd>(parent); }
MWin* CreateCreditsWnd(MWin* parent) { return MakeHidden<CCreditsWnd>(parent); }
MWin* CreateHelpPadWnd(MWin* parent) { return MakeHidden<CHelpPadWnd>(parent); }

void InstallExtrasScreens(MWin* root, CBXPopupManager* popups)
{
    // Without a root or a popup manager nothing is marked as installed, so a later call can still
    // do the work.
    if (g_popups || !root || !popups) return;
    g_popups = popups;
    popups->SetKindWindow(CCreditsWnd::kPopupKind, FindOrMake(FindCreditsWnd(), root));
    popups->SetKindWindow(CHighScoresWnd::kPopupKind, FindOrMake(FindHighScoresWnd(), root));
    popups->SetKindWindow(CTutorialWnd::kPopupKind, FindOrMake(FindTutorialWnd(), root));
    popups->SetKindWindow(CHelpPadWnd::kPopupKind, FindOrMake(FindHelpPadWnd(), root));
}

void RemoveExtrasScreens()
{
    if (!g_popups) return;
    // This list has to match the kinds registered by the install, or a kind would keep its window
    // after shut-down.
    for (int32_t kind : {CCreditsWnd::kPopupKind, CHighScoresWnd::kPopupKind, CTutorialWnd::kPopupKind,
                         CHelpPadWnd::kPopupKind})
        g_popups->SetKindWindow(kind, nullptr);
    g_popups = nullptr;
}

void ShowHelpPadTip(int32_t kind)
{
    // Without the help pad the tip is dropped, not kept for later.
    if (CHelpPadWnd* pad = FindHelpPadWnd()) pad->ShowTutorialTip(kind);
}
