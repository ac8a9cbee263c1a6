// Debugger output, message boxes on standard error (until the window layer installs its box),
// the debugger checks, and FormatMessageA.
#include "platform/win32/Debug.h"
#include "platform/win32/UserState.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/CodePage.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Memory.h"

namespace {

// Serves Windows-style debugger, message box and error text calls on a system with POSIX signals
// and /proc. The 16-bit message calls lean on the 8-bit ones: MessageBoxW converts and calls
// MessageBoxA, and FormatMessageW widens the block that FormatMessageA allocates. A box goes first
// to the handler stored here, then to the display box, and last to standard error with a default
// answer. Messages are built whole in a string before delivery, so a failure leaves no partial
// text with the caller. The handler pointer is atomic, so one thread may set it while another
// opens a box.
std::atomic<MessageBoxHandler> g_messageBoxHandler{nullptr};

// Output is off when the variable is unset, empty or exactly "0"; other values, even "00", turn it
// on. The environment is read on each call, so nothing is cached.
bool DebugOutputWanted()
{
    const char* value = std::getenv("BX_DEBUG_OUTPUT");
    return value && value[0] && std::strcmp(value, "0") != 0;
}

// Picks the answer for a box that nobody can click: the low bits of type choose the row, bits 8
// and 9 the column. MB_YESNO with MB_DEFBUTTON2 is 0x104, so row 4, column 1 gives IDNO.
int DefaultButton(UINT type)
{
    // Rows follow the numeric MB_ values, so their order matters. Sets with fewer than three
    // buttons repeat the last one, which keeps each column valid.
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},                 // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},         // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},       // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},            // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},                // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL},      // MB_RETRYCANCEL
    };
    UINT set = type & MB_TYPEMASK;
    // Button sets beyond the table fall back to MB_OK, which keeps the index in range.
    if (set > 5) set = 0;
    UINT which = (type >> 8) & 0x3;
    // Two bits can hold 3 but there are three columns; a fourth default button counts as the
    // first.
    if (which > 2) which = 0;
    return buttons[set][which];
}

