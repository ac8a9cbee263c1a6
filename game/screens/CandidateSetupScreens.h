// The candidate set-up screen at game initialisation and shut-down: made once under the root
// window and opened by its popup kinds (2 ladder candidate, 11 the payload's mode, 14 print shop).
#pragma once

class CBXPopupManager;
class MWin;

// Makes the screen when the start-up has not, and registers it for its kinds. A second call
// changes nothing.
void InstallCandidateSetupScreens(MWin* root, CBXPopupManager* popups);
void RemoveCandidateSetupScreens();
// What the game room's show (popup kind 6) does first: both candidate blocks checked, then the
// running mates cleared. Nothing without the screen.
void CheckCandidatesForGameRoom();
