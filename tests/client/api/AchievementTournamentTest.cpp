// The reply records of achievements, tournaments, teams and entities: defaults, reading rules,
// filling from the caller's 16-bit structures and the converters.
#include "client/core/AchievementRecord.h"
#include "client/core/BlockRegistry.h"
#include "client/core/ReplyElement.h"
#include "client/core/StructRelease.h"
#include "client/core/TeamDataRecord.h"
#include "client/core/TournamentDataRecord.h"
#include "engine/foundation/IXMLPropertyBucket.h"
#include "platform/pugxml/XmlParser.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Checks how the records take values from XML replies and from callers' structures, and how they
// write them out again in narrow and wide form. Reply parses a literal and keeps the parser,
// through which the root is reached, so it has to outlive the nodes taken from it. Achievements
// and tournaments read a node directly, while teams and entities read a property bucket that must
// be filled from the node first. Where a test notes the registry's live count before exporting,
// the same count is expected once the structures are released.
struct Reply {
    explicit Reply(const std::string& text) { ok = static_cast<bool>(parser.parse(text)); }
    pug::xml_node Root() const { return parser.document_element(); }
    pug::xml_parser parser;
    bool ok = false;
};

// A null pointer becomes a visible marker, so an expected empty text fails if the converter left
// null. Building a string from null would be undefined.
std::u16string W(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string(u"(null)");
}

std::string A(const char* text)
{
    return text ? std::string(text) : std::string("(null)");
}

TEST(Achievement, ConstructedDefaultsAndTheIdConstructor)
{
    const AchievementRecord plain;
    EXPECT_EQ(plain.AchievementID, 0);
    // These three numbers start at 1, not 0, and the id constructor changes only the id.
    EXPECT_EQ(plain.AchievementType, 1);
    EXPECT_EQ(plain.ValueNumber, 1);
    EXPECT_EQ(plain.ReservedNumber, 1);
    EXPECT_EQ(plain.Quantity, 0);
    const AchievementRecord withID(42);
    EXPECT_EQ(withID.AchievementID, 42);
    EXPECT_EQ(withID.AchievementType, 1);
    EXPECT_EQ(withID.ValueNumber, 1);
}

TEST(Achievement, ValueTextAndItsNumber)
{
    // Each row gives the text set, the text expected and its number. Leading digits make the
    // number: "25x" gives 25, and 99999999999 stops at INT32_MAX. Without a digit in front, as in
    // "abc", " 5" or "-3", the text is stored but the number stays 7. Null and empty texts change
    // neither.
    const struct {
        const char16_t* text;
        const char16_t* value;
        int32_t number;
    } cases[] = {
        {u"25x", u"25x", 25},          {u"abc", u"abc", 7},     {nullptr, u"old", 7},
        {u"", u"old", 7},              {u"0", u"0", 0},         {u"99999999999", u"99999999999", INT32_MAX},
        {u" 5", u" 5", 7},             {u"-3", u"-3", 7},
    };
    for (const auto& c : cases) {
        AchievementRecord r;
        // Both start away from the constructed defaults, so a value left alone can be told from
        // one that was reset.
        r.Value = u"old";
        r.ValueNumber = 7;
        r.SetValue(c.text);
        // The message copies the 16-bit units one by one into chars, which is enough for the ASCII
        // texts in the table.
        EXPECT_EQ(r.Value, c.value) << (c.text ? std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) : "null");
        EXPECT_EQ(r.ValueNumber, c.number);
    }
}

TEST(Achievement, TextSetters)
{
    AchievementRecord r;
    r.SetAchievementName(u"First win");
    // Empty and null names are ignored, so the first one stays; the description ignores an empty
    // text in the same way.
    r.SetAchievementName(u"");
    r.SetAchievementName(nullptr);
    EXPECT_EQ(r.AchievementName, u"First win");
    r.SetAchievementDescription(u"Win a state");
    r.SetAchievementDescription(u"");
    EXPECT_EQ(r.AchievementDescription, u"Win a state");
    r.SetAchievementImageURL(u"a.png");
    // Unlike the name, the image URL takes a null as a request to clear it.
    r.SetAchievementImageURL(nullptr);
    EXPECT_EQ(r.AchievementImageURL, u"");
    // The data text is kept exactly as given: a real "&amp;" stays, and copies keep it too.
    r.SetAchievementData(u"x &amp; y < z");
    EXPECT_EQ(r.AchievementData, u"x &amp; y < z");
    AchievementRecord copy = r;
    AchievementRecord twice = copy;
    EXPECT_EQ(twice.AchievementData, u"x &amp; y < z");
}

