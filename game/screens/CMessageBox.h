// The shared message box (declared here for the game controller; the box itself is built with the
// screens).
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

class CMessageBox {
public:
    // Button sets.
    static constexpr uint32_t kOk = 0;
    static constexpr uint32_t kYesNo = 4;
    // Queues the box right behind the front popup and returns at once; the answer of a box with
    // buttons arrives as the window command `command` (Yes) to the owner or the main window.
    static void QueueMessage(HWND owner, const char* text, const char* caption, uint32_t buttons, uint32_t command,
                             uint32_t value1, uint32_t value2);
};
