// The game record: property names and text rules, copies, the XML form and its reader, and
// the player list.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "client/core/CQPL_GameData.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/pugxml/XmlParser.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

// Checks the game record from outside: properties set by name and text, the XML it writes and
// reads, copying, and the player list with its lookups, merges and removals. A round trip feeds
// the output of WriteXML to UpdateFromXML on a second record. Narrow turns the record's UTF-16
// into UTF-8 so that the XML parser can read it and whole documents can be compared. Checks on log
// messages run inside a LogCapture scope, which takes over the shared debug echo until it ends.
std::string Narrow(const std::u16string& text) { return ToUtf8(text.c_str()); }

// Collects what the debug log writes while the object lives. The destructor turns the echo off
// instead of restoring an earlier state, so two of these must not overlap.
class LogCapture {
public:
    LogCapture()
    {
        SetDebugLogPath(u"");
        SetConsoleDebugEcho(true);
        SetConsoleEchoStream(&m_text);
    }
    ~LogCapture()
    {
        // The stream must be detached here: m_text is destroyed right after this body, and later
        // log output would write to a dead object.
        SetConsoleEchoStream(nullptr);
        SetConsoleDebugEcho(false);
        // The cast picks the narrow overload; a bare nullptr would fit the char16_t one as well.
        SetDebugLogPath(static_cast<const char*>(nullptr));
    }
    std::string Text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
};

CQPL_PlayerData Player(int32_t id, const char16_t* name, int32_t connected = 1, int32_t ai = 0)
{
    CQPL_PlayerData p(id);
    p.PlayerName = name;
    p.IsConnected = connected;
    p.AIPlayer = ai;
    return p;
}

