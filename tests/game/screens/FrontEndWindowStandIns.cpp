// The front end's and online play's window stand-ins, beside the real message box.
#define BX_REAL_MESSAGE_BOX
#include "tests/game/shell/WindowStandIns.cpp"
