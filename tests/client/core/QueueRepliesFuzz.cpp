// The matchmaking queues' waiting-reply reader, the response-code reader and the tournament reply
// readers on any bytes; the values they give stay in their ranges and the lists within their caps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/core/QPL_CLIENT.h"
#include "client/core/QueueReplies.h"
#include "client/core/ServiceReplies.h"
#include "client/core/TournamentReplies.h"
#include "engine/foundation/StringUtils.h"

namespace {

// Traps instead of using assert, so a broken range stops the fuzzer in builds with NDEBUG too.
void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void CheckTournament(const TournamentDataRecord& t)
{
    Check(t.ServerPort >= 0 && t.ServerPort <= 65535);
    Check(t.GetMatchUpdateFrequency >= 1 && t.GetMatchUpdateFrequency <= kLongestQueueFrequencySeconds);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The fuzzer's bytes have no terminator, so they are copied into a string that adds one.
    // ToUtf16 gets a bare pointer, so text after an embedded zero byte isn't read.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = ToUtf16(bytes.c_str());
    (void)QPL_CLIENT::ReadResponseCode(text);
    // Must outlive the readers below: a pugixml node is a handle into a parsed tree and doesn't
    // keep that tree alive.
    pug::xml_parser parser;
    if (!ParseReplyDocument(text, parser))
        return 0;
    const pug::xml_node document = parser.document();
    const QueueReply reply = ReadQueueReply(document);
    if (reply.frequency == QueueReply::Frequency::kSet)
        Check(reply.frequencySeconds >= 1 && reply.frequencySeconds <= kLongestQueueFrequencySeconds);

    static QPL_CLIENT client;   // the tournament reader is the client's; it holds no reply state
    const std::vector<TournamentDataRecord> list = ReadTournamentListReply(client, document, 77);
    Check(list.size() <= kMaxTournamentReplyEntries);
    for (const TournamentDataRecord& t : list)
        CheckTournament(t);
    // Checked whatever the reader returns, so the record's initial values have to lie within the
    // ranges as well.
    TournamentDataRecord one;
    ReadTournamentDataReply(client, document, 5, 77, one);
    CheckTournament(one);

    std::vector<TeamDataRecord> teams;
    ReadTeamListReply(document, 5, teams);
    Check(teams.size() <= kMaxTournamentReplyEntries);
    std::vector<EntityDataRecord> entities;
    ReadEntityListReply(document, 6, entities);
    Check(entities.size() <= kMaxTournamentReplyEntries);
    CQPL_PlayerData player;
    ReadTournamentPlayerReply(document, 77, 3, 5, player);
    // Starts with two entries that the reader may keep while adding its own, hence the bound of 2
    // plus the cap.
    std::vector<CQPL_PlayerData> rankings(2);
    ReadRankingsReply(document, 77, rankings);
    Check(rankings.size() <= 2 + kMaxTournamentReplyEntries);

    // A refusal may name just these three IDs and may not outnumber them, so an ID made up by the
    // reply must not come through.
    const uint32_t sent[] = {501, 502, 503};
    SpecialtyItemReply items;
    ReadSpecialtyItemReply(document, sent, 3, items);
    Check(items.refusals.size() <= 3);
    for (const ResponseDataRecord& r : items.refusals)
        Check(r.OperationID == kOperationSaveSpecialtyResult && r.ClientError != 0 &&
              (r.Reserved2 == 501 || r.Reserved2 == 502 || r.Reserved2 == 503));
    int32_t status = 0;
    (void)ReadTournamentStatus(document, status);
    return 0;
}
