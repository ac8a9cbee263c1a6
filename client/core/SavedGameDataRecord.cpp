// Reading saved-game records from the service's replies.
#include "client/core/SavedGameDataRecord.h"

#include "client/core/RecordXml.h"
#include "engine/foundation/CPropertyBucket.h"
#include "engine/foundation/DebugLog.h"

#include <cstring>

namespace {

// Fills a saved-game record from its XML element and finds files in it. The one-argument
// ReadFromXML gathers the element's simple properties and passes them to the two-argument form,
// which turns each name into a field slot through LookupProperty and then reads the game, player
// and file subtrees. Game information is applied before the players because each player is loaded
// with Game.GameID.
struct Property {
    const char16_t* name;
    int number;
};
// The numbers are positions as well as labels: 1 to 7 select from the numbers array in ReadFromXML
// and 8 to 11 from its texts array, so "Revision" with 6 lands in numbers[5]. Change the table,
// the arrays and the range tests together.
constexpr Property kProperties[] = {
    {u"AccountID", 1}, {u"CategoryID", 2}, {u"Downloads", 3}, {u"LibraryObjectID", 4}, {u"PlayerID", 5},
    {u"Revision", 6}, {u"StateID", 7}, {u"Description", 8}, {u"Name", 9}, {u"CreateDate", 10}, {u"UpdateDate", 11},
};

// The element's child elements of that name, in order, at most limit of them.
std::vector<pug::xml_node> Children(pug::xml_node parent, const char* name, size_t limit, const char* what)
{
    std::vector<pug::xml_node> out;
    for (pug::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (!child.is_element() || std::strcmp(child.name(), name) != 0)
            continue;
        // Reached only when one more matching element turns up, so exactly limit elements produce
        // no log line.
        if (out.size() == limit) {
            DebugMessage("SavedGame: more than %zu %s, the rest ignored\n", limit, what);
            break;
        }
        out.push_back(child);
    }
    return out;
}

} // namespace

int SavedGameDataRecord::LookupProperty(const std::u16string& name)
{
    for (const Property& p : kProperties)
        if (name == p.name)
            return p.number;
    return 0;
}

void SavedGameDataRecord::ReadFromXML(pug::xml_node element)
{
    CPropertyBucket properties;
    records::BuildBucket(element, properties, {"GameInfo", "Players", "QPLFiles"}, true);
    ReadFromXML(element, properties);
}

void SavedGameDataRecord::ReadFromXML(pug::xml_node element, const CPropertyBucket& properties)
{
    uint32_t* numbers[] = {&AccountID, &CategoryID, &Downloads, &LibraryObjectID, &PlayerID, &Revision, &StateID};
    std::u16string* texts[] = {&Description, &Name, &CreateDate, &UpdateDate};
    records::ForEachFirstEntry(properties, [&](const std::u16string& name, const std::u16string& text) {
        const int number = LookupProperty(name);
        if (number >= 1 && number <= 7) {
            // The signed result is stored modulo 2^32, so -1 becomes 4294967295. A result of 0
            // leaves the field at its earlier value.
            const int32_t value = records::ParseLong(text);
            if (value != 0)
                *numbers[number - 1] = static_cast<uint32_t>(value);
        } else if (number >= 8 && number <= 11) {
            if (!text.empty())
                *texts[number - 8] = text;
        }
    });
    if (!element)
        return;

    const std::vector<pug::xml_node> found = records::FindFirstElements(element, {"GameInfo", "Players", "QPLFiles"});
    // A GameInfo element without child nodes is passed over, even if it has attributes, and the
    // game keeps what it had.
    if (found[0] && found[0].first_child()) {
        CPropertyBucket info;
        records::BuildBucket(found[0], info, {}, true);
        Game.ApplyGameInfo(found[0], info);
    }
    if (found[1]) {
        CPropertyBucket bucket;
        for (const pug::xml_node& player : Children(found[1], "Player", records::kMaxGamePlayers, "players")) {
            CQPL_PlayerData::BuildPlayerBucket(player, bucket);
            // The id is read straight from the child element because it selects the entry to load
            // into.
            const int32_t playerID = records::ParseLong(records::ElementText(player.child("PlayerID")));
            CQPL_PlayerData& target = Game.GetPlayerDataByID(playerID, 1);
            // A list with no room left answers the shared empty record, which is never written.
            if (target.PlayerID != playerID)
                continue;
            target.LoadFromXML(player, bucket, 0, Game.GameID, 0, 0);
            // The list follows loaded entries, not distinct ids: two entries with id 7 that both
            // find their target add 7 twice.
            PlayerIDs.push_back(static_cast<uint32_t>(playerID));
        }
    }
    if (found[2]) {
        // On a record that already holds three files, the first element updates Files[0] and a
        // fourth element appends.
        size_t index = 0;
        for (const pug::xml_node& file : Children(found[2], "QPLFile", kMaxFiles, "files")) {
            CPropertyBucket bucket;
            records::BuildBucket(file, bucket, {}, true);
            GetFile(index++).ApplyProperties(bucket);
        }
    }
}

FileDataRecord& SavedGameDataRecord::GetFile(size_t index)
{
    // One record is appended however far past the end the index lies, so index 5 on a list of two
    // returns the new Files[2]. Appending can move the vector's storage, which invalidates
    // references returned earlier.
    if (index >= Files.size()) {
        Files.emplace_back();
        return Files.back();
    }
    return Files[index];
}

const FileDataRecord& SavedGameDataRecord::GetFileOrEmpty(size_t index) const
{
    static const FileDataRecord empty;
    return index < Files.size() ? Files[index] : empty;
}

int32_t SavedGameDataRecord::FindFileByID(uint32_t fileID) const
{
    for (size_t i = 0; i < Files.size(); ++i)
        if (Files[i].FileID == fileID)
            return static_cast<int32_t>(i);
    return -1;
}
