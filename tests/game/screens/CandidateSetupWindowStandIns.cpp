// The front end's and online play's window stand-ins, beside the real message box, title menu,
// candidate set-up screen and its ladder panel.
#define BX_REAL_MESSAGE_BOX
#define BX_REAL_CANDIDATE_SETUP
#define BX_REAL_LADDER_SETUP
#include "tests/game/shell/WindowStandIns.cpp"
