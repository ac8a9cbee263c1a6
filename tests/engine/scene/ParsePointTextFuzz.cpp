// Fuzz target of the coordinate-pair reader: any bytes, cut at the first NUL as text is.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/scene/ParsePointText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TextPoint p{1.0f, 1.0f};
    const int32_t r = ParsePointText(&p, text.c_str());
    if (r != 0 && r != 1) std::abort();
    if (r == 0 && (p.x != 0.0f || p.y != 0.0f)) std::abort();
    return 0;
}
