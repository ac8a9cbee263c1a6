// The message box's payload: the text, title, buttons and icon of the question, the window that
// gets the answer and the two numbers the asker chose, carried by the popup request that opens
// the box.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/CMessageData.h"
#include "platform/win32/WinTypes.h"

class MWin;

class CMessageBoxData : public CMessageData {
public:
    // The text (from a string table) the box shows.
    void SetMessage(const char* text) { message = text ? text : ""; }
    // The title above the text.
    void SetTitle(const char* text) { text2 = text ? text : ""; }
    const std::string& GetTitle() const { return text2; }
    // Which second button shows (non-zero: Yes and No, zero: OK and Cancel); a non-zero variant
    // also gives the box two buttons, zero leaves the button set as it was.
    void SetSecondButtonVariant(int32_t variant)
    {
        secondButtonVariant = variant;
        if (variant != 0) options[0] = 2;
    }
    // 1: one button, 2: two buttons; anything else leaves the box's buttons as they are.
    void SetButtonSet(int32_t set) { options[0] = set; }
    int32_t GetButtonSet() const { return options[0]; }

    MWin* ownerWindow = nullptr;   // gets the answer (null: the box's parent)
    uint16_t ownerId = 0;          // its window id, to find it again when the answer comes
    int32_t icon = -1;             // -1: none
    int32_t first = 0;             // handed back with the answer
    int32_t second = 0;
    HWND owner = nullptr;          // the platform window of an asker outside the window tree (unused by the box)
    uint32_t word = 0;             // the command word of the answer
    void* pointer = nullptr;       // the owner's own data, not owned
};
