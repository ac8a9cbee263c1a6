// Stand-ins for what the screens' action-window table and the campaign world's action modes reach:
// the action windows, each of which records its closing. A test program that links the action
// modes or the table and has no stand-ins of its own for these adds this file.
#include "tests/game/campaign/ActionModeStandIns.h"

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

namespace actionmodestandins {
bool g_windowsExist = true;
std::vector<std::string> g_closed;
bool g_iconManagerExists = false;
int32_t g_selectedIcon = -1;
std::map<int32_t, GameMessageIcon> g_icons;

void Reset()
{
    g_windowsExist = true;
    g_closed.clear();
    g_iconManagerExists = false;
    g_selectedIcon = -1;
    g_icons.clear();
}
}  // namespace actionmodestandins

using namespace actionmodestandins;

#define ACTION_WINDOW_STAND_IN(Class, Find, Close) \
    void Class::Close() { g_closed.push_back(#Class); } \
    Class* Find() \
    { \
        static Class window; \
        return g_windowsExist ? &window : nullptr; \
    }

#ifndef BX_REAL_INTERVIEW   // programs with the real interview window
// The interview window is a real window (it takes a parent): storage of its size, of which only
// the recording, non-virtual Hide is called.
void CInterviewWnd::Hide() { g_closed.push_back("CInterviewWnd"); }
CInterviewWnd* FindInterviewWnd()
{
    alignas(CInterviewWnd) static unsigned char storage[sizeof(CInterviewWnd)];
    return g_windowsExist ? reinterpret_cast<CInterviewWnd*>(storage) : nullptr;
}
#endif
#ifndef BX_REAL_SPENDING_WINDOWS   // programs with the real spending dialogs
// The spending dialogs are real windows, which these programs never build (they take a parent):
// the stand-ins hand out storage of their size that only the recording Hide is called on.
void CPoliticalCapitalWnd::Hide() { g_closed.push_back("CPoliticalCapitalWnd"); }
CPoliticalCapitalWnd* FindPoliticalCapitalWnd()
{
    alignas(CPoliticalCapitalWnd) static unsigned char storage[sizeof(CPoliticalCapitalWnd)];
    return g_windowsExist ? reinterpret_cast<CPoliticalCapitalWnd*>(storage) : nullptr;
}
void CSpecialInterestWnd::Hide() { g_closed.push_back("CSpecialInterestWnd"); }
CSpecialInterestWnd* FindSpecialInterestWnd()
{
    alignas(CSpecialInterestWnd) static unsigned char storage[sizeof(CSpecialInterestWnd)];
    return g_windowsExist ? reinterpret_cast<CSpecialInterestWnd*>(storage) : nullptr;
}
void CNewsWnd::Hide() { g_closed.push_back("CNewsWnd"); }
CNewsWnd* FindNewsWnd()
{
    alignas(CNewsWnd) static unsigned char storage[sizeof(CNewsWnd)];
    return g_windowsExist ? reinterpret_cast<CNewsWnd*>(storage) : nullptr;
}
#endif
#ifndef BX_REAL_MAIN_MENU   // programs with the real title menu
// The title menu is a real window, which these programs never build: the stand-in hands out
// storage of its size that only its recording Hide is called on.
void CMainMenu::Hide() { g_closed.push_back("CMainMenu"); }
CMainMenu* FindMainMenu()
{
    alignas(CMainMenu) static unsigned char storage[sizeof(CMainMenu)];
    return g_windowsExist ? reinterpret_cast<CMainMenu*>(storage) : nullptr;
}
#endif
#ifndef BX_END_OF_CAMPAIGN_LINKED   // programs with the real end-of-campaign screens
// The summary and the exit poll are real windows (they take a parent): storage of their size, of
// which only the recording, non-virtual Hide is called.
void CEndGameSummaryWnd::Hide() { g_closed.push_back("CEndGameSummaryWnd"); }
CEndGameSummaryWnd* FindEndGameSummaryWnd()
{
    alignas(CEndGameSummaryWnd) static unsigned char storage[sizeof(CEndGameSummaryWnd)];
    return g_windowsExist ? reinterpret_cast<CEndGameSummaryWnd*>(storage) : nullptr;
}
void CExitPollWnd::Hide() { g_closed.push_back("CExitPollWnd"); }
CExitPollWnd* FindExitPollWnd()
{
    alignas(CExitPollWnd) static unsigned char storage[sizeof(CExitPollWnd)];
    return g_windowsExist ? reinterpret_cast<CExitPollWnd*>(storage) : nullptr;
}
#endif
#ifndef BX_REAL_ELECTION_RESULTS   // programs with the real election results window
// The election results window is a real window (it takes a parent): storage of its size, of
// which only the recording, non-virtual Hide is called.
void CElectionResultsWnd::Hide() { g_closed.push_back("CElectionResultsWnd"); }
CElectionResultsWnd* FindElectionResultsWnd()
{
    alignas(CElectionResultsWnd) static unsigned char storage[sizeof(CElectionResultsWnd)];
    return g_windowsExist ? reinterpret_cast<CElectionResultsWnd*>(storage) : nullptr;
}
#endif
#ifndef BX_REAL_ASSET_INFO   // programs with the real assets window
// The assets window may be a real window, which these programs never build (it takes a parent):
// the stand-in hands out storage of its size that only its recording, non-virtual Hide is
// called on.
void CAssetInfoWnd::Hide() { g_closed.push_back("CAssetInfoWnd"); }
CAssetInfoWnd* FindAssetInfoWnd()
{
    alignas(CAssetInfoWnd) static unsigned char storage[sizeof(CAssetInfoWnd)];
    return g_windowsExist ? reinterpret_cast<CAssetInfoWnd*>(storage) : nullptr;
}
#endif
#ifndef BX_REAL_CREATE_AD   // programs with the real ad dialog
// The ad dialog is a real window too (it takes a parent): storage of its size, of which only
// the recording, non-virtual Hide is called.
void CCreateAdWnd::Hide() { g_closed.push_back("CCreateAdWnd"); }
CCreateAdWnd* FindCreateAdWnd()
{
    alignas(CCreateAdWnd) static unsigned char storage[sizeof(CCreateAdWnd)];
    return g_windowsExist ? reinterpret_cast<CCreateAdWnd*>(storage) : nullptr;
}
#endif
#ifndef BX_REAL_CAMPAIGN   // programs with the real speech dialog
void CCampaignWnd::Close() { g_closed.push_back("CCampaignWnd"); }
CCampaignWnd* FindCampaignWnd()
{
    alignas(CCampaignWnd) static unsigned char storage[sizeof(CCampaignWnd)];
    return g_windowsExist ? reinterpret_cast<CCampaignWnd*>(storage) : nullptr;
}
#endif
#ifndef BX_REAL_FUND_RAISING   // programs with the real fund-raising dialog
void CFundRaisingWnd::Close() { g_closed.push_back("CFundRaisingWnd"); }
CFundRaisingWnd* FindFundRaisingWnd()
{
    alignas(CFundRaisingWnd) static unsigned char storage[sizeof(CFundRaisingWnd)];
    return g_windowsExist ? reinterpret_cast<CFundRaisingWnd*>(storage) : nullptr;
}
#endif
#ifndef BX_REAL_BUILD_HEADQUARTERS   // programs with the real build dialog
void CBuildHeadquartersWnd::Close() { g_closed.push_back("CBuildHeadquartersWnd"); }
CBuildHeadquartersWnd* FindBuildHeadquartersWnd()
{
    alignas(CBuildHeadquartersWnd) static unsigned char storage[sizeof(CBuildHeadquartersWnd)];
    return g_windowsExist ? reinterpret_cast<CBuildHeadquartersWnd*>(storage) : nullptr;
}
#endif
#ifndef BX_REAL_HEADQUARTERS   // programs with the real headquarters dialog
void CHeadquartersWnd::Close() { g_closed.push_back("CHeadquartersWnd"); }
CHeadquartersWnd* FindHeadquartersWnd()
{
    alignas(CHeadquartersWnd) static unsigned char storage[sizeof(CHeadquartersWnd)];
    return g_windowsExist ? reinterpret_cast<CHeadquartersWnd*>(storage) : nullptr;
}
#endif
// The candidate set-up screen's accessor belongs to the program's own stand-ins (the game
// controller opens the screen too); only its closing is here.
#ifndef BX_REAL_CANDIDATE_SETUP   // programs with the real candidate set-up screen
void CCandidateSetupWnd::Hide() { g_closed.push_back("CCandidateSetupWnd"); }
#endif
