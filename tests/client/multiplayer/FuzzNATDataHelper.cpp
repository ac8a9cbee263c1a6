// Fuzz target: a NAT row filled from random cells (names of its columns or others, numbers,
// texts of any length, connection documents of any shape), then read whole and copied.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "client/multiplayer/CQPL_NATDataHelper.h"

// Reads the input as records of a kind byte, a name byte and a value, storing each through the
// row's by-name setters. The filled row is then read cell by cell and copied, and the copy
// publishes its connection data. A changed-cell count other than 13 afterwards traps, which the
// fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    CQPL_NATDataHelper row;
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t kind = bytes[at++];
        const uint8_t nameByte = bytes[at++];
        // Name bytes 0 to 12 select a real column; others become one-character names, so 65 gives
        // "A".
        std::string name = nameByte < 13 ? row.GetColumnName(nameByte) : std::string(1, char(nameByte));
        if (kind & 1) {
            int32_t value = 0;
            const size_t n = std::min<size_t>(4, size - at);
            std::memcpy(&value, bytes + at, n);
            at += n;
            row.SetNumericByName(name.c_str(), value);
        } else {
            size_t length = 0;
            if (at < size) {
                // One byte counts in steps of four, so texts reach 1020 bytes.
                const size_t wanted = bytes[at] * 4u;
                ++at;
                length = std::min<size_t>(wanted, size - at);
            }
            const std::string text(reinterpret_cast<const char*>(bytes + at), length);
            at += length;
            row.SetStringByName(name.c_str(), text.c_str());
        }
        if (kind & 0x80) row.SetCellChanged(nameByte, (kind & 0x40) != 0);
    }
    size_t total = 0;
    for (uint32_t i = 0; i <= row.GetColumnCount(); ++i) {
        total += static_cast<size_t>(row.GetNumeric(i) & 1);
        total += std::strlen(row.GetString(i));
        total += std::strlen(row.GetColumnName(i));
    }
    CQPL_NATDataHelper copy(row);
    copy.PublishConnectionData(true);
    if (copy.GetChangedCellCount() != 13 || total == size_t(-1)) __builtin_trap();
    return 0;
}