// Property names match without regard to case: gAmEtYpEiD gives 28. An unknown or empty name gives
// -1.
TEST(GameRecord, PropertyNamesAndTextRules)
{
    EXPECT_EQ(CQPL_GameData::GetPropertyIndex(u"gamename"), 0);
    EXPECT_EQ(CQPL_GameData::GetPropertyIndex(u"gAmEtYpEiD"), 28);
    EXPECT_EQ(CQPL_GameData::GetPropertyIndex(u"MapID"), 13);
    EXPECT_EQ(CQPL_GameData::GetPropertyIndex(u"ServerPort"), 24);
    EXPECT_EQ(CQPL_GameData::GetPropertyIndex(u"GameStateID"), 38);
    EXPECT_EQ(CQPL_GameData::GetPropertyIndex(u""), -1);
    EXPECT_EQ(CQPL_GameData::GetPropertyIndex(u"GameVersion"), -1);

    // Each row sets one property and reads back one field through a member pointer. A zero, empty
    // or unreadable GameID keeps the old 9, while GameStateID accepts 0, and 99999999999 is
    // clamped to INT32_MAX. Ranked becomes 1 for tRUE and 1x, but 0 for yes. The result follows
    // the name, not the value: HostAllyID returns 1 although GameID stays 9, and NoSuchName
    // returns 0.
    struct Case {
        const char16_t* name;
        const char16_t* value;
        int32_t result;
        int32_t QPLGameFields::*field;
        int32_t expected;
    };
    // The record starts with GameID 9, GameStateID 4, Port 80, TitleTypeID 2.
    const Case cases[] = {
        {u"gametypeid", u"6", 1, &QPLGameFields::TitleTypeID, 6},
        {u"MapID", u"12", 1, &QPLGameFields::TitleMapID, 12},
        {u"ServerPort", u"6500", 1, &QPLGameFields::Port, 6500},
        {u"GameID", u"0", 1, &QPLGameFields::GameID, 9},
        {u"GameID", u"", 1, &QPLGameFields::GameID, 9},
        {u"GameID", u"abc", 1, &QPLGameFields::GameID, 9},
        {u"GameID", u"99999999999", 1, &QPLGameFields::GameID, INT32_MAX},
        {u"GameStateID", u"0", 1, &QPLGameFields::GameStateID, 0},
        {u"Ranked", u"false", 1, &QPLGameFields::Ranked, 0},
        {u"Ranked", u"0", 1, &QPLGameFields::Ranked, 0},
        {u"Ranked", u"", 1, &QPLGameFields::Ranked, 0},
        {u"Ranked", u"yes", 1, &QPLGameFields::Ranked, 0},
        {u"Ranked", u"tRUE", 1, &QPLGameFields::Ranked, 1},
        {u"Ranked", u"1x", 1, &QPLGameFields::Ranked, 1},
        {u"HostAllyID", u"5", 1, &QPLGameFields::GameID, 9},
        {u"NoSuchName", u"5", 0, &QPLGameFields::GameID, 9},
        {u"UpdateFrequency", u"15", 1, &QPLGameFields::UpdateIntervalMs, 15000},
        {u"UpdateFrequency", u"0", 1, &QPLGameFields::UpdateFrequency, 20},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        // A fresh record for each row keeps one row's value from passing the next row's check.
        CQPL_GameData g;
        g.GameID = 9;
        g.GameStateID = 4;
        g.Port = 80;
        g.TitleTypeID = 2;
        EXPECT_EQ(g.UpdatePropertyTyped(c.name, c.value), c.result);
        EXPECT_EQ(g.*c.field, c.expected);
    }

    CQPL_GameData g;
    g.UpdatePropertyTyped(u"UpdateFrequency", u"0");
    // The same text leaves UpdateFrequency at 20 in the last table row, but the interval takes the
    // zero, so the two can differ. With 15 the interval is 15 * 1000 = 15000 ms.
    EXPECT_EQ(g.UpdateIntervalMs, 0);
    g.UpdatePropertyTyped(u"GameName", u"Race");
    g.UpdatePropertyTyped(u"GameName", u"");
    EXPECT_EQ(g.GameName, u"Race");
    g.UpdatePropertyTyped(u"MinimumGameTime", u"2.5e1");
    EXPECT_FLOAT_EQ(g.MinimumGameTime, 25.0f);
    g.UpdatePropertyTyped(u"MinimumGameTime", u"none");
    // Unlike GameID, a number that can't be read doesn't keep the old value, 25 here, but becomes
    // 0.
    EXPECT_FLOAT_EQ(g.MinimumGameTime, 0.0f);
    // Stored as given; the escaped form is always made from it.
    g.UpdatePropertyTyped(u"GameData", u"a&lt;b");
    EXPECT_EQ(g.GameData, u"a&lt;b");
    // The ampersand that begins the stored entity is escaped itself, so undoing the escape once
    // gives back the stored text.
    EXPECT_EQ(g.EscapedGameData, u"a&amp;lt;b");
    g.SetEscapedTextProperty(u"a<b");
    EXPECT_EQ(g.EscapedGameData, u"a&lt;b");
    g.SetEscapedTextProperty(static_cast<const char16_t*>(nullptr));
    // The sum is empty only if null cleared both the text and its escaped form.
    EXPECT_EQ(g.GameData + g.EscapedGameData, u"");
    g.SetHostPlayerName(u"Ann");
    g.SetHostPlayerName(u"");
    g.SetHostPlayerName(nullptr);
    EXPECT_EQ(g.HostPlayerName, u"Ann");
}

TEST(GameRecord, NewRecordWritesItsDefaults)
{
    CQPL_GameData g;
    std::u16string xml;
    ASSERT_TRUE(g.WriteXML(xml));
    pug::xml_parser doc;
    ASSERT_TRUE(doc.parse(Narrow(xml)));
    const pug::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "QPLGameData");
    EXPECT_STREQ(root.first_attribute().name(), "xmlns:xsi");
    EXPECT_STREQ(root.first_attribute().next_attribute().name(), "xmlns:xsdi");
    const pug::xml_node info = root.child("GameInfo");
    std::vector<std::string> names;
    for (pug::xml_node n = info.first_child(); n; n = n.next_sibling()) names.push_back(n.name());
    const std::vector<std::string> expected = {
        "GameID", "RematchGameID", "IsPrivateGame", "HostPlayerID", "HostTeamID", "HostEntityID", "HostPort", "Ranked",
        "CurrentPlayers", "MinPlayers", "MaxPlayers", "GameType", "TitleTypeID", "TitleMapID", "QuickStartType",
        "MatchTypeID", "MinimumGameTime", "UpdateFrequency", "InProgress", "WinningTeamID", "GameStateID", "IsReadyToJoin"};
    // Comparing the whole list pins the order as well as the names, and shows that a new record
    // writes no GameName element.
    EXPECT_EQ(names, expected);
    const std::pair<const char*, const char*> values[] = {
        {"Ranked", "true"}, {"MinPlayers", "1"}, {"MaxPlayers", "2"}, {"CurrentPlayers", "1"}, {"UpdateFrequency", "20"},
        {"GameType", "1"}, {"MinimumGameTime", "5.0000"}, {"IsReadyToJoin", "0"}, {"IsPrivateGame", "false"}};
    for (const auto& [name, value] : values) EXPECT_STREQ(info.child(name).child_value(), value) << name;
    // A missing child is an empty node that tests false, so this checks that neither block is
    // written.
    EXPECT_FALSE(root.child("Players"));
    EXPECT_FALSE(info.child("Server"));
}

