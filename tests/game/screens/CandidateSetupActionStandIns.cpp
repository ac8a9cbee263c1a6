// The action windows' stand-ins, beside the real title menu and candidate set-up screen.
#define BX_REAL_MAIN_MENU
#define BX_REAL_CANDIDATE_SETUP
#include "tests/game/campaign/ActionModeWindowStandIns.cpp"
