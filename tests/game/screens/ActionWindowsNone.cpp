// The windows the screens' presenter closes with the action modes, for test programs that link
// the presenter beside the look-up windows but make none of those windows: none is found.
#include "game/screens/CBuildHeadquartersWnd.h"
#include "game/screens/CCampaignWnd.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CCreateAdWnd.h"
#include "game/screens/CElectionResultsWnd.h"
#include "game/screens/CEndGameSummaryWnd.h"
#include "game/screens/CExitPollWnd.h"
#include "game/screens/CFundRaisingWnd.h"
#include "game/campaign/CHeadquartersMessageData.h"
#include "game/screens/CHeadquartersWnd.h"
#include "game/screens/CInterviewWnd.h"
#include "game/screens/CMainMenu.h"
#include "game/screens/CNewsWnd.h"
#include "game/screens/CPoliticalCapitalWnd.h"
#include "game/screens/InterestGroupWnd.h"

#define NO_WINDOW(Class, Find, Close) \
    void Class::Close() {} \
    Class* Find() { return nullptr; }
#ifndef BX_ELECTION_NIGHT_LINKED
NO_WINDOW(CInterviewWnd, FindInterviewWnd, Hide)
#endif
#ifndef BX_ACTION_DIALOGS_LINKED   // a test of the action dialogs links the real ones
NO_WINDOW(CCreateAdWnd, FindCreateAdWnd, Hide)
#endif
#ifndef BX_ACTION_DIALOGS_LINKED
NO_WINDOW(CCampaignWnd, FindCampaignWnd, Close)
#endif
#ifndef BX_ACTION_DIALOGS_LINKED
NO_WINDOW(CFundRaisingWnd, FindFundRaisingWnd, Close)
#endif
#ifndef BX_ACTION_DIALOGS_LINKED
NO_WINDOW(CHeadquartersWnd, FindHeadquartersWnd, Close)
#endif
#ifndef BX_ACTION_DIALOGS_LINKED
NO_WINDOW(CBuildHeadquartersWnd, FindBuildHeadquartersWnd, Close)
#endif
NO_WINDOW(CPoliticalCapitalWnd, FindPoliticalCapitalWnd, Hide)
NO_WINDOW(CSpecialInterestWnd, FindSpecialInterestWnd, Hide)
NO_WINDOW(CMainMenu, FindMainMenu, Hide)
#ifndef BX_END_OF_CAMPAIGN_LINKED   // a test of the end-of-campaign screens links the real ones
NO_WINDOW(CEndGameSummaryWnd, FindEndGameSummaryWnd, Hide)
NO_WINDOW(CExitPollWnd, FindExitPollWnd, Hide)
#endif
#ifndef BX_ELECTION_NIGHT_LINKED   // a test of the election night windows links the real ones
NO_WINDOW(CElectionResultsWnd, FindElectionResultsWnd, Hide)
#endif
NO_WINDOW(CNewsWnd, FindNewsWnd, Hide)
NO_WINDOW(CCandidateSetupWnd, FindCandidateSetupWnd, Hide)
CHeadquartersMessageData::CHeadquartersMessageData() : playerIndex(-1), stateIndex(-1) {}
CHeadquartersMessageData::~CHeadquartersMessageData() = default;
