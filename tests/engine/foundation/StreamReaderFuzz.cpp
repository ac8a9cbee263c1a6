// Fuzz target: the stream and memory-buffer readers on arbitrary bytes.
#include "engine/foundation/MemBuffer.h"
#include "engine/foundation/StreamFunctions.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    std::string text;
    uint32_t v32 = 0;
    uint16_t v16 = 0;
    // Read values and texts in a pattern chosen by the first byte until the data runs out.
    const unsigned pattern = size ? data[0] : 0;
    for (int step = 0; step < 64 && in; ++step) {
        switch ((pattern >> (step % 4 * 2)) & 3) {
        case 0: ReadStreamString(in, text); break;
        case 1: ReadStreamUInt32(in, &v32); break;
        case 2: ReadStreamUInt16(in, &v16); break;
        default: ReadStreamString(in, text); break;
        }
    }
    MemBuffer buffer(1, 1, nullptr);
    buffer.AttachForReading(data, static_cast<uint32_t>(size));
    unsigned char scratch[16];
    for (int step = 0; step < 64 && buffer.GetRemaining(); ++step) {
        if ((pattern + step) % 3) buffer.GetString(text);
        else buffer.GetBytes(scratch, 1 + static_cast<uint32_t>(step % 16));
    }
    return 0;
}
