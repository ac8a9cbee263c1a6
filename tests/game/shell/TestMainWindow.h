// A small hidden main window for tests whose controller posts game messages to it: the class is
// registered under the name (once; a second registration is harmless) with the test's procedure.
#pragma once

#include "platform/win32/WinUser.h"

namespace bxtest {

inline HWND CreateTestMainWindow(const char* className, WNDPROC procedure)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = procedure;
    wc.lpszClassName = className;
    RegisterClassExA(&wc);
    return CreateWindowExA(0, className, "", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace bxtest
