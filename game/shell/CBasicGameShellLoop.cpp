// The main loop's message handling: a bounded number of messages each pass, so that a flood of
// input never starves the frame.
#include "game/shell/CBasicGameShell.h"

#include "platform/win32/Windows.h"

int CBasicGameShell::PumpMessagePass(bool* quit)
{
    if (quit) *quit = false;
    MSG msg{};
    int handled = 0;
    for (int budget = kMessagesPerPass;;) {
        --budget;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) || budget == 0) break;
        if (GetMessageA(&msg, nullptr, 0, 0) == 0) {
            if (quit) *quit = true;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        ++handled;
    }
    return handled;
}
