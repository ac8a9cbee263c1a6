// The process's command line as one text: the program and its arguments separated by spaces,
// an argument holding a space or nothing in double quotes.
#pragma once

#include "platform/win32/WinTypes.h"

// Read once, on first use; valid for the life of the process.
LPCSTR GetCommandLineA();
LPCWSTR GetCommandLineW();
