// Fuzz target: the version resource of arbitrary bytes taken as a PE file, and the root query.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32/FileVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t offset = 0, length = 0;
    DWORD error = 0;
    if (!bx::win32::FindVersionResource(data, size, &offset, &length, &error)) return 0;
    if (offset > size || length > size - offset) __builtin_trap();
    // As GetFileVersionInfoA hands it out: only blocks whose own length fits are queried.
    if (length < 6 || static_cast<size_t>(data[offset] | (data[offset + 1] << 8)) > length) return 0;
    std::vector<uint8_t> block(data + offset, data + offset + length);
    void* value = nullptr;
    UINT valueLength = 0;
    VerQueryValueA(block.data(), "\\", &value, &valueLength);
    return 0;
}
