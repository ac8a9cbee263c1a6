// The player record's XML form: the "Player" element it writes, the loader that fills it from
// one, and the cached snapshot text.
#include "client/core/CQPL_PlayerData.h"

#include <algorithm>

#include "client/core/RecordXml.h"
#include "engine/foundation/CPropertyBucket.h"
#include "engine/foundation/CXMLFileCreator.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/XmlText.h"

namespace {

// The values players exchange among themselves; a loader told to keep them leaves them alone.
// A constant table, so nothing is filled at run time.
constexpr PlayerPropertyId kPeerFields[] = {PlayerProp_IP,     PlayerProp_LocalIP,  PlayerProp_Port,
                                            PlayerProp_LocalPort, PlayerProp_PlayerData, PlayerProp_EntityID,
                                            PlayerProp_ChampionID, PlayerProp_TeamID, PlayerProp_AllyID,
                                            PlayerProp_ClanID};

bool IsPeerField(PlayerPropertyId id)
{
    // Ids outside the table, PlayerProp_None included, answer 0, so LoadFromBucket applies them
    // whatever keepPeerFields says.
    return std::find(std::begin(kPeerFields), std::end(kPeerFields), id) != std::end(kPeerFields);
}

// A list element counts only when it has a child.
pug::xml_node CountingList(pug::xml_node list) { return list.has_child_nodes() ? list : pug::xml_node(); }

// Returns by value: in calls such as Text(entry, u"Text").c_str() the temporary lives until the
// whole call has finished, so the pointer stays valid for the method that receives it.
std::u16string Text(const CPropertyBucket& bucket, const char16_t* key)
{
    std::u16string out;
    bucket.GetString(key, out);
    return out;
}

int32_t Number(const CPropertyBucket& bucket, const char16_t* key) { return records::ParseLong(Text(bucket, key)); }

} // namespace

// Writes part of the record. Scores, victory values, Rank, GameVersion, games won and lost,
// familiarity and notes have no element here, so loading this text into a new record does not
// bring them back.
void CQPL_PlayerData::WriteXml(CXMLFileCreator& writer, int32_t asRoot) const
{
    // With asRoot the fields go straight under the root whatever its name is; WriteXmlText creates
    // the writer with the root "Player" to make that fit.
    const pug::xml_node e = asRoot ? writer.GetRoot() : writer.AddElement(u"Player", writer.GetCurrent());
    if (!e) return;
    // LoadFromBucket recognises a field by its element name through LookupPropertyId. An element
    // renamed here to something that look-up does not know would be skipped on the way back.
    writer.AddTextElement(e, u"PlayerName", PlayerName.c_str());
    writer.AddLongElement(e, u"PlayerID", PlayerID);
    writer.AddLongElement(e, u"TournamentPlayerID", TournamentPlayerID);
    writer.AddBoolElement(e, u"Default", Default);
    writer.AddLongElement(e, u"TitleID", TitleID);
    writer.AddLongElement(e, u"GameID", GameID);
    writer.AddLongElement(e, u"TournamentID", TournamentID);
    writer.AddTextElement(e, u"IP", IP.c_str());
    writer.AddLongElement(e, u"Port", Port);
    writer.AddTextElement(e, u"LocalIP", LocalIP.c_str());
    writer.AddLongElement(e, u"LocalPort", LocalPort);
    writer.AddBoolElement(e, u"IsConnected", IsConnected);
    writer.AddBoolElement(e, u"AIPlayer", AIPlayer);
    writer.AddLongElement(e, u"MMGroup", MMGroup);
    writer.AddLongElement(e, u"MMGroupRank", MMGroupRank);
    writer.AddLongElement(e, u"TeamID", TeamID);
    writer.AddLongElement(e, u"AllyID", AllyID);
    writer.AddLongElement(e, u"EntityID", EntityID);
    writer.AddLongElement(e, u"ChampionID", ChampionID);
    writer.AddLongElement(e, u"ClanID", ClanID);
    writer.AddLongElement(e, u"ConnectionMode", ConnectionMode);
    // CDATA keeps characters such as < and & in the game's text as plain characters, so markup
    // inside it is not read as elements of the player.
    writer.AddTextElement(e, u"PlayerData", PlayerData.c_str(), pug::node_cdata);
    writer.AddLongElement(e, u"EarnedFavorPoints", EarnedFavorPoints);
    writer.AddLongElement(e, u"CurrentFavorPoints", CurrentFavorPoints);
    writer.AddLongElement(e, u"SpentFavorPoints", SpentFavorPoints);
    writer.AddLongElement(e, u"CurrentWinningStreak", CurrentWinningStreak);
    writer.AddLongElement(e, u"CurrentLosingStreak", CurrentLosingStreak);
    writer.AddLongElement(e, u"CurrentDropoutStreak", CurrentDropoutStreak);
    writer.AddLongElement(e, u"LargestWinningStreak", LargestWinningStreak);
    writer.AddLongElement(e, u"LargestLosingStreak", LargestLosingStreak);
    writer.AddLongElement(e, u"LargestDropoutStreak", LargestDropoutStreak);
    writer.AddLongElement(e, u"TotalWins", TotalWins);
    writer.AddLongElement(e, u"TotalLosses", TotalLosses);
    writer.AddLongElement(e, u"TotalDropouts", TotalDropouts);
    writer.AddLongElement(e, u"TotalPlaytime", TotalPlaytime);
    // The element is written even without ids. On reading, a childless list does not count, so
    // loading such a text keeps the ids the reader already has and does not clear them.
    const pug::xml_node items = writer.AddElement(u"SpecialtyItems", e);
    for (int32_t id : m_specialtyItemIDs) {
        const pug::xml_node item = writer.AddElement(u"SpecialtyItem", items);
        writer.AddLongElement(item, u"SpecialtyItemID", id);
    }
}

