// The shell's folders and settings of the content stand-ins, beside the renderer's own resource
// manager (the drawing test loads real textures).
#define BX_REAL_RESOURCE_MANAGER
#include "tests/game/content/ContentStandIns.cpp"
