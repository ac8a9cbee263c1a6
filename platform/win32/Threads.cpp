// Threads: creation (optionally suspended), exit codes, ids, sleeping, and the bookkeeping
// that abandons the mutexes a thread still owns when it ends.
#include "platform/win32/Threads.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <functional>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/win32/Errors.h"
#include "platform/win32/KernelObject.h"
#include "platform/win32/Synch.h"

namespace bx::win32 {

namespace {

// Pseudo-handles: fixed values that functions here compare against directly. The thread value
// means whichever thread uses it, so the same value names a different thread in each caller.
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

// The object behind a thread handle, shared by the running thread and the handles to it. Once it
// is shared, its changing fields are read and written under SyncLock(), which is also the lock
// that gate waits with.
class ThreadObject : public Waitable {
public:
    ThreadObject() : Waitable(ObjectKind::Thread) {}
    // ended is set once and never cleared, so a finished thread stays signalled. The argument
    // plays no part here.
    bool isSignalled(DWORD) const override { return ended; }

    // 0 until the new thread has stored its own id; StartThread waits for that change.
    DWORD tid = 0;
    bool ended = false;
    DWORD exitCode = static_cast<DWORD>(STILL_ACTIVE);
    int suspendCount = 0;      // > 0 only before the procedure has started
    bool started = false;      // the procedure was entered (or the thread was not ours)
    int priority = THREAD_PRIORITY_NORMAL;
    std::condition_variable gate;   // the new thread waits here while suspended
    // Swapped out when the thread starts, so an open handle does not keep the captured data alive
    // after the run.
    std::function<DWORD()> procedure;
};

// What a thread knows about itself: its object (created lazily for threads this layer did
// not start) and the mutexes it owns.
struct ThreadSelf {
    std::shared_ptr<ThreadObject> object;
    std::vector<std::weak_ptr<MutexObject>> ownedMutexes;   // owning does not keep a mutex alive
};

// Declared ahead because the reaper's destructor needs it.
void FinishThread(ThreadSelf& self, DWORD exitCode);

// The state lives on the heap behind a trivially destructible pointer, because the main
// thread's thread-locals are destroyed before global destructors run, and those destructors
// (pools reporting leaks to the log, for one) still take mutexes. A worker thread's state is
// freed when it ends; the main thread's is kept until the process is gone.
thread_local ThreadSelf* t_selfState = nullptr;
// Cached kernel id; 0 can stand for "not asked yet" because no thread has that id.
thread_local DWORD t_threadId = 0;

// Its thread-local destructor is the hook that runs at thread exit. It covers threads that did not
// come through ThreadMain, and those that leave it early, for example by pthread_exit.
struct ThreadSelfReaper {
    ~ThreadSelfReaper()
    {
        ThreadSelf* self = t_selfState;
        if (!self) return;
        // After a normal ThreadMain the object is already reset, so this second call cannot
        // replace the real exit code with 0. It still abandons mutexes noted since then.
        FinishThread(*self, 0);
        // On Linux the main thread's id equals the process id, so the state is deleted for worker
        // threads only.
        if (static_cast<pid_t>(syscall(SYS_gettid)) != getpid()) {
            t_selfState = nullptr;
            delete self;
        }
    }
};
thread_local ThreadSelfReaper t_selfReaper;

// Returns the calling thread's own state, created at first use. No lock guards the creation, since
// no other thread can reach the pointer.
ThreadSelf& Self()
{
    if (!t_selfState) {
        t_selfState = new ThreadSelf;
        (void)&t_selfReaper;   // odr-use: registers the reaper for this thread
    }
    return *t_selfState;
}

DWORD KernelThreadId()
{
    if (t_threadId == 0) t_threadId = static_cast<DWORD>(syscall(SYS_gettid));
    return t_threadId;
}

// Ends a thread's bookkeeping: abandons the mutexes it still owns, then publishes the exit code
// and signals the object. Both happen under one hold of the lock, so whoever sees the thread ended
// under that lock also finds its mutexes abandoned.
void FinishThread(ThreadSelf& self, DWORD exitCode)
{
    std::vector<std::shared_ptr<MutexObject>> owned;   // released after the lock
    {
        std::lock_guard<std::mutex> lock(SyncLock());
        for (auto& weak : self.ownedMutexes) {
            auto mutex = weak.lock();
            if (!mutex) continue;
            owned.push_back(mutex);
            // A listed mutex is touched only if this thread is still its owner, so a mutex held by
            // another thread keeps its state.
            if (mutex->owner == KernelThreadId()) {
                mutex->owner = 0;
                mutex->recursion = 0;
                mutex->abandoned = true;
                mutex->notifyWaiters();
            }
        }
        self.ownedMutexes.clear();
        // The ended test keeps the first exit code. The code is stored before waiters are
        // notified, so a woken waiter can read it.
        if (self.object && !self.object->ended) {
            self.object->exitCode = exitCode;
            self.object->ended = true;
            self.object->notifyWaiters();
        }
    }
    self.object.reset();
}

// Gives a thread not started by StartThread, such as the main thread, an object on first request.
// It is marked started at once, and its suspend count stays 0.
std::shared_ptr<ThreadObject> CurrentThreadObject()
{
    if (!Self().object) {
        auto object = std::make_shared<ThreadObject>();
        object->tid = KernelThreadId();
        object->started = true;
        Self().object = object;
    }
    return Self().object;
}

void* ThreadMain(void* argument)
{
    // The thread's reference to its own object: dropped when it ends.
    std::shared_ptr<ThreadObject> self(*static_cast<std::shared_ptr<ThreadObject>*>(argument));
    // The heap copy only carried the reference across pthread_create; from here the local copy
    // keeps the object alive.
    delete static_cast<std::shared_ptr<ThreadObject>*>(argument);
    Self().object = self;
    std::function<DWORD()> procedure;
    {
        std::unique_lock<std::mutex> lock(SyncLock());
        self->tid = KernelThreadId();
        // notify_all, because gate serves two conditions: the creator waits for tid, this thread
        // for a suspend count of 0. The id is published before the second wait, so creating a
        // suspended thread does not block its creator until ResumeThread.
        self->gate.notify_all();   // the creator waits for the id
        self->gate.wait(lock, [&] { return self->suspendCount == 0; });
        self->started = true;
        // Moves the procedure out so that it runs, and is destroyed, without the lock held.
        procedure.swap(self->procedure);
    }
    DWORD exitCode = procedure();
    FinishThread(Self(), exitCode);
    return nullptr;
}

// Common path of CreateThread and _beginthreadex. It returns only once the new thread has reported
// its id, so the id is valid even for a suspended thread.
HANDLE StartThread(size_t stackSize, std::function<DWORD()> procedure, bool suspended, DWORD* threadId)
{
    auto object = std::make_shared<ThreadObject>();
    object->procedure = std::move(procedure);
    object->suspendCount = suspended ? 1 : 0;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Detached, since nothing joins these threads; their end is observed through the ThreadObject
    // instead.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stackSize > 0) {
        size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // Raises small requests to the system minimum plus 64 KiB, then rounds up to whole pages.
        // With 4096-byte pages, a size of 100000 that is above the minimum becomes 25 pages,
        // 102400 bytes.
        size_t size = std::max<size_t>(stackSize, PTHREAD_STACK_MIN + 64 * 1024);
        size = (size + page - 1) / page * page;
        pthread_attr_setstacksize(&attributes, size);
    }
    auto* argument = new std::shared_ptr<ThreadObject>(object);
    pthread_t thread;
    int error = pthread_create(&thread, &attributes, ThreadMain, argument);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        // ThreadMain never ran, so the argument is still owned here.
        delete argument;
        SetLastError(error == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : Win32ErrorFromErrno(error));
        return nullptr;
    }
    {
        std::unique_lock<std::mutex> lock(SyncLock());
        object->gate.wait(lock, [&] { return object->tid != 0; });
        if (threadId) *threadId = object->tid;
    }
    SetLastError(ERROR_SUCCESS);
    return AddHandle(object);
}

