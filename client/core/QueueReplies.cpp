// The matchmaking queues' waiting replies.
#include "client/core/QueueReplies.h"

#include <cerrno>
#include <cstdlib>

#include "engine/foundation/StringUtils.h"
#include "engine/foundation/TextFormatter.h"
#include "engine/foundation/XmlNodeText.h"
#include "platform/win32/Debug.h"

// Turns the queues' waiting replies into bounded numbers and writes the service's message to the
// debug output. ReadQueueReply reads both its fields through ReadQueueNumber, and a field that is
// missing or unreadable keeps the default of QueueReply instead of failing the whole reply.
bool ReadQueueNumber(pug::xml_node document, const char16_t* name, int64_t& out)
{
    std::u16string text;
    if (!GetChildElementText(document, name, text))
        return false;
    const std::string narrow = ToUtf8(text.c_str());
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would reject a good
    // number. Text after the digits is accepted: "15s" gives 15.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(narrow.c_str(), &end, 10);
    if (end == narrow.c_str() || errno == ERANGE)
        return false;
    out = value;
    return true;
}

QueueReply ReadQueueReply(pug::xml_node document)
{
    QueueReply out;
    int64_t seconds = 0;
    if (ReadQueueNumber(document, u"GetMatchUpdateFrequency", seconds)) {
        // 0 keeps the interval; below 0 is no interval at all and is kept the same way.
        if (seconds <= 0) {
            out.frequency = QueueReply::Frequency::kKeep;
        } else {
            out.frequency = QueueReply::Frequency::kSet;
            // Compared in 64 bits before the cast, so a huge value cannot wrap: 7200 becomes 3600.
            out.frequencySeconds = seconds > kLongestQueueFrequencySeconds ? kLongestQueueFrequencySeconds
                                                                           : static_cast<int32_t>(seconds);
        }
    }
    int64_t players = 0;
    if (ReadQueueNumber(document, u"NumberOfPlayersInQueue", players) && players > 0)
        out.players = players > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(players);
    return out;
}

void LogQueueResponseMessage(pug::xml_node document)
{
    std::u16string message;
    if (!GetChildElementText(document, u"ResponseMessage", message))
        return;
    std::string line;
    FormatString(line, "\n%s\n", ToUtf8(message.c_str()).c_str());
    OutputDebugStringA(line.c_str());
}