int32_t CQPL_PlayerData::WriteXmlText(std::u16string& out) const
{
    CXMLFileCreator writer(u"Player", u"utf-8", true);
    if (writer.GetRoot()) {
        WriteXml(writer, 1);
        std::u16string text;
        // The text is built aside and moved over only on success, so a failed write leaves the old
        // content of out. The return value looks at out alone: a caller that wants to learn of a
        // failure has to pass an empty string.
        if (writer.WriteToString(text) == S_OK) out = std::move(text);
    }
    return !out.empty();
}

void CQPL_PlayerData::RefreshXmlSnapshot()
{
    // Clearing comes first because WriteXmlText keeps its output on failure; without it a failed
    // write would leave the previous snapshot looking current.
    m_xmlSnapshot.clear();
    WriteXmlText(m_xmlSnapshot);
}

void CQPL_PlayerData::SetXmlSnapshot(const char16_t* xml)
{
    // The text is stored before parsing and not rewritten afterwards, so the snapshot can hold
    // elements that WriteXml would not produce until RefreshXmlSnapshot runs.
    m_xmlSnapshot = xml ? xml : u"";
    ParseXmlSnapshot();
}

void CQPL_PlayerData::ParseXmlSnapshot()
{
    if (m_xmlSnapshot.empty()) return;
    // The player node is only a handle into this document, so the parser has to live until
    // LoadFromXML has returned.
    pug::xml_parser document;
    if (!records::ParseDocument(m_xmlSnapshot, document, u"CQPL_PlayerData::ParseXmlSnapshot")) return;
    const pug::xml_node player = document.document().first_element_by_name("Player");
    if (!player) return;
    CPropertyBucket bucket;
    BuildPlayerBucket(player, bucket);
    // Defaults of 0 mean no default, so a text without TitleID, GameID or TournamentID keeps the
    // record's ids. The last 0 lets addresses and the other peer fields be taken from the text
    // too.
    LoadFromXML(player, bucket, 0, 0, 0, 0);
}

void CQPL_PlayerData::LoadCarried(pug::xml_node node, int32_t defaultTitleID, int32_t defaultGameID,
                                  int32_t defaultTournamentID)
{
    // A null node changes nothing and does not rebuild the snapshot either.
    if (!node)
        return;
    CPropertyBucket bucket;
    BuildPlayerBucket(node, bucket);
    LoadFromXML(node, bucket, defaultTitleID, defaultGameID, defaultTournamentID, 0);
    // LoadFromXML leaves the snapshot alone, so it is rebuilt here from the merged record; it then
    // shows kept fields as well as loaded ones, not the element's own text.
    RefreshXmlSnapshot();
}

// The bucket takes the first occurrence of a name at any depth. Without the exclusions, a player
// element lacking its own PlayerName could pick up that of the first player in its familiarity
// list.
void CQPL_PlayerData::BuildPlayerBucket(pug::xml_node node, CPropertyBucket& bucket)
{
    // The lists hold other players' names and ids: their texts are never the record's own.
    records::BuildBucket(node, bucket, {"SpecialtyItems", "FamiliarityPlayerList", "Notes"});
}

