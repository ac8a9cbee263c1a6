// Fuzz target of the TrueType family-name reader over any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/CFontManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string name;
    ReadTrueTypeFamilyName(data, size, &name);
    return 0;
}
