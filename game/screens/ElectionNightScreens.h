// The windows of television interviews and election night: their makers are declared with the
// other screens' (game/shell/GameScreens.h); each registers the popup kind it opens with the
// game's popup manager as it is made.
#pragma once

class CBXPopupManager;
class CElectionResultsWnd;
class CInterviewWnd;

// Registers the election results window for popup kind 37 (its payload's mode picks the night
// or the strategy view).
void RegisterElectionResults(CBXPopupManager* popups, CElectionResultsWnd* window);
// Registers the interview window for popup kind 24 (its payload names the viewer and the forum
// slot; the window opens only when the forum has a question for it).
void RegisterInterview(CBXPopupManager* popups, CInterviewWnd* window);
