// The program's popup path asks a window whether it is ready before anything made its controls:
// its first Initialize loads the layout and makes them, unless a caller made any already.
#pragma once

#include <cstdint>

#include "engine/ui/classEditFieldWin.h"

// False while the layout is not in yet (the window initialises on a later ask).
inline bool MakeLayoutControlsOnce(classEditFieldWin& window, int32_t controlCount)
{
    if (!window.HasRecords()) window.LoadLayout();
    if (!window.HasRecords()) return false;
    bool made = false;
    for (int32_t i = 0; i < controlCount && !made; ++i) made = window.GetControl(i) != nullptr;
    if (!made) window.CreateControls();
    return true;
}