// Returns a static text that must not be freed, or null for an unlisted code, which FormatMessageA
// turns into ERROR_NOT_FOUND. Keep the texts ASCII, because FormatMessageW widens them byte by
// byte, and without a line break, because FormatMessageA appends it.
const char* ErrorText(DWORD code)
{
    switch (code) {
    case ERROR_SUCCESS: return "The operation completed successfully.";
    case ERROR_INVALID_FUNCTION: return "Incorrect function.";
    case ERROR_FILE_NOT_FOUND: return "The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND: return "The system cannot find the path specified.";
    case ERROR_TOO_MANY_OPEN_FILES: return "The system cannot open the file.";
    case ERROR_ACCESS_DENIED: return "Access is denied.";
    case ERROR_INVALID_HANDLE: return "The handle is invalid.";
    case ERROR_NOT_ENOUGH_MEMORY: return "Not enough memory resources are available to process this command.";
    case ERROR_INVALID_DATA: return "The data is invalid.";
    case ERROR_OUTOFMEMORY: return "Not enough memory resources are available to complete this operation.";
    case ERROR_NO_MORE_FILES: return "There are no more files.";
    case ERROR_WRITE_PROTECT: return "The media is write protected.";
    case ERROR_GEN_FAILURE: return "A device attached to the system is not functioning.";
    case ERROR_SHARING_VIOLATION: return "The process cannot access the file because it is being used by another process.";
    case ERROR_LOCK_VIOLATION: return "The process cannot access the file because another process has locked a portion of the file.";
    case ERROR_HANDLE_EOF: return "Reached the end of the file.";
    case ERROR_NOT_SUPPORTED: return "The request is not supported.";
    case ERROR_FILE_EXISTS: return "The file exists.";
    case ERROR_INVALID_PARAMETER: return "The parameter is incorrect.";
    case ERROR_BROKEN_PIPE: return "The pipe has been ended.";
    case ERROR_DISK_FULL: return "There is not enough space on the disk.";
    case ERROR_CALL_NOT_IMPLEMENTED: return "This function is not supported on this system.";
    case ERROR_INSUFFICIENT_BUFFER: return "The data area passed to a system call is too small.";
    case ERROR_INVALID_NAME: return "The filename, directory name, or volume label syntax is incorrect.";
    case ERROR_MOD_NOT_FOUND: return "The specified module could not be found.";
    case ERROR_PROC_NOT_FOUND: return "The specified procedure could not be found.";
    case ERROR_NEGATIVE_SEEK: return "An attempt was made to move the file pointer before the beginning of the file.";
    case ERROR_DIR_NOT_EMPTY: return "The directory is not empty.";
    case ERROR_BUSY: return "The requested resource is in use.";
    case ERROR_ALREADY_EXISTS: return "Cannot create a file when that file already exists.";
    case ERROR_FILENAME_EXCED_RANGE: return "The filename or extension is too long.";
    case ERROR_MORE_DATA: return "More data is available.";
    case ERROR_NO_MORE_ITEMS: return "No more data is available.";
    case ERROR_DIRECTORY: return "The directory name is invalid.";
    case ERROR_NOT_OWNER: return "Attempt to release mutex not owned by caller.";
    case ERROR_TOO_MANY_POSTS: return "Too many posts were made to a semaphore.";
    case ERROR_OPERATION_ABORTED: return "The I/O operation has been aborted because of either a thread exit or an application request.";
    case ERROR_NOACCESS: return "Invalid access to memory location.";
    case ERROR_INVALID_FLAGS: return "Invalid flags.";
    case ERROR_NO_UNICODE_TRANSLATION: return "No mapping for the Unicode character exists in the target multi-byte code page.";
    case ERROR_NOT_FOUND: return "Element not found.";
    case ERROR_CANCELLED: return "The operation was canceled by the user.";
    case ERROR_INVALID_WINDOW_HANDLE: return "Invalid window handle.";
    case ERROR_CLASS_ALREADY_EXISTS: return "Class already exists.";
    case ERROR_TIMEOUT: return "This operation returned because the timeout period expired.";
    case ERROR_NOT_CONNECTED: return "This network connection does not exist.";
    case ERROR_SEM_TIMEOUT: return "The semaphore timeout period has expired.";
    case ERROR_NOT_SAME_DEVICE: return "The system cannot move the file to a different disk drive.";
    default: return nullptr;
    }
}

