// The campaign's action-mode window stand-ins, beside the real title menu.
#define BX_REAL_MAIN_MENU
#include "tests/game/campaign/ActionModeWindowStandIns.cpp"