// Turns a handle into its thread object, resolving the pseudo-handle first. On failure it returns
// null with the last error set, so callers need only return their own failure value.
std::shared_ptr<ThreadObject> LookupThread(HANDLE handle)
{
    if (handle == kCurrentThread) return CurrentThreadObject();
    auto object = LookupHandleAs<ThreadObject>(handle, ObjectKind::Thread);
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

} // namespace

// Works on the calling thread's own list, so it must be called on the thread that obtained the
// mutex.
void NoteMutexOwned(const std::shared_ptr<MutexObject>& mutex)
{
    Self().ownedMutexes.push_back(mutex);
}

// Removes each entry of the mutex at once, so it belongs at the final release. If a recursive hold
// remained, FinishThread would no longer find the mutex to abandon it.
void NoteMutexReleased(const MutexObject* mutex)
{
    auto& owned = Self().ownedMutexes;
    // Drops the entry of this mutex and of any mutex that no longer exists.
    owned.erase(std::remove_if(owned.begin(), owned.end(),
                               [&](const auto& m) {
                                   auto alive = m.lock();
                                   return !alive || alive.get() == mutex;
                               }),
                owned.end());
}

} // namespace bx::win32

using namespace bx::win32;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return StartThread(stackSize, [start, parameter] { return start(parameter); },
                       (creationFlags & CREATE_SUSPENDED) != 0, threadId);
}

