// What the window toolkit reads of the program that hosts it (the game shell implements it):
// engine code never reaches into the game to ask.
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

class IWindowHost {
public:
    virtual ~IWindowHost() = default;
    // The mouse position in client coordinates.
    virtual POINT GetMousePosition() = 0;
    // The wheel delta (a multiple of 120, signed) of the wheel message being delivered.
    virtual int16_t GetWheelDelta() = 0;
    // The modifier word of the last mouse message (Ctrl 0x4000, Shift 0x8000).
    virtual uint16_t GetModifierWord() = 0;
    virtual int32_t GetScreenWidth() = 0;
    virtual int32_t GetScreenHeight() = 0;
    // Posts a window message (WM_USER and up) to the program's main window.
    virtual void PostToMainWindow(uint32_t message, WPARAM first, LPARAM second) = 0;
};