TEST(Achievement, ReadingRules)
{
    Reply reply(R"(<Achievements>
      <Achievement><AchievementID>0</AchievementID><AchievementName>dropped</AchievementName></Achievement>
      <Achievement><AchievementName>no id</AchievementName></Achievement>
      <Achievement><AchievementID>11</AchievementID><AchievementName>Sweep</AchievementName>
        <Value>25 states</Value><AchievementData>a &amp;amp; b</AchievementData><IsProgressive>true</IsProgressive>
        <PointsEarned>5</PointsEarned><AchievementEarned>1</AchievementEarned></Achievement>
      <Achievement><AchievementID>12</AchievementID><TournamentID>99</TournamentID><Value>gold</Value>
        <AchievementType>4</AchievementType><AchievementName></AchievementName></Achievement>
    </Achievements>)");
    std::vector<AchievementRecord> list;
    // ReadInto appends a record only if the element has an id other than 0, so the first two of
    // the four elements are dropped. 31 is the tournament id for elements that carry none.
    for (pug::xml_node n = reply.Root().first_child(); n; n = n.next_sibling())
        AchievementRecord::ReadInto(n, 31, list);
    // Fatal, because the references below index both entries.
    ASSERT_EQ(list.size(), 2u);
    const AchievementRecord& sweep = list[0];
    EXPECT_EQ(sweep.AchievementID, 11);
    EXPECT_EQ(sweep.AchievementName, u"Sweep");
    EXPECT_EQ(sweep.Value, u"25 states");
    // Taken from the leading digits of "25 states"; the reply has no element for the number
    // itself.
    EXPECT_EQ(sweep.ValueNumber, 25);
    EXPECT_EQ(sweep.AchievementData, u"a &amp; b");   // the document decoded once; stored as it came
    EXPECT_EQ(sweep.IsProgressive, 1);
    EXPECT_EQ(sweep.TournamentID, 31);                // the current tournament's id
    EXPECT_EQ(sweep.AchievementType, 0);              // absent numbers are 0, not the constructed 1
    // This keeps its constructed 1, although the absent type just above became 0.
    EXPECT_EQ(sweep.ReservedNumber, 1);
    EXPECT_EQ(sweep.PointsEarned, 5);
    EXPECT_EQ(sweep.AchievementEarned, 1);
    const AchievementRecord& gold = list[1];
    EXPECT_EQ(gold.TournamentID, 99);
    EXPECT_EQ(gold.Value, u"gold");
    // "gold" has no leading digit, so the constructed 1 stays.
    EXPECT_EQ(gold.ValueNumber, 1);
    EXPECT_EQ(gold.AchievementType, 4);
    EXPECT_EQ(gold.AchievementName, u"");
}

