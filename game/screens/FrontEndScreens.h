// The front end's part of game initialisation and shut-down: the title menu, world setup,
// loading screen and message box, made once under the root window and opened by their kinds.
#pragma once

class CBXPopupManager;
class MWin;

// Makes each front-end window the start-up has not made (hidden until its kind is shown) and
// registers it for its popup kind. A second call changes nothing.
void InstallFrontEndScreens(MWin* root, CBXPopupManager* popups);
// Takes the windows from their kinds (before the popup manager and the root window go; the
// windows themselves go with the root window's tree).
void RemoveFrontEndScreens();