TEST(GameRecord, WriteAndReadBackCarriesTheFields)
{
    CQPL_GameData g;
    // The sequence ]]> would end a CDATA section early, so the name, the password and the player
    // data all contain it.
    g.GameName = u"Ann & Bob's ]]> race";
    g.Password = u"p<w>]]>";
    // GameData is itself markup with an entity in it; it must come back as the same text, with the
    // entity unresolved.
    g.SetEscapedTextProperty(u"<GameSpecificData><Name>A &amp; B</Name></GameSpecificData>");
    g.GameGUID = u"{1234}";
    g.GameToken = u"tok";
    g.GameID = 77;
    g.Version = u"1.10";
    g.ReadyToJoin = 1;
    g.Address = u"203.0.113.4";
    g.Port = 6300;
    g.GameStateID = 3;
    g.GameType = 2;
    g.MinimumGameTime = 7.25f;
    g.UpdateFrequency = 15;
    g.HostPlayerName = u"not carried";
    for (int id = 1; id <= 3; ++id) {
        CQPL_PlayerData p = Player(id, u"P");
        p.PlayerData = u"x]]>y";
        // Each player carries a familiarity entry with an id of its own, 51 to 53, to catch a
        // reader that takes it for a player.
        p.AddOrUpdateFamiliarity(50 + id, u"Phantom", 10);
        g.AddPlayer(p);
    }
    std::u16string xml;
    ASSERT_TRUE(g.WriteXML(xml));

    CQPL_GameData r;
    EXPECT_TRUE(r.UpdateFromXML(xml));
    EXPECT_EQ(r.GameName, g.GameName);
    EXPECT_EQ(r.Password, g.Password);
    EXPECT_EQ(r.GameData, g.GameData);
    EXPECT_EQ(r.EscapedGameData, g.EscapedGameData);
    EXPECT_EQ(r.Version, u"1.10");
    EXPECT_EQ(r.ReadyToJoin, 1);
    EXPECT_EQ(r.Address, u"203.0.113.4");
    EXPECT_EQ(r.Port, 6300);
    EXPECT_EQ(r.GameStateID, 3);
    EXPECT_EQ(r.GameType, 2);
    EXPECT_FLOAT_EQ(r.MinimumGameTime, 7.25f);
    EXPECT_EQ(r.UpdateIntervalMs, 15000);
    EXPECT_EQ(r.HostPlayerName, u"");
    ASSERT_EQ(r.GetPlayerCount(), 3u);   // familiarity entries are no players
    EXPECT_EQ(r.CurrentPlayers, 3);
    EXPECT_EQ(r.GetPlayerDataByIndex(2).PlayerID, 3);
    EXPECT_EQ(r.GetPlayerDataByIndex(0).PlayerData, u"x]]>y");

    // Without a GUID the fields apply but the answer is false.
    CQPL_GameData s;
    // ServerPort comes after Port and wins with 2; the 0 in the Server block doesn't replace it.
    EXPECT_FALSE(s.UpdateFromXML(u"<QPLGameData><GameInfo><GameID>5</GameID><GameToken>t</GameToken>"
                                 u"<Port>1</Port><ServerPort>2</ServerPort><Server><Port>0</Port></Server>"
                                 u"</GameInfo><Players><Player><PlayerID>8</PlayerID></Player></Players></QPLGameData>"));
    EXPECT_EQ(s.GetPlayerDataByIndex(0).GameID, 5);   // the game's id as the default
    EXPECT_EQ(s.GameID, 5);
    EXPECT_EQ(s.Port, 2);
    EXPECT_EQ(s.GameToken, u"t");
}

