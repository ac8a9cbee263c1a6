// Stand-ins for the front end's and the online play's windows that the game controller calls;
// each records what it was asked (WindowStandIns.h).
#include "tests/game/shell/WindowStandIns.h"

#include "game/online/CGameSetupWnd.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CLadderSetupWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/shell/CBXShell.h"
#include "tests/game/shell/ShellWindowFill.h"

namespace windowstandins {
namespace {

// The shell reaches these windows through the table the program fills in at its start-up; these
// programs fill it in the same way with the windows they have (stand-ins or real ones).
void FillWindowLinks()
{
    shellwindowfill::MessageBox();
    ShellWindowLink& links = GetShellWindowLink();
    links.checkCandidateSetup = [] {
        if (CCandidateSetupWnd* setup = FindCandidateSetupWnd()) setup->CheckForValidCandidates();
    };
    links.ladderSetupExists = [] { return FindLadderSetupWnd() != nullptr; };
    links.refreshLadder = [] {
        if (CLadderSetupWnd* ladder = FindLadderSetupWnd()) ladder->RefreshLadder();
    };
}

const bool g_linksFilled = (FillWindowLinks(), true);

}  // namespace

Windows g_windows;
void Reset()
{
    g_windows = Windows();
    FillWindowLinks();
}
}  // namespace windowstandins

using windowstandins::g_windows;

bool CGameSetupWnd::IsShown() const { return g_windows.room.shown; }
void CGameSetupWnd::Hide()
{
    ++g_windows.room.hides;
    g_windows.room.shown = false;
}
void CGameSetupWnd::ClearGameRoom() { ++g_windows.room.clears; }
void CGameSetupWnd::ResetOnPlayerQuit(int32_t side) { g_windows.room.resets.push_back(side); }
// The room is a real window these programs never build: storage of its size, only its
// recording members called.
CGameSetupWnd* FindGameSetupWnd()
{
    alignas(CGameSetupWnd) static unsigned char storage[sizeof(CGameSetupWnd)];
    return g_windows.room.exists ? reinterpret_cast<CGameSetupWnd*>(storage) : nullptr;
}

#ifndef BX_REAL_CANDIDATE_SETUP   // programs with the real candidate set-up screen
// The screen is a real window, which these programs never build: the stand-in hands out storage
// of its size that only its recording check is called on.
void CCandidateSetupWnd::CheckForValidCandidates() { ++g_windows.candidateChecks; }
CCandidateSetupWnd* FindCandidateSetupWnd()
{
    alignas(CCandidateSetupWnd) static unsigned char storage[sizeof(CCandidateSetupWnd)];
    return g_windows.candidateSetupExists ? reinterpret_cast<CCandidateSetupWnd*>(storage) : nullptr;
}
#endif

#ifndef BX_REAL_LADDER_SETUP   // programs with the real ladder panel
// The panel is a real window these programs never build: storage of its size, only its
// recording refresh called.
void CLadderSetupWnd::RefreshLadder() { ++g_windows.ladderRefreshes; }
CLadderSetupWnd* FindLadderSetupWnd()
{
    alignas(CLadderSetupWnd) static unsigned char storage[sizeof(CLadderSetupWnd)];
    return g_windows.ladderExists ? reinterpret_cast<CLadderSetupWnd*>(storage) : nullptr;
}
#endif

#ifndef BX_REAL_MESSAGE_BOX   // programs with the real message box
void CMessageBox::QueueMessage(HWND, const char* text, const char* caption, uint32_t buttons, uint32_t command,
                               uint32_t, uint32_t)
{
    g_windows.boxes.push_back({text ? text : "", caption ? caption : "", buttons, command});
}
#endif

void HideAllGameWindows() { ++g_windows.hideAllCalls; }
