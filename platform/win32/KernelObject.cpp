// The handle table, the named-object table and the lock of every waitable object's state.
#include "platform/win32/KernelObject.h"

#include <unordered_map>

#include "platform/win32/Errors.h"

namespace bx::win32 {

namespace {

// Maps handle values to shared objects and names to weak references, each table under its own
// lock. A handle entry keeps its object alive; a name entry does not, so a dying object takes its
// own name out, and lookups treat an expired entry as a free name. SyncLock is separate from both
// table locks.
struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    uintptr_t next = 0x1000;
};

HandleTable& Handles()
{
    static HandleTable* table = new HandleTable;   // lives to the very end: threads may outlive exit()
    return *table;
}

struct NameTable {
    std::recursive_mutex lock;   // an object may die (and unregister) while a lookup holds it
    std::unordered_map<std::string, std::weak_ptr<KernelObject>> objects;
};

NameTable& Names()
{
    static NameTable* table = new NameTable;
    return *table;
}

} // namespace

KernelObject::~KernelObject()
{
    if (!name_.empty()) UnregisterNamedObject(name_, this);
}

void Waitable::notifyWaiters()
{
    for (Waiter* waiter : waiters) waiter->wake.notify_all();
}

std::mutex& SyncLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

HANDLE AddHandle(std::shared_ptr<KernelObject> object)
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> guard(table.lock);
    uintptr_t value = table.next;
    // The first handles are 0x1000, 0x1004 and 0x1008. The counter does not go back on removal, so
    // a closed handle finds nothing rather than a newer object.
    table.next += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle)
{
    HandleTable& table = Handles();
    {
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it != table.objects.end()) return it->second;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

bool RemoveHandle(HANDLE handle)
{
    std::shared_ptr<KernelObject> dropped;   // released after the table's lock
    HandleTable& table = Handles();
    // Locals die in reverse order, so this guard unlocks before dropped lets go, and a last
    // reference's destructor runs with the table free.
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.objects.end()) return false;
    dropped = std::move(it->second);
    table.objects.erase(it);
    return true;
}

std::shared_ptr<KernelObject> FindNamedObject(const std::string& name)
{
    NameTable& table = Names();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    auto it = table.objects.find(name);
    if (it == table.objects.end()) return nullptr;
    return it->second.lock();
}

std::shared_ptr<KernelObject> FindOrRegisterNamedObject(const std::string& name,
                                                        const std::function<std::shared_ptr<KernelObject>()>& create,
                                                        bool& existed)
{
    NameTable& table = Names();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    auto it = table.objects.find(name);
    if (it != table.objects.end()) {
        if (auto current = it->second.lock()) {
            existed = true;
            return current;
        }
    }
    existed = false;
    // Runs under the name lock, so no other thread can register the name between the check and the
    // insert.
    auto object = create();
    if (object) {
        object->setName(name);
        // Assigned rather than emplaced, because an expired entry may still sit under this name
        // and must be replaced.
        table.objects[name] = object;
    }
    return object;
}

void UnregisterNamedObject(const std::string& name, const KernelObject* object)
{
    NameTable& table = Names();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    auto it = table.objects.find(name);
    if (it == table.objects.end()) return;
    // A newer object of the same name may have taken the entry since this one died.
    auto current = it->second.lock();
    // An object in its destructor has already expired its weak references, so a null current marks
    // a dead entry.
    if (!current || current.get() == object) table.objects.erase(it);
}

} // namespace bx::win32