TEST(Achievement, FromCallerStructuresAndBackOut)
{
    _QPL_AchievementExW in{};
    in.Size = sizeof in;
    in.AchievementID = 5;
    in.AchievementType = 2;
    // Deliberately unlike the 12 that the text "12 of 50" begins with, so the check shows which of
    // the two wins.
    in.ValueNumber = 80;
    in.Quantity = 3;
    in.ReservedNumber = 9;
    in.IsProgressive = 1;
    in.Value = const_cast<char16_t*>(u"12 of 50");
    in.TournamentID = 4;
    in.EntityID = 6;
    in.AchievementData = const_cast<char16_t*>(u"<d/>");
    in.AchievementName = const_cast<char16_t*>(u"");
    in.AchievementDescription = nullptr;
    in.AchievementImageURL = const_cast<char16_t*>(u"i.png");
    in.PointsEarned = 7;
    in.GoalPoints = 8;
    in.FavorPointsEarned = 10;
    in.AchievementEarned = 1;

    AchievementRecord r;
    // The record starts with texts of its own to show the two rules: an empty name and a null
    // description leave them, while the null grey image URL, never set in the structure, clears
    // its text.
    r.AchievementName = u"kept";
    r.AchievementDescription = u"kept too";
    r.AchievementImageGreyURL = u"dropped";
    r.FromStruct(&in);
    EXPECT_EQ(r.AchievementName, u"kept");
    EXPECT_EQ(r.AchievementDescription, u"kept too");
    EXPECT_EQ(r.AchievementImageGreyURL, u"");
    EXPECT_EQ(r.Value, u"12 of 50");
    EXPECT_EQ(r.ValueNumber, 80);   // the structure's number is copied after the value text
    EXPECT_EQ(r.ReservedNumber, 9);
    EXPECT_EQ(r.AchievementData, u"<d/>");

    _QPL_AchievementW plain{};
    plain.AchievementID = 6;
    plain.AchievementName = const_cast<char16_t*>(u"Plain");
    AchievementRecord p;
    p.FromStruct(&plain);
    // Filling from null changes nothing, so the id 6 and the name from the line before remain. The
    // cast picks the overload.
    p.FromStruct(static_cast<const _QPL_AchievementW*>(nullptr));
    EXPECT_EQ(p.AchievementID, 6);
    EXPECT_EQ(p.AchievementName, u"Plain");

    // Taken before either export, so the comparison at the end covers the narrow and the wide
    // structure together.
    const size_t live = BlockRegistry::LiveCount();
    _QPL_AchievementExA a{};
    // Size has to be set before ToEx, which writes no field beyond it.
    a.Size = sizeof a;
    r.ToEx(&a);
    EXPECT_EQ(a.AchievementID, 5u);
    EXPECT_EQ(a.ValueNumber, 80u);
    EXPECT_EQ(a.ReservedNumber, 9u);
    EXPECT_EQ(A(a.Value), "12 of 50");
    EXPECT_EQ(A(a.AchievementData), "<d/>");
    EXPECT_EQ(A(a.AchievementImageGreyURL), "");
    EXPECT_EQ(a.FavorPointsEarned, 10u);
    // Gives back the texts that ToEx allocated. The kind passed has to match the structure that
    // was filled: the A form here, the W form below.
    ReleaseStructure(kAchievementExA, &a, ReleaseMode::Never, 0, "test");
    _QPL_AchievementExW w{};
    w.Size = sizeof w;
    r.ToEx(&w);
    EXPECT_EQ(W(w.AchievementName), u"kept");
    EXPECT_EQ(w.EntityID, 6u);
    ReleaseStructure(kAchievementExW, &w, ReleaseMode::Never, 0, "test");
    EXPECT_EQ(BlockRegistry::LiveCount(), live);
}

TEST(Achievement, ShortStructuresAreReadAndWrittenOnlyAsFarAsTheirSize)
{
    // A caller's structure that ends after Value: nothing past it is read or written.
    struct Short {
        _QPL_AchievementExW head;
        char16_t guard[4];
    } in{};
    // The size ends right behind the Value pointer: its offset plus the size of the pointer
    // itself. The storage behind is still a full structure, so a field past the limit can be
    // inspected.
    in.head.Size = offsetof(_QPL_AchievementExW, Value) + sizeof(in.head.Value);
    in.head.AchievementID = 3;
    in.head.Value = const_cast<char16_t*>(u"10");
    in.head.EntityID = 99;   // beyond Size
    AchievementRecord r;
    r.FromStruct(&in.head);
    EXPECT_EQ(r.AchievementID, 3);
    EXPECT_EQ(r.Value, u"10");
    EXPECT_EQ(r.EntityID, 0);

    // Gives the converter a name it could write, so that finding the field untouched means
    // something.
    r.AchievementName = u"not written";
    Short out{};
    out.head.Size = in.head.Size;
    // A marker address that is compared but never read through; any write to the field would
    // replace it.
    out.head.AchievementName = reinterpret_cast<char16_t*>(0x1);
    r.ToEx(&out.head);
    EXPECT_EQ(out.head.AchievementID, 3u);
    EXPECT_EQ(W(out.head.Value), u"10");
    EXPECT_EQ(out.head.AchievementName, reinterpret_cast<char16_t*>(0x1));
    EXPECT_EQ(out.head.TournamentID, 0u);
    ReleaseStructure(kAchievementExW, &out.head, ReleaseMode::Never, 0, "test");
}

TEST(Tournament, ConstructedDefaultsExport)
{
    const TournamentDataRecord t;
    const size_t live = BlockRegistry::LiveCount();
    _QPL_TournamentDataExW w{};
    w.Size = sizeof w;
    t.ToEx(&w);
    // A fresh record exports 30, 3 and 60. After a reply without these elements the first two are
    // 0 and only the wait stays 60, as the rows of the reading test show.
    EXPECT_EQ(w.GetMatchUpdateFrequency, 30u);
    EXPECT_EQ(w.TournamentStatus, 3u);
    EXPECT_EQ(w.MaxWaitTime, 60u);
    EXPECT_EQ(w.ServerPort, 0u);
    // Unset texts go out as empty strings, not as null pointers.
    EXPECT_EQ(W(w.ServerAddress), u"");
    EXPECT_EQ(W(w.TournamentData), u"");
    ReleaseStructure(kTournamentDataExW, &w, ReleaseMode::Never, 0, "test");
    EXPECT_EQ(BlockRegistry::LiveCount(), live);
}

