// The high scores, credits, tutorial browser and help pad at game initialisation and shut-down.
#pragma once

#include <cstdint>

class CBXPopupManager;
class MWin;

// Makes each of the four windows the start-up has not made (hidden; the tutorial browser loads
// its layout the first time it is opened) and registers them for their popup kinds (8 credits,
// 9 high scores, 12 tutorials, 23 help pad). A second call changes nothing.
void InstallExtrasScreens(MWin* root, CBXPopupManager* popups);
void RemoveExtrasScreens();
// The game flow's tip for the help pad (-1: none).
void ShowHelpPadTip(int32_t kind);
