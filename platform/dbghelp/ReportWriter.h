// The crash report's text, written with async-signal-safe calls only, and read back.
#pragma once

#include "platform/dbghelp/DbgHelp.h"

#include <cstdint>
#include <ucontext.h>
#include <signal.h>

namespace dbghelp {

struct CrashFacts {
    int signal;              // 0 when not from a signal
    int signalCode;          // si_code
    DWORD exceptionCode;
    uintptr_t faultAddress;  // si_addr, or the exception address
    uintptr_t pc;            // instruction pointer (0 when unknown)
    uintptr_t sp;            // stack pointer (0 when unknown)
};

// Safe in a signal handler.
void FillFactsFromSignal(int sig, const siginfo_t* info, const ucontext_t* context, CrashFacts& facts);
void FillFactsFromPointers(const EXCEPTION_POINTERS* pointers, CrashFacts& facts);
void WriteReport(int fd, const char* title, const CrashFacts& facts, const ucontext_t* context);

} // namespace dbghelp