// Reports failure through errno as well: EINVAL for a missing procedure, EAGAIN for any failed
// start.
uintptr_t _beginthreadex(void*, unsigned stackSize, unsigned (*start)(void*), void* argument, unsigned initFlags,
                         unsigned* threadId)
{
    if (!start) {
        errno = EINVAL;
        return 0;
    }
    DWORD id = 0;
    HANDLE handle = StartThread(stackSize, [start, argument] { return static_cast<DWORD>(start(argument)); },
                                (initFlags & CREATE_SUSPENDED) != 0, &id);
    if (!handle) {
        errno = EAGAIN;
        return 0;
    }
    if (threadId) *threadId = id;
    return reinterpret_cast<uintptr_t>(handle);
}

// Created suspended (count 1) and suspended once more (2), a thread needs two calls: the first
// returns 2, the second returns 1 and opens the gate. At 0 the count is left alone.
DWORD ResumeThread(HANDLE handle)
{
    auto thread = LookupThread(handle);
    if (!thread) return static_cast<DWORD>(-1);
    std::lock_guard<std::mutex> lock(SyncLock());
    int previous = thread->suspendCount;
    if (previous > 0 && --thread->suspendCount == 0) thread->gate.notify_all();
    return static_cast<DWORD>(previous);
}

DWORD SuspendThread(HANDLE handle)
{
    auto thread = LookupThread(handle);
    if (!thread) return static_cast<DWORD>(-1);
    std::lock_guard<std::mutex> lock(SyncLock());
    // Only a count above 0 can be raised. Once it has reached 0 it stays there, so a resumed
    // thread cannot be held back again, even if it has not yet left the gate.
    if (thread->suspendCount > 0) return static_cast<DWORD>(thread->suspendCount++);
    // Running (or ended): Linux cannot stop a thread from outside.
    SetLastError(ERROR_NOT_SUPPORTED);
    return static_cast<DWORD>(-1);
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode)
{
    auto thread = LookupThread(handle);
    if (!thread) return FALSE;
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(SyncLock());
    *exitCode = thread->ended ? thread->exitCode : static_cast<DWORD>(STILL_ACTIVE);
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    return KernelThreadId();
}

DWORD GetThreadId(HANDLE handle)
{
    auto thread = LookupThread(handle);
    if (!thread) return 0;
    std::lock_guard<std::mutex> lock(SyncLock());
    return thread->tid;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

BOOL SetThreadPriority(HANDLE handle, int priority)
{
    auto thread = LookupThread(handle);
    if (!thread) return FALSE;
    std::lock_guard<std::mutex> lock(SyncLock());
    thread->priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE handle)
{
    auto thread = LookupThread(handle);
    if (!thread) return THREAD_PRIORITY_ERROR_RETURN;
    std::lock_guard<std::mutex> lock(SyncLock());
    return thread->priority;
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    if (milliseconds == INFINITE) {
        // pause returns after a signal handler has run, hence the loop.
        for (;;) pause();
    }
    // Sleep(1500) becomes 1 second and 500000000 nanoseconds.
    timespec rest{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // When a signal interrupts the sleep, nanosleep stores the remaining time in rest, so the next
    // round sleeps only that remainder.
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

BOOL SwitchToThread()
{
    sched_yield();
    return TRUE;
}

HANDLE GetCurrentProcess()
{
    return kCurrentProcess;
}

HANDLE GetCurrentThread()
{
    return kCurrentThread;
}

// Closing a pseudo-handle succeeds without touching the handle table.
BOOL CloseHandle(HANDLE handle)
{
    if (handle == kCurrentThread || handle == kCurrentProcess) return TRUE;   // pseudo-handles
    if (!RemoveHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// Adds a second handle to the same object, within this process only. The access and inherit
// arguments are ignored.
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target, DWORD, BOOL,
                     DWORD options)
{
    if (sourceProcess != kCurrentProcess || targetProcess != kCurrentProcess || !target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<KernelObject> object;
    // Turns the pseudo-handle into a real one, which keeps naming this thread when another thread
    // uses it.
    if (source == kCurrentThread)
        object = CurrentThreadObject();
    else
        object = LookupHandle(source);
    if (!object) return FALSE;
    *target = AddHandle(std::move(object));
    // Reached only after the new handle exists, so a failed call leaves the source open.
    if (options & DUPLICATE_CLOSE_SOURCE) CloseHandle(source);
    return TRUE;
}
