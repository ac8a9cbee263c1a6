// The candidate set-up screen at game initialisation and shut-down: made once under the root
// window and opened by its popup kinds (2 ladder candidate, 11 the payload's mode, 14 print shop).
#pragma once

#include <cstdint>

class CBXPopupManager;
class MWin;
class classEditFieldWin;
struct PopupRequest;

// Makes the screen when the start-up has not, and registers it for its kinds. A second call
// changes nothing.
void InstallCandidateSetupScreens(MWin* root, CBXPopupManager* popups);
void RemoveCandidateSetupScreens();
// What a request of the screen's kinds does before the screen shows: kind 2 mode 4, kind 11 the
// payload's mode (0 without one), kind 14 mode 5; the layout is loaded first. 1 to show.
int32_t PrepareCandidateSetupRequest(const PopupRequest& request, classEditFieldWin& window);
// What the game room's show (popup kind 6) does first: both candidate blocks checked, then the
// running mates cleared. Nothing without the screen.
void CheckCandidatesForGameRoom();
