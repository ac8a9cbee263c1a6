// Heap and memory block functions: HeapAlloc and friends (on malloc, with the requested size
// remembered for HeapSize), Local/Global allocations, and the memory macros.
#pragma once

#include <cstring>

#include "platform/win32/WinTypes.h"

#define HEAP_NO_SERIALIZE 0x00000001
#define HEAP_GENERATE_EXCEPTIONS 0x00000004
#define HEAP_ZERO_MEMORY 0x00000008
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

// The one process heap; HeapCreate heaps are the same heap under another handle.
HANDLE GetProcessHeap();
HANDLE HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
BOOL HeapDestroy(HANDLE heap);
// Blocks are 16-byte aligned; null on failure (ERROR_NOT_ENOUGH_MEMORY).
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
// HEAP_ZERO_MEMORY zeroes the grown part. With HEAP_REALLOC_IN_PLACE_ONLY only shrinking works.
LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block);
// The size asked for; (SIZE_T)-1 for a null block.
SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID block);

// Local and global blocks never move here: the handle is the memory, Lock returns it.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL LocalFree(HLOCAL block);             // null on success, as Windows
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalFree(HGLOBAL block);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);

#define ZeroMemory(dest, length) std::memset((dest), 0, (length))
#define SecureZeroMemory(dest, length) std::memset((dest), 0, (length))
#define FillMemory(dest, length, fill) std::memset((dest), (fill), (length))
#define CopyMemory(dest, src, length) std::memcpy((dest), (src), (length))
#define MoveMemory(dest, src, length) std::memmove((dest), (src), (length))
