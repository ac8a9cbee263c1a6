// The mouse cursor of the main window: the system's pointer or the one the draw manager draws.
// The options screen switches between them while the game runs.
#include "game/shell/CBasicGameShell.h"

#include "platform/win32/Windows.h"

void CBasicGameShell::SetWindowCursor(HCURSOR cursor)
{
    m_currentCursor = cursor;
    SetCursor(cursor);
}

void CBasicGameShell::SetDrawOwnCursor(int on)
{
    // Linux has no Direct3D debug run time, so the drawn cursor is always allowed.
    m_drawOwnCursor = on;
    if (!on) SetWindowCursor(m_arrowCursor);
}
