// The windows through which the player looks things up during a campaign (the television
// popup, the why window, the state and candidate details, the assets window): their makers are
// declared with the other screens' (game/shell/GameScreens.h); each registers the popup kind it
// opens with the game's popup manager as it is made.
#pragma once

class CBXPopupManager;
class CAssetInfoWnd;
class CCandidateDetailsWnd;
class CStateDetailsWnd;
class CTVShowPopupWnd;

// Registers the television popup for its kind with the manager (null: nothing).
void RegisterTVShowPopup(CBXPopupManager* popups, CTVShowPopupWnd* window);
// Registers the state details window for popup kind 38 (its payload names state and viewer).
void RegisterStateDetails(CBXPopupManager* popups, CStateDetailsWnd* window);
// Registers the assets window for popup kind 36 (its payload names the side shown).
void RegisterAssetInfo(CBXPopupManager* popups, CAssetInfoWnd* window);
// Registers the candidate details for popup kind 28 (a request without payload names the tab).
void RegisterCandidateDetails(CBXPopupManager* popups, CCandidateDetailsWnd* window);
