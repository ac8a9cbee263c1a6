// The video player (the window toolkit's movie window) is not part of the program yet: its
// sound is never set up, and movie folders have no index to go to. Its work deletes this file.
#include "game/shell/ShellVideo.h"

bool SetUpVideoSound(HDIGDRIVER) { return false; }
void RegisterVideoFolder(const char*) {}
void ShutdownVideoSound() {}
