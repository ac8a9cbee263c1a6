// The readers of a game in play's replies on their own: ReplaceHost's two forms, the achievement
// records (nesting, ids of 0, huge numbers, entities) and the Achievements slice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/GameStateReplies.h"
#include "client/core/ServiceReplies.h"

namespace {

// Parses short literal documents and hands their nodes to the readers, checking flags, converted
// values and what stays untouched when nothing is found. The caller supplies the parser because
// the returned node points into that parser's document, so the parser must outlive the node.
pug::xml_node Parse(pug::xml_parser& parser, const std::u16string& text)
{
    EXPECT_TRUE(ParseReplyDocument(text, parser));
    return parser.document();
}

TEST(GameStateReplies, ReplaceHostForms)
{
    // One parser per document, but a single result for the three reads: the last document must
    // clear the flags that the second one set.
    pug::xml_parser a, b, c;
    ReplaceHostReply r;
    ReadReplaceHostReply(Parse(a, u"<QPLReplaceHostResponse><ResponseCode>0</ResponseCode><X><GameInfo/></X>"
                                  u"</QPLReplaceHostResponse>"), r);
    EXPECT_TRUE(r.hasGameInfo);
    EXPECT_FALSE(r.hasResponse);
    ReadReplaceHostReply(Parse(b, u"<QPLReplaceHostResponse><ResponseCode>0</ResponseCode><HostPlayerID>7"
                                  u"</HostPlayerID><HostTeamID>0</HostTeamID><GameToken>t</GameToken>"
                                  u"</QPLReplaceHostResponse>"), r);
    EXPECT_TRUE(r.hasResponse);
    EXPECT_EQ(r.hostPlayerID, 7);
    EXPECT_TRUE(r.hasHostTeamID);
    EXPECT_FALSE(r.hasHostEntityID);
    EXPECT_FALSE(r.hasHostPlayerName);
    EXPECT_EQ(r.gameToken, u"t");
    ReadReplaceHostReply(Parse(c, u"<Other><HostPlayerID>7</HostPlayerID></Other>"), r);
    EXPECT_FALSE(r.hasCode);
    EXPECT_FALSE(r.hasResponse);
}

TEST(GameStateReplies, AchievementRecords)
{
    pug::xml_parser parser;
    const pug::xml_node doc = Parse(parser,
        u"<R><Achievements>"
        u"<Achievement><AchievementID>0</AchievementID></Achievement>"
        u"<Achievement/>"
        u"<Achievement><AchievementID>99999999999</AchievementID><Value>-12</Value>"
        u"<AchievementData>a &amp;amp; b &lt;c&gt;</AchievementData><TournamentID>4</TournamentID>"
        u"<Achievement><AchievementID>5</AchievementID></Achievement></Achievement>"
        u"</Achievements></R>");
    // Starts with one blank record to show that the reader appends: it returns the 2 it added
    // while the list holds 3. The record with id 0 and the empty one are skipped.
    std::vector<AchievementRecord> list(1);
    EXPECT_EQ(ReadAchievementRecords(doc, 9, list), 2u);
    ASSERT_EQ(list.size(), 3u);
    // 99999999999 does not fit 32 bits and is held at the largest int32_t.
    EXPECT_EQ(list[1].AchievementID, 2147483647);
    // Entities are resolved once: "&amp;amp;" becomes "&amp;", not "&".
    EXPECT_EQ(list[1].AchievementData, u"a &amp; b <c>");
    EXPECT_EQ(list[1].ValueNumber, 1);   // "-12" does not begin with a digit
    EXPECT_EQ(list[1].TournamentID, 4);
    EXPECT_EQ(list[2].AchievementID, 5);
    // The nested record names no tournament and gets the 9 passed in, not the 4 of the record
    // around it.
    EXPECT_EQ(list[2].TournamentID, 9);
}

TEST(GameStateReplies, AchievementsSlice)
{
    struct Case {
        std::u16string reply;
        bool found;
        std::u16string text;
    };
    // The second case has a closing tag ahead of the opening one, so the end must be sought behind
    // the start. A self-closing element gives no slice.
    const std::vector<Case> cases = {
        {u"<R><Achievements><A/></Achievements></R>", true, u"<Achievements><A/></Achievements>"},
        {u"<R></Achievements><Achievements><A/></Achievements></R>", true, u"<Achievements><A/></Achievements>"},
        {u"<R></Achievements><Achievements><A/></R>", false, u"kept"},
        {u"<R><Achievements/></R>", false, u"kept"},
        {u"<Achievements></Achievements>", true, u"<Achievements></Achievements>"},
        {u"", false, u"kept"},
    };
    for (const Case& c : cases) {
        // A failed search must leave the caller's text as it was.
        std::u16string out = u"kept";
        EXPECT_EQ(SliceAchievementsText(c.reply, out), c.found);
        EXPECT_EQ(out, c.text);
    }
}

} // namespace
