// The matchmaking queues' waiting-reply reader and the response-code reader on any bytes; the
// values it gives stay in their ranges.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/core/QPL_CLIENT.h"
#include "client/core/QueueReplies.h"
#include "client/core/ServiceReplies.h"
#include "engine/foundation/StringUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = ToUtf16(bytes.c_str());
    (void)QPL_CLIENT::ReadResponseCode(text);
    pug::xml_parser parser;
    if (!ParseReplyDocument(text, parser))
        return 0;
    const QueueReply reply = ReadQueueReply(parser.document());
    if (reply.frequency == QueueReply::Frequency::kSet &&
        (reply.frequencySeconds < 1 || reply.frequencySeconds > kLongestQueueFrequencySeconds))
        __builtin_trap();
    return 0;
}
