// The game's shell: the per-user candidate folders that the candidate file list uses.
#pragma once

#include "game/shell/CBasicGameShell.h"

class CBXShell : public CBasicGameShell {
public:
    // The user folder followed by "\Candidates" (created by the shell's constructor).
    const char* GetCandidatesFolder();
};

// The global shell as the game's shell; null when there is none.
CBXShell* GetBXShell();
