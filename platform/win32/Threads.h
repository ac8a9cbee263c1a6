// Threads: creation with an exit code, start suspended and resume, sleeping, identifiers.
// Linux has no thread suspension: a thread created suspended does not enter its procedure
// until ResumeThread, and SuspendThread of a running thread fails with (DWORD)-1; pausing a
// running thread is cooperative (the engine's CThread protocol). TerminateThread is not offered.
#pragma once

#include "platform/win32/WinTypes.h"
#include "platform/win32/Handles.h"

#define STILL_ACTIVE 259L
#define CREATE_SUSPENDED 0x00000004
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

// Starts a thread running start(parameter). The handle is signalled when the procedure has
// returned; its return value becomes the exit code (STILL_ACTIVE until then). With
// CREATE_SUSPENDED the procedure starts at the ResumeThread that brings the count to 0.
// A stack size of 0 takes the default. *threadId (when given) receives the thread's id.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);

// The run-time library's form: the procedure returns unsigned; the handle comes back as an
// integer (0 on failure), to be closed with CloseHandle.
uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* argument,
                         unsigned initFlags, unsigned* threadId);

// Suspend counts: ResumeThread returns the previous count (0 for a running thread) and starts
// a thread created suspended when the count reaches 0. SuspendThread raises the count of a
// thread that has not started yet; on a running or ended thread it fails with (DWORD)-1
// (ERROR_NOT_SUPPORTED), because Linux threads cannot be stopped from outside.
DWORD ResumeThread(HANDLE thread);
DWORD SuspendThread(HANDLE thread);

// STILL_ACTIVE while the thread has not returned (created suspended included).
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

// Ids are the kernel's thread ids: unique among live threads, never 0.
DWORD GetCurrentThreadId();
DWORD GetThreadId(HANDLE thread);
DWORD GetCurrentProcessId();

// Priorities are recorded and reported back, but do not change scheduling.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);

// Sleep(0) yields the processor; Sleep(INFINITE) never returns.
void Sleep(DWORD milliseconds);
BOOL SwitchToThread();
