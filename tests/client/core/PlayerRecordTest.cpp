// The player record: defaults, the typed update's rules, copies, familiarity and notes,
// changed-field collection and the reset's log lines.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "client/core/CQPL_PlayerData.h"
#include "engine/foundation/CPropertyBucket.h"
#include "engine/foundation/DebugLog.h"

namespace {

// Captures what the time-stamped debug output writes while it lives.
class LogCapture {
public:
    // The log settings are global to the process, so the capture switches them for its own
    // lifetime: it sets an empty log path, turns the console echo on and sends the echo into
    // m_text.
    LogCapture()
    {
        SetDebugLogPath(u"");
        SetConsoleDebugEcho(true);
        SetConsoleEchoStream(&m_text);
    }
    // The stream is detached first. The destructor body runs before m_text is destroyed, so the
    // logger is left with no pointer to a dead stream when a later test writes a debug line.
    ~LogCapture()
    {
        SetConsoleEchoStream(nullptr);
        SetConsoleDebugEcho(false);
        // The constructor passes char16_t text and this call passes a char pointer. The cast says
        // which form is meant, where a bare nullptr would fit both.
        SetDebugLogPath(static_cast<const char*>(nullptr));
    }
    std::string Text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
};

// Counts the places where the text occurs, overlapping ones included, because each search resumes
// one character after the last hit: "aa" occurs twice in "aaa". An empty search text would match
// at each position and once more at the end.
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(PlayerRecord, FreshRecordDefaults)
{
    CQPL_PlayerData p;
    EXPECT_EQ(p.Port, 6112);
    EXPECT_EQ(p.LocalPort, 6112);
    EXPECT_EQ(p.Default, 1);
    EXPECT_EQ(p.IsConnected, 1);
    // -1 stands for "no condition given", and for that reason the typed update below leaves the
    // field alone when it is handed -1.
    EXPECT_EQ(p.VictoryCondition, -1);
    EXPECT_EQ(p.PlayerID, 0);
    EXPECT_FALSE(p.HasIdentity());
    EXPECT_TRUE(p.GetXmlSnapshot().empty());
    // An explicit id of 0 is the same as no id. HasIdentity() tells the two states apart, and the
    // copy and update rules rely on 0 meaning "unknown".
    EXPECT_EQ(CQPL_PlayerData(0).PlayerID, 0);
    EXPECT_EQ(CQPL_PlayerData(42).PlayerID, 42);
    EXPECT_TRUE(CQPL_PlayerData(42).HasIdentity());
}

TEST(PlayerRecord, TypedUpdateFollowsEachFieldsRule)
{
    // One row is one update on a new record. Numbers are read from the front of the text: "
    // -12xyz" skips the blank, takes -12 and stops at x, while "abc" gives 0, which PlayerID
    // ignores and so stays 7. Values out of range are clamped, not wrapped: 4294967295 becomes
    // 2147483647. Wrapped, it would be -1, which VictoryCondition ignores, and the field would
    // wrongly stay 3.
    struct Case {
        const char16_t* name;
        const char16_t* value;
        // 1 means that the name is a field the update knows, even when the rule then keeps the old
        // value, as for PlayerID with "0". 0 is the answer for a refused or unknown name.
        int32_t result;
        int32_t CQPL_PlayerData::*field;   // null: a text field checked below
        // A zero is handled field by field: Score takes it and becomes 0, while TeamID and
        // PlayerID treat it as "not given" and keep 9 and 7.
        int32_t expected;
    };
    // The record starts with PlayerID 7, VictoryCondition 3, Score 5, TeamID 9.
    const Case cases[] = {
        {u"playerid", u"42", 1, &CQPL_PlayerData::PlayerID, 42},
        {u"PLAYERID", u" -12xyz", 1, &CQPL_PlayerData::PlayerID, -12},
        {u"PlayerID", u"0", 1, &CQPL_PlayerData::PlayerID, 7},
        {u"PlayerID", u"abc", 1, &CQPL_PlayerData::PlayerID, 7},
        {u"VictoryCondition", u"-1", 1, &CQPL_PlayerData::VictoryCondition, 3},
        {u"VictoryCondition", u"4294967295", 1, &CQPL_PlayerData::VictoryCondition, 2147483647},
        {u"VictoryCondition", u"-99999999999", 1, &CQPL_PlayerData::VictoryCondition, INT32_MIN},
        {u"Score", u"0", 1, &CQPL_PlayerData::Score, 0},
        {u"TeamID", u"0", 1, &CQPL_PlayerData::TeamID, 9},
        {u"Default", u"yes", 1, &CQPL_PlayerData::Default, 0},
        {u"Default", u"True", 1, &CQPL_PlayerData::Default, 1},
        {u"Default", u"", 1, &CQPL_PlayerData::Default, 0},
        {u"Default", u"t", 1, &CQPL_PlayerData::Default, 1},
        {u"Default", u"1", 1, &CQPL_PlayerData::Default, 1},
        {u"directconnectenabled", u"false", 1, &CQPL_PlayerData::DirectConnectEnabled, 0},
        {u"SpecialtyItemID", u"5", 0, nullptr, 0},
        {u"NumSpecialtyItems", u"5", 0, nullptr, 0},
        {u"", u"5", 0, nullptr, 0},
        {u"NoSuchField", u"5", 0, nullptr, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        // Each row gets its own record with values other than zero, so a kept value can be told
        // from one overwritten with 0, and no row depends on the one before it.
        CQPL_PlayerData p(7);
        p.VictoryCondition = 3;
        p.Score = 5;
        p.TeamID = 9;
        EXPECT_EQ(p.UpdatePropertyTyped(c.name, c.value), c.result);
        // Rows without a field pointer are the refused names, for which the result alone is
        // checked.
        if (c.field) EXPECT_EQ(p.*c.field, c.expected);
        EXPECT_TRUE(p.GetXmlSnapshot().empty());   // the typed update never rebuilds it
    }

    // Text fields differ in what an empty value means: PlayerName keeps its old text, whereas
    // VictoryConditionName and PlayerData are cleared by it.
    CQPL_PlayerData p;
    p.PlayerName = u"Ann";
    p.VictoryConditionName = u"Electoral";
    EXPECT_EQ(p.UpdatePropertyTyped(u"PlayerName", u""), 1);
    EXPECT_EQ(p.PlayerName, u"Ann");
    EXPECT_EQ(p.UpdatePropertyTyped(u"VictoryConditionName", u""), 1);
    EXPECT_EQ(p.VictoryConditionName, u"");
    // PlayerData is stored as given, entities included.
    EXPECT_EQ(p.UpdatePropertyTyped(u"PlayerData", u"a &lt; b"), 1);
    EXPECT_EQ(p.PlayerData, u"a &lt; b");
    EXPECT_EQ(p.UpdatePropertyTyped(u"PlayerData", u""), 1);
    EXPECT_EQ(p.PlayerData, u"");
    // The look-up ignores case, like the update. PlayerConnectionData has no property id, although
    // the changed-field collection further down does write an entry under that name.
    EXPECT_EQ(CQPL_PlayerData::LookupPropertyId(u"allyid"), PlayerProp_AllyID);
    EXPECT_EQ(CQPL_PlayerData::LookupPropertyId(u"PlayerConnectionData"), PlayerProp_None);
}

// The source is mostly unset, so the expectations show what a missing value does to a filled
// target. The second argument decides whether the connection entries are copied too: 0 leaves them
// out, 1 takes them along.
TEST(PlayerRecord, CopyFromAppliesTheRulesAndLeavesClientValues)
{
    CQPL_PlayerData target(5);
    target.PlayerName = u"Ann";
    target.VictoryConditionName = u"Popular";
    target.TeamID = 3;
    // The temporary vector lives until the end of this statement, so its pointer is valid for the
    // call but not afterwards. The check on {1, 2} below would fail if the record had kept the
    // pointer.
    target.SetSpecialtyItemIDs(std::vector<int32_t>{1, 2}.data(), 2);
    target.AvatarFileName = u"ann.png";
    target.SetAttachedData("xyz", 3);

    CQPL_PlayerData source;   // no name, no specialty items, PlayerID 0
    source.Score = 11;
    source.AIPlayer = 1;
    source.PlayerData = u"<x>&amp;</x>";
    source.AvatarFileName = u"other.png";
    source.AddOrUpdateFamiliarity(8, u"Bob", 30);
    PlayerConnectionData entry;
    entry.PlayerID = 8;
    source.AddOrUpdateConnection(entry);

    // The source's empty name, id 0 and team 0 leave Ann, 5 and 3 in place, and its empty item
    // list keeps {1, 2}. Its empty VictoryConditionName does clear "Popular", the same split as in
    // the typed update.
    target.CopyFrom(source, 0);
    EXPECT_EQ(target.PlayerName, u"Ann");
    EXPECT_EQ(target.PlayerID, 5);
    EXPECT_EQ(target.VictoryConditionName, u"");
    EXPECT_EQ(target.TeamID, 3);
    EXPECT_EQ(target.Score, 11);
    EXPECT_EQ(target.AIPlayer, 1);
    EXPECT_EQ(target.PlayerData, u"<x>&amp;</x>");
    EXPECT_EQ(target.GetSpecialtyItemIDs(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(target.GetFamiliarityCount(), 1u);
    EXPECT_EQ(target.GetConnectionCount(), 0u);
    // The avatar name and the attached data belong to the client that holds the record, so a copy
    // does not replace them, even though the source has an avatar name of its own.
    EXPECT_EQ(target.AvatarFileName, u"ann.png");
    EXPECT_EQ(target.GetAttachedDataLength(), 3u);
    // Unlike the typed update, CopyFrom rebuilds the XML snapshot.
    EXPECT_FALSE(target.GetXmlSnapshot().empty());

    target.CopyFrom(source, 1);
    EXPECT_EQ(target.GetConnectionCount(), 1u);
    EXPECT_EQ(target.GetFamiliarityCount(), 1u);   // merged, not doubled

    // Copying a record onto itself has to return before any work. The snapshot that stays empty
    // proves it, since a real copy would have filled it.
    CQPL_PlayerData self(3);
    self.CopyFrom(self, 1);
    EXPECT_TRUE(self.GetXmlSnapshot().empty());

    // The copy constructor behaves like a copy with connections included, and it too leaves the
    // avatar name behind.
    const CQPL_PlayerData copy(source);
    EXPECT_EQ(copy.GetConnectionCount(), 1u);
    EXPECT_EQ(copy.AvatarFileName, u"");
}

// Familiarity entries are matched by player id when one is given, so two players may share a name.
// Notes are matched by their own id, the first argument, not by the player they are about.
TEST(PlayerRecord, FamiliarityMatchesByIdAndNotesByNoteId)
{
    CQPL_PlayerData p;
    p.AddOrUpdateFamiliarity(5, u"Ann", 40);
    p.AddOrUpdateFamiliarity(6, u"Ann", 70);   // another Ann
    ASSERT_EQ(p.GetFamiliarityCount(), 2u);
    EXPECT_EQ(p.FindFamiliarity(5)->FamiliarityPercentage, 40);
    // With id 0 the first entry named Ann, the one with id 5, is taken over. Its id becomes 0 and
    // its percentage 10, so a search for 5 then finds nothing while the count stays 2.
    p.AddOrUpdateFamiliarity(0, u"Ann", 10);   // no id: the name decides
    EXPECT_EQ(p.GetFamiliarityCount(), 2u);
    EXPECT_EQ(p.FindFamiliarity(5), nullptr);
    EXPECT_EQ(p.FindFamiliarity(0)->FamiliarityPercentage, 10);
    // Id 6 finds its entry without a name. The null name is stored as empty text, replacing "Ann",
    // so a caller who wants to keep the name must pass it again.
    p.AddOrUpdateFamiliarity(6, nullptr, 75);
    EXPECT_EQ(p.FindFamiliarity(6)->PlayerName, u"");
    EXPECT_EQ(p.FindFamiliarity(6)->FamiliarityPercentage, 75);

    p.AddOrUpdateNote(1, 9, u"first", u"2026-01-01", 3, 12);
    p.AddOrUpdateNote(2, 9, u"second", nullptr, 3, 12);
    ASSERT_EQ(p.GetNoteCount(), 2u);
    // Both notes are about player 9, so matching by player would have changed the first one. Note
    // id 2 is edited in place and the order of the list stays as it was.
    p.AddOrUpdateNote(2, 9, u"second, edited", u"d", 4, 12);
    ASSERT_EQ(p.GetNoteCount(), 2u);
    EXPECT_EQ(p.GetNotes().back().Text, u"second, edited");
    EXPECT_EQ(p.GetNotes().back().SubmitterAccountID, 4);
    EXPECT_EQ(p.GetNotes().front().Text, u"first");
}

// Each list, buffer and text of the record is filled first, because a reset of an empty record
// would prove nothing about what it clears.
TEST(PlayerRecord, ResetLogsEachFamiliarityEntryAndFreesEverything)
{
    CQPL_PlayerData p(4);
    p.AddOrUpdateFamiliarity(1, u"Ann", 1);
    p.AddOrUpdateFamiliarity(2, u"Bob", 2);
    p.AddOrUpdateFamiliarity(3, u"Cy", 3);
    p.AddOrUpdateNote(1, 1, u"n", u"d", 0, 0);
    p.SetSpecialtyItemIDs(std::vector<int32_t>{4}.data(), 1);
    p.AvatarFileName = u"a.png";
    p.SetAttachedData("abc", 3);
    PlayerConnectionData entry;
    entry.PlayerID = 9;
    entry.SetConnectionStatus(2);
    p.AddOrUpdateConnection(entry);
    // The snapshot is built before the reset so that the check for an empty snapshot has something
    // to detect.
    p.RefreshXmlSnapshot();
    p.Score = 3;
    {
        // The capture covers the reset alone, and its block ends before the remaining checks, so
        // the log settings are restored by then. The text has to be fetched while the capture is
        // still alive.
        LogCapture log;
        p.Reset();
        const std::string text = log.Text();
        EXPECT_EQ(Count(text, "Destroying player familiarity data for: "), 3u) << text;
        EXPECT_NE(text.find("Destroying player familiarity data for: Bob"), std::string::npos);
    }
    EXPECT_EQ(p.PlayerID, 0);
    EXPECT_EQ(p.Score, 0);
    EXPECT_EQ(p.Port, 6112);
    // The counts are unsigned, so their sum is 0 here just when each list is empty.
    EXPECT_EQ(p.GetFamiliarityCount() + p.GetNoteCount() + p.GetNumSpecialtyItems() + p.GetConnectionCount(), 0u);
    EXPECT_EQ(p.GetAttachedData(), nullptr);
    EXPECT_EQ(p.GetAttachedDataLength(), 0u);
    EXPECT_EQ(p.AvatarFileName, u"");
    EXPECT_TRUE(p.GetXmlSnapshot().empty() && p.GetConnectedPlayerIDs().empty() && p.GetConnectionDataXml().empty());
}

// Both functions compare player ids first: data of player 6 must not reach the record of player 5.
// In addition the collection answers 0 for the record itself, for a null bucket and for equal
// records, and leaves the bucket empty.
TEST(PlayerRecord, ConnectionFieldsAndChangedFieldsOnlyBetweenCopiesOfOnePlayer)
{
    CQPL_PlayerData stored(5), incoming(5), other(6);
    incoming.IP = u"203.0.113.5";
    incoming.Port = 7000;
    incoming.LocalPort = 7001;
    PlayerConnectionData entry;
    entry.PlayerID = 8;
    incoming.AddOrUpdateConnection(entry);

    CPropertyBucket bucket;
    EXPECT_EQ(stored.CollectChangedFields(stored, &bucket), 0);
    EXPECT_EQ(stored.CollectChangedFields(other, &bucket), 0);
    EXPECT_EQ(stored.CollectChangedFields(incoming, nullptr), 0);
    EXPECT_EQ(stored.CollectChangedFields(CQPL_PlayerData(5), &bucket), 0);
    EXPECT_EQ(bucket.GetCount(), 0u);
    // The result is a flag and not a count: the address, both ports and the connection list
    // differ, yet the answer is 1.
    EXPECT_EQ(stored.CollectChangedFields(incoming, &bucket), 1);
    EXPECT_EQ(bucket.GetInt(u"Port", 0), 7000);
    EXPECT_EQ(bucket.GetInt(u"LocalPort", 0), 7001);
    EXPECT_EQ(std::u16string(bucket.GetString(u"IP", u"")), u"203.0.113.5");
    EXPECT_TRUE(bucket.HasProperty(u"PlayerConnectionData"));
    // TeamID is the same in both records, so it gets no entry.
    EXPECT_FALSE(bucket.HasProperty(u"TeamID"));

    other.IP = u"198.51.100.1";
    // The ids 5 and 6 differ, so nothing is copied and the address stays empty.
    stored.CopyConnectionFieldsFrom(other);
    EXPECT_EQ(stored.IP, u"");
    stored.CopyConnectionFieldsFrom(incoming);
    EXPECT_EQ(stored.IP, u"203.0.113.5");
    EXPECT_EQ(stored.LocalPort, 7001);
    EXPECT_EQ(stored.GetConnectionCount(), 1u);
    EXPECT_FALSE(stored.GetXmlSnapshot().empty());
    incoming.IP.clear();
    stored.CopyConnectionFieldsFrom(incoming);
    EXPECT_EQ(stored.IP, u"203.0.113.5");   // an empty address does not erase
}

// Empty input in its different forms means "no change", not "clear the list": an empty list, a
// null pointer with a count of 4, and a valid pointer with a count of 0. The null case also shows
// that the pointer is checked before the count is used.
TEST(PlayerRecord, SpecialtyItemsKeepOldIdsOnEmptyInput)
{
    CQPL_PlayerData p;
    p.SetSpecialtyItemIDList({3, 9});
    p.SetSpecialtyItemIDList({});
    p.SetSpecialtyItemIDs(nullptr, 4);
    const int32_t one = 1;
    p.SetSpecialtyItemIDs(&one, 0);
    EXPECT_EQ(p.GetSpecialtyItemIDs(), (std::vector<int32_t>{3, 9}));
    // A list that does hold ids replaces the old one rather than adding to it, so one id is left
    // and not three.
    p.SetSpecialtyItemIDs(&one, 1);
    EXPECT_EQ(p.GetNumSpecialtyItems(), 1u);
}

} // namespace
