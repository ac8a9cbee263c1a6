// The ladder campaign's windows at game initialisation and shut-down: the ladder panel (made at
// start, taken into the candidate set-up's left sheet when that screen builds its children) and
// the ladder campaign screen (popup kind 3).
#pragma once

class CBXPopupManager;
class MWin;

// Makes the windows the start-up has not made, fills the candidate set-up's ladder hooks and
// registers kind 3. A second call changes nothing.
void InstallLadderScreens(MWin* root, CBXPopupManager* popups);
void RemoveLadderScreens();
