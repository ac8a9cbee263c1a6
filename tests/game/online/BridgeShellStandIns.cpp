// The shell's common data folder for the bridge's tests (the model's stand-ins answer the other
// folders).
#include "game/shell/CBasicGameShell.h"

const char* CBasicGameShell::GetCommonAppDataFolder() { return nullptr; }

