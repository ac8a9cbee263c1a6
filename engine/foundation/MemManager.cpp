// Named memory pool over the process heap with guard bytes, call sites and a leak report.
#include "engine/foundation/MemManager.h"

#include "engine/foundation/DebugLog.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Memory.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Hands out process-heap blocks with fill bytes on either side as guards, and keeps one record per
// live block in a linked list. Allocate puts a record at the head; Free and Resize look the
// address up with FindExact, and Free checks the guards before it releases anything. Lookups walk
// the list, so their cost grows with the number of live blocks. Pools also enter themselves in a
// global registry on construction and leave it on destruction, and the two free functions at the
// end work on that registry.
constexpr size_t kLargeAllocation = 0x500000;
constexpr unsigned long kResizeLine = 1;        // call-site line of the pool's own allocations

// The registry of pools. Never destroyed: pools are global objects destroyed at exit in no
// particular order relative to this list.
struct PoolRegistry {
    // Covers the list of pools only, not the block list inside a pool.
    std::mutex lock;
    SBLinkedList* head = nullptr;
};

PoolRegistry& Registry()
{
    // Built on first use, so a global pool constructed before main in another source file finds it
    // ready.
    static PoolRegistry* registry = new PoolRegistry();
    return *registry;
}

bool GuardIntact(const unsigned char* guard)
{
    for (size_t i = 0; i < MemManager::kGuardBytes; ++i)
        if (guard[i] != MemManager::kFill) return false;
    return true;
}

std::string GuardText(const unsigned char* guard)
{
    std::string text;
    char one[8];
    for (size_t i = 0; i < MemManager::kGuardBytes; ++i) {
        // Hex without leading zeros: an intact guard reads as eight times "cc ", and a byte of 5
        // shows as "5 ".
        std::snprintf(one, sizeof one, "%x ", static_cast<unsigned>(guard[i]));
        text += one;
    }
    return text;
}

}  // namespace

MemManager::MemManager() : MemManager("Unknown") {}

MemManager::MemManager(const char* name)
{
    // Copying one character less than the array holds leaves its zero-initialised last byte as
    // terminator. A null name leaves the name empty.
    if (name) std::strncpy(m_name, name, sizeof m_name - 1);
    auto* link = new MemManLink(this);
    PoolRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    link->AppendTo(&r.head);
}

MemManager::~MemManager()
{
    if (!CheckMemoryIntegrity()) DebugError("Memory integrity lost on memory system %s", m_name);
    if (m_blocks) {
        unsigned long total = 0;
        for (MemBlockRecord* r = m_blocks; r; r = r->next) {
            // Blocks without a call-site line, such as those Duplicate makes, get no message of
            // their own but still count in the total.
            if (r->size > 0 && r->line != 0)
                DebugMessage("Unallocated Mem: %lu bytes of memory from line %lu of %s",
                             static_cast<unsigned long>(r->size), static_cast<unsigned long>(r->line),
                             r->file ? r->file : "");
            total += r->size;
        }
        DebugMessage("Not all memory has been freed from memory system %s.", m_name);
        DebugMessage("   %lu bytes of memory still allocated.", total);
    }
    PoolRegistry& reg = Registry();
    std::lock_guard<std::mutex> guard(reg.lock);
    for (SBLinkedList* node = reg.head; node; node = node->GetNext()) {
        auto* link = static_cast<MemManLink*>(node);
        if (link->GetPool() == this) {
            link->RemoveFrom(&reg.head);
            delete link;
            // The loop has to stop here: the node was just deleted, and stepping on would read its
            // freed next link.
            break;
        }
    }
}

void MemManager::ReportOutOfMemory()
{
    MessageBoxA(nullptr, "Out of Memory.", "Error", MB_ICONERROR);
}

