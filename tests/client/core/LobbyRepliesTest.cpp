// The player and game-list readers on replies made here: caps, repeated ids, odd values and
// texts that XML treats specially; and the game reply reader into a record of the caller's.
#include <gtest/gtest.h>

#include <string>

#include "client/core/LobbyReplies.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/RecordXml.h"
#include "engine/foundation/StringUtils.h"

namespace {

// Turns a literal into the node the readers take, while the tests below check what comes out. The
// parser is the caller's because the node only points into its document, so the parser must
// outlive the reading.
pug::xml_node Parse(pug::xml_parser& parser, const std::string& text)
{
    // EXPECT and not ASSERT, which needs a function returning void.
    EXPECT_TRUE(ParseReplyDocument(ToUtf16(text.c_str()), parser));
    return parser.document();
}

std::string Players(const std::string& inner)
{
    return "<?xml version=\"1.0\"?><QPLGetPlayerInfoResponse><ResponseCode>0</ResponseCode><Players>" + inner +
           "</Players></QPLGetPlayerInfoResponse>";
}

TEST(LobbyReplies, PlayersReplyKeepsEachIdOnceAndNotesTheFallback)
{
    pug::xml_parser parser;
    PlayersReply read;
    // Of five elements three stay: the one without an id and the second 5 are dropped. The name of
    // player 6 is split over two CDATA sections, "x]]" and ">y<&", because one section cannot hold
    // its own end mark. Its port is beyond 16 bits, which does not cost the record its place.
    ReadPlayersReply(Parse(parser, Players("<Player><PlayerID>5</PlayerID><PlayerName>A</PlayerName></Player>"
                                           "<Player><PlayerName>NoId</PlayerName></Player>"
                                           "<Player><PlayerID>5</PlayerID><PlayerName>Again</PlayerName></Player>"
                                           "<Player><PlayerID>6</PlayerID><Default>true</Default><Port>70000</Port>"
                                           "<PlayerName><![CDATA[x]]]]><![CDATA[>y<&]]></PlayerName></Player>"
                                           "<Player><PlayerID>7</PlayerID><Default>false</Default></Player>")),
                     77, 7, read);
    ASSERT_TRUE(read.header.hasCode);
    ASSERT_EQ(read.players.size(), 3u);
    EXPECT_EQ(read.players[0]->PlayerName, u"A");
    EXPECT_EQ(read.players[1]->PlayerName, u"x]]>y<&");
    EXPECT_EQ(read.players[1]->TitleID, 77);
    EXPECT_EQ(read.fallbackID, 6);
    // The wanted id is 7 and matched is its index among the kept players, not among the elements
    // of the reply.
    EXPECT_EQ(read.matched, 2u);
}

TEST(LobbyReplies, ThousandsOfPlayersOrGamesAreCut)
{
    std::string many;
    for (int i = 1; i <= 3000; ++i)
        many += "<Player><PlayerID>" + std::to_string(i) + "</PlayerID></Player>";
    pug::xml_parser parser;
    PlayersReply players;
    ReadPlayersReply(Parse(parser, Players(many)), 77, 0, players);
    EXPECT_EQ(players.players.size(), records::kMaxGamePlayers);

    std::string games = "<?xml version=\"1.0\"?><QPLGetAvailableGamesResponse><ResponseCode>0</ResponseCode><Games>";
    for (int i = 1; i <= 5000; ++i)
        games += "<Game><GameID>" + std::to_string(i) + "</GameID></Game>";
    games += "</Games></QPLGetAvailableGamesResponse>";
    pug::xml_parser listParser;
    GameListReply list;
    ReadGameListReply(Parse(listParser, games), 77, list);
    ASSERT_EQ(list.games.size(), kMaxListedGames);
    // Ids count up from 1, so the last id equals the cap only if the first games were kept and the
    // rest cut.
    EXPECT_EQ(list.games.back().GameID, static_cast<int32_t>(kMaxListedGames));
}

TEST(LobbyReplies, AHugeTextArrivesWhole)
{
    const std::string text(3u * 1024u * 1024u, 'x');
    pug::xml_parser parser;
    PlayersReply read;
    ReadPlayersReply(Parse(parser, Players("<Player><PlayerID>1</PlayerID><PlayerData>" + text + "&amp;</PlayerData></Player>")),
                     77, 1, read);
    ASSERT_EQ(read.players.size(), 1u);
    // The entity at the end decodes to one character, hence the one above the 3 MiB of x.
    EXPECT_EQ(read.players[0]->PlayerData.size(), text.size() + 1);
}

TEST(LobbyReplies, GameReplyWithoutGameInfoStoresOnlyWhatItCarries)
{
    QPL_CLIENT client;
    CQPL_GameData game;
    game.GameName = u"Before";
    const std::u16string reply = u"<QPLGetGameInfoResponse><ResponseCode>0</ResponseCode><GameToken>t</GameToken>"
                                 u"<Player><PlayerID>8</PlayerID><PlayerName>P</PlayerName></Player>"
                                 u"</QPLGetGameInfoResponse>";
    EXPECT_EQ(client.ReadGameResponse(game, u"QPLGetGameInfoResponse", reply), 0);
    // No GameInfo element came, so the name set beforehand must survive, while the token and the
    // player are still stored.
    EXPECT_EQ(game.GameName, u"Before");
    EXPECT_EQ(game.GameToken, u"t");
    EXPECT_EQ(game.GetPlayerCount(), 1u);
    // The reply goes into the caller's record; the client's current game stays untouched.
    EXPECT_EQ(client.CurrentGame().GetPlayerCount(), 0u);
    // A reply without a ResponseCode gives -1.
    EXPECT_EQ(client.ReadGameResponse(game, u"QPLGetGameInfoResponse", u"<QPLGetGameInfoResponse/>"), -1);
}

} // namespace
