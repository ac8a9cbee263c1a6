// What the shell's input needs of the window toolkit's root window (defined beside the shell's
// windows in CBasicGameShellWindows.cpp; tests of the shell alone link their own).
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

// The toolkit's router on the root window: the capturing window, else the modal window, else
// the window under the cursor, bubbling up; the consuming window's result or 0.
LRESULT RouteRootInput(uint32_t eventWord, uint32_t first, uint32_t second);
// A window message of the game (0x400 to 0x7FFF) to the root window: its code is the message,
// and both parameters arrive whole (they may carry pointers of this process).
LRESULT RouteRootWindowMessage(uint32_t message, WPARAM first, LPARAM second);
// Whether the root window exists and is ready for key events.
bool IsRootWindowReady();
// Delivers an event straight to the root window's callback; 0 when it has none.
LRESULT DeliverToRootCallback(uint32_t eventWord, uint32_t first, uint32_t second);

// The root window's first child: a full-size opaque picture frame under every screen, so that
// where no screen draws the frame shows it rather than what an earlier frame left there. It takes
// no input and stays shown when the game's windows are hidden.
constexpr const char* kSplashWindowName = "SplashScreen";