TEST(Tournament, ReadingRules)
{
    const struct {
        const char* element;
        const char16_t* address;
        int32_t port, id, titleID, status, frequency, maxWait;
    } cases[] = {
        {"<T><Server><Address>127.0.0.1</Address><Port>7000</Port></Server></T>", u"", 0, 50, 60, 0, 0, 60},
        {"<T><Server><Address>game.example</Address></Server></T>", u"game.example", 6000, 50, 60, 0, 0, 60},
        {"<T><Server><Address>game.example</Address><Port>0</Port></Server></T>", u"game.example", 0, 50, 60, 0, 0, 60},
        {"<T><Server Address=\"10.1.2.3\" Port=\"7100\"/></T>", u"10.1.2.3", 7100, 50, 60, 0, 0, 60},
        {"<T><Server><Port>7000</Port></Server><Server><Address>second</Address></Server></T>", u"", 0, 50, 60, 0, 0, 60},
        {"<T><TournamentID>8</TournamentID><TitleID>0</TitleID><TournamentStatus>2</TournamentStatus>"
         "<GetMatchUpdateFrequency>15</GetMatchUpdateFrequency><MaxWaitTime>5</MaxWaitTime></T>", u"", 0, 8, 0, 2, 15, 5},
    };
    for (const auto& c : cases) {
        Reply reply(c.element);
        TournamentDataRecord t;
        // 50 and 60 stand in for a missing tournament and title id. The last row brings its own: 8
        // replaces 50, and a title id given as 0 stays 0 and is not replaced by 60.
        t.Read(reply.Root(), 50, 60);
        EXPECT_EQ(t.ServerAddress, c.address) << c.element;
        EXPECT_EQ(t.ServerPort, c.port) << c.element;
        EXPECT_EQ(t.TournamentID, c.id) << c.element;
        EXPECT_EQ(t.TitleID, c.titleID) << c.element;
        EXPECT_EQ(t.TournamentStatus, c.status) << c.element;
        EXPECT_EQ(t.GetMatchUpdateFrequency, c.frequency) << c.element;
        EXPECT_EQ(t.MaxWaitTime, c.maxWait) << c.element;
    }

    // Texts only when not empty; ids with zero defaults keep what the record held.
    TournamentDataRecord t;
    // Values set beforehand, so the checks can tell a kept field from one that was read.
    t.TournamentName = u"Spring";
    t.TournamentID = 3;
    t.StartDate = u"s";
    Reply reply("<T><TournamentName></TournamentName><StartDate>2026-03-01</StartDate><EndDate/>"
                "<NextTournamentDate>n</NextTournamentDate><CurrentGames>4</CurrentGames></T>");
    // With 0 as the substitute for a missing id, the 3 already in the record survives.
    t.Read(reply.Root(), 0, 0);
    EXPECT_EQ(t.TournamentName, u"Spring");
    EXPECT_EQ(t.TournamentID, 3);
    EXPECT_EQ(t.StartDate, u"2026-03-01");
    EXPECT_EQ(t.NextTournamentDate, u"n");
    EXPECT_EQ(t.CurrentGames, 4);
}

TEST(Tournament, FromCallerStructureAndCopiesKeepTheDataText)
{
    _QPL_TournamentDataExW in{};
    in.Size = sizeof in;
    in.TournamentName = const_cast<char16_t*>(u"");
    in.StartDate = const_cast<char16_t*>(u"2026-04-01");
    in.TournamentData = const_cast<char16_t*>(u"<score a=\"1\"/> &amp;");
    // A zero id counts as not given, so the record's 5 stays.
    in.TournamentID = 0;
    in.TitleID = 12;
    in.TournamentStatus = 1;
    // Other numbers have no such rule: this 0 replaces the constructed 60, and the frequency, left
    // at 0 by the initialiser, replaces 30.
    in.MaxWaitTime = 0;
    in.ServerPort = 6100;
    TournamentDataRecord t;
    t.TournamentName = u"kept";
    t.TournamentID = 5;
    t.FromStruct(&in);
    EXPECT_EQ(t.TournamentName, u"kept");
    EXPECT_EQ(t.StartDate, u"2026-04-01");
    EXPECT_EQ(t.TournamentID, 5);
    EXPECT_EQ(t.TitleID, 12);
    EXPECT_EQ(t.TournamentStatus, 1);
    EXPECT_EQ(t.MaxWaitTime, 0);
    EXPECT_EQ(t.GetMatchUpdateFrequency, 0);
    EXPECT_EQ(t.ServerPort, 6100);
    // Copy construction and assignment are both used, since either could decode the "&amp;" in the
    // data text, which has to reach the export below unchanged.
    TournamentDataRecord copy = t;
    TournamentDataRecord again;
    again = copy;
    EXPECT_EQ(again.TournamentData, u"<score a=\"1\"/> &amp;");

    const size_t live = BlockRegistry::LiveCount();
    _QPL_TournamentDataExA a{};
    a.Size = sizeof a;
    again.ToEx(&a);
    EXPECT_EQ(A(a.TournamentData), "<score a=\"1\"/> &amp;");
    EXPECT_EQ(A(a.TournamentName), "kept");
    EXPECT_EQ(a.TitleID, 12u);
    ReleaseStructure(kTournamentDataExA, &a, ReleaseMode::Never, 0, "test");
    EXPECT_EQ(BlockRegistry::LiveCount(), live);
}

