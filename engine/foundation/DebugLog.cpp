// The debug log: one file, one lock, each line appended with its own open and close.
#include "engine/foundation/DebugLog.h"

#include "engine/foundation/DualString.h"
#include "engine/foundation/MutexSem.h"
#include "engine/foundation/PathUtils.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/WideFormat.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Errors.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Time.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

struct LogState {
    MutexSem lock;
    DualString path{"debug.err"};
    std::atomic<bool> enabled{false};
    std::atomic<bool> consoleEcho{false};
    std::ofstream consoleFile;
    std::streambuf* savedCout = nullptr;
    std::atomic<bool> redirected{false};
    std::ostream* echoStream = nullptr;   // not owned; guarded by lock
};

// Never destroyed: pools and threads log from global destructors at exit.
LogState& State()
{
    static LogState* state = new LogState();
    return *state;
}

// Gives the standard output its own buffer back at exit.
struct ConsoleRestorer {
    ~ConsoleRestorer()
    {
        if (State().redirected.load()) SetConsoleStreamFile(nullptr);
    }
} g_consoleRestorer;

// Appends prefix + body + suffix under the log lock; nothing when the file does not open.
void AppendToFile(const char* prefix, const std::string& body, const char* suffix)
{
    LogState& s = State();
    MutexSemGuard guard(s.lock);
    if (s.path.IsEmpty()) return;
    FILE* f = bx_fopen(s.path.GetNarrow(), "at");
    if (!f) return;
    std::fputs(prefix, f);
    std::fwrite(body.data(), 1, body.size(), f);
    std::fputs(suffix, f);
    std::fclose(f);
}

void EchoToConsole(const std::string& text)
{
    LogState& s = State();
    if (!s.consoleEcho.load()) return;
    std::ostream& out = s.echoStream ? *s.echoStream : std::cout;
    out << text << '\n';
    out.flush();
}

void Debugger(const std::string& text)
{
    OutputDebugStringA(text.c_str());
}

// Both widths format to the same UTF-8 text; only the meaning of the conversions differs.
std::string FormatText(const char* format, va_list args)
{
    std::string out;
    FormatNarrowToString(out, format, args);
    return out;
}

std::string FormatText(const char16_t* format, va_list args)
{
    std::string out;
    FormatWideToUtf8(out, format, args);
    return out;
}

// The path every formatted entry point of either width shares: nothing for a null format or,
// when gated, while the log is off; otherwise the formatted text goes to write.
template <typename CharT, typename Write>
void WriteFormatted(bool gated, const CharT* format, va_list args, Write write)
{
    if (!format || (gated && !State().enabled.load())) return;
    write(FormatText(format, args));
}

// The text with a prefix and a suffix appended to the log file.
auto ToFile(const char* prefix, const char* suffix)
{
    return [prefix, suffix](const std::string& text) { AppendToFile(prefix, text, suffix); };
}

void EchoCore(const std::string& text, bool sendEmpty)
{
    LogState& s = State();
    MutexSemGuard guard(s.lock);
    if (!text.empty() || sendEmpty) {
        Debugger(text);
        Debugger("\n");
    }
    AppendToFile("Debug Message:  ", text, "\n");
}

void ConsoleCore(const std::string& text)
{
    LogState& s = State();
    MutexSemGuard guard(s.lock);
    if (text.empty()) return;
    Debugger(text);
    Debugger("\n");
    EchoToConsole(text);
}

void TimeStampedCore(const std::string& text)
{
    LogState& s = State();
    MutexSemGuard guard(s.lock);
    const std::string stamp = FormatLogTimeStamp();
    Debugger(stamp);
    if (!text.empty()) {
        Debugger(text);
        Debugger("\n");
    }
    EchoToConsole(stamp + text);
}

void AppendStampedLine(const std::string& text)
{
    AppendToFile(FormatLogTimeStamp().c_str(), text, "\n");
}

void MarkLine(const char* what, const std::string& file, unsigned long line)
{
    char tail[64];
    std::snprintf(tail, sizeof tail, " at line %lu.\n", line);
    // Written whether or not the log is enabled, to the path as it stands.
    AppendToFile(what, file, tail);
}

}  // namespace

// The variadic arguments of the calling entry point (whose last named parameter is format)
// handed to WriteFormatted.
#define BX_LOG_FORMATTED(gated, write)                 \
    do {                                               \
        va_list args;                                  \
        va_start(args, format);                        \
        WriteFormatted(gated, format, args, write);    \
        va_end(args);                                  \
    } while (0)

