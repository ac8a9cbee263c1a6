// The action dialogs the main screen opens (the ad dialog first): their makers are declared with
// the other screens' (game/shell/GameScreens.h); each registers the popup kind it opens with the
// game's popup manager as it is made.
#pragma once

class CBXPopupManager;
class CBuildHeadquartersWnd;
class CCampaignWnd;
class CCreateAdWnd;
class CFundRaisingWnd;
class CHeadquartersWnd;

// Registers the ad dialog for popup kind 25 (its payload names the local player).
void RegisterCreateAd(CBXPopupManager* popups, CCreateAdWnd* window);
// Registers the speech dialog for popup kind 26 (its payload names the local player).
void RegisterCampaign(CBXPopupManager* popups, CCampaignWnd* window);
// Registers the fund-raising dialog for popup kind 27 (its payload names the local player).
void RegisterFundRaising(CBXPopupManager* popups, CFundRaisingWnd* window);
// Registers the build dialog for popup kind 29 (its headquarters payload names the local player).
void RegisterBuildHeadquarters(CBXPopupManager* popups, CBuildHeadquartersWnd* window);
// Registers the headquarters dialog for popup kind 30 (its headquarters payload names the player).
void RegisterHeadquarters(CBXPopupManager* popups, CHeadquartersWnd* window);
