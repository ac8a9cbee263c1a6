// What the general windows need of the program's one tool-tip window: its text tables (one
// table per layout, keyed by control name), the switch that enables tool tips, and the window
// that shows a text beside a control.
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

class StringTableManager;

class IToolTipPresenter {
public:
    virtual ~IToolTipPresenter() = default;
    // Shows the text at a screen point, at most maxWidth wide; 0 when it was not shown.
    virtual int32_t ShowToolTip(const char* text, int32_t x, int32_t y, int32_t maxWidth) = 0;
    // Moves the shown tool tip beside the control's screen rectangle, within the screen.
    virtual void PlaceToolTipNear(const RECT& control, int32_t screenWidth, int32_t screenHeight) = 0;
};

// None of them is owned here; each is null (or 1 for the switch) until the shell sets it.
void SetToolTipTables(const StringTableManager* tables);
const StringTableManager* GetToolTipTables();
void SetToolTipPresenter(IToolTipPresenter* presenter);
IToolTipPresenter* GetToolTipPresenter();
void SetToolTipsEnabled(int32_t on);
int32_t AreToolTipsEnabled();
