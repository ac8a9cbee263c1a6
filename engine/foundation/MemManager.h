// Named memory pool over the process heap: guard bytes, per-block call sites, leak report.
#pragma once

#include "engine/foundation/SBLinkedList.h"
#include "platform/win32/WinTypes.h"

#include <cstddef>
#include <cstdint>

class MemManager;

// One live block of a pool (allocated from the process heap, newest first).
struct MemBlockRecord {
    MemBlockRecord* next;
    unsigned char* user;        // the address handed to the caller
    uint32_t size;              // bytes as requested
    uint32_t line;              // call-site line, 0 when not given
    const char* file;           // call-site file, owned by the caller, may be null
};

// A pool's entry in the global registry of pools.
class MemManLink : public SBLinkedList {
public:
    explicit MemManLink(MemManager* pool) : m_pool(pool) {}
    MemManager* GetPool() const { return m_pool; }
private:
    MemManager* m_pool;
};

// Error number kept after an allocation failure.
constexpr WORD kMemErrorAllocation = 1201;
// Error number kept after a read past the end of a memory buffer.
constexpr WORD kMemErrorOverrun = 1202;

// A pool has no lock: its users serialise access. Blocks still live when the pool is destroyed
// are reported to the debug log and left to the operating system.
class MemManager {
public:
    static constexpr size_t kGuardBytes = 8;
    static constexpr unsigned char kFill = 0xCC;
    // Largest request accepted: the block with both guards must fit in 32 bits.
    static constexpr size_t kMaxAllocation = 0xFFFFFFFFu - 2 * kGuardBytes;

    MemManager();                           // named "Unknown"
    explicit MemManager(const char* name);  // at most 29 characters are kept
    ~MemManager();

    // 0 with *out set to size bytes filled with 0xCC, or E_FAIL (error 1201 on allocation failure).
    HRESULT Allocate(void** out, size_t size, const char* file = nullptr, unsigned long line = 0);
    template <class T>
    HRESULT AllocateAs(T** out, size_t size, const char* file = nullptr, unsigned long line = 0)
    {
        void* p = nullptr;
        HRESULT hr = Allocate(&p, size, file, line);
        *out = static_cast<T*>(p);
        return hr;
    }
    // Frees the block whose user pointer is exactly *p and sets *p to null. Unknown pointers and
    // blocks with damaged guard bytes are logged and kept.
    void Free(void** p);
    template <class T> void FreeAs(T** p) { void* v = *p; Free(&v); *p = static_cast<T*>(v); }
    // New block of size bytes with the leading bytes kept and a zero-filled tail; a null *p
    // gives a zero-filled allocation. 0 or E_FAIL (the old block untouched).
    HRESULT Resize(void** p, size_t size);
    // New block holding a copy of the block that contains *src (a zero-size block when none).
    HRESULT Duplicate(void** src, void** out);

    // True when p is exactly the user pointer of a live block of this pool.
    BOOL ValidPointer(const unsigned char* p) const;
    BOOL ValidPointer(const void* p) const { return ValidPointer(static_cast<const unsigned char*>(p)); }
    // True when every live block's guard bytes are intact; logs the first damaged block.
    BOOL CheckMemoryIntegrity();
    // The record whose user range contains p, or null (logged).
    MemBlockRecord* GetBlockInfo(const void* p);

    const char* GetName() const { return m_name; }
    WORD GetLastError() const { return m_lastError; }
    void ClearLastError() { m_lastError = 0; }
    size_t GetLiveBlockCount() const;
    size_t GetLiveByteCount() const;

    MemManager(const MemManager&) = delete;
    MemManager& operator=(const MemManager&) = delete;

private:
    MemBlockRecord* FindExact(const void* p) const;
    static void ReportOutOfMemory();

    char m_name[30] = {};
    WORD m_lastError = 0;
    MemBlockRecord* m_blocks = nullptr;
};

// Calls fn for every registered pool, in construction order, under the registry's lock.
void ForEachMemManager(void (*fn)(MemManager* pool, void* context), void* context);
// Number of registered pools.
unsigned CountMemManagers();

// Allocation with the caller's file and line as the call site.
#define BX_MEM_ALLOC(pool, out, size) (pool).Allocate(reinterpret_cast<void**>(out), (size), __FILE__, __LINE__)
