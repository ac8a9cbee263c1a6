// Internal to this layer: the objects behind HANDLEs, the handle table, the table of named
// objects and the one lock under which every waitable object's state changes.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"

namespace bx::win32 {

enum class ObjectKind { Thread, Event, Mutex, Semaphore, File, Find };

class KernelObject : public std::enable_shared_from_this<KernelObject> {
public:
    explicit KernelObject(ObjectKind kind) : kind_(kind) {}
    virtual ~KernelObject();
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    ObjectKind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

private:
    ObjectKind kind_;
    std::string name_;   // empty for unnamed objects
};

// A thread blocked in a wait: signalling any object it waits on notifies its condition.
struct Waiter {
    std::condition_variable wake;
};

// Threads, events, mutexes and semaphores. Their state is read and changed only while
// SyncLock() is held.
class Waitable : public KernelObject {
public:
    using KernelObject::KernelObject;
    // Whether a wait by thread `tid` would be satisfied now.
    virtual bool isSignalled(DWORD tid) const = 0;
    // Takes the object for a satisfied wait (auto-reset, mutex ownership, semaphore count);
    // returns true when the object was abandoned (a mutex whose owner ended).
    virtual bool acquire(DWORD tid) { (void)tid; return false; }
    // Wakes every thread waiting on this object (SyncLock held).
    void notifyWaiters();

    std::vector<Waiter*> waiters;
};

std::mutex& SyncLock();

// Handle table: handles are small multiples of 4, never reused within a process.
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);   // null (ERROR_INVALID_HANDLE set) if unknown
bool RemoveHandle(HANDLE handle);

template <typename T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle, ObjectKind kind)
{
    auto object = LookupHandle(handle);
    if (!object || object->kind() != kind) return nullptr;
    return std::static_pointer_cast<T>(object);
}

// Named objects of this process (names are case-sensitive, as Windows' are). Find returns
// null when the name is free; FindOrRegister looks up and, when free, registers the object
// that `create` makes, as one step (existed tells which happened; create may return null).
std::shared_ptr<KernelObject> FindNamedObject(const std::string& name);
std::shared_ptr<KernelObject> FindOrRegisterNamedObject(const std::string& name,
                                                        const std::function<std::shared_ptr<KernelObject>()>& create,
                                                        bool& existed);
void UnregisterNamedObject(const std::string& name, const KernelObject* object);

// A mutex: owned by one thread at a time, recursive. A named one also holds a shared lock on
// its per-user lock file (lockFd), which is how other processes learn that it exists.
class MutexObject : public Waitable {
public:
    MutexObject() : Waitable(ObjectKind::Mutex) {}
    ~MutexObject() override;
    bool isSignalled(DWORD tid) const override { return owner == 0 || owner == tid; }
    bool acquire(DWORD tid) override;

    DWORD owner = 0;          // thread id, 0 when free
    LONG recursion = 0;
    bool abandoned = false;   // the owner ended while holding it
    int lockFd = -1;
    std::string lockPath;     // removed by the last holder in any process
};

// Records that the calling thread owns a mutex, so that it can be abandoned when the thread ends.
void NoteMutexOwned(const std::shared_ptr<MutexObject>& mutex);
void NoteMutexReleased(const MutexObject* mutex);

} // namespace bx::win32
