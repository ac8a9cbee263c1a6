// Where the player's candidates live: the candidate creator, the content model and the setup
// screens all ask the shell.
#include "game/shell/CBXShell.h"

const char* CBXShell::GetCandidatesFolder() { return m_candidatesFolder.c_str(); }