// The game's texts and its players' keep blanks, tabs and new lines at their ends, and the game
// read back writes the same bytes.
TEST(GameRecord, RoundTripKeepsTextsAndBytes)
{
    CQPL_GameData g;
    g.GameName = u"  Ann's race\t";
    g.Password = u" pw ";
    g.SetEscapedTextProperty(u"<GameSpecificData><Name> A </Name></GameSpecificData>\n");
    g.GameGUID = u"{1234}";
    g.GameToken = u"tok";
    g.GameID = 77;
    g.Version = u"\t1.10\n";
    g.Address = u"203.0.113.4";
    g.Port = 6300;
    for (int id = 1; id <= 2; ++id) {
        CQPL_PlayerData p = Player(id, id == 1 ? u" Lead " : u"\tSecond\n");
        p.PlayerData = u"\n  {data}  \n";
        g.AddPlayer(p);
    }
    std::u16string xml;
    ASSERT_TRUE(g.WriteXML(xml));
    CQPL_GameData r;
    ASSERT_TRUE(r.UpdateFromXML(xml));
    EXPECT_EQ(r.GameName, g.GameName);
    EXPECT_EQ(r.Password, g.Password);
    EXPECT_EQ(r.GameData, g.GameData);
    EXPECT_EQ(r.Version, g.Version);
    ASSERT_EQ(r.GetPlayerCount(), 2u);
    EXPECT_EQ(r.GetPlayerDataByIndex(0).PlayerName, u" Lead ");
    EXPECT_EQ(r.GetPlayerDataByIndex(1).PlayerName, u"\tSecond\n");
    EXPECT_EQ(r.GetPlayerDataByIndex(1).PlayerData, u"\n  {data}  \n");
    std::u16string again;
    ASSERT_TRUE(r.WriteXML(again));
    // Comparing the two documents also catches a written field that has no check of its own above.
    EXPECT_EQ(Narrow(again), Narrow(xml));
}

// An empty or cut document leaves the record alone. A well-formed one with nothing known in it
// empties the token and the player list but keeps GameID at 4.
TEST(GameRecord, BadDocumentsChangeNothingOrOnlyTheToken)
{
    CQPL_GameData g;
    g.GameToken = u"keep";
    g.GameID = 4;
    g.AddPlayer(Player(1, u"Ann"));
    EXPECT_FALSE(g.UpdateFromXML(u""));
    EXPECT_FALSE(g.UpdateFromXML(u"<QPLGameData><GameInfo><GameID>9</GameID>"));   // cut: untouched
    EXPECT_EQ(g.GameID, 4);
    EXPECT_EQ(g.GetPlayerCount(), 1u);
    EXPECT_EQ(g.GameToken, u"keep");
    EXPECT_FALSE(g.UpdateFromXML(u"<Other><GameID>9</GameID></Other>"));   // parsed, nothing found
    EXPECT_EQ(g.GameID, 4);
    EXPECT_EQ(g.GameToken, u"");
    EXPECT_EQ(g.GetPlayerCount(), 0u);

    std::u16string many = u"<Players>";
    for (int i = 1; i <= 1000; ++i) many += u"<Player><PlayerID>" + ToUtf16(std::to_string(i).c_str()) + u"</PlayerID></Player>";
    many += u"</Players>";
    EXPECT_FALSE(g.UpdateFromXML(many));
    // 1000 players are offered and 256 are kept; the Players element is found even as the root.
    EXPECT_EQ(g.GetPlayerCount(), 256u);
}

TEST(GameRecord, CopiesEqualTheirSource)
{
    CQPL_GameData g;
    g.GameType = 3;
    g.GameStateID = 2;
    // The list is still empty, so a copy that recounted the players would turn this 5 into 0.
    g.CurrentPlayers = 5;   // a listed game: the count is the service's
    CQPL_GameData listed(g);
    EXPECT_EQ(listed.CurrentPlayers, 5);
    EXPECT_EQ(listed.GameType, 3);
    EXPECT_EQ(listed.GameStateID, 2);
    for (int id = 1; id <= 3; ++id) g.AddPlayer(Player(id, u"P"));
    CQPL_GameData copy;
    copy.CopyFrom(g);
    // AddPlayer has set the count from the list, so it is 3 and not 5 + 3 = 8.
    EXPECT_EQ(copy.CurrentPlayers, 3);
    EXPECT_EQ(copy.GetPlayerCount(), 3u);
    copy.GetPlayerDataByIndex(0).PlayerName = u"changed";
    EXPECT_EQ(g.GetPlayerDataByIndex(0).PlayerName, u"P");   // by value
    copy.Reset();
    EXPECT_EQ(copy.GetPlayerCount(), 0u);
    // A reset record claims one player although its list is empty, the same default a new one
    // writes.
    EXPECT_EQ(copy.CurrentPlayers, 1);
    EXPECT_EQ(copy.UpdateElapsedMs, 2000);
}

