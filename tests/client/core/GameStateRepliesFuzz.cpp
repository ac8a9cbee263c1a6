// Fuzz target: ReplaceHost's reply forms, the achievement records and the Achievements slice, on
// documents of any shape.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/core/GameStateReplies.h"
#include "client/core/ServiceReplies.h"

// Widens each input byte to one UTF-16 unit, tries the slice on the raw text, then runs both
// readers if the text parses. A broken promise about the results traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    text.reserve(size);
    for (size_t i = 0; i < size; ++i)
        text.push_back(static_cast<char16_t>(data[i]));
    std::u16string slice;
    // A found slice holds at least both tags: 14 characters for "<Achievements>" and 15 for
    // "</Achievements>", 29 together.
    if (SliceAchievementsText(text, slice) && (slice.size() < 29 || slice.size() > text.size()))
        __builtin_trap();
    pug::xml_parser parser;
    if (!ParseReplyDocument(text, parser))
        return 0;
    ReplaceHostReply host;
    ReadReplaceHostReply(parser.document(), host);
    std::vector<AchievementRecord> list;
    const size_t added = ReadAchievementRecords(parser.document(), 7, list);
    if (added != list.size())
        __builtin_trap();
    for (const AchievementRecord& r : list)
        if (r.AchievementID == 0)
            __builtin_trap();
    return 0;
}
