// The map display window (declared here for the campaign's callers; the window itself is built
// with the map display).
#pragma once

#include <cstdint>

class CCandidateConfig;
class ISceneNode;

class CMapDisplay {
public:
    // Makes the state the selected one (-1: none), with or without the selection sound.
    void SelectState(int32_t state, bool sound);

    // Game objects.
    // A figure for the object kind built from a copy of the appearance, whose material slots A
    // and B (-1: none) take the kind's party colour; one reference for the caller, null without
    // an appearance or on failure.
    ISceneNode* CreateGameObjectGraphic(int32_t kind, CCandidateConfig* config, int32_t slotA, int32_t slotB);
};

// The map display when it exists, else null.
CMapDisplay* FindMapDisplay();