TEST(GamePlayerList, LookupsAndTheirEmptyRecord)
{
    CQPL_GameData g;
    // A new record starts with a count of 1, so without this zero the check for 1 after the first
    // add would prove nothing.
    g.CurrentPlayers = 0;
    {
        LogCapture log;
        // The second argument chooses between looking and creating: 0 returns an empty record and
        // logs the miss, 1 adds the player.
        CQPL_PlayerData& missing = g.GetPlayerDataByID(5, 0);
        EXPECT_EQ(missing.PlayerID, 0);
        EXPECT_NE(log.Text().find("GetPlayerDataByID: 5 not found"), std::string::npos) << log.Text();
        missing.PlayerName = u"scribbled";
        EXPECT_EQ(g.GetPlayerDataByID(6, 0).PlayerName, u"");   // never seen by the next look-up
        // Id 0 isn't created even when the second argument asks for it.
        EXPECT_EQ(g.GetPlayerDataByID(0, 1).PlayerID, 0);
        EXPECT_NE(log.Text().find("GetPlayerDataByID: 0 not found"), std::string::npos);
    }
    CQPL_PlayerData& added = g.GetPlayerDataByID(5, 1);
    EXPECT_EQ(added.PlayerID, 5);
    EXPECT_EQ(g.CurrentPlayers, 1);
    // The equal addresses show that the lookup hands out the list's own entry, so changes made
    // through it reach the game.
    EXPECT_EQ(&g.GetPlayerDataByIndex(0), &added);
    EXPECT_EQ(g.GetPlayerDataByIndex(1).PlayerID, 0);

    CQPL_PlayerData addressed = Player(7, u"Ann");
    addressed.IP = u"10.0.0.7";
    addressed.Port = 0;
    g.AddPlayer(addressed);
    // Port 0 doesn't match although the player's port is 0 too; once the port is 6112 the same IP
    // is found.
    EXPECT_EQ(g.GetPlayerDataByAddress(u"10.0.0.7", 0).PlayerID, 0);
    g.GetPlayerDataByIndex(1).Port = 6112;
    EXPECT_EQ(g.GetPlayerDataByAddress(u"10.0.0.7", 6112).PlayerID, 7);
    EXPECT_EQ(g.GetPlayerDataByName(u"Ann").PlayerID, 7);
    // Player names are compared with case, unlike property names.
    EXPECT_EQ(g.GetPlayerDataByName(u"ann").PlayerID, 0);
    EXPECT_EQ(g.GetPlayerDataByName(nullptr).PlayerID, 0);
    EXPECT_EQ(g.AddPlayer(CQPL_PlayerData()), -1);
}

