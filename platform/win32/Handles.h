// Kernel-object handles: every HANDLE of this layer (threads, events, mutexes, semaphores,
// files, find handles) is a reference to a shared object; the object goes when its last
// reference does (a running thread keeps its own).
#pragma once

#include "platform/win32/WinTypes.h"

#define DUPLICATE_CLOSE_SOURCE 0x00000001
#define DUPLICATE_SAME_ACCESS 0x00000002

// Drops one reference. FALSE with ERROR_INVALID_HANDLE for a value that is not an open handle.
BOOL CloseHandle(HANDLE object);

// Pseudo-handles, as Windows has them: valid only in the calling thread/process.
HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();

// Makes a second handle to the same object (source and target process must be the current
// process). The pseudo-handle of the current thread becomes a real handle to it.
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target,
                     DWORD desiredAccess, BOOL inheritHandle, DWORD options);
