// Crash dumps: the exception records callers see, and the crash report written from a
// fatal-signal handler into a file opened in advance (Linux has no minidump writer; the report
// is a small text with the exception, module, registers, backtrace and loaded objects).
#pragma once

#include "platform/win32/WinTypes.h"

// Exception codes a fatal signal maps to.
#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_PRIV_INSTRUCTION 0xC0000096u
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008Eu
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_FLT_OVERFLOW 0xC0000091u
#define EXCEPTION_DATATYPE_MISALIGNMENT 0x80000002u
#define EXCEPTION_BREAKPOINT 0x80000003u
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDu
#define STATUS_FATAL_APP_EXIT 0x40000015u   // abort()

#define EXCEPTION_MAXIMUM_PARAMETERS 15

struct EXCEPTION_RECORD {
    DWORD ExceptionCode;
    DWORD ExceptionFlags;
    EXCEPTION_RECORD* ExceptionRecord;
    PVOID ExceptionAddress;
    DWORD NumberParameters;
    ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};
using PEXCEPTION_RECORD = EXCEPTION_RECORD*;

// The machine state at the fault: here the signal's ucontext_t.
struct CONTEXT;
using PCONTEXT = CONTEXT*;

struct EXCEPTION_POINTERS {
    PEXCEPTION_RECORD ExceptionRecord;
    PCONTEXT ContextRecord;
};
using PEXCEPTION_POINTERS = EXCEPTION_POINTERS*;

enum MINIDUMP_TYPE : DWORD {
    MiniDumpNormal = 0x00000000,
    MiniDumpWithDataSegs = 0x00000001,
};

// The Windows name of an exception code ("EXCEPTION_ACCESS_VIOLATION"), "UNKNOWN_EXCEPTION" else.
const char* DbgExceptionName(DWORD code);

// Arms the fatal-signal handler (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS),
// with an alternate stack for the arming thread. The report file is created now, empty, with
// mode 0600; on a fatal signal the handler writes the report into it, copies the log file (when
// one is named) to logCopyPath, and the process then dies of the signal as it would have.
// title is the first line of the report (the application's name and version). false when the
// report file cannot be created. Arming again replaces the earlier files.
bool DbgArmCrashReport(const char* reportPath, const char* title, const char* logPath, const char* logCopyPath);
// Restores the earlier signal handlers and closes the report file (left on disk).
void DbgDisarmCrashReport();

// Writes a report of the calling thread now, outside any signal handler: the exception of
// pointers (may be null) and the same sections as the crash handler. TRUE on success.
BOOL DbgWriteReport(const char* reportPath, const char* title, const EXCEPTION_POINTERS* pointers);

// Creates a folder and its missing parents; the folders created get mode 0700, and the last one
// is set to 0700 when it already existed and belongs to us. TRUE when it exists afterwards.
BOOL DbgCreatePrivateFolder(const char* path);

// What a report says of the crash, read back at the next start.
struct DbgReportSummary {
    DWORD exceptionCode;       // 0 when the report names none
    int signal;                // 0 when none
    long long timeUtcMs;       // milliseconds since 1970 (UTC) when it was written
    char module[260];          // the file of the faulting instruction; empty when unknown
    unsigned long long moduleOffset;   // the instruction's offset in that file
};
// Reads the summary lines of a report file; false when the file is missing, empty or not a
// report.
bool DbgReadReportSummary(const char* reportPath, DbgReportSummary& summary);
