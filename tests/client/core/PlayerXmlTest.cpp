// The player record's XML: the written element's order and forms, the loader's rules and
// defaults, the snapshot, and documents written by other tools.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "client/core/CQPL_PlayerData.h"
#include "engine/foundation/CPropertyBucket.h"
#include "engine/foundation/StringUtils.h"
#include "platform/pugxml/XmlParser.h"

namespace {

// The parser and the failure messages take UTF-8, while the record holds UTF-16. The text is
// passed as a pointer, so it ends at its first null character.
std::string Narrow(const std::u16string& text) { return ToUtf8(text.c_str()); }

// The names of the element's children, in order.
std::vector<std::string> ChildNames(const std::u16string& xml)
{
    pug::xml_parser doc;
    // The ASSERT macros return without a value and so need a void function. This helper returns a
    // list, which leaves EXPECT: after a parse failure it goes on, and the caller's comparison
    // fails too.
    EXPECT_TRUE(doc.parse(Narrow(xml)));
    std::vector<std::string> names;
    // Only direct children are listed, so a list such as SpecialtyItems counts as one name,
    // however many entries it holds.
    for (pug::xml_node n = doc.document_element().first_child(); n; n = n.next_sibling()) names.push_back(n.name());
    return names;
}

// Loads a "Player" document as the game record and the client object do.
void Load(CQPL_PlayerData& p, const std::u16string& xml, int32_t defaultGameID = 0, int32_t keepPeerFields = 0)
{
    pug::xml_parser doc;
    // A failed ASSERT leaves this helper but not the test that called it, which then goes on with
    // a record that was not loaded.
    ASSERT_TRUE(doc.parse(Narrow(xml)));
    const pug::xml_node player = doc.document().first_element_by_name("Player");
    CPropertyBucket bucket;
    // The bucket is built from the same node that is then passed along with it, because the loader
    // takes both: the bucket of values and the node itself.
    CQPL_PlayerData::BuildPlayerBucket(player, bucket);
    p.LoadFromXML(player, bucket, 0, defaultGameID, 0, keepPeerFields);
}

TEST(PlayerXml, WriterOrderAndForms)
{
    CQPL_PlayerData p;
    std::u16string xml;
    ASSERT_EQ(p.WriteXmlText(xml), 1);
    EXPECT_EQ(xml.find(u"<?xml"), std::u16string::npos);   // no declaration
    // A new record shows what is written without data: numbers and flags appear even when they are
    // 0, and so does the empty SpecialtyItems list, while empty texts such as PlayerName, IP and
    // PlayerData have no element at all.
    const std::vector<std::string> expected = {
        "PlayerID", "TournamentPlayerID", "Default", "TitleID", "GameID", "TournamentID", "Port", "LocalPort",
        "IsConnected", "AIPlayer", "MMGroup", "MMGroupRank", "TeamID", "AllyID", "EntityID", "ChampionID", "ClanID",
        "ConnectionMode", "EarnedFavorPoints", "CurrentFavorPoints", "SpentFavorPoints", "CurrentWinningStreak",
        "CurrentLosingStreak", "CurrentDropoutStreak", "LargestWinningStreak", "LargestLosingStreak",
        "LargestDropoutStreak", "TotalWins", "TotalLosses", "TotalDropouts", "TotalPlaytime", "SpecialtyItems"};
    EXPECT_EQ(ChildNames(xml), expected);
    EXPECT_NE(xml.find(u"<Default>true</Default>"), std::u16string::npos);
    EXPECT_NE(xml.find(u"<AIPlayer>false</AIPlayer>"), std::u16string::npos);

    p.PlayerName = u"Zo\u00eb & <Co>";
    p.IP = u"203.0.113.1";
    p.LocalIP = u"10.0.0.1";
    p.PlayerData = u"a<b>&c";
    p.PlayerID = -3;
    p.SetSpecialtyItemIDList({3, 9});
    // The text is emptied so that the checks below see the second document alone.
    xml.clear();
    ASSERT_EQ(p.WriteXmlText(xml), 1);
    const std::vector<std::string> names = ChildNames(xml);
    EXPECT_EQ(names.front(), "PlayerName");
    // The positions follow from the list above. PlayerName in front moves the rest by one, so
    // TournamentID is at 6 and IP at 7, ahead of Port. LocalIP is at 9, ahead of LocalPort. That
    // moves ConnectionMode from 17 to 20, and PlayerData comes next at 21.
    EXPECT_EQ(names[7], "IP");
    EXPECT_EQ(names[9], "LocalIP");
    EXPECT_EQ(names[21], "PlayerData");
    // PlayerData goes into a CDATA section with its markup unescaped, whereas names are escaped in
    // the usual way, as the next check shows.
    EXPECT_NE(xml.find(u"<![CDATA[a<b>&c]]>"), std::u16string::npos) << Narrow(xml);
    EXPECT_NE(xml.find(u"Zo\u00eb &amp; &lt;Co&gt;"), std::u16string::npos);
    EXPECT_NE(xml.find(u"<PlayerID>-3</PlayerID>"), std::u16string::npos);

    pug::xml_parser doc;
    ASSERT_TRUE(doc.parse(Narrow(xml)));
    const pug::xml_node items = doc.document_element().child("SpecialtyItems");
    ASSERT_EQ(items.children(), 2u);
    // The cast picks the look-up by index, since a plain 0 could also be taken for a null name.
    // Each id sits in an element of its own inside the list.
    EXPECT_STREQ(items.child(size_t(0)).child("SpecialtyItemID").child_value(), "3");
    EXPECT_STREQ(items.child(size_t(1)).child("SpecialtyItemID").child_value(), "9");
}

TEST(PlayerXml, TextsComeBackUnchanged)
{
    // A game document holding an entity, a text holding the CDATA end, markup: stored as given.
    const std::u16string texts[] = {
        u"<GameSpecificData><Name>A &amp; B</Name></GameSpecificData>", u"x]]>y", u"]]>]]>", u"a<b>&c",
        u"&lt;plain&gt;", u"\u00e9\u4e2d\U0001F600", u"a\x01" u"b\tc",   // control characters inside (the reader trims the ends)
    };
    // Each text runs through both forms, CDATA for PlayerData and escaping for PlayerName. A "]]>"
    // would end a CDATA section early, so the writer has to break it up, and "&lt;plain&gt;" must
    // not be decoded once too often. The literal with the control character is split because \x01
    // followed by b would be read as one longer hex number.
    for (const std::u16string& text : texts) {
        CQPL_PlayerData p(5);
        p.PlayerData = text;
        p.PlayerName = text;
        p.RefreshXmlSnapshot();
        CQPL_PlayerData q;
        q.SetXmlSnapshot(p.GetXmlSnapshot().c_str());
        EXPECT_EQ(q.PlayerData, text) << Narrow(p.GetXmlSnapshot());
        EXPECT_EQ(q.PlayerName, text);
        EXPECT_EQ(q.PlayerID, 5);
    }
}

// A player's texts keep blanks, tabs and new lines at their ends (and texts of nothing else),
// and the record read back writes the same bytes: a round trip changes nothing.
TEST(PlayerXml, RoundTripKeepsTextsAndBytes)
{
    // Texts of nothing but blanks are the hardest, since XML readers often drop them. "\r\n" is
    // another trap: an XML reader normally turns it into "\n", so the carriage return needs a
    // written form that survives.
    const std::u16string texts[] = {u"  Ann\t", u"\n\tx]]>y \n", u"   ", u"\t", u" \u00e9 ", u"a  b", u"\r\nz\r\n"};
    for (const std::u16string& text : texts) {
        CQPL_PlayerData p(5);
        p.PlayerName = text;
        p.IP = text;
        p.LocalIP = u" " + text;
        p.PlayerData = text + u" ";
        p.SetSpecialtyItemIDList({3});
        p.RefreshXmlSnapshot();
        CQPL_PlayerData q;
        q.SetXmlSnapshot(p.GetXmlSnapshot().c_str());
        EXPECT_EQ(q.PlayerName, p.PlayerName) << Narrow(p.GetXmlSnapshot());
        EXPECT_EQ(q.IP, p.IP);
        EXPECT_EQ(q.LocalIP, p.LocalIP);
        EXPECT_EQ(q.PlayerData, p.PlayerData);
        // The second record writes its own snapshot from the fields it read. Equal bytes then show
        // that neither reading nor writing changed a field that the checks above do not name.
        q.RefreshXmlSnapshot();
        EXPECT_EQ(q.GetXmlSnapshot(), p.GetXmlSnapshot());

        PlayerConnectionData c;
        c.PlayerID = 9;
        c.IP = text;
        c.LocalIP = u"10.0.0.9";
        // The added "1" gives the identifier a visible character in each round, while the address
        // may consist of blanks alone.
        c.SystemGUID = text + u"1";
        p.AddOrUpdateConnection(c);
        CQPL_PlayerData r;
        r.SetConnectionDataXmlUtf8(Narrow(p.GetConnectionDataXml()).c_str());
        ASSERT_EQ(r.GetConnectionCount(), 1u);
        EXPECT_EQ(r.GetConnections()[0].IP, c.IP);
        EXPECT_EQ(r.GetConnections()[0].SystemGUID, c.SystemGUID);
        // The text is written anew from the entries that r has read, so the comparison tests those
        // entries and not the text r was handed.
        r.WriteConnectionDataXml();
        EXPECT_EQ(r.GetConnectionDataXml(), p.GetConnectionDataXml());
    }
}

TEST(PlayerXml, LoaderRulesDefaultsAndPeerFields)
{
    CQPL_PlayerData p(7);
    p.Score = 9;
    // The loader follows the typed update: a PlayerID of 0 keeps 7, while a Score of 0 is a real
    // value and replaces 9.
    Load(p, u"<Player><PlayerID>0</PlayerID><Score>0</Score></Player>");
    EXPECT_EQ(p.PlayerID, 7);
    EXPECT_EQ(p.Score, 0);

    struct Case {
        std::u16string xml;
        int32_t defaultGameID;
        int32_t expected;
    };
    // The default game id fills in for a missing element only. With a default of 77, a document
    // without GameID gives 77, but one that says 0 gives 0.
    const Case cases[] = {
        {u"<Player><PlayerID>1</PlayerID></Player>", 77, 77},
        {u"<Player><GameID>0</GameID></Player>", 77, 0},
        {u"<Player><GameID>5</GameID></Player>", 77, 5},
        {u"<Player><PlayerID>1</PlayerID></Player>", 0, 0},
    };
    for (const Case& c : cases) {
        CQPL_PlayerData r;
        Load(r, c.xml, c.defaultGameID);
        EXPECT_EQ(r.GameID, c.expected) << Narrow(c.xml);
    }

    CQPL_PlayerData peer(3);
    peer.IP = u"198.51.100.2";
    peer.TeamID = 2;
    // With the last argument set to 1, the address, team and player data already in the record win
    // over the document, so a peer cannot change them through its own text. The name is still
    // taken.
    Load(peer, u"<Player><IP>203.0.113.66</IP><TeamID>4</TeamID><PlayerName>Ann</PlayerName>"
               u"<PlayerData>x</PlayerData></Player>", 0, 1);
    EXPECT_EQ(peer.IP, u"198.51.100.2");
    EXPECT_EQ(peer.TeamID, 2);
    EXPECT_EQ(peer.PlayerData, u"");
    EXPECT_EQ(peer.PlayerName, u"Ann");
}

TEST(PlayerXml, ListsAreMergedAndNeverLendTheirTexts)
{
    CQPL_PlayerData p;
    p.AddOrUpdateFamiliarity(20, u"Old", 1);
    p.SetSpecialtyItemIDList({1});
    // The lists hold Player and PlayerID elements of their own, and the familiarity list stands
    // before the outer name. A search that went into the lists would find Bob and 21 first instead
    // of Ann and 4.
    Load(p, u"<Player><FamiliarityPlayerList><Player><PlayerID>21</PlayerID><PlayerName>Bob</PlayerName>"
            u"<FamiliarityPercentage>55</FamiliarityPercentage></Player></FamiliarityPlayerList>"
            u"<PlayerName>Ann</PlayerName><PlayerID>4</PlayerID>"
            u"<Notes><Note><PlayerNoteID>1</PlayerNoteID><PlayerID>21</PlayerID><Text>one</Text></Note>"
            u"<Note><PlayerNoteID>2</PlayerNoteID><PlayerID>21</PlayerID><Text>two</Text>"
            u"<SubmitterPlayerID>8</SubmitterPlayerID></Note></Notes>"
            u"<SpecialtyItems/></Player>");
    EXPECT_EQ(p.PlayerName, u"Ann");
    EXPECT_EQ(p.PlayerID, 4);
    // Entry 20 was there before and 21 comes from the document, so loading adds to this list.
    EXPECT_EQ(p.GetFamiliarityCount(), 2u);
    ASSERT_NE(p.FindFamiliarity(21), nullptr);
    EXPECT_EQ(p.FindFamiliarity(21)->FamiliarityPercentage, 55);
    EXPECT_EQ(p.GetNoteCount(), 2u);
    EXPECT_EQ(p.GetSpecialtyItemIDs(), std::vector<int32_t>{1});   // an empty list keeps them

    // Ids are read both inside a SpecialtyItem and directly in the list. Unlike the familiarity
    // list, this one is replaced: the earlier id 1 is gone.
    Load(p, u"<Player><SpecialtyItems><SpecialtyItem><SpecialtyItemID>3</SpecialtyItemID></SpecialtyItem>"
            u"<SpecialtyItemID>9</SpecialtyItemID></SpecialtyItems></Player>");
    EXPECT_EQ(p.GetSpecialtyItemIDs(), (std::vector<int32_t>{3, 9}));
    EXPECT_EQ(p.GetFamiliarityCount(), 2u);   // never emptied by the loader
}

TEST(PlayerXml, SnapshotOfBadTextChangesOnlyTheSnapshot)
{
    // The rows are a cut-off document, plain text, a well-formed document with another root
    // element, and nothing at all. The third shows that the PlayerID is not read unless the root
    // is a Player.
    const std::u16string texts[] = {u"<Player><PlayerID>5</PlayerID>", u"no xml", u"<Other><PlayerID>5</PlayerID></Other>",
                                    u""};
    for (const std::u16string& text : texts) {
        CQPL_PlayerData p(3);
        p.PlayerName = u"Ann";
        p.SetXmlSnapshot(text.c_str());
        EXPECT_EQ(p.GetXmlSnapshot(), text);
        EXPECT_EQ(p.PlayerID, 3);
        EXPECT_EQ(p.PlayerName, u"Ann");
    }
    CQPL_PlayerData p(3);
    p.RefreshXmlSnapshot();
    // Null clears the snapshot in the same way as an empty text, and the fields stay.
    p.SetXmlSnapshot(nullptr);
    EXPECT_TRUE(p.GetXmlSnapshot().empty());
    EXPECT_EQ(p.PlayerID, 3);

    // Deep nesting and a flood of list entries are read without harm.
    std::u16string deep = u"<Player>";
    for (int i = 0; i < 20000; ++i) deep += u"<a>";
    // The id stands inside the innermost of the 20000 nested elements and is still found, so the
    // search does go down through unknown elements.
    deep += u"<PlayerID>6</PlayerID>";
    for (int i = 0; i < 20000; ++i) deep += u"</a>";
    deep += u"<SpecialtyItems>";
    for (int i = 0; i < 10000; ++i) deep += u"<SpecialtyItemID>1</SpecialtyItemID>";
    deep += u"</SpecialtyItems></Player>";
    p.SetXmlSnapshot(deep.c_str());
    EXPECT_EQ(p.PlayerID, 6);
    // The list is cut at 4096 ids, although the document holds 10000.
    EXPECT_EQ(p.GetNumSpecialtyItems(), 4096u);
}

TEST(PlayerXml, ReadsDocumentsWrittenByOtherTools)
{
    // Written by Python's xml.dom.minidom (pretty-printed, UTF-8 declaration, a comment,
    // attributes and a character reference) and by xmllint --format.
    for (const char* name : {"player-minidom.xml", "player-xmllint.xml"}) {
        const std::string text = bxtest::readFile(bxtest::fixture((std::string("client/core/fixtures/records/") + name).c_str()));
        CQPL_PlayerData p;
        // The declaration in the file speaks of UTF-8, but the record is handed UTF-16 text, so
        // the loader has to cope with a declaration that no longer fits. Both files must give the
        // same record, whatever their layout.
        p.SetXmlSnapshot(ToUtf16(text.c_str()).c_str());
        EXPECT_EQ(p.PlayerName, u"Jos\u00e9 \"J\" <Ortiz>") << name;
        EXPECT_EQ(p.PlayerID, 1201) << name;
        EXPECT_EQ(p.Port, 6200) << name;
        EXPECT_EQ(p.AIPlayer, 1) << name;
        EXPECT_EQ(p.PlayerData, u"<Setup side=\"blue\"/>") << name;
        EXPECT_EQ(p.GetSpecialtyItemIDs(), (std::vector<int32_t>{4, 8})) << name;
        EXPECT_EQ(p.GetNoteCount(), 1u) << name;
    }
}

} // namespace
