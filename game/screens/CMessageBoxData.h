// The message box's payload: the message, its buttons and the box's owner, carried by the popup
// request that opens the box. The box that reads it comes with the front end.
#pragma once

#include <cstdint>

#include "engine/ui/CMessageData.h"
#include "platform/win32/WinTypes.h"

class CMessageBoxData : public CMessageData {
public:
    // The text (from a string table) the box shows.
    void SetMessage(const char* text) { message = text ? text : ""; }
    // Which second button shows; a non-zero variant also gives the box two buttons, zero leaves
    // the button mode as it was.
    void SetSecondButtonVariant(int32_t variant)
    {
        secondButtonVariant = variant;
        if (variant != 0) options[0] = 2;
    }

    HWND owner = nullptr;        // the window that gets the answer (null: the main window)
    uint32_t word = 0;           // the command word of the answer
    void* pointer = nullptr;     // the owner's own data, not owned
};
