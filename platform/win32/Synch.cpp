// Events, mutexes, semaphores and the waits on every waitable object.
#include "platform/win32/Synch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sys/file.h>
#include <unistd.h>

#include "platform/win32/CodePage.h"
#include "platform/win32/Errors.h"
#include "platform/win32/KernelObject.h"
#include "platform/win32/PrivateFolder.h"
#include "platform/win32/Threads.h"

namespace bx::win32 {

namespace {

// Implements the Windows synchronisation calls on objects that share one process-wide lock,
// SyncLock. A wait asks each object whether it is signalled for the calling thread and, if so,
// acquires it under the same lock; otherwise it queues a Waiter on the objects and sleeps until a
// release notifies it. Releases change the state and notify while holding that lock, so no wake-up
// falls between a test and the sleep. Create and open calls share helpers for names and error
// codes, and named mutexes also use lock files to show other processes that the name exists.
class EventObject : public Waitable {
public:
    EventObject(bool manual, bool state) : Waitable(ObjectKind::Event), manual(manual), state(state) {}
    bool isSignalled(DWORD) const override { return state; }
    bool acquire(DWORD) override
    {
        // The return value of acquire tells whether the object was abandoned by its owner; events
        // and semaphores have no owner, so theirs is false.
        if (!manual) state = false;   // an auto-reset event lets exactly one waiter through
        return false;
    }
    bool manual;
    bool state;
};

// The count stays between 0 and the maximum. acquire does not check it, so it may be called only
// after isSignalled answered true under the same hold of SyncLock.
class SemaphoreObject : public Waitable {
public:
    SemaphoreObject(LONG count, LONG maximum) : Waitable(ObjectKind::Semaphore), count(count), maximum(maximum) {}
    bool isSignalled(DWORD) const override { return count > 0; }
    bool acquire(DWORD) override
    {
        --count;
        return false;
    }
    LONG count;
    LONG maximum;
};

// Returns the handle for a create call on a named or unnamed object, with Windows' answers:
// an existing object of the same kind gives a new handle and ERROR_ALREADY_EXISTS; one of
// another kind gives null and ERROR_INVALID_HANDLE.
HANDLE CreateOrOpen(const char* name, ObjectKind kind, const std::function<std::shared_ptr<KernelObject>()>& create)
{
    if (!name || !name[0]) {
        auto object = create();
        if (!object) return nullptr;
        SetLastError(ERROR_SUCCESS);
        return AddHandle(std::move(object));
    }
    bool existed = false;
    auto object = FindOrRegisterNamedObject(name, create, existed);
    if (!object) return nullptr;   // create() has set the error
    // A name is shared by all kinds of object, so the kind must be compared before a handle is
    // given out.
    if (object->kind() != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HANDLE handle = AddHandle(std::move(object));
    // Set after AddHandle so that this is the last error the caller sees; CreateMutexA reads it
    // back.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

// Unlike CreateOrOpen, this needs a name and never creates: an unknown name gives
// ERROR_FILE_NOT_FOUND.
HANDLE OpenNamed(const char* name, ObjectKind kind)
{
    if (!name || !name[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = FindNamedObject(name);
    if (!object) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (object->kind() != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return AddHandle(std::move(object));
}

std::shared_ptr<Waitable> LookupWaitable(HANDLE handle)
{
    if (handle == GetCurrentThread()) {
        // Waiting on oneself never ends; Windows lets it time out.
        HANDLE real = nullptr;
        // GetCurrentThread returns a pseudo-handle, so it is first duplicated into a real one.
        // That handle can be closed at once, because the shared pointer keeps the thread object
        // alive.
        if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &real, 0, FALSE, DUPLICATE_SAME_ACCESS))
            return nullptr;
        auto object = LookupHandle(real);
        CloseHandle(real);
        return std::static_pointer_cast<Waitable>(object);
    }
    auto object = LookupHandle(handle);
    if (!object) return nullptr;
    // static_pointer_cast tests nothing at run time, so this list of kinds is what keeps objects
    // without wait support out of WaitOn.
    switch (object->kind()) {
    case ObjectKind::Thread:
    case ObjectKind::Event:
    case ObjectKind::Mutex:
    case ObjectKind::Semaphore:
        return std::static_pointer_cast<Waitable>(object);
    default:
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
}

// A named mutex is also known to the user's other processes: every process that holds it
// keeps a shared flock on its lock file. The creator asks under an exclusive guard lock
// whether any other process holds it (an exclusive try fails), then keeps its shared lock.
int AttachNamedMutexLock(const std::string& name, bool& existsElsewhere, std::string& path)
{
    // Returns the descriptor that holds the shared lock, or -1 when there is none. The lock only
    // marks that the name is in use; the owner and the recursion count live in this process's
    // MutexObject.
    existsElsewhere = false;
    path = LockFilePath("mutex", name);
    if (path.empty()) return -1;
    // Held until the function returns, so the exclusive try and the change to a shared lock look
    // like one step to other processes that take the guard.
    ScopedFileLock guard(LockFilePath("mutex-guard", std::string()));
    int fd = OpenLockFile(path, LOCK_EX | LOCK_NB);
    if (fd < 0) {
        // Only EWOULDBLOCK means that someone holds the lock; any other failure says nothing about
        // other processes, so existsElsewhere stays false.
        if (errno != EWOULDBLOCK) return -1;
        existsElsewhere = true;
        fd = OpenLockFile(path, LOCK_SH);
        return fd;
    }
    // Alone: turn the exclusive lock into a shared one. No other process can test in between
    // because every test happens under the guard lock.
    while (flock(fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    return fd;
}

// The caller must hold SyncLock. The result is a Windows error code, and on an error the object is
// unchanged; a thread cannot be released and gives ERROR_INVALID_HANDLE.
DWORD ReleaseOne(const std::shared_ptr<Waitable>& object, DWORD tid)
{
    switch (object->kind()) {
    case ObjectKind::Event: {
        auto event = std::static_pointer_cast<EventObject>(object);
        event->state = true;
        event->notifyWaiters();
        return ERROR_SUCCESS;
    }
    case ObjectKind::Mutex: {
        auto mutex = std::static_pointer_cast<MutexObject>(object);
        if (mutex->owner != tid) return ERROR_NOT_OWNER;
        // A mutex acquired twice by its owner needs two releases: the first takes the count from 2
        // to 1 and keeps the owner, the second reaches 0 and wakes the waiters.
        if (--mutex->recursion == 0) {
            mutex->owner = 0;
            NoteMutexReleased(mutex.get());
            mutex->notifyWaiters();
        }
        return ERROR_SUCCESS;
    }
    case ObjectKind::Semaphore: {
        auto semaphore = std::static_pointer_cast<SemaphoreObject>(object);
        if (semaphore->count >= semaphore->maximum) return ERROR_TOO_MANY_POSTS;
        ++semaphore->count;
        semaphore->notifyWaiters();
        return ERROR_SUCCESS;
    }
    default:
        return ERROR_INVALID_HANDLE;
    }
}

// Tests, and if need be sleeps and tests again, until the wait is satisfied or the time is up.
// SyncLock must not be held by the caller, since it is taken here and std::mutex is not recursive.
DWORD WaitOn(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll, DWORD milliseconds)
{
    const DWORD tid = GetCurrentThreadId();
    // A fixed end time keeps the total wait bounded when the thread wakes and finds that another
    // waiter has already taken the object. It is not used for INFINITE.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    Waiter waiter;
    bool registered = false;
    std::unique_lock<std::mutex> lock(SyncLock());
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        if (waitAll) {
            // Nothing is acquired until every object is signalled at the same moment, so a thread
            // in a wait-all never holds part of the set while it sleeps.
            bool all = std::all_of(objects.begin(), objects.end(), [&](const auto& o) { return o->isSignalled(tid); });
            if (all) {
                bool abandoned = false;
                for (const auto& o : objects) abandoned |= o->acquire(tid);
                result = abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
                break;
            }
        } else {
            bool done = false;
            for (size_t i = 0; i < objects.size(); ++i) {
                if (objects[i]->isSignalled(tid)) {
                    bool abandoned = objects[i]->acquire(tid);
                    // The lowest signalled index wins and only that object is acquired. The index
                    // is added to the base code: the third object gives WAIT_OBJECT_0 + 2, or
                    // WAIT_ABANDONED_0 + 2 if its owner had abandoned it.
                    result = static_cast<DWORD>((abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i);
                    done = true;
                    break;
                }
            }
            if (done) break;
        }
        // A zero timeout only polls and never queues a waiter. The final pass after a timeout also
        // leaves here, with WAIT_TIMEOUT still in the result.
        if (milliseconds == 0) break;
        if (!registered) {
            // The lock has been held since the test above and is given up only inside the
            // condition variable's wait, so a signal cannot slip by unseen. The waiter is queued
            // once, however often the loop wakes.
            for (const auto& o : objects) o->waiters.push_back(&waiter);
            registered = true;
        }
        if (milliseconds == INFINITE) {
            waiter.wake.wait(lock);
        } else if (waiter.wake.wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last look: the object may have been signalled just at the deadline.
            milliseconds = 0;
        }
    }
    // The waiter lives on this stack frame, so its pointers must leave the lists before the lock
    // is dropped. One entry is erased per listed object, which also balances an object that a
    // wait-any names twice.
    if (registered) {
        for (const auto& o : objects) {
            auto& list = o->waiters;
            list.erase(std::find(list.begin(), list.end(), &waiter));
        }
    }
    return result;
}

std::string NameOf(const char16_t* name)
{
    return name ? Utf16ToUtf8(name) : std::string();
}

} // namespace

MutexObject::~MutexObject()
{
    // Unnamed mutexes, and named ones whose lock file could not be attached, have nothing to clean
    // up.
    if (lockFd < 0) return;
    // The last holder of the name in any process removes the lock file. Under the guard lock
    // no other process is between opening the file and locking it, so a successful exclusive
    // try means nobody else holds it.
    ScopedFileLock guard(LockFilePath("mutex-guard", std::string()));
    if (flock(lockFd, LOCK_EX | LOCK_NB) == 0) unlink(lockPath.c_str());
    close(lockFd);
}

// Called under SyncLock once isSignalled has allowed it. The abandoned mark is reported to the
// next new owner and cleared, so only one wait sees it.
bool MutexObject::acquire(DWORD tid)
{
    if (owner == tid) {
        ++recursion;
        return false;
    }
    owner = tid;
    recursion = 1;
    // shared_from_this requires that the mutex is already owned by a shared_ptr, which is why
    // CreateMutexA uses make_shared.
    NoteMutexOwned(std::static_pointer_cast<MutexObject>(shared_from_this()));
    bool wasAbandoned = abandoned;
    abandoned = false;
    return wasAbandoned;
}

} // namespace bx::win32

using namespace bx::win32;

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    return CreateOrOpen(name, ObjectKind::Event,
                        [&] { return std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE); });
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    std::string narrow = NameOf(name);
    return CreateEventA(attributes, manualReset, initialState, name ? narrow.c_str() : nullptr);
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR name)
{
    return OpenNamed(name, ObjectKind::Event);
}

BOOL SetEvent(HANDLE handle)
{
    auto event = LookupHandleAs<EventObject>(handle, ObjectKind::Event);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // With no waiter the state simply stays set, and the next wait returns at once.
    std::lock_guard<std::mutex> lock(SyncLock());
    event->state = true;
    event->notifyWaiters();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle)
{
    auto event = LookupHandleAs<EventObject>(handle, ObjectKind::Event);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // No waiters are notified, because clearing an event cannot satisfy a wait.
    std::lock_guard<std::mutex> lock(SyncLock());
    event->state = false;
    return TRUE;
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name)
{
    const DWORD tid = GetCurrentThreadId();
    bool elsewhere = false;
    std::shared_ptr<MutexObject> created;
    HANDLE handle = CreateOrOpen(name, ObjectKind::Mutex, [&]() -> std::shared_ptr<KernelObject> {
        // Filled in only if this call makes the object, so a null pointer afterwards means that
        // the name was already known in this process.
        created = std::make_shared<MutexObject>();
        if (name && name[0]) created->lockFd = AttachNamedMutexLock(name, elsewhere, created->lockPath);
        return created;
    });
    if (!handle) return nullptr;
    // Saved now because the steps below may change the thread's last error before it is handed to
    // the caller.
    DWORD error = GetLastError();
    if (created && initialOwner) {
        // Only the creator takes initial ownership, as on Windows.
        std::lock_guard<std::mutex> lock(SyncLock());
        created->acquire(tid);
    }
    // The object is new in this process but another process holds the name, so the caller gets the
    // same answer as for a local duplicate.
    if (elsewhere) error = ERROR_ALREADY_EXISTS;
    SetLastError(error);
    return handle;
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name)
{
    std::string narrow = NameOf(name);
    return CreateMutexA(attributes, initialOwner, name ? narrow.c_str() : nullptr);
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name)
{
    return OpenNamed(name, ObjectKind::Mutex);
}

BOOL ReleaseMutex(HANDLE handle)
{
    auto mutex = LookupHandleAs<MutexObject>(handle, ObjectKind::Mutex);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD error;
    {
        std::lock_guard<std::mutex> lock(SyncLock());
        error = ReleaseOne(mutex, GetCurrentThreadId());
    }
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCSTR name)
{
    // A maximum of at least 1 and a start between 0 and that maximum establish the range that
    // later waits and releases keep.
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateOrOpen(name, ObjectKind::Semaphore,
                        [&] { return std::make_shared<SemaphoreObject>(initialCount, maximumCount); });
}

BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LPLONG previousCount)
{
    auto semaphore = LookupHandleAs<SemaphoreObject>(handle, ObjectKind::Semaphore);
    if (!semaphore) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(SyncLock());
    // The release is all or nothing. With a count of 2 and a maximum of 3, releasing 2 compares 2
    // > 3 - 2 and is refused with the count unchanged. Subtracting avoids the overflow that count
    // + releaseCount could cause, and testing for a positive releaseCount first keeps the
    // subtraction in range.
    if (releaseCount <= 0 || semaphore->count > semaphore->maximum - releaseCount) {
        SetLastError(releaseCount <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    if (previousCount) *previousCount = semaphore->count;
    semaphore->count += releaseCount;
    semaphore->notifyWaiters();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    auto object = LookupWaitable(handle);
    if (!object) return WAIT_FAILED;
    return WaitOn({object}, false, milliseconds);
}

DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL)
{
    return WaitForSingleObject(handle, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // These shared pointers keep the objects alive for the whole wait, independently of the
    // handles they were looked up from.
    std::vector<std::shared_ptr<Waitable>> objects;
    for (DWORD i = 0; i < count; ++i) {
        auto object = LookupWaitable(handles[i]);
        if (!object) return WAIT_FAILED;
        if (waitAll && std::find(objects.begin(), objects.end(), object) != objects.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);   // Windows refuses one object twice in a wait-all
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    return WaitOn(objects, waitAll != FALSE, milliseconds);
}

DWORD SignalObjectAndWait(HANDLE toSignal, HANDLE toWaitOn, DWORD milliseconds, BOOL)
{
    // Both handles are looked up before anything is released, so a bad wait handle leaves the
    // first object untouched.
    auto signal = LookupWaitable(toSignal);
    auto wait = LookupWaitable(toWaitOn);
    if (!signal || !wait) return WAIT_FAILED;
    {
        // The inner block ends this lock before WaitOn is called, which takes SyncLock itself and
        // would otherwise block on its own thread.
        std::lock_guard<std::mutex> lock(SyncLock());
        DWORD error = ReleaseOne(signal, GetCurrentThreadId());
        if (error != ERROR_SUCCESS) {
            SetLastError(error);
            return WAIT_FAILED;
        }
    }
    return WaitOn({wait}, false, milliseconds);
}
