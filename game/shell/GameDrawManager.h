// What the shell asks of the game's draw manager. The draw manager's own classes will define
// these; until then "DrawManagerStandIn.cpp" runs a plain CDrawManager whose frame only clears
// the back buffer and presents it.
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

// Creates the game's draw manager for the window, sets up its device and makes it the global
// one; negative on failure. `windowed` and `multisample` come back as the device was made.
HRESULT CreateGameDrawManager(HWND window, int32_t width, int32_t height, int32_t* windowed, int32_t* multisample,
                              int32_t threaded, int32_t softwareVertexProcessing, int32_t adapter);
// Draws and presents one frame with the global draw manager (the frame's device loss is
// recorded on the draw manager).
HRESULT RenderGameFrame();
// Validates a lost device and resets it; 0 once the device is back.
HRESULT ResetGameDevice();
// Moves the drawn cursor to the shell's mouse position; advances its animation.
void MoveDrawnCursor();
void AdvanceDrawnCursor(float seconds);
