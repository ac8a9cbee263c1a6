// The debug log ("debug.err" in the user folder): message, error and assertion lines from any
// thread, each appended under one lock with its own open and close; debugger and console echo.
#pragma once

#include "engine/foundation/BxChar.h"
#include "platform/win32/WinTypes.h"

#include <iosfwd>

#if defined(__GNUC__)
#define BX_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define BX_PRINTF_FORMAT(f, a)
#endif

// Every function exists in an 8-bit and a 16-bit form. The 8-bit formats are printf formats
// (pass the C type each conversion names: %ld a long, %lu an unsigned long). The 16-bit formats
// give conversions their Windows wide meaning: %s a char16_t text, %S an 8-bit text, %c a
// char16_t, %C an 8-bit char; both forms write the same UTF-8 bytes to the same file.
// Nothing is written until SetDebugLogPath enabled the log (assertion lines excepted).

// "DebugMessage:  " + text + line break.
void DebugMessage(const char* format, ...) BX_PRINTF_FORMAT(1, 2);
void DebugMessage(const char16_t* format, ...);
// "DebugError:  " + text + line break.
void DebugError(const char* format, ...) BX_PRINTF_FORMAT(1, 2);
void DebugError(const char16_t* format, ...);
// Text + line break.
void RawDebugMessage(const char* format, ...) BX_PRINTF_FORMAT(1, 2);
void RawDebugMessage(const char16_t* format, ...);
// Text only: the next line continues it.
void RawDebugString(const char* format, ...) BX_PRINTF_FORMAT(1, 2);
void RawDebugString(const char16_t* format, ...);
// The text to the debugger output, and "Debug Message:  %s\n" to the file.
void EchoDebugMessage(const char* format, ...) BX_PRINTF_FORMAT(1, 2);
void EchoDebugMessage(const char16_t* format, ...);

// Assertion and run-mark lines: written whether or not the log is enabled, to the current path
// (at first "debug.err" in the current folder). File names are of the build's width.
void _AssertMsg(const BXCHAR* file, unsigned long line);
void _RunMark(const BXCHAR* file, unsigned long line);

#define BX_ASSERT(cond) do { if (!(cond)) _AssertMsg(BXTEXT(__FILE__), __LINE__); } while (0)
#define BX_RUNMARK() _RunMark(BXTEXT(__FILE__), __LINE__)

// Sets the log path (a bare name is placed in the current folder) and enables the log; null
// disables it again; a non-null empty path enables a log whose file never opens.
void SetDebugLogPath(const char* path);
void SetDebugLogPath(const char16_t* path);
const char* GetDebugLogPath();          // 8-bit (UTF-8) path
const char16_t* GetDebugLogPathW();     // 16-bit copy
bool IsDebugLogEnabled();

// Formatted text and a line break to the debugger output only (and to the console while the
// console echo is on). In the library's build it is silent while the log is not enabled.
void ConsoleDebugMessage(const char* format, ...) BX_PRINTF_FORMAT(1, 2);
void ConsoleDebugMessage(const char16_t* format, ...);
// "[MM-DD-YYYY hh:mm:ss mmm] " + text + line break to the debugger output (and console echo).
void TimeStampedDebugMessage(const char* format, ...) BX_PRINTF_FORMAT(1, 2);
void TimeStampedDebugMessage(const char16_t* format, ...);
// "[MM-DD-YYYY hh:mm:ss mmm] " + text + line break appended to the log file (library's writer).
void TimeStampedLogLine(const char* format, ...) BX_PRINTF_FORMAT(1, 2);
void TimeStampedLogLine(const char16_t* format, ...);
// Reports the calling thread's last Windows error through ConsoleDebugMessage; true when none.
bool LogLastError();

// Console echo of ConsoleDebugMessage and TimeStampedDebugMessage to the standard output.
void SetConsoleDebugEcho(bool on);
bool IsConsoleDebugEcho();
// Redirects the standard output (std::cout) into a file of the console's own (appending);
// null or empty gives the standard output its own buffer back. False when the file won't open.
bool SetConsoleStreamFile(const char* path);
// Sends the console echo to this stream instead of the standard output (null: the standard
// output again). The stream must stay alive until it is detached; each line is flushed.
void SetConsoleEchoStream(std::ostream* stream);

// The formatted time stamp "[%02ld-%02ld-%04ld %02ld:%02ld:%02ld %03ld] " of the local time now.
std::string FormatLogTimeStamp();
