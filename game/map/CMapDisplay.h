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
    // A game-object node of the model for the object kind in its owner's party colour; one
    // reference for the caller, null on failure.
    ISceneNode* CreateGameObjectNode(int32_t kind, const char* modelName);

    // Process-wide settings the shell sets from the preferences (the display reads them when
    // it is made): the state outlines, the icon scale factor, and the camera's snap-back and
    // zoom-to-cursor switches.
    static void SetDrawOutlines(int32_t on);
    static void SetIconScaleFactor(float factor);
    static void SetSnapBackWhenRotating(int32_t on);
    static void SetZoomToCursor(int32_t on);
};

// The map display when it exists, else null.
CMapDisplay* FindMapDisplay();