TEST(Teams, ReadingRulesAndConverters)
{
    Reply reply("<TournamentTeams><TournamentTeamsList><TeamID>4</TeamID><TeamName>Blue</TeamName><Wins>3</Wins>"
                "<Losses>1</Losses><EarnedPoints>250</EarnedPoints><GoalPoints>1000</GoalPoints>"
                "<ContributingPlayers>12</ContributingPlayers></TournamentTeamsList>"
                "<TournamentTeamsList><TournamentID>9</TournamentID><TournamentTeamID>0</TournamentTeamID>"
                "<TeamName></TeamName></TournamentTeamsList></TournamentTeams>");
    // One record for each of the two list elements; i moves along with the node and must not pass
    // the end.
    std::vector<TeamDataRecord> teams(2);
    IXMLPropertyBucket bucket;
    size_t i = 0;
    for (pug::xml_node n = reply.Root().first_child(); n; n = n.next_sibling(), ++i) {
        // Read sees only the bucket, so it has to be filled from the current node first. The same
        // bucket serves both teams and later the entity.
        reply::FillBucket(n, bucket);
        // A name set in advance shows what an empty TeamName does: the second team keeps it, the
        // first has it replaced by "Blue".
        teams[i].TeamName = u"earlier";
        teams[i].Read(bucket, 77);
    }
    EXPECT_EQ(teams[0].TeamName, u"Blue");
    // The first team names no tournament, so both of its ids become the 77 passed to Read.
    EXPECT_EQ(teams[0].TournamentID, 77);
    EXPECT_EQ(teams[0].TournamentTeamID, 77);
    // Filled from EarnedPoints: both hold 250 when exported below.
    EXPECT_EQ(teams[0].ReservedNumber, 250);
    EXPECT_EQ(teams[1].TeamName, u"earlier");
    EXPECT_EQ(teams[1].TournamentID, 9);
    // An id given as 0 is kept; 77 is used only where the element is absent.
    EXPECT_EQ(teams[1].TournamentTeamID, 0);

    const size_t live = BlockRegistry::LiveCount();
    _QPL_TeamDataExW w{};
    w.Size = sizeof w;
    teams[0].ToEx(&w);
    EXPECT_EQ(W(w.TeamName), u"Blue");
    EXPECT_EQ(w.ContributingPlayers, 12u);
    EXPECT_EQ(w.ReservedNumber, 250u);
    EXPECT_EQ(w.EarnedPoints, 250u);
    EXPECT_EQ(w.GoalPoints, 1000u);
    ReleaseStructure(kTeamDataExW, &w, ReleaseMode::Never, 0, "test");

    Reply entity("<Entity><EntityID>3</EntityID><EntityName>Iowa</EntityName><TotalPlayers>40</TotalPlayers></Entity>");
    reply::FillBucket(entity.Root(), bucket);
    EntityDataRecord e;
    // The entity has no TeamID element, so the 4 passed here becomes its team id.
    e.Read(bucket, 4);
    EXPECT_EQ(e.TeamID, 4);
    EXPECT_EQ(e.EntityName, u"Iowa");
    _QPL_Entity_DataExA a{};
    a.Size = sizeof a;
    e.ToEx(&a);
    EXPECT_EQ(A(a.EntityName), "Iowa");
    EXPECT_EQ(a.TotalPlayers, 40u);
    EXPECT_EQ(a.TeamID, 4u);
    ReleaseStructure(kEntity_DataExA, &a, ReleaseMode::Never, 0, "test");
    // The count was taken before the team was exported, so this covers the texts of both the team
    // and the entity.
    EXPECT_EQ(BlockRegistry::LiveCount(), live);
}

} // namespace
