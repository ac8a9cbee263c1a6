// Fuzz target: any bytes as the service's answer to an upload chunk.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/core/UploadChunks.h"
#include "engine/foundation/StringUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ChunkReply reply = ReadChunkReply(ToUtf16(text.c_str()));
    if (reply.accepted && reply.hasCode && reply.code != 0) __builtin_trap();
    if (!reply.isXml && reply.accepted) __builtin_trap();
    return 0;
}
