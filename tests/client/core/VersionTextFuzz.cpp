// Fuzz target: version texts of any bytes into records, and their order against each other.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/core/AppVersionRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    const size_t half = text.size() / 2;
    AppVersionRecord a, b;
    ParseVersionText(a, text.substr(0, half));
    ParseVersionText(b, text.substr(half));
    // The order is strict: never both ways.
    if (AppVersionRecord::IsLess(a, b, false) && AppVersionRecord::IsLess(b, a, false))
        __builtin_trap();
    AppVersionRecord c;
    c.CopySetFields(a);
    std::u16string minor = text, letters, suffix;
    SplitVersionComponent(minor, letters, suffix);
    return 0;
}
