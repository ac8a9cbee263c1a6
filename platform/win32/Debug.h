// Debugger output, message boxes and error texts. OutputDebugStringA/W write to standard
// error when the environment has BX_DEBUG_OUTPUT=1 (there is no debugger to receive them);
// message boxes go to standard error until the window layer installs its handler.
#pragma once

#include <cstdarg>

#include "platform/win32/WinTypes.h"

void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);
BOOL IsDebuggerPresent();               // true when a tracer is attached (/proc/self/status)
void DebugBreak();                      // raises SIGTRAP

#define MB_OK 0x00000000
#define MB_OKCANCEL 0x00000001
#define MB_ABORTRETRYIGNORE 0x00000002
#define MB_YESNOCANCEL 0x00000003
#define MB_YESNO 0x00000004
#define MB_RETRYCANCEL 0x00000005
#define MB_ICONHAND 0x00000010
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020
#define MB_ICONEXCLAMATION 0x00000030
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000
#define MB_DEFBUTTON2 0x00000100
#define MB_DEFBUTTON3 0x00000200
#define MB_APPLMODAL 0x00000000
#define MB_SYSTEMMODAL 0x00001000
#define MB_TASKMODAL 0x00002000
#define MB_SETFOREGROUND 0x00010000
#define MB_TOPMOST 0x00040000
#define MB_TYPEMASK 0x0000000F
#define MB_ICONMASK 0x000000F0

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Shows a box and returns the button chosen. Without a window system (or a handler) the
// caption and text go to standard error and the default button's answer comes back
// (MB_DEFBUTTON1/2/3 of the button set: OK, OK/Cancel, Abort/Retry/Ignore, ...).
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// The window layer installs the real box here (null restores standard error). Texts are UTF-8.
using MessageBoxHandler = int (*)(HWND owner, const char* text, const char* caption, UINT type);
void SetMessageBoxHandler(MessageBoxHandler handler);

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF

#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01
#define MAKELANGID(primary, sub) ((static_cast<WORD>(sub) << 10) | static_cast<WORD>(primary))

// FROM_SYSTEM: the text of a Windows error number of this layer (ending in "\r\n", as
// Windows' texts do). FROM_STRING: the given text with its inserts %1..%99 (each optionally
// "%n!fmt!" with a printf conversion) taken from `arguments` (a va_list*, or with
// ARGUMENT_ARRAY an array of pointer-sized values), unless IGNORE_INSERTS; "%%" gives '%',
// "%n" a line break. ALLOCATE_BUFFER: *(char**)buffer receives a LocalAlloc'd text (free it
// with LocalFree). Returns the characters stored without the terminator; 0 on failure
// (ERROR_NOT_FOUND for a number without a text, ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER).
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                     va_list* arguments);
// UTF-16 form, for FROM_SYSTEM texts only (with ALLOCATE_BUFFER, IGNORE_INSERTS, MAX_WIDTH_MASK);
// other sources give 0 with ERROR_INVALID_PARAMETER. size and the result count characters.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size,
                     va_list* arguments);
