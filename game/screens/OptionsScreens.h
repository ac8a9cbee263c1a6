// The options screen and the save and load screen at game initialisation and shut-down: made
// once under the root window and opened by their popup kinds (7 and 10).
#pragma once

class CBXPopupManager;
class MWin;

// Registers the two screens the start-up made (making any it has not) for their kinds; a second
// call changes nothing.
void InstallOptionsScreens(MWin* root, CBXPopupManager* popups);
// Takes the windows from their kinds (before the popup manager and the root window go).
void RemoveOptionsScreens();
