// The ladder campaign's makers, its popup kind and its place in the candidate set-up.
#include "game/screens/LadderScreens.h"

#include "game/screens/CLadderSetupWnd.h"
#include "game/screens/CRepLadderWnd.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameScreens.h"

namespace {

// Creates the ladder windows and connects them to the candidate set-up and the popup manager.
// g_popups doubles as the installed flag: set by the install, tested by both functions and cleared
// by the removal. The set-up reaches the panel through four link hooks, which receive it as a
// plain MWin. Removal empties the hooks and the popup kind but deletes no window.
CBXPopupManager* g_popups = nullptr;

// Gives null for a null pointer or another window type, in which case the show, take and reset
// hooks do nothing.
CLadderSetupWnd* Panel(MWin* window) { return dynamic_cast<CLadderSetupWnd*>(window); }

}   // namespace

MWin* CreateLadderSetupWnd(MWin* parent)
{
    CLadderSetupWnd* panel = CLadderSetupWnd::Create(parent);
    static_cast<classEditFieldWin*>(panel)->Hide(0);
    return panel;
}

MWin* CreateRepLadderWnd(MWin* parent)
{
    // A second call hands back the existing screen, so only one is made.
    if (CRepLadderWnd* existing = FindRepLadderWnd()) return existing;
    auto* screen = new CRepLadderWnd(parent);
    static_cast<classEditFieldWin*>(screen)->Hide(0);
    return screen;
}

void InstallLadderScreens(MWin* root, CBXPopupManager* popups)
{
    if (g_popups || !root || !popups) return;
    g_popups = popups;
    if (!FindLadderSetupWnd()) CreateLadderSetupWnd(root);
    CRepLadderWnd* screen = FindRepLadderWnd();
    if (!screen) screen = static_cast<CRepLadderWnd*>(CreateRepLadderWnd(root));
    CandidateSetupLink& link = GetCandidateSetupLink();
    // Calls Create directly, so unlike CreateLadderSetupWnd it does not hide the panel afterwards.
    link.ladderAttach = [](MWin* sheet) -> classEditFieldWin* { return CLadderSetupWnd::Create(sheet); };
    link.ladderShow = [](MWin* panel, classCandidateFromFile* candidate) {
        if (CLadderSetupWnd* ladder = Panel(panel)) ladder->SetCurrentCandidate(candidate);
    };
    link.ladderTake = [](MWin* panel, classCandidateFromFile* candidate) {
        if (CLadderSetupWnd* ladder = Panel(panel)) {
            // The candidate must be set before Done, so that Done works on the one being taken.
            ladder->SetCurrentCandidate(candidate);
            ladder->Done();
        }
    };
    link.ladderReset = [](MWin* panel) {
        if (CLadderSetupWnd* ladder = Panel(panel)) ladder->StoreAndHide();
    };
    popups->SetKindWindow(CRepLadderWnd::kPopupKind, screen);
}

void RemoveLadderScreens()
{
    if (!g_popups) return;
    CandidateSetupLink& link = GetCandidateSetupLink();
    link.ladderAttach = nullptr;
    link.ladderShow = nullptr;
    link.ladderTake = nullptr;
    link.ladderReset = nullptr;
    g_popups->SetKindWindow(CRepLadderWnd::kPopupKind, nullptr);
    g_popups = nullptr;
}
