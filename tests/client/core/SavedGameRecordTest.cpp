// The saved-game record read from a reply element: which values a reply may change, the game and
// its players, the files by position, and copies that share nothing.
#include <gtest/gtest.h>

#include <string>

#include "client/core/SavedGameDataRecord.h"
#include "platform/pugxml/XmlParser.h"

namespace {

// Checks how a SavedGameDataRecord takes values from XML and hands out its files. The helper wraps
// a fragment in the list elements, parses it with the caller's parser and returns the inner node,
// so the parser has to stay alive while the node is read. The first test reads two replies into
// one record to tell kept values from replaced ones; the second works on the file list and on a
// copy.
pug::xml_node SavedGame(pug::xml_parser& parser, const std::string& inner)
{
    const std::string text = "<SavedGames><SavedGame>" + inner + "</SavedGame></SavedGames>";
    parser.parse(std::string_view(text));
    return parser.document().first_element_by_name("SavedGame");
}

// Usable values stand beside ones that must be passed over: a zero Revision, a StateID that is no
// number, an empty Name and a foreign element between the players.
const char* kReply =
    "<LibraryObjectID>100</LibraryObjectID><AccountID>7</AccountID><Revision>0</Revision><StateID>x9</StateID>"
    "<Downloads>-2</Downloads><Name></Name><Description>October</Description><UpdateDate>today</UpdateDate>"
    "<GameInfo><GameID>900</GameID><GameName>Campaign of 1948</GameName></GameInfo>"
    "<Players><Player><PlayerID>7000</PlayerID><PlayerName>Harriet</PlayerName></Player><Other/>"
    "<Player><PlayerID>7001</PlayerID><PlayerName>Computer</PlayerName></Player></Players>"
    "<QPLFiles><QPLFile><FileID>11</FileID><FileTypeID>2</FileTypeID><Size>10</Size></QPLFile>"
    "<QPLFile><FileID>12</FileID><FileTypeID>5</FileTypeID></QPLFile>"
    "<QPLFile><FileID>13</FileID><Desc>third</Desc></QPLFile></QPLFiles>";

TEST(SavedGameRecord, ReadsWhatTheReplyGivesAndKeepsTheRest)
{
    SavedGameDataRecord record;
    // Set beforehand, so that a value the reply fails to give can be seen to survive.
    record.Revision = 3;
    record.Name = u"kept";
    record.StateID = 4;
    pug::xml_parser parser;
    record.ReadFromXML(SavedGame(parser, kReply));
    EXPECT_EQ(record.LibraryObjectID, 100u);
    EXPECT_EQ(record.AccountID, 7u);
    EXPECT_EQ(record.Revision, 3u);           // "0" is no value
    EXPECT_EQ(record.StateID, 4u);            // nor is a text that is no number
    // The minus sign is accepted and wraps, giving 4294967294.
    EXPECT_EQ(record.Downloads, static_cast<uint32_t>(-2));
    EXPECT_EQ(record.Name, u"kept");          // an empty text neither
    EXPECT_EQ(record.Description, u"October");
    EXPECT_EQ(record.UpdateDate, u"today");
    EXPECT_EQ(record.Game.GameName, u"Campaign of 1948");
    ASSERT_EQ(record.Game.GetPlayerCount(), 2u);
    EXPECT_EQ(record.Game.GetPlayerDataByID(7001, 0).PlayerName, u"Computer");
    ASSERT_EQ(record.Files.size(), 3u);       // in reply order
    EXPECT_EQ(record.Files[0].FileID, 11u);
    EXPECT_EQ(record.Files[0].Size, 10u);
    EXPECT_EQ(record.Files[1].FileTypeID, 5u);
    EXPECT_EQ(record.Files[2].Desc, u"third");
    // The result is a position, not an id: file 12 is second, hence 1.
    EXPECT_EQ(record.FindFileByID(12), 1);
    EXPECT_EQ(record.FindFileByID(99), -1);

    // A second reply goes onto the same files by position.
    record.ReadFromXML(SavedGame(parser, "<QPLFiles><QPLFile><FileID>21</FileID></QPLFile></QPLFiles>"));
    ASSERT_EQ(record.Files.size(), 3u);
    EXPECT_EQ(record.Files[0].FileID, 21u);
    // The second reply gave only a FileID, so the type from the first one stays.
    EXPECT_EQ(record.Files[0].FileTypeID, 2u);
}

TEST(SavedGameRecord, FilesByIndexAndCopiesThatShareNothing)
{
    SavedGameDataRecord record;
    // Index 5 of an empty list does not fill up to 5; the new record lands at index 0.
    record.GetFile(5).FileID = 8;              // past the end: one record appended
    ASSERT_EQ(record.Files.size(), 1u);
    EXPECT_EQ(record.Files[0].FileID, 8u);
    // Addresses are compared, since an equal copy would pass a comparison of values.
    EXPECT_EQ(&record.GetFile(0), &record.Files[0]);
    EXPECT_EQ(record.GetFileOrEmpty(3).FileID, 0u);
    EXPECT_EQ(record.GetFileOrEmpty(0).FileID, 8u);

    record.Files[0].SetData("abc", 3);
    record.Game.GameName = u"original";
    SavedGameDataRecord copy = record;
    // The original changes after the copy, in length and content, so a shared buffer would show up
    // as 4 bytes or other letters.
    record.Files[0].SetData("xyzw", 4);
    record.Game.GameName = u"changed";
    ASSERT_EQ(copy.Files[0].GetDataSize(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.Files[0].GetData()), 3), "abc");
    EXPECT_EQ(copy.Game.GameName, u"original");
}

} // namespace
