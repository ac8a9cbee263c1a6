// The in-game screens' part of game initialisation and shut-down: the layout types they add,
// the windows the popup kinds open, and the campaign's presenter.
#pragma once

class CBXPopupManager;
class MWin;

// Registers the ticker's layout type, makes the activist announcement under the root window and
// registers it for its popup kind, and installs the screens' campaign presenter. Once; a second
// call changes nothing.
void InstallInGameScreens(MWin* root, CBXPopupManager* popups);
// Undoes it (before the popup manager and the root window go).
void RemoveInGameScreens();
