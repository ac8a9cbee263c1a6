// Fuzz target: a file name and a find mask (separated by a zero byte) are matched without harm
// and in bounded time; "*" matches every name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/win32/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t zero = text.find('\0');
    std::string name = text.substr(0, zero);
    std::string mask = zero == std::string::npos ? std::string("*") : text.substr(zero + 1);
    mask = mask.substr(0, mask.find('\0'));
    FileNameMatchesMask(name.c_str(), mask.c_str());
    if (!FileNameMatchesMask(name.c_str(), "*")) std::abort();
    return 0;
}
