// Readers of ReplaceHost's reply and of the achievement lists.
#include "client/core/GameStateReplies.h"

#include "client/core/ReplyElement.h"
#include "client/core/RecordXml.h"
#include "client/core/ServiceReplies.h"
#include "engine/foundation/DebugLog.h"

void ReadReplaceHostReply(pug::xml_node document, ReplaceHostReply& out)
{
    // Clears a reused structure, so that a flag or text from an earlier reply cannot pass for this
    // one's.
    out = ReplaceHostReply();
    // The results stand in the order of the names: found[0] is GameInfo and found[2] the response
    // element.
    const std::vector<pug::xml_node> found =
        records::FindFirstElements(document, {"GameInfo", "ResponseCode", "QPLReplaceHostResponse"});
    out.hasGameInfo = !found[0].empty();
    const ReplyHeader header = ReadReplyHeader(document);
    out.hasCode = header.hasCode;
    out.code = header.code;
    // GameInfo takes precedence: the host fields then keep their defaults even if a response
    // element is present too. The code and its flag are already filled in either case.
    if (out.hasGameInfo || !found[2])
        return;
    out.hasResponse = true;
    IXMLPropertyBucket bucket;
    reply::FillBucket(found[2], bucket);
    out.hostPlayerID = reply::Int(bucket, u"HostPlayerID");
    out.gameToken = reply::Text(bucket, u"GameToken");
    out.hostIP = reply::Text(bucket, u"HostIP");
    out.hasHostTeamID = reply::Has(bucket, u"HostTeamID");
    out.hostTeamID = reply::Int(bucket, u"HostTeamID");
    out.hasHostEntityID = reply::Has(bucket, u"HostEntityID");
    out.hostEntityID = reply::Int(bucket, u"HostEntityID");
    out.hasHostPlayerName = reply::Has(bucket, u"HostPlayerName");
    out.hostPlayerName = reply::Text(bucket, u"HostPlayerName");
}

size_t ReadAchievementRecords(pug::xml_node document, int32_t tournamentID, std::vector<AchievementRecord>& list)
{
    std::vector<pug::xml_node> elements;
    bool cut = false;
    // Depth first without recursion (a reply may nest deeply); every Achievement counts, one
    // nested in another too.
    pug::xml_node n = document.first_child();
    while (n && !cut) {
        if (n.is_element() && n.has_name("Achievement")) {
            // Exactly 100000 elements are taken without a cut; only one more sets the flag and
            // ends the walk.
            if (elements.size() >= kMaxAchievementElements)
                cut = true;
            else
                elements.push_back(n);
        }
        // Children come before siblings, which puts an element ahead of its own descendants in the
        // list.
        if (n.is_element() && n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Climbs to the nearest ancestor with a following sibling. The comparison with document
        // keeps the walk inside the given node, even when that node has siblings of its own.
        while (n && n != document && !n.next_sibling())
            n = n.parent();
        if (!n || n == document)
            break;
        n = n.next_sibling();
    }
    if (cut)
        TimeStampedLogLine("QPL: achievement list cut at %zu entries", kMaxAchievementElements);
    // An upper bound, as elements without children or with an AchievementID of 0 add no record.
    list.reserve(list.size() + elements.size());
    size_t added = 0;
    for (pug::xml_node element : elements)
        if (element.has_child_nodes() && AchievementRecord::ReadInto(element, tournamentID, list))
            ++added;
    return added;
}

bool SliceAchievementsText(const std::u16string& reply, std::u16string& out)
{
    static const std::u16string open = u"<Achievements>";
    static const std::u16string close = u"</Achievements>";
    const size_t start = reply.find(open);
    if (start == std::u16string::npos)
        return false;
    // The end is looked for after the start: an end tag before it would give a negative length.
    const size_t end = reply.find(close, start + open.size());
    if (end == std::u16string::npos)
        return false;
    // The length covers both tags. In "ab<Achievements>x</Achievements>" start is 2 and end is 17,
    // so 17 + 15 - 2 = 30 characters are copied.
    out.assign(reply, start, end + close.size() - start);
    return true;
}