void CQPL_PlayerData::LoadFromBucket(const CPropertyBucket& bucket, int32_t defaultTitleID, int32_t defaultGameID,
                                     int32_t defaultTournamentID, int32_t keepPeerFields)
{
    // These remember whether the bucket named each id at all, which the field's value afterwards
    // could not tell.
    bool metTitle = false, metGame = false, metTournament = false;
    records::ForEachFirstEntry(bucket, [&](const std::u16string& name, const std::u16string& text) {
        const PlayerPropertyId id = LookupPropertyId(name);
        // Unknown names are skipped without an error. The two specialty properties are left to
        // LoadFromXML, which reads the ids from their list.
        if (id == PlayerProp_None || id == PlayerProp_SpecialtyItemID || id == PlayerProp_NumSpecialtyItems) return;
        // Leaving before the flags are set is harmless to the defaults, since none of the three
        // ids they track is a peer field.
        if (keepPeerFields && IsPeerField(id)) return;
        ApplyRule(id, text);
        // The flag is set by the element's presence, not by its value: with a TitleID text of "0"
        // and a default of 5, the default is not applied.
        metTitle = metTitle || id == PlayerProp_TitleID;
        metGame = metGame || id == PlayerProp_GameID;
        metTournament = metTournament || id == PlayerProp_TournamentID;
    });
    // A nonzero default replaces even an id the record already has: with GameID 4, no GameID in
    // the bucket and a default of 9 the result is 9, while a default of 0 leaves 4.
    if (!metTournament && defaultTournamentID != 0) TournamentID = defaultTournamentID;
    if (!metGame && defaultGameID != 0) GameID = defaultGameID;
    if (!metTitle && defaultTitleID != 0) TitleID = defaultTitleID;
}

void CQPL_PlayerData::LoadFromXML(pug::xml_node node, const CPropertyBucket& bucket, int32_t defaultTitleID,
                                  int32_t defaultGameID, int32_t defaultTournamentID, int32_t keepPeerFields)
{
    // The record's own fields come from the bucket; node is used below for the three lists, which
    // BuildPlayerBucket leaves out of it. Bucket and node should therefore describe the same
    // element.
    LoadFromBucket(bucket, defaultTitleID, defaultGameID, defaultTournamentID, keepPeerFields);
    bool cut = false;
    // The result is indexed in the order of the names given here: 0 specialty items, 1
    // familiarity, 2 notes. Reordering the names means changing the indexes below.
    const std::vector<pug::xml_node> lists =
        records::FindFirstElements(node, {"SpecialtyItems", "FamiliarityPlayerList", "Notes"});

    if (const pug::xml_node list = CountingList(lists[0])) {
        std::vector<int32_t> ids;
        for (pug::xml_node item : records::FindElements(list, "SpecialtyItemID", records::kMaxListEntries, &cut))
            ids.push_back(records::ParseLong(records::ElementText(item)));
        if (cut) TimeStampedDebugMessage("Player XML: more than %zu specialty items, the rest ignored", records::kMaxListEntries);
        // The ids read replace the present ones as a whole. Familiarity and notes below are merged
        // entry by entry instead, so entries the XML does not mention stay in the record.
        SetSpecialtyItemIDList(ids);
    }

    CPropertyBucket entry;
    if (const pug::xml_node list = CountingList(lists[1])) {
        for (pug::xml_node player : records::FindElements(list, "Player", records::kMaxListEntries, &cut)) {
            // These nested elements share names such as PlayerID with the record itself, so each
            // gets its values through a bucket of its own element and not through the record's
            // bucket.
            records::BuildBucket(player, entry);
            AddOrUpdateFamiliarity(Number(entry, u"PlayerID"), Text(entry, u"PlayerName").c_str(),
                                   Number(entry, u"FamiliarityPercentage"));
        }
        if (cut) TimeStampedDebugMessage("Player XML: more than %zu familiarity entries, the rest ignored", records::kMaxListEntries);
    }

    if (const pug::xml_node list = CountingList(lists[2])) {
        for (pug::xml_node note : records::FindElements(list, "Note", records::kMaxListEntries, &cut)) {
            records::BuildBucket(note, entry);
            // PlayerID and TitleID here belong to the note. The title default passed to this
            // method is not applied to them, so a note takes its title from its own element.
            AddOrUpdateNote(Number(entry, u"PlayerNoteID"), Number(entry, u"PlayerID"), Text(entry, u"Text").c_str(),
                            Text(entry, u"SubmitDate").c_str(), Number(entry, u"SubmitterAccountID"),
                            Number(entry, u"TitleID"));
        }
        if (cut) TimeStampedDebugMessage("Player XML: more than %zu notes, the rest ignored", records::kMaxListEntries);
    }
}
