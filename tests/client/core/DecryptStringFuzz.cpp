// Fuzz target: any text handed to the login cipher's reader fails cleanly or deciphers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/core/LoginCipher.h"
#include "engine/foundation/StringUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Read the bytes as UTF-8 (stored values) and, from the same bytes, as raw UTF-16 units.
    std::u16string text;
    Utf8ToWideString(std::string(reinterpret_cast<const char*>(data), size), text);
    std::u16string result;
    DecryptString(text.c_str(), result);
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i + 1 < size; i += 2) units[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    DecryptString(units.c_str(), result);
    return 0;
}