HRESULT MemManager::Allocate(void** out, size_t size, const char* file, unsigned long line)
{
    if (size >= kLargeAllocation) EchoDebugMessage("Attempting to allocate memory of size: %ld bytes", static_cast<long>(size));
    if (!out) return E_FAIL;
    // Only logged: a block of size 0 is still made and listed. FindExact finds it, so Free works
    // on it, while GetBlockInfo passes it over.
    if (size == 0) DebugMessage("Trying to allocate memory of size 0");
    if (size > kMaxAllocation) {
        // The block with its guards would not fit the 32-bit sizes the records keep.
        DebugMessage("Error allocating memory: %ld bytes.", static_cast<long>(size));
        m_lastError = kMemErrorAllocation;
        return E_FAIL;
    }
    HANDLE heap = GetProcessHeap();
    auto* block = static_cast<unsigned char*>(HeapAlloc(heap, 0, size + 2 * kGuardBytes));
    if (!block) {
        DebugMessage("Error allocating memory: %ld bytes.", static_cast<long>(size));
        ReportOutOfMemory();
        m_lastError = kMemErrorAllocation;
        return E_FAIL;
    }
    // One fill sets both guards and the user bytes. A stray write next to the user range is
    // noticed later unless it happens to store the fill value itself.
    std::memset(block, kFill, size + 2 * kGuardBytes);
    auto* record = static_cast<MemBlockRecord*>(HeapAlloc(heap, 0, sizeof(MemBlockRecord)));
    if (!record) {
        // Without a record Free could never find the block, so it goes back to the heap at once.
        HeapFree(heap, 0, block);
        m_lastError = kMemErrorAllocation;
        ReportOutOfMemory();
        DebugMessage("Error allocating memory: Size: %ld bytes", static_cast<long>(size));
        return E_FAIL;
    }
    record->user = block + kGuardBytes;
    record->size = static_cast<uint32_t>(size);
    record->line = static_cast<uint32_t>(line);
    record->file = file;
    record->next = m_blocks;
    // The caller's pointer is written only after the record is listed, so a failed call leaves
    // *out as it was.
    m_blocks = record;
    *out = record->user;
    if (size >= kLargeAllocation) EchoDebugMessage("Allocation successful");
    return S_OK;
}

MemBlockRecord* MemManager::GetBlockInfo(const void* p)
{
    const auto* q = static_cast<const unsigned char*>(p);
    for (MemBlockRecord* r = m_blocks; r; r = r->next) {
        // The size test comes first because size - 1 would wrap for 0 and make the range huge. A
        // block of 16 bytes at address u matches u to u + 15.
        if (r->size > 0 && q >= r->user && q <= r->user + (r->size - 1)) return r;
    }
    DebugMessage("MemMan: Unable to find pointer in GetBlockInfo.  Memory system: %s", m_name);
    return nullptr;
}

MemBlockRecord* MemManager::FindExact(const void* p) const
{
    if (!p) return nullptr;
    for (MemBlockRecord* r = m_blocks; r; r = r->next)
        if (r->user == p) return r;
    return nullptr;
}

BOOL MemManager::ValidPointer(const unsigned char* p) const
{
    return FindExact(p) != nullptr;
}

void MemManager::Free(void** p)
{
    if (!p) return;
    // Only the exact address Allocate returned frees a block: an inner pointer (or one of
    // another pool) must never release heap memory whose record stays listed.
    MemBlockRecord* record = FindExact(*p);
    if (!record) {
        // GetBlockInfo logs a pointer that no block contains (null included).
        if (GetBlockInfo(*p)) DebugMessage("MemMan: Free of a pointer that does not start a block.  Memory system: %s", m_name);
        return;
    }
    unsigned char* user = record->user;
    const size_t size = record->size;
    // Damage in front is remembered rather than returned on at once, so a block damaged at both
    // ends logs both messages.
    bool underflow = false;
    for (size_t i = 0; i < kGuardBytes; ++i) {
        // Reads user[-8] to user[-1] for i from 0 to 7; the signed casts keep the negative offset
        // from becoming a huge unsigned one.
        if (user[-static_cast<std::ptrdiff_t>(kGuardBytes) + static_cast<std::ptrdiff_t>(i)] != kFill) {
            DebugMessage("Memory underflow detected in memory system %s", m_name);
            underflow = true;
            break;
        }
    }
    for (size_t i = 0; i < kGuardBytes; ++i) {
        if (user[size + i] != kFill) {
            DebugMessage("Memory overflow detected in memory system %s", m_name);
            return;     // damaged memory stays out of use
        }
    }
    // The record stays listed and *p keeps its value, so the pool's destructor still counts the
    // block.
    if (underflow) return;
    unsigned char* block = user - kGuardBytes;
    std::memset(block, kFill, size + 2 * kGuardBytes);
    // Walks by the address of each link, so removing the head needs no case of its own.
    for (MemBlockRecord** link = &m_blocks; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            break;
        }
    }
    // Has to follow the unlinking, which still reads the record's next pointer.
    std::memset(static_cast<void*>(record), 0xCC, sizeof *record);
    HANDLE heap = GetProcessHeap();
    HeapFree(heap, 0, record);
    HeapFree(heap, 0, block);
    *p = nullptr;
}

