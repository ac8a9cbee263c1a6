// Heap, local and global allocations on malloc. Every block starts 16 bytes after a header
// that remembers the size asked for, so HeapSize answers it and blocks stay 16-byte aligned.
#include "platform/win32/Memory.h"

#include <cstdlib>

#include "platform/win32/Errors.h"

namespace {

// Heap, Local and Global calls all end in the same header and malloc scheme, so a block from one
// family can be freed or measured by another. The heap handle is ignored throughout, and
// destroying a heap frees nothing. Block pointers must come from these functions, since RawOf
// steps back to the header without checking.
constexpr size_t kHeader = 16;
int g_processHeap;   // its address is the process heap's handle

void* Allocate(size_t bytes, bool zero)
{
    // Without this the sum could wrap: SIZE_MAX - 3 plus 16 is 12, too small even for the header.
    if (bytes > SIZE_MAX - kHeader) return nullptr;
    // A request for 0 bytes still allocates the header, so it gives a non-null block.
    void* raw = zero ? std::calloc(1, bytes + kHeader) : std::malloc(bytes + kHeader);
    if (!raw) return nullptr;
    *static_cast<size_t*>(raw) = bytes;
    return static_cast<unsigned char*>(raw) + kHeader;
}

void* RawOf(LPCVOID block)
{
    return const_cast<unsigned char*>(static_cast<const unsigned char*>(block)) - kHeader;
}

size_t SizeOf(LPCVOID block)
{
    return *static_cast<size_t*>(RawOf(block));
}

} // namespace

HANDLE GetProcessHeap()
{
    return &g_processHeap;
}

HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T)
{
    return &g_processHeap;
}

BOOL HeapDestroy(HANDLE)
{
    return TRUE;
}

LPVOID HeapAlloc(HANDLE, DWORD flags, SIZE_T bytes)
{
    void* block = Allocate(bytes, (flags & HEAP_ZERO_MEMORY) != 0);
    if (!block) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

LPVOID HeapReAlloc(HANDLE, DWORD flags, LPVOID block, SIZE_T bytes)
{
    if (!block) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    size_t old = SizeOf(block);
    if (flags & HEAP_REALLOC_IN_PLACE_ONLY) {
        // Shrinking lowers the recorded size, and with it this limit: a block of 100 cut to 40
        // later refuses 60 in place.
        if (bytes > old) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        *static_cast<size_t*>(RawOf(block)) = bytes;
        return block;
    }
    if (bytes > SIZE_MAX - kHeader) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* raw = std::realloc(RawOf(block), bytes + kHeader);
    // A failed realloc leaves the old block as it was, and the caller still owns it.
    if (!raw) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    *static_cast<size_t*>(raw) = bytes;
    auto* data = static_cast<unsigned char*>(raw) + kHeader;
    // Growing from 24 to 40 clears bytes 24 to 39; old was read before realloc could free the old
    // header.
    if ((flags & HEAP_ZERO_MEMORY) && bytes > old) std::memset(data + old, 0, bytes - old);
    return data;
}

BOOL HeapFree(HANDLE, DWORD, LPVOID block)
{
    if (block) std::free(RawOf(block));
    return TRUE;
}

SIZE_T HeapSize(HANDLE, DWORD, LPCVOID block)
{
    if (!block) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<SIZE_T>(-1);
    }
    return SizeOf(block);
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes)
{
    void* block = Allocate(bytes, (flags & LMEM_ZEROINIT) != 0);
    if (!block) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

HLOCAL LocalFree(HLOCAL block)
{
    if (block) std::free(RawOf(block));
    return nullptr;
}

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    return LocalAlloc((flags & GMEM_ZEROINIT) ? LMEM_ZEROINIT : 0, bytes);
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    return LocalFree(block);
}

LPVOID GlobalLock(HGLOBAL block)
{
    return block;
}

BOOL GlobalUnlock(HGLOBAL)
{
    return TRUE;
}

SIZE_T GlobalSize(HGLOBAL block)
{
    return block ? SizeOf(block) : 0;
}
