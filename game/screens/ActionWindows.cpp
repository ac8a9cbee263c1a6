// The action windows of each action mode.
#include "game/screens/ActionWindows.h"

#include "game/screens/CAssetInfoWnd.h"
#include "game/screens/CBuildHeadquartersWnd.h"
#include "game/screens/CCampaignWnd.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CCreateAdWnd.h"
#include "game/screens/CElectionResultsWnd.h"
#include "game/screens/CEndGameSummaryWnd.h"
#include "game/screens/CExitPollWnd.h"
#include "game/screens/CFundRaisingWnd.h"
#include "game/screens/CHeadquartersWnd.h"
#include "game/screens/CInterviewWnd.h"
#include "game/screens/CMainMenu.h"
#include "game/screens/CNewsWnd.h"
#include "game/screens/CPoliticalCapitalWnd.h"
#include "game/screens/InterestGroupWnd.h"

namespace {

template <class Window, Window* (*Find)(), void (Window::*Close)()>
void CloseIfPresent()
{
    if (Window* window = Find()) (window->*Close)();
}

// An action window and the modes it belongs to.
struct ActionWindow {
    int32_t firstMode;
    int32_t lastMode;
    void (*close)();
};

const ActionWindow kActionWindows[] = {
    {1, 1, &CloseIfPresent<CInterviewWnd, &FindInterviewWnd, &CInterviewWnd::Hide>},
    {2, 2, &CloseIfPresent<CCreateAdWnd, &FindCreateAdWnd, &CCreateAdWnd::Hide>},
    {3, 3, &CloseIfPresent<CCampaignWnd, &FindCampaignWnd, &CCampaignWnd::Close>},
    {4, 4, &CloseIfPresent<CFundRaisingWnd, &FindFundRaisingWnd, &CFundRaisingWnd::Close>},
    // Both structure dialogs belong to both structure modes: the mode that opens them (7) picks
    // either by whether the candidate's state has a structure, so neither closes when it is set
    // again while one is up.
    {7, 8, &CloseIfPresent<CHeadquartersWnd, &FindHeadquartersWnd, &CHeadquartersWnd::Close>},
    {7, 8, &CloseIfPresent<CBuildHeadquartersWnd, &FindBuildHeadquartersWnd, &CBuildHeadquartersWnd::Close>},
    {10, 11, &CloseIfPresent<CPoliticalCapitalWnd, &FindPoliticalCapitalWnd, &CPoliticalCapitalWnd::Hide>},
    {12, 12, &CloseIfPresent<CSpecialInterestWnd, &FindSpecialInterestWnd, &CSpecialInterestWnd::Hide>},
    {13, 13, &CloseIfPresent<CExitPollWnd, &FindExitPollWnd, &CExitPollWnd::Hide>},
    {14, 14, &CloseIfPresent<CMainMenu, &FindMainMenu, &CMainMenu::Hide>},
    {19, 19, &CloseIfPresent<CEndGameSummaryWnd, &FindEndGameSummaryWnd, &CEndGameSummaryWnd::Hide>},
    {18, 18, &CloseIfPresent<CElectionResultsWnd, &FindElectionResultsWnd, &CElectionResultsWnd::Hide>},
    {15, 15, &CloseIfPresent<CNewsWnd, &FindNewsWnd, &CNewsWnd::Hide>},
    {16, 16, &CloseIfPresent<CAssetInfoWnd, &FindAssetInfoWnd, &CAssetInfoWnd::Hide>},
    {17, 17, &CloseIfPresent<CCandidateSetupWnd, &FindCandidateSetupWnd, &CCandidateSetupWnd::Hide>},
};

}  // namespace

void CloseActionWindowsOutsideMode(int32_t mode)
{
    for (const ActionWindow& window : kActionWindows) {
        if (mode < window.firstMode || mode > window.lastMode) window.close();
    }
}