HRESULT MemManager::Resize(void** p, size_t size)
{
    if (!p) return E_FAIL;
    if (!*p) {
        if (FAILED(Allocate(p, size, __FILE__, kResizeLine))) return E_FAIL;
        // Allocate leaves the bytes at its fill value, so zeroing is a step of its own.
        std::memset(*p, 0, size);
        return S_OK;
    }
    MemBlockRecord* record = FindExact(*p);
    if (!record) {
        GetBlockInfo(*p);   // logs the unknown pointer
        return E_FAIL;
    }
    void* fresh = nullptr;
    if (FAILED(Allocate(&fresh, size, __FILE__, kResizeLine))) return E_FAIL;
    // Growing from 10 to 16 bytes copies 10 and zeroes 6; shrinking from 16 to 10 copies 10 and
    // zeroes none.
    const size_t keep = record->size < size ? record->size : size;
    std::memcpy(fresh, record->user, keep);
    if (size > keep) std::memset(static_cast<unsigned char*>(fresh) + keep, 0, size - keep);
    // Free refuses a block with damaged guards. The caller still gets the fresh block, and the old
    // one stays listed in the pool.
    Free(p);
    *p = fresh;
    return S_OK;
}

HRESULT MemManager::Duplicate(void** src, void** out)
{
    if (!src || !out) return E_FAIL;
    // An inner pointer finds its block too, and the copy then starts at the block's beginning, not
    // at *src. Null is sorted out first, which avoids the log message of a failed lookup.
    MemBlockRecord* record = *src ? GetBlockInfo(*src) : nullptr;
    const size_t size = record ? record->size : 0;
    if (FAILED(Allocate(out, size, nullptr, 0))) {
        *out = nullptr;
        m_lastError = kMemErrorAllocation;
        ReportOutOfMemory();
        return E_FAIL;
    }
    if (size) std::memcpy(*out, record->user, size);
    return S_OK;
}

BOOL MemManager::CheckMemoryIntegrity()
{
    for (MemBlockRecord* r = m_blocks; r; r = r->next) {
        const unsigned char* before = r->user - kGuardBytes;
        if (!GuardIntact(before)) {
            DebugMessage("Memory underflow: ");
            DebugMessage("%s", GuardText(before).c_str());
            DebugMessage("Memory integrity lost on memory system %s", m_name);
            return FALSE;
        }
        // The trailing guard starts right after the requested size, with no rounding up, so an
        // overrun by a single byte already lands in it.
        const unsigned char* after = r->user + r->size;
        if (!GuardIntact(after)) {
            DebugMessage("Memory overflow: ");
            DebugMessage("%s", GuardText(after).c_str());
            DebugMessage("Memory integrity lost on memory system %s", m_name);
            DebugMessage("%s", GuardText(after).c_str());
            return FALSE;
        }
    }
    return TRUE;
}

size_t MemManager::GetLiveBlockCount() const
{
    size_t n = 0;
    for (MemBlockRecord* r = m_blocks; r; r = r->next) ++n;
    return n;
}

size_t MemManager::GetLiveByteCount() const
{
    size_t n = 0;
    // Adds the sizes as requested, without guards or records.
    for (MemBlockRecord* r = m_blocks; r; r = r->next) n += r->size;
    return n;
}

void ForEachMemManager(void (*fn)(MemManager* pool, void* context), void* context)
{
    if (!fn) return;
    PoolRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // The registry lock is held while fn runs and is not recursive, so fn must not create or
    // destroy a pool or call CountMemManagers.
    for (SBLinkedList* node = r.head; node; node = node->GetNext()) fn(static_cast<MemManLink*>(node)->GetPool(), context);
}

unsigned CountMemManagers()
{
    PoolRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return CountLinkedChain(r.head);
}