// Expands %1..%99 (with optional !printf-conversion!), %%, %n, %0 (end, no line break) and a
// few escapes, as Windows' message formatter does.
bool ExpandInserts(const char* source, bool ignoreInserts, bool argumentArray, va_list* arguments, std::string& out)
{
    for (const char* p = source; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        char next = p[1];
        // A lone '%' at the very end is dropped; this test also keeps the later steps from moving
        // past the terminator.
        if (next == 0) break;
        // Only the '%' is copied here; the next character passes through the loop as plain text,
        // so "%1" and "%n" stay as written and the arguments are never read.
        if (ignoreInserts) {
            out += '%';
            continue;
        }
        if (next == '0') return true;                 // %0: stop here, no line break
        if (next == 'n') { out += "\r\n"; ++p; continue; }
        if (next == '%' || next == '.' || next == '!' || next == ' ') { out += next; ++p; continue; }
        if (next == 't') { out += '\t'; ++p; continue; }
        if (next == 'r') { out += '\r'; ++p; continue; }
        // Other characters after '%' lose the percent sign: "%q" becomes "q".
        if (next < '1' || next > '9') { out += next; ++p; continue; }
        int index = next - '0';
        ++p;
        // At most two digits belong to the number: "%12" is insert 12, while "%123" is insert 12
        // followed by the text "3". p stays on the last character used, since the loop steps past
        // it.
        if (p[1] >= '0' && p[1] <= '9') {
            index = index * 10 + (p[1] - '0');
            ++p;
        }
        // A bare "%1" therefore acts like "%1!s!".
        std::string conversion = "%s";
        if (p[1] == '!') {
            // For "%1!04x!" p is on the '1', the text between the marks is "04x" and the
            // conversion becomes "%04x". A missing closing mark fails the whole expansion.
            const char* end = std::strchr(p + 2, '!');
            if (!end) return false;
            conversion = "%" + std::string(p + 2, end);
            p = end;
        }
        // Checked only once an insert is met, so a text without inserts works with null arguments.
        if (!arguments) return false;
        // Inserts are taken in order of their numbers from the argument array; from a
        // va_list only in the order they appear (the usual use: %1 %2 ...).
        uintptr_t value;
        if (argumentArray) {
            // With the array flag the pointer really refers to pointer-sized values; inserts count
            // from 1, so %1 reads element 0.
            value = reinterpret_cast<const uintptr_t*>(arguments)[index - 1];
        } else {
            value = va_arg(*arguments, uintptr_t);
        }
        // One insert adds at most 511 characters; snprintf cuts longer ones.
        char buffer[512];
        // The conversion holds at least the '%', so back() is valid; an empty "%1!!" ends in '%'
        // and is refused below.
        char spec = conversion.back();
        if (spec == 's') {
            std::snprintf(buffer, sizeof buffer, conversion.c_str(), reinterpret_cast<const char*>(value));
        } else if (spec == 'd' || spec == 'i' || spec == 'u' || spec == 'x' || spec == 'X' || spec == 'c' || spec == 'o') {
            std::string wide = conversion;
            if (wide.find('l') == std::string::npos && wide.find('I') == std::string::npos) {
                // Only the low 32 bits are passed, matching a conversion without a length prefix;
                // "%d" shows 0xFFFFFFFF as -1.
                std::snprintf(buffer, sizeof buffer, wide.c_str(), static_cast<unsigned>(value));
            } else {
                // "%lu"/"%ld" mean 32-bit values on Windows; "I64" marks 64-bit ones.
                std::string fixed;
                bool is64 = wide.find("I64") != std::string::npos;
                // Rebuilds the conversion without Windows' length marks: "%lu" becomes "%u",
                // because long may be 64 bits wide here. "%08I64x" is first cut to "%08x".
                for (size_t i = 0; i < wide.size(); ++i) {
                    if (wide.compare(i, 3, "I64") == 0) { i += 2; continue; }
                    if (wide[i] == 'l') continue;
                    fixed += wide[i];
                }
                if (is64) {
                    // Puts the length just before the conversion letter, so "%08x" becomes
                    // "%08llx".
                    fixed.insert(fixed.size() - 1, "ll");
                    std::snprintf(buffer, sizeof buffer, fixed.c_str(), static_cast<unsigned long long>(value));
                } else {
                    std::snprintf(buffer, sizeof buffer, fixed.c_str(), static_cast<unsigned>(value));
                }
            }
        } else if (spec == 'p') {
            // Width and flags given for a pointer are ignored.
            std::snprintf(buffer, sizeof buffer, "%p", reinterpret_cast<void*>(value));
        } else {
            // Unknown conversions are refused, because passing them to snprintf could read an
            // argument of the wrong type.
            return false;
        }
        out += buffer;
    }
    return true;
}

} // namespace

// Writes the text as given, adding no line break; null is ignored.
void OutputDebugStringA(LPCSTR text)
{
    if (!text || !DebugOutputWanted()) return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void OutputDebugStringW(LPCWSTR text)
{
    if (!text || !DebugOutputWanted()) return;
    std::fputs(Utf16ToUtf8(text).c_str(), stderr);
    std::fflush(stderr);
}

// Reads the kernel's TracerPid entry, which is nonzero while another process traces this one. The
// file is read anew on each call, so a debugger attached later is noticed; if it cannot be opened
// the answer is FALSE.
BOOL IsDebuggerPresent()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return FALSE;
    char line[256];
    BOOL traced = FALSE;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            // The label is 10 characters long, and atoi skips the tab that follows it.
            traced = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return traced;
}

void DebugBreak()
{
    // Without a debugger or a handler for SIGTRAP, the signal's default action ends the process.
    std::raise(SIGTRAP);
}

