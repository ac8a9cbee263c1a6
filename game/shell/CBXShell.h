// The game's shell: the per-user candidate folders that the candidate file list uses.
#pragma once

#include <cstdint>

#include "game/shell/CBasicGameShell.h"

class CBXShell : public CBasicGameShell {
public:
    // The user folder followed by "\Candidates" (created by the shell's constructor).
    const char* GetCandidatesFolder();
    // The "MapIconOnlyMode" display setting: non-zero while the map shows its icons as flat
    // pictures without three-dimensional objects.
    int32_t GetMapIconOnlyMode();
};

// The global shell as the game's shell; null when there is none.
CBXShell* GetBXShell();

// Hides every top-level window under the shell's root window.
void HideAllGameWindows();
