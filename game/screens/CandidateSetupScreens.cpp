// The candidate set-up screen's maker and popup kinds.
#include "game/screens/CandidateSetupScreens.h"

#include "game/campaign/PopupPayloads.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CNewCandidateWnd.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/shell/CBXShell.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameScreens.h"

namespace {

// Connects the one candidate set-up window to its three popup kinds and turns a request into a
// screen mode. Installing finds or makes the window, fills the link's deletion entry and registers
// PrepareCandidateSetupRequest, which loads the layout and sets the mode. This pointer doubles as
// the installed flag: it is set once by the install and cleared by the removal, which needs it to
// unregister the kinds.
CBXPopupManager* g_popups = nullptr;

// The screen is made from its layout at once; a mode out of 0-5 is ignored by the screen.
int32_t PrepareMode(classEditFieldWin& window, int32_t mode)
{
    auto* setup = dynamic_cast<CCandidateSetupWnd*>(&window);
    if (!setup) return 1;
    // The layout has to be loaded before SetMode, as a mode set on a screen without its layout
    // would have nothing to act on.
    setup->LoadLayout();
    setup->IsReady();
    setup->SetMode(mode);
    return 1;
}

}   // namespace

MWin* CreateCandidateSetupWnd(MWin* parent)
{
    // An existing window is returned as it is, whatever parent was passed, so there is at most one
    // made here.
    if (CCandidateSetupWnd* existing = FindCandidateSetupWnd()) return existing;
    auto* setup = new CCandidateSetupWnd(parent);
    static_cast<classEditFieldWin*>(setup)->Hide(0);
    return setup;
}

void InstallCandidateSetupScreens(MWin* root, CBXPopupManager* popups)
{
    if (g_popups || !root || !popups) return;
    g_popups = popups;
    CandidateSetupLink& link = GetCandidateSetupLink();
    // An entry that is already filled is kept, so a caller can put its own deletion in before
    // installing.
    if (!link.deleteUserFile)
        link.deleteUserFile = [](const char* path) {
            // The shell is looked up at each deletion, not at installation, so it may be created
            // later; without it the result is 0, nothing deleted.
            CBXShell* shell = GetBXShell();
            return shell ? shell->DeleteUserFile(path) : 0;
        };
    CNewCandidateWnd::InstallSetupLink();
    CCandidateSetupWnd* setup = FindCandidateSetupWnd();
    // The downcast holds because the maker returns either the found set-up window or a new one of
    // that class.
    if (!setup) setup = static_cast<CCandidateSetupWnd*>(CreateCandidateSetupWnd(root));
    for (int32_t kind : {CCandidateSetupWnd::kPopupKind, CCandidateSetupWnd::kPopupKindWithData,
                         CCandidateSetupWnd::kPopupKindPrintShop})
        popups->SetKindWindow(kind, setup, PrepareCandidateSetupRequest);
}

int32_t PrepareCandidateSetupRequest(const PopupRequest& request, classEditFieldWin& window)
{
    switch (request.kind) {
    case CCandidateSetupWnd::kPopupKind: return PrepareMode(window, 4);
    case CCandidateSetupWnd::kPopupKindWithData: {
        const auto* data = dynamic_cast<const CCandidateSetupMessageData*>(request.data);
        // A missing payload or one of another type gives a null pointer here, and the mode falls
        // back to 0.
        return PrepareMode(window, data ? data->mode : 0);
    }
    case CCandidateSetupWnd::kPopupKindPrintShop: return PrepareMode(window, 5);
    default: return 1;
    }
}

// Only the registrations are undone; the window itself is not destroyed, and a later install picks
// it up again if it still exists.
void RemoveCandidateSetupScreens()
{
    if (!g_popups) return;
    for (int32_t kind : {CCandidateSetupWnd::kPopupKind, CCandidateSetupWnd::kPopupKindWithData,
                         CCandidateSetupWnd::kPopupKindPrintShop})
        g_popups->SetKindWindow(kind, nullptr);
    g_popups = nullptr;
}

void CheckCandidatesForGameRoom()
{
    CCandidateSetupWnd* setup = FindCandidateSetupWnd();
    if (!setup) return;
    setup->CheckForValidCandidates();
    setup->ClearRunningMates();
}