// Replaces the earlier handler; null brings back the fallbacks in MessageBoxA.
void SetMessageBoxHandler(MessageBoxHandler handler)
{
    g_messageBoxHandler.store(handler);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    // The pointer is loaded once and then called, so a change by another thread between test and
    // call cannot make it null. Handlers receive "" and "Error" in place of null texts.
    if (MessageBoxHandler handler = g_messageBoxHandler.load()) return handler(owner, text ? text : "", caption ? caption : "Error", type);
    int answer = 0;
    if (bx::win32::ShowDisplayMessageBox(owner, text ? text : "", caption ? caption : "Error", type, &answer)) return answer;
    std::fprintf(stderr, "[%s] %s\n", caption ? caption : "Error", text ? text : "");
    std::fflush(stderr);
    return DefaultButton(type);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    // The converted strings live until MessageBoxA returns, so a handler must copy a text it wants
    // to keep.
    std::string narrowText = Utf16ToUtf8(text);
    std::string narrowCaption = caption ? Utf16ToUtf8(caption) : std::string("Error");
    return MessageBoxA(owner, narrowText.c_str(), narrowCaption.c_str(), type);
}

// Returns the length without the terminator, or 0 on failure. FROM_STRING is tested first and wins
// when FROM_SYSTEM is set as well; inserts are expanded only for caller strings, and the language
// is ignored.
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD, LPSTR buffer, DWORD size, va_list* arguments)
{
    std::string text;
    if (flags & FORMAT_MESSAGE_FROM_STRING) {
        if (!source) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (!ExpandInserts(static_cast<const char*>(source), (flags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0,
                           (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) != 0, arguments, text)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
    } else if (flags & FORMAT_MESSAGE_FROM_SYSTEM) {
        const char* known = ErrorText(messageId);
        if (!known) {
            SetLastError(ERROR_NOT_FOUND);
            return 0;
        }
        // The line break counts in the length: "Access is denied." has 17 characters, so 19 is
        // returned and a caller's buffer needs 20.
        text = std::string(known) + "\r\n";
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        if (!buffer) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // When allocating, size is a minimum, not a limit.
        size_t bytes = std::max<size_t>(text.size() + 1, size);
        auto* block = static_cast<char*>(LocalAlloc(LMEM_ZEROINIT, bytes));
        if (!block) return 0;
        // In this mode buffer is really the address of a char pointer, which receives the block;
        // the caller then owns it and frees it with LocalFree.
        std::memcpy(block, text.c_str(), text.size() + 1);
        *reinterpret_cast<char**>(buffer) = block;
        return static_cast<DWORD>(text.size());
    }
    // The terminator must fit too. A buffer that is too small is left untouched rather than given
    // a cut text.
    if (!buffer || text.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size, va_list*)
{
    // Only system messages are served in 16-bit form; caller strings and module tables are refused
    // even when FROM_SYSTEM is also set.
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    char* narrow = nullptr;
    // Letting FormatMessageA allocate avoids guessing a length. The flags are built afresh, so the
    // caller's own buffer mode has no effect on this inner call, and its error code is left for
    // the caller.
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                       messageId, languageId, reinterpret_cast<LPSTR>(&narrow), 0, nullptr) == 0)
        return 0;
    std::u16string text;
    for (const char* p = narrow; *p; ++p)
        text += static_cast<char16_t>(static_cast<unsigned char>(*p));   // the system texts are ASCII
    // Freed before the delivery steps, so none of the returns below can leak it.
    LocalFree(narrow);
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        if (!buffer) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Here size counts 16-bit units, not bytes: a 19-unit text needs 20 units, or 40 bytes.
        size_t units = std::max<size_t>(text.size() + 1, size);
        auto* block = static_cast<char16_t*>(LocalAlloc(LMEM_ZEROINIT, units * sizeof(char16_t)));
        if (!block) return 0;
        std::memcpy(block, text.c_str(), (text.size() + 1) * sizeof(char16_t));
        *reinterpret_cast<char16_t**>(buffer) = block;
        return static_cast<DWORD>(text.size());
    }
    if (!buffer || text.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return static_cast<DWORD>(text.size());
}
