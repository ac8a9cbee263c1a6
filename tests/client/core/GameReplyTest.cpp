// The game operations' reply reader: what a reply changes in the current game, its players and
// the user's character, and what a broken reply leaves alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/core/QPL_CLIENT.h"
#include "engine/foundation/StringUtils.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

// Runs the client's ReadGameResponse over XML replies and compares the current game, its players
// and the user's character before and after. Many of the replies come from one join fixture: the
// text is edited as a plain string, its root renamed to suit the operation under test, and then
// widened to UTF-16. The GameReply fixture builds a new client per test and gives the game a known
// name and token, so a kept value can be told from an overwritten one. A test about the user's
// character first sets the player id and adds a character with that same id.
std::u16string Wide(const std::string& text)
{
    std::u16string out;
    // A byte becomes one UTF-16 unit, so a two-byte UTF-8 letter would come out as two characters.
    // The reply with non-ASCII names therefore goes through Utf8ToWideString instead.
    for (unsigned char c : text) out.push_back(c);   // the fixtures are ASCII
    return out;
}

std::u16string Fixture(const char* name)
{
    return Wide(bxtest::readFile(bxtest::fixture((std::string("client/core/fixtures/game/") + name).c_str())));
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text because a replacement may contain what it
    // replaces: the port test turns "<EntityID>9</EntityID>" into itself plus a Port element, and
    // searching from the same spot would find it again without end. An empty search string must
    // not be passed, since it matches at each position.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string JoinReplyText()
{
    return bxtest::readFile(bxtest::fixture("client/core/fixtures/game/JoinGameResponse.xml"));
}

// The join reply as another operation's reply (its root renamed), with edits.
std::u16string AsOperation(const std::string& operation, std::string text = JoinReplyText())
{
    // The name is searched without angle brackets, so the opening and closing tags change together
    // and the document stays well-formed. "StartGame" gives QPLStartGameResponse, the name the
    // caller must also pass to ReadGameResponse.
    return Wide(Replace(std::move(text), "QPLJoinGameResponse", "QPL" + operation + "Response"));
}

// The fixture keeps only its first n players.
std::string WithPlayers(size_t n)
{
    std::string text = JoinReplyText();
    size_t at = 0;
    // "</Player>" has 9 characters, so at ends just behind the nth player. n runs from 1 to the
    // fixture's three players: with 0 the position would stay at the start of the text and the
    // erase would take the root along.
    for (size_t i = 0; i < n; ++i) at = text.find("</Player>", at) + 9;
    const size_t end = text.rfind("</Player>") + 9;
    // Cuts from behind the nth player to behind the last one, leaving what follows the players in
    // place. With n = 3 both positions are equal and nothing is erased.
    text.erase(at, end - at);
    return text;
}

class GameReply : public ::testing::Test {
protected:
    void SetUp() override
    {
        client = std::make_unique<QPL_CLIENT>();
        client->AppData().TitleID = 77;
        // Marker values that differ from the fixture's own name and token; the tests look for them
        // to see that a reply left the game alone.
        game().GameName = u"before";
        game().GameToken = u"old-token";
    }
    CQPL_GameData& game() { return client->CurrentGame(); }
    CQPL_PlayerData& AddCharacter(int32_t id, const char16_t* name)
    {
        // The client's list owns the character through a unique_ptr, so the returned reference
        // stays valid when the list grows and ends with the client. The character counts as the
        // user's own once SetPlayerID names the same id.
        auto character = std::make_unique<CQPL_PlayerData>(id);
        character->PlayerName = name;
        client->Characters().push_back(std::move(character));
        return *client->Characters().back();
    }

    std::unique_ptr<QPL_CLIENT> client;
};

TEST_F(GameReply, BrokenRepliesChangeNothing)
{
    // The third and fourth texts carry a token and a game name, so a reader that stored values
    // before it had checked the whole document and its code would be caught by the checks in the
    // loop.
    const std::u16string replies[] = {
        u"",
        u"not xml at all",
        u"<QPLGetGameInfoResponse><GameToken>t</GameToken><GameInfo><GameName>x</GameName></GameInfo>",
        // Well-formed without a ResponseCode, and with one that is no number.
        u"<QPLGetGameInfoResponse><GameToken>t</GameToken><GameInfo><GameName>x</GameName></GameInfo></QPLGetGameInfoResponse>",
        u"<QPLGetGameInfoResponse><ResponseCode>zero</ResponseCode><GameToken>t</GameToken></QPLGetGameInfoResponse>",
    };
    for (const std::u16string& reply : replies) {
        EXPECT_EQ(client->ReadGameResponse(u"QPLGetGameInfoResponse", reply), -1) << ToUtf8(reply.c_str());
        EXPECT_EQ(game().GameName, u"before");
        EXPECT_EQ(game().GameToken, u"old-token");
        EXPECT_EQ(game().GetPlayerCount(), 0u);
    }
}

TEST_F(GameReply, GameInfoTokenAndPlayers)
{
    // 502 is the fixture's second player, found below at index 1. The character with this id is
    // the one that receives that player's values.
    client->SetPlayerID(502);
    CQPL_PlayerData& mine = AddCharacter(502, u"Osgood");
    // Differs from the 2 in the reply, so the later check proves that the value was copied.
    mine.TeamID = 5;
    mine.ClanID = 31;   // the reply does not name it: it stays
    // Nor these: the player record's defaults after its reset never reach the character.
    mine.Port = 7100;
    mine.LocalPort = 7101;
    mine.Score = 55;

    ASSERT_EQ(client->ReadGameResponse(u"QPLGetGameInfoResponse", AsOperation("GetGameInfo")), 0);
    EXPECT_EQ(game().GameToken, u"tok-7781");
    EXPECT_EQ(game().GameName, u"Iowa & Ohio <night>");
    EXPECT_EQ(game().GameID, 4412);
    EXPECT_EQ(game().Version, u"2.4.1");
    EXPECT_EQ(game().GameData, u"turn=4&states=50");
    EXPECT_EQ(game().Address, u"203.0.113.20");
    EXPECT_EQ(game().Port, 7001);
    EXPECT_EQ(game().HostPort, 6112);   // the server-port setting is not 1
    EXPECT_EQ(game().ReadyToJoin, 1);
    EXPECT_EQ(game().UpdateIntervalMs, 15000);
    // Without the player-count setting the count is the one GameInfo stated.
    EXPECT_EQ(game().CurrentPlayers, 5);

    // An ASSERT, because the lookups by index below need three players to be there.
    ASSERT_EQ(game().GetPlayerCount(), 3u);
    EXPECT_EQ(game().GetPlayerDataByIndex(0).PlayerName, u"Harriet");
    EXPECT_EQ(game().GetPlayerDataByIndex(0).GameID, 4412);
    EXPECT_EQ(game().GetPlayerDataByIndex(0).TitleID, 77);
    EXPECT_EQ(game().GetPlayerDataByIndex(2).AIPlayer, 1);

    // The user's own player is marked and its values reach the character.
    const CQPL_PlayerData& own = game().GetPlayerDataByIndex(1);
    EXPECT_EQ(own.IsConnected, 1);
    EXPECT_EQ(mine.TeamID, 2);
    EXPECT_EQ(mine.EntityID, 9);
    EXPECT_EQ(mine.ClanID, 31);
    EXPECT_EQ(mine.Port, 7100);
    EXPECT_EQ(mine.LocalPort, 7101);
    EXPECT_EQ(mine.Score, 55);
    EXPECT_EQ(mine.IsConnected, 1);
}

TEST_F(GameReply, TheCharacterTakesAPortOnlyWhenTheReplyCarriesOne)
{
    client->SetPlayerID(502);
    CQPL_PlayerData& mine = AddCharacter(502, u"Osgood");
    // EntityID 9 belongs to the user's own player, so the added port lands in the record that is
    // copied to the character.
    const std::string withPort = Replace(JoinReplyText(), "<EntityID>9</EntityID>", "<EntityID>9</EntityID><Port>7200</Port>");
    struct Case {
        const char* operation;
        std::string text;
        int32_t port;
    };
    // A join reply leaves the connection fields to the peers.
    for (const Case& c : {Case{"GetGameInfo", JoinReplyText(), 7100}, Case{"GetGameInfo", withPort, 7200},
                          Case{"JoinGame", withPort, 7100}}) {
        // The second case leaves 7200 behind, so the port is set back for each case. Without that,
        // the join case could not show that its 7200 was ignored.
        mine.Port = 7100;
        game().Reset();
        // Must spell the same root that AsOperation writes; under another root name the reader
        // returns 0 without reading the players.
        const std::string root = std::string("QPL") + c.operation + "Response";
        ASSERT_EQ(client->ReadGameResponse(Wide(root), AsOperation(c.operation, c.text)), 0) << root;
        EXPECT_EQ(mine.Port, c.port) << root;
    }
}

TEST_F(GameReply, ServerPortSetting)
{
    // With mode 1 HostPort becomes 7001, the number Port also has, in place of the 6112 that
    // GameInfoTokenAndPlayers expects.
    client->AppData().GameServerMode = 1;
    ASSERT_EQ(client->ReadGameResponse(u"QPLGetGameInfoResponse", AsOperation("GetGameInfo")), 0);
    EXPECT_EQ(game().HostPort, 7001);
}

TEST_F(GameReply, PlayerCountSetting)
{
    client->AppData().UseNATFacilitator = 1;
    // Three players: the count is theirs. One: GameInfo's count stands.
    ASSERT_EQ(client->ReadGameResponse(u"QPLGetGameInfoResponse", AsOperation("GetGameInfo")), 0);
    EXPECT_EQ(game().CurrentPlayers, 3);

    // Drops the three players of the first reply, so that the second one is counted on its own:
    // one player listed, and the count stays at the 5 from GameInfo.
    game().Reset();
    ASSERT_EQ(client->ReadGameResponse(u"QPLGetGameInfoResponse", AsOperation("GetGameInfo", WithPlayers(1))), 0);
    EXPECT_EQ(game().GetPlayerCount(), 1u);
    EXPECT_EQ(game().CurrentPlayers, 5);
}

TEST_F(GameReply, JoinReplyAddsPlayersOnlyForAStartedGame)
{
    // State 1: the players are read but the game's list stays as it was.
    const std::u16string waiting = Wide(Replace(JoinReplyText(), "<GameStateID>2<", "<GameStateID>1<"));
    ASSERT_EQ(client->ReadGameResponse(u"QPLJoinGameResponse", waiting), 0);
    EXPECT_EQ(game().GameStateID, 1);
    EXPECT_EQ(game().GameID, 4412);
    EXPECT_EQ(game().GetPlayerCount(), 0u);

    // The unedited fixture says state 2. The same client now goes from no players to three, so the
    // state alone made the difference.
    ASSERT_EQ(client->ReadGameResponse(u"QPLJoinGameResponse", Fixture("JoinGameResponse.xml")), 0);
    EXPECT_EQ(game().GetPlayerCount(), 3u);
}

// Code 5009 comes back as 17, yet token, game and players are stored. A result other than 0
// therefore does not mean that the game is unchanged; that holds for the -1 of a broken reply.
TEST_F(GameReply, ServerErrorStillApplies)
{
    const std::u16string reply = AsOperation("StartGame", Replace(JoinReplyText(), "<ResponseCode>0<", "<ResponseCode>5009<"));
    EXPECT_EQ(client->ReadGameResponse(u"QPLStartGameResponse", reply), 17);
    EXPECT_EQ(game().GameToken, u"tok-7781");
    EXPECT_EQ(game().GameID, 4412);
    EXPECT_EQ(game().GetPlayerCount(), 3u);
}

TEST_F(GameReply, EmptyTokenAndMissingRootKeepTheGame)
{
    // An empty GameToken keeps the record's; a root of another name stops after the token.
    std::string text = Replace(JoinReplyText(), "<GameToken>tok-7781</GameToken>", "<GameToken></GameToken>");
    EXPECT_EQ(client->ReadGameResponse(u"QPLGetGameInfoResponse", AsOperation("GetGameInfo", text)), 0);
    EXPECT_EQ(game().GameToken, u"old-token");

    game().Reset();
    game().GameName = u"before";
    // The expected root and the document's root differ on purpose. The result is still 0, so
    // success alone does not tell that the game's fields were read.
    EXPECT_EQ(client->ReadGameResponse(u"QPLCreateGameResponse", AsOperation("GetGameInfo")), 0);
    EXPECT_EQ(game().GameToken, u"tok-7781");
    EXPECT_EQ(game().GameName, u"before");
    EXPECT_EQ(game().GetPlayerCount(), 0u);
}

TEST_F(GameReply, PlayersResetOutsideATournamentOnly)
{
    // 503 is also in the fixture, as Marguerite, so the reply meets a player the game already
    // holds.
    CQPL_PlayerData& existing = game().GetPlayerDataByID(503, 1);
    existing.ClanID = 44;      // not in the reply
    existing.Score = 900;
    ASSERT_EQ(client->ReadGameResponse(u"QPLGetGameInfoResponse", AsOperation("GetGameInfo")), 0);
    EXPECT_EQ(game().GetPlayerDataByID(503, 0).ClanID, 0);
    EXPECT_EQ(game().GetPlayerDataByID(503, 0).PlayerName, u"Marguerite");

    // The same reply again with the same leftover clan, now with a tournament set: the record is
    // not reset first, so 44 survives, and the player takes the tournament's id.
    game().GetPlayerDataByID(503, 0).ClanID = 44;
    client->SetCurrentTournamentID(9);
    ASSERT_EQ(client->ReadGameResponse(u"QPLGetGameInfoResponse", AsOperation("GetGameInfo")), 0);
    EXPECT_EQ(game().GetPlayerDataByID(503, 0).ClanID, 44);
    EXPECT_EQ(game().GetPlayerDataByID(503, 0).TournamentID, 9);
}

// Tries a player with a name but no id, one with id 0 and an empty element. The reply still counts
// as read and returns 0; with no GameInfo in it, the game keeps its name.
TEST_F(GameReply, PlayersWithoutAnIdAreNotStored)
{
    const std::u16string reply =
        u"<QPLGetGameInfoResponse><ResponseCode>0</ResponseCode><Player><PlayerName>nobody</PlayerName></Player>"
        u"<Player><PlayerID>0</PlayerID></Player><Player/></QPLGetGameInfoResponse>";
    EXPECT_EQ(client->ReadGameResponse(u"QPLGetGameInfoResponse", reply), 0);
    EXPECT_EQ(game().GetPlayerCount(), 0u);
    EXPECT_EQ(game().GameName, u"before");
}

TEST_F(GameReply, ReplyWrittenByAnotherXmlWriter)
{
    // Written by Python's ElementTree: entities in the texts, UTF-8 names, one line.
    std::u16string reply;
    ASSERT_TRUE(Utf8ToWideString(bxtest::readFile(bxtest::fixture("client/core/fixtures/game/game-etree.xml")), reply));
    client->SetPlayerID(12);
    CQPL_PlayerData& mine = AddCharacter(12, u"\u00d6d\u00f6n");
    ASSERT_EQ(client->ReadGameResponse(u"QPLGetGameInfoResponse", reply), 0);
    EXPECT_EQ(game().GameName, u"Maine & \"Vermont\" <fast>");
    EXPECT_EQ(game().GameData, u"a<b>&c");
    // GameData holds the text with its entities resolved, and EscapedGameData the same text with
    // them written out.
    EXPECT_EQ(game().EscapedGameData, u"a&lt;b&gt;&amp;c");
    EXPECT_EQ(game().Port, 7100);
    EXPECT_EQ(game().Ranked, 0);
    ASSERT_EQ(game().GetPlayerCount(), 2u);
    EXPECT_EQ(game().GetPlayerDataByIndex(0).PlayerName, u"Zo\u00eb");
    EXPECT_EQ(game().GetPlayerDataByIndex(1).PlayerData, u"x&y");
    // Player 12 is the user's own, so its data must reach the character as well as the game's
    // list.
    EXPECT_EQ(mine.PlayerData, u"x&y");
}

} // namespace
