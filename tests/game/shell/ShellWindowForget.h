// Lets a test that made the shell's main window itself close it first: the shell then no longer
// holds the window or its device context when it is torn down.
#pragma once

#include "game/shell/CBasicGameShell.h"
#include "platform/win32/Windows.h"

class ShellTestAccess {
public:
    static void Forget(CBasicGameShell& shell)
    {
        ReleaseDC(shell.m_mainWindow, shell.m_deviceContext);
        shell.m_deviceContext = nullptr;
        shell.m_mainWindow = nullptr;
    }
};
