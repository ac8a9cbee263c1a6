// The front end's and online play's window stand-ins, beside the real message box, title menu
// and candidate set-up screen.
#define BX_REAL_MESSAGE_BOX
#define BX_REAL_CANDIDATE_SETUP
#include "tests/game/shell/WindowStandIns.cpp"
