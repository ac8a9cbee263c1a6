// Modules: the program's own path and shared libraries loaded by name (dlopen).
#pragma once

#include "platform/win32/WinTypes.h"

// The executable's path (module null) or a loaded library's. When the buffer is too small
// the path is cut and terminated, size comes back and the error is ERROR_INSUFFICIENT_BUFFER,
// as Windows does; otherwise the characters copied without the terminator.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
// Null name: the program itself. Otherwise a library already loaded, or null.
HMODULE GetModuleHandleA(LPCSTR moduleName);
// Loads a shared library: the name is resolved as a path when it contains a separator,
// otherwise searched as dlopen does; a Windows name "X.dll" also tries "libX.so" and "X.so".
// ERROR_MOD_NOT_FOUND on failure.
HMODULE LoadLibraryA(LPCSTR fileName);
BOOL FreeLibrary(HMODULE module);
// ERROR_PROC_NOT_FOUND on failure.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