void DebugMessage(const char* format, ...) { BX_LOG_FORMATTED(true, ToFile("DebugMessage:  ", "\n")); }
void DebugMessage(const char16_t* format, ...) { BX_LOG_FORMATTED(true, ToFile("DebugMessage:  ", "\n")); }
void DebugError(const char* format, ...) { BX_LOG_FORMATTED(true, ToFile("DebugError:  ", "\n")); }
void DebugError(const char16_t* format, ...) { BX_LOG_FORMATTED(true, ToFile("DebugError:  ", "\n")); }
void RawDebugMessage(const char* format, ...) { BX_LOG_FORMATTED(true, ToFile("", "\n")); }
void RawDebugMessage(const char16_t* format, ...) { BX_LOG_FORMATTED(true, ToFile("", "\n")); }
void RawDebugString(const char* format, ...) { BX_LOG_FORMATTED(true, ToFile("", "")); }
void RawDebugString(const char16_t* format, ...) { BX_LOG_FORMATTED(true, ToFile("", "")); }

// The 8-bit form sends nothing to the debugger for an empty text; the 16-bit form sends the line
// break all the same.
void EchoDebugMessage(const char* format, ...)
{
    BX_LOG_FORMATTED(true, [](const std::string& text) { EchoCore(text, false); });
}

void EchoDebugMessage(const char16_t* format, ...)
{
    BX_LOG_FORMATTED(true, [](const std::string& text) { EchoCore(text, true); });
}

void _AssertMsg(const BXCHAR* file, unsigned long line)
{
    MarkLine("ASSERT ERROR in file ", ToUtf8(file), line);
}

void _RunMark(const BXCHAR* file, unsigned long line)
{
    MarkLine("Run mark in file ", ToUtf8(file), line);
}

void SetDebugLogPath(const char* path)
{
    std::string full;
    if (path && *path) MakeFullPath(path, full);
    LogState& s = State();
    MutexSemGuard guard(s.lock);
    s.path.Assign(full);
    s.enabled.store(path != nullptr);
}

void SetDebugLogPath(const char16_t* path)
{
    if (!path) {
        SetDebugLogPath(static_cast<const char*>(nullptr));
        return;
    }
    const std::string narrow = ToUtf8(path);
    SetDebugLogPath(narrow.c_str());
}

const char* GetDebugLogPath()
{
    return State().path.GetNarrow();
}

const char16_t* GetDebugLogPathW()
{
    return State().path.GetWide();
}

bool IsDebugLogEnabled()
{
    return State().enabled.load();
}

// Only the library's build keeps the console lines back while the log is off.
void ConsoleDebugMessage(const char* format, ...) { BX_LOG_FORMATTED(BX_WIDE != 0, ConsoleCore); }
void ConsoleDebugMessage(const char16_t* format, ...) { BX_LOG_FORMATTED(BX_WIDE != 0, ConsoleCore); }
void TimeStampedDebugMessage(const char* format, ...) { BX_LOG_FORMATTED(true, TimeStampedCore); }
void TimeStampedDebugMessage(const char16_t* format, ...) { BX_LOG_FORMATTED(true, TimeStampedCore); }

void TimeStampedLogLine(const char* format, ...) { BX_LOG_FORMATTED(true, AppendStampedLine); }
void TimeStampedLogLine(const char16_t* format, ...) { BX_LOG_FORMATTED(true, AppendStampedLine); }

bool LogLastError()
{
    const DWORD code = ::GetLastError();
    if (code == 0) return true;
    char text[512] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                   text, sizeof text, nullptr);
    if (n > 0) {
        std::string message(text, n < sizeof text ? n : sizeof text - 1);
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
        ConsoleDebugMessage("GetLastError returned error (%lu): %s", static_cast<unsigned long>(code), message.c_str());
    } else {
        ConsoleDebugMessage("GetLastError returned error %lu", static_cast<unsigned long>(code));
    }
    return false;
}

void SetConsoleDebugEcho(bool on)
{
    State().consoleEcho.store(on);
}

bool IsConsoleDebugEcho()
{
    return State().consoleEcho.load();
}

bool SetConsoleStreamFile(const char* path)
{
    LogState& s = State();
    MutexSemGuard guard(s.lock);
    if (s.savedCout) {
        std::cout.flush();
        std::cout.rdbuf(s.savedCout);
        s.savedCout = nullptr;
        s.redirected.store(false);
    }
    if (s.consoleFile.is_open()) s.consoleFile.close();
    if (!path || !*path) return true;
    s.consoleFile.open(bx::path::Resolve(path), std::ios::out | std::ios::app);
    if (!s.consoleFile.is_open()) return false;
    s.savedCout = std::cout.rdbuf(s.consoleFile.rdbuf());
    s.redirected.store(true);
    return true;
}

void SetConsoleEchoStream(std::ostream* stream)
{
    LogState& s = State();
    MutexSemGuard guard(s.lock);
    s.echoStream = stream;
}

std::string FormatLogTimeStamp()
{
    SYSTEMTIME t{};
    GetLocalTime(&t);
    char stamp[100];
    std::snprintf(stamp, sizeof stamp, "[%02ld-%02ld-%04ld %02ld:%02ld:%02ld %03ld] ", static_cast<long>(t.wMonth),
                  static_cast<long>(t.wDay), static_cast<long>(t.wYear), static_cast<long>(t.wHour),
                  static_cast<long>(t.wMinute), static_cast<long>(t.wSecond), static_cast<long>(t.wMilliseconds));
    return stamp;
}
