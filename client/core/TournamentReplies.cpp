// Readers of the tournament replies.
#include "client/core/TournamentReplies.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "client/core/ReplyElement.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/RecordXml.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/IXMLPropertyBucket.h"

namespace {

// Tests the node itself before searching below it, so the wanted element may be passed directly as
// well as a document around it. The result can be an empty node, which each caller tests before
// reading from it.
pug::xml_node FirstNamed(pug::xml_node document, const char* name)
{
    if (document.empty())
        return document;
    if (document.is_element() && std::strcmp(document.name(), name) == 0)
        return document;
    return document.first_element_by_name(name);
}

void LogCut(bool cut, const char* what)
{
    if (cut)
        TimeStampedDebugMessage("Tournament reply: more than %zu %s, the rest ignored", kMaxTournamentReplyEntries, what);
}

} // namespace

// The cut flag is set only when a match beyond the limit is actually met. With limit 2, two
// matches return both with *cut false, while three return the first two with *cut true.
std::vector<pug::xml_node> CollectElements(pug::xml_node node, const char* name, size_t limit, bool* cut)
{
    std::vector<pug::xml_node> out;
    if (cut)
        *cut = false;
    if (node.empty())
        return out;
    // Pre-order walk without recursion: a reply may nest deeply.
    pug::xml_node cur = node.first_child();
    while (cur) {
        if (cur.is_element() && std::strcmp(cur.name(), name) == 0) {
            if (out.size() == limit) {
                if (cut)
                    *cut = true;
                return out;
            }
            out.push_back(cur);
        }
        // Descends even when the current element was just taken, which is how matches nested
        // inside matches get into the list.
        if (cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        // Climbs out of finished subtrees until a sibling is left to visit. The start node is
        // tested first because it may have siblings of its own, and following those would collect
        // elements outside the requested subtree.
        while (cur != node && !cur.next_sibling())
            cur = cur.parent();
        if (cur == node)
            break;
        cur = cur.next_sibling();
    }
    return out;
}

std::vector<TournamentDataRecord> ReadTournamentListReply(QPL_CLIENT& client, pug::xml_node document, int32_t titleID)
{
    bool cut = false;
    const std::vector<pug::xml_node> elements = CollectElements(document, "Tournament", kMaxTournamentReplyEntries, &cut);
    LogCut(cut, "tournaments");
    std::vector<TournamentDataRecord> out;
    // An upper bound: elements without child nodes are skipped below, so the result can be shorter
    // than the list of elements.
    out.reserve(elements.size());
    IXMLPropertyBucket bucket;
    for (const pug::xml_node& element : elements) {
        if (!element.has_child_nodes())
            continue;
        // The bucket is reused for each element. Without the clearing, a property missing here
        // could be answered with the previous tournament's value.
        bucket.Clear();
        reply::FillBucket(element, bucket);
        TournamentDataRecord record;
        // The element's own id goes in as the default, since a list has no single id the caller
        // could supply; ReadTournamentDataReply passes the caller's id instead.
        client.ParseTournamentRecord(bucket, record, reply::Int(bucket, u"TournamentID"), titleID, element);
        out.push_back(std::move(record));
    }
    return out;
}

// Both checks come before the first write to the record, so a false result leaves the caller's
// values as they were.
bool ReadTournamentDataReply(QPL_CLIENT& client, pug::xml_node document, int32_t tournamentID, int32_t titleID,
                             TournamentDataRecord& record)
{
    const pug::xml_node element = FirstNamed(document, "Tournament");
    if (element.empty() || !element.has_child_nodes())
        return false;
    IXMLPropertyBucket bucket;
    reply::FillBucket(element, bucket);
    client.ParseTournamentRecord(bucket, record, tournamentID, titleID, element);
    return true;
}

void ReadTeamListReply(pug::xml_node document, int32_t tournamentID, std::vector<TeamDataRecord>& out)
{
    // Cleared before the search, so a reply without the teams element leaves an empty list and not
    // the teams of an earlier call.
    out.clear();
    const pug::xml_node teams = FirstNamed(document, "TournamentTeams");
    if (teams.empty())
        return;
    bool cut = false;
    const std::vector<pug::xml_node> elements =
        CollectElements(teams, "TournamentTeamsList", kMaxTournamentReplyEntries, &cut);
    LogCut(cut, "teams");
    // Growing from the cleared list makes every record newly constructed; Read then fills them in
    // place, with out[i] belonging to elements[i].
    out.resize(elements.size());
    IXMLPropertyBucket bucket;
    for (size_t i = 0; i < elements.size(); ++i) {
        bucket.Clear();
        reply::FillBucket(elements[i], bucket);
        out[i].Read(bucket, tournamentID);
    }
}

void ReadEntityListReply(pug::xml_node document, int32_t teamID, std::vector<EntityDataRecord>& out)
{
    out.clear();
    const pug::xml_node entities = FirstNamed(document, "Entities");
    if (entities.empty())
        return;
    bool cut = false;
    const std::vector<pug::xml_node> elements = CollectElements(entities, "Entity", kMaxTournamentReplyEntries, &cut);
    LogCut(cut, "entities");
    // As with the teams, the records start from their defaults because the list was cleared first,
    // so nothing of an earlier reply shows through.
    out.resize(elements.size());
    IXMLPropertyBucket bucket;
    for (size_t i = 0; i < elements.size(); ++i) {
        bucket.Clear();
        reply::FillBucket(elements[i], bucket);
        out[i].Read(bucket, teamID);
    }
}

bool ReadTournamentPlayerReply(pug::xml_node document, int32_t titleID, int32_t gameID, int32_t tournamentID,
                               CQPL_PlayerData& record, pug::xml_node* found)
{
    const pug::xml_node element = FirstNamed(document, "TournamentPlayer");
    if (element.empty() || !element.has_child_nodes())
        return false;
    // Handed out only on success. The node refers into the parsed document and is usable only as
    // long as that document exists.
    if (found)
        *found = element;
    CPropertyBucket bucket;
    CQPL_PlayerData::BuildPlayerBucket(element, bucket);
    record.LoadFromXML(element, bucket, titleID, gameID, tournamentID, 0);
    return true;
}

void ReadRankingsReply(pug::xml_node document, int32_t titleID, std::vector<CQPL_PlayerData>& list)
{
    // This return also protects the subtraction below: with a list already past the maximum, the
    // unsigned difference would wrap to a huge number.
    if (list.size() >= kMaxRankingListEntries) {
        TimeStampedDebugMessage("GetTournamentPlayerRankings: the list holds %zu rows, no more taken", list.size());
        return;
    }
    // The smaller of the limit per reply and the space left in the list. An empty list gives 4096;
    // one holding 999000 rows gives 1000.
    const size_t room = std::min(kMaxTournamentReplyEntries, kMaxRankingListEntries - list.size());
    bool cut = false;
    const std::vector<pug::xml_node> rows = CollectElements(document, "TournamentPlayerRanking", room, &cut);
    LogCut(cut, "ranking rows");
    list.reserve(list.size() + rows.size());
    CPropertyBucket bucket;
    for (const pug::xml_node& row : rows) {
        if (!row.has_child_nodes())
            continue;
        bucket.Clear();
        CQPL_PlayerData::BuildPlayerBucket(row, bucket);
        CQPL_PlayerData record;
        record.LoadFromXML(row, bucket, titleID, 0, 0, 0);
        list.push_back(std::move(record));
    }
}

void ReadSpecialtyItemReply(pug::xml_node document, const uint32_t* sentItemIDs, uint32_t sentCount,
                            SpecialtyItemReply& out)
{
    // Reset first, so that neither the items nor the refusals of an earlier reply survive the
    // early return below.
    out = SpecialtyItemReply();
    const pug::xml_node items = FirstNamed(document, "SpecialtyItems");
    if (!items.empty() && items.has_child_nodes()) {
        out.hasItems = true;
        bool cut = false;
        // The range expression is evaluated once, before the first pass, so cut already has its
        // final value when it is tested after the loop.
        for (const pug::xml_node& item : CollectElements(items, "SpecialtyItemID", records::kMaxListEntries, &cut)) {
            // An element without text reads as 0, which is kept.
            out.items.push_back(records::ParseLong(records::ElementText(item)));
        }
        if (cut)
            TimeStampedDebugMessage("SaveSpecialtyItem: more than %zu items, the rest ignored", records::kMaxListEntries);
    }

    // Read independently of the items above: a reply may bring either part alone, and out.items
    // stays filled when this part is absent.
    const pug::xml_node results = FirstNamed(document, "SaveSpecialtyItemResults");
    if (results.empty())
        return;
    std::set<int32_t> sent, answered;
    // The ids are converted to signed because the reply's ids are read as int32_t; 4294967295 is
    // stored as -1 and is compared in that form. A null array leaves the set empty, so no refusal
    // is accepted. An id sent twice counts once.
    for (uint32_t i = 0; sentItemIDs && i < sentCount; ++i)
        sent.insert(static_cast<int32_t>(sentItemIDs[i]));
    bool cut = false;
    const std::vector<pug::xml_node> entries =
        CollectElements(results, "SaveSpecialtyResult", kMaxTournamentReplyEntries, &cut);
    LogCut(cut, "specialty results");
    // Each sent id can yield at most one refusal, so the smaller count is enough: 10 entries for 3
    // sent items reserve 3.
    out.refusals.reserve(std::min<size_t>(entries.size(), sent.size()));
    IXMLPropertyBucket bucket;
    for (const pug::xml_node& entry : entries) {
        bucket.Clear();
        reply::FillBucket(entry, bucket);
        const int32_t code = reply::Int(bucket, u"ResponseCode");
        // Leaves before the id is marked as answered, so a result with code 0 does not use up the
        // one refusal an item may have.
        if (code == 0)
            continue;
        const int32_t itemID = reply::Int(bucket, u"SpecialtyItemID");
        // A refusal is only believed for an item this request named, once.
        if (!sent.count(itemID) || !answered.insert(itemID).second) {
            TimeStampedDebugMessage("SaveSpecialtyItem: a result for item %d that was not sent or came twice, ignored",
                                    itemID);
            continue;
        }
        ResponseDataRecord record;
        record.ClientError = code;
        record.OperationID = kOperationSaveSpecialtyResult;
        const std::u16string message = reply::Text(bucket, u"ResponseMessage");
        // With an empty text the record keeps the Message it was constructed with.
        if (!message.empty())
            record.Message = message;
        // Carries the refused item's id, converted back to the unsigned form in which the caller
        // sent it.
        record.Reserved2 = static_cast<uint32_t>(itemID);
        record.OperationName = u"SaveSpecialtyResult";
        out.refusals.push_back(std::move(record));
    }
}

bool ReadTournamentStatus(pug::xml_node document, int32_t& status)
{
    const pug::xml_node element = FirstNamed(document, "TournamentStatus");
    if (element.empty())
        return false;
    // Written only once an element is found, so status keeps the caller's value when false is
    // returned.
    status = records::ParseLong(records::ElementText(element));
    return true;
}