TEST(GamePlayerList, MergesAndRemovals)
{
    CQPL_GameData g;
    g.AddPlayer(Player(3, u"Ann"));
    g.AddPlayer(Player(4, u"ann"));
    CQPL_PlayerData byName = Player(0, u"Ann");
    byName.Score = 9;
    // With id 0 the name decides: Ann is entry 0, not the lower-case one, and that entry keeps its
    // id 3.
    EXPECT_EQ(g.AddOrUpdatePlayer(byName), 0);
    EXPECT_EQ(g.GetPlayerDataByIndex(0).Score, 9);
    EXPECT_EQ(g.GetPlayerDataByIndex(0).PlayerID, 3);
    CQPL_PlayerData byId = Player(4, u"Ann");
    // A nonzero id decides over the name: id 4 updates entry 1 although entry 0 is called Ann, and
    // the unknown id 7 becomes a new entry at index 2 instead of merging.
    EXPECT_EQ(g.AddOrUpdatePlayer(byId), 1);
    EXPECT_EQ(g.AddOrUpdatePlayer(Player(7, u"Ann")), 2);
    EXPECT_EQ(g.AddOrUpdatePlayer(CQPL_PlayerData()), -1);
    EXPECT_EQ(g.CurrentPlayers, 3);

    {
        LogCapture log;
        // Nothing is removed for id 0, but the attempt is still logged with the file and line the
        // caller passed.
        EXPECT_EQ(g.RemovePlayerByID(0, "caller.cpp", 12), 0);
        EXPECT_NE(log.Text().find("Remove player with ID 0 at caller.cpp 12"), std::string::npos) << log.Text();
        EXPECT_EQ(g.RemovePlayerByName(u"nobody", 40), 0);
        EXPECT_NE(log.Text().find("Remove player nobody at "), std::string::npos);
        EXPECT_EQ(g.RemovePlayerByName(u"", 41), 0);
    }
    EXPECT_EQ(g.RemovePlayerByName(u"Ann", 42), 1);   // the first Ann: id 3
    // One call removes one player and the later entries move down, so id 4 is now first.
    EXPECT_EQ(g.GetPlayerDataByIndex(0).PlayerID, 4);
    EXPECT_EQ(g.RemovePlayerByID(7, "x", 1), 1);
    EXPECT_EQ(g.CurrentPlayers, 1);
    EXPECT_EQ(g.RemovePlayerByID(4, "x", 1), 1);
    EXPECT_EQ(g.GetPlayerCount(), 0u);
    EXPECT_EQ(g.CurrentPlayers, 0);   // the count follows the list to the end

    // One player for each case: the host, spared by the id passed in, a connected one, a
    // disconnected human and a disconnected computer player. Only Gone is removed, and the others
    // keep their order.
    g.AddPlayer(Player(12, u"Host", 0));
    g.AddPlayer(Player(13, u"Connected", 1));
    g.AddPlayer(Player(14, u"Gone", 0));
    g.AddPlayer(Player(15, u"Bot", 0, 1));
    {
        LogCapture log;
        EXPECT_EQ(g.RemoveDisconnectedPlayers(12), 1u);
        EXPECT_NE(log.Text().find("RemoveDisconnectedPlayers: Erasing Gone"), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("1 players were removed."), std::string::npos);
    }
    ASSERT_EQ(g.GetPlayerCount(), 3u);
    EXPECT_EQ(g.CurrentPlayers, 3);
    EXPECT_EQ(g.GetPlayerDataByIndex(2).PlayerID, 15);
    EXPECT_EQ(g.CountAIPlayers(0), 1u);
    // For the same three players, 0 counts the computer player alone and 1 gives one more.
    EXPECT_EQ(g.CountAIPlayers(1), 2u);
}

} // namespace

namespace {

// The document comes from another XML writer, so a mistake shared by WriteXML and UpdateFromXML
// can't hide here as it could in a round trip.
TEST(GameRecord, ReadsADocumentWrittenByPythonsElementTree)
{
    const std::string text = bxtest::readFile(bxtest::fixture("client/core/fixtures/records/game-etree.xml"));
    CQPL_GameData g;
    EXPECT_TRUE(g.UpdateFromXML(ToUtf16(text.c_str())));
    EXPECT_EQ(g.GameName, u"Ann's <race> & more");
    EXPECT_EQ(g.GameID, 4711);   // the element's text wins over the attribute
    EXPECT_EQ(g.Version, u"2.0");
    EXPECT_EQ(g.ReadyToJoin, 1);
    EXPECT_EQ(g.TitleTypeID, 3);
    EXPECT_EQ(g.TitleMapID, 8);
    EXPECT_EQ(g.GameData, u"<GameSpecificData><Name>A &amp; B</Name></GameSpecificData>");
    EXPECT_FLOAT_EQ(g.MinimumGameTime, 12.5f);
    EXPECT_EQ(g.Address, u"203.0.113.77");
    EXPECT_EQ(g.Port, 6400);
    ASSERT_EQ(g.GetPlayerCount(), 2u);
    EXPECT_EQ(g.GetPlayerDataByIndex(1).PlayerName, u"Bob");
    EXPECT_EQ(g.GetPlayerDataByIndex(1).GameID, 4711);
    // The familiarity entry belongs to Bob and isn't counted among the two players.
    EXPECT_EQ(g.GetPlayerDataByIndex(1).GetFamiliarityCount(), 1u);
}

} // namespace
