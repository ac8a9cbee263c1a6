// Every block the library hands out through its C interface (texts, structures, arrays) is
// recorded here, so a release can refuse a pointer that is not a live block of its own instead
// of corrupting the heap.
#pragma once

#include <cstddef>

class BlockRegistry {
public:
    enum class State { Live, Released, Unknown };

    // A zero-filled block of size bytes (at least 1), recorded as live; null when out of memory.
    static void* Allocate(size_t size);
    // Frees a live block: true. Any other pointer is left alone, logged with what (the export's
    // name) and answered false; null answers false without a log line.
    static bool Release(void* block, const char* what);
    // How many of the latest releases are remembered as such.
    static constexpr size_t kReleasedWindow = size_t{1} << 14;

    // Live: *size (when given) is the block's size. Released: the address was handed out and
    // given back among the latest kReleasedWindow releases, and not handed out again since.
    // Unknown: not ours (the caller's memory) or given back long ago.
    static State Query(const void* block, size_t* size = nullptr);
    static size_t LiveCount();

    BlockRegistry() = delete;
};

// Allocates count elements of elementSize bytes (count may be 0: a block of 1 byte); null when
// the product overflows or memory is out.
void* AllocateArray(size_t count, size_t elementSize);
