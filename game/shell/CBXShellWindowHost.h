// What the window toolkit reads of the shell (mouse, wheel, modifiers, screen size, the main
// window), and the toolkit's start and end with the game: host, key maps, the root window and
// its text sprite, and the draw tree of the windows in each frame.
#pragma once

#include "engine/ui/IWindowHost.h"

class CDrawManagerNode;

class CBXShellWindowHost : public IWindowHost {
public:
    POINT GetMousePosition() override;
    int16_t GetWheelDelta() override;
    uint16_t GetModifierWord() override;
    int32_t GetScreenWidth() override;
    int32_t GetScreenHeight() override;
    void PostToMainWindow(uint32_t message, WPARAM first, LPARAM second) override;
};

// Registers the host and a key-map manager and makes the root window (the screen's size, with
// its draw root) when there is none. Once; a second call does nothing.
void StartWindowToolkit();
// Deletes every pending and remaining window (deletion delay 0), the root window it made, the
// key-map manager, and unregisters the host.
void StopWindowToolkit();
// The game's event rules on the root window (after StartWindowToolkit), and their removal.
void InstallRootWindowEvents();
void RemoveRootWindowEvents();
// The windows' draw tree under the frame's root draw node (nothing without a root window).
void AttachWindowDrawTree(CDrawManagerNode* root);
