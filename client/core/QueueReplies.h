// The matchmaking queues' waiting replies: how often to ask again and how many players wait,
// with out-of-range values clamped.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pugxml/XmlParser.h"

struct QueueReply {
    enum class Frequency { kMissing, kKeep, kSet };
    Frequency frequency = Frequency::kMissing;
    int32_t frequencySeconds = 0;   // with kSet: 1 to an hour
    uint32_t players = 0;           // NumberOfPlayersInQueue, 0 when missing or below 0
};

// A service asking for more than an hour between polls is taken at an hour.
constexpr int32_t kLongestQueueFrequencySeconds = 3600;

// Reads the first GetMatchUpdateFrequency and NumberOfPlayersInQueue anywhere in the document.
QueueReply ReadQueueReply(pug::xml_node document);
// The first element of the name anywhere in the document as a number; false when missing, not a
// number, or out of 64-bit range.
bool ReadQueueNumber(pug::xml_node document, const char16_t* name, int64_t& out);
// Writes the reply's ResponseMessage, when it has one, to the debug output.
void LogQueueResponseMessage(pug::xml_node document);
