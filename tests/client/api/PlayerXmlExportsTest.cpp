// Players as XML text through the exports against the HTTPS test service: the user's own, a game
// player's, one fetched from the service; players updated or added from texts, and texts that
// are not a player's (bad, cut, about someone else, made by other tools) changing nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "ExportSession.h"
#include "client/api/Norvask.h"
#include "client/core/CQPL_PlayerData.h"

using namespace exporttest;

namespace {

// Takes players out as XML text and puts them in again, then compares the text or the client's
// records with what was expected. Two stores are involved, the account's characters and the
// current game's players, and a read asks the service when the id is in neither. Id 0 means the
// user when reading but is refused when updating. An update also needs the id in the text to agree
// with the id passed in, which is why the tests build the user's text from the live id.
class PlayerXmlExports : public ExportSession {
protected:
    // A file of the fuzz corpus without its first byte (which picks the player id there).
    static std::string CorpusText(const std::string& name)
    {
        // Binary mode hands the bytes over unchanged, which matters for the texts that are not
        // ASCII.
        std::ifstream in(std::string(BX_PLAYER_XML_CORPUS) + "/" + name, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        // On a missing or empty file substr(1) throws std::out_of_range, so the test fails instead
        // of carrying on with an empty text, which the refusal test would accept.
        return all.str().substr(1);
    }
    std::string Xml(uint32_t id)
    {
        char* text = nullptr;
        uint32_t length = 0;
        // The placeholder contains no tag, so a failed read makes the searches in the tests fail
        // with a readable message.
        if (!QPLGetPlayerDataAsXMLA(id, &text, &length))
            return "(none)";
        // Copied by length before the release, since the text belongs to the library's block. The
        // strlen check then shows that length leaves out the terminator and that no zero byte sits
        // inside the text.
        std::string out(text, length);
        EXPECT_EQ(std::strlen(text), length);
        QPLFreeStringA(text);
        return out;
    }
};

TEST_F(PlayerXmlExports, TheUserAGamePlayerAndOneFetchedFromTheService)
{
    const uint32_t user = static_cast<uint32_t>(QPLGetUserPlayerID());
    const std::string mine = Xml(0);
    EXPECT_NE(mine.find("<PlayerName>Harriet</PlayerName>"), std::string::npos) << mine;
    EXPECT_EQ(Xml(user), mine);

    char16_t* wide = nullptr;
    uint32_t units = 0;
    ASSERT_EQ(QPLGetPlayerDataAsXMLW(user, &wide, &units), 1);
    EXPECT_EQ(std::char_traits<char16_t>::length(wide), units);
    EXPECT_EQ(units, mine.size()) << "ASCII text: as many units as bytes";
    QPLFreeStringW(wide);
    EXPECT_EQ(QPLGetPlayerDataAsXMLW(user, nullptr, &units), 0);
    EXPECT_EQ(QPLGetPlayerDataAsXMLW(user, &wide, nullptr), 0);
    EXPECT_TRUE(Sent().empty());

    // A player of another account, not in the game: asked of the service, the game unchanged.
    Json::Value players(Json::arrayValue);
    players.append(Player("Rival", true));
    // The service assigns the id, so it is taken from the answer and not assumed.
    const int32_t rival = service.seedAccount("rival", "pw", players)["players"][0].asInt();
    const std::string fetched = Xml(static_cast<uint32_t>(rival));
    EXPECT_NE(fetched.find("<PlayerName>Rival</PlayerName>"), std::string::npos) << fetched;
    // Exactly one request, and the two counts below show that the fetched player was kept neither
    // in the game nor among the characters.
    EXPECT_EQ(Sent(), std::vector<std::string>{"GetPlayerInfo"});
    EXPECT_EQ(client->CurrentGame().GetPlayerCount(), 0u);
    EXPECT_EQ(client->GetCharacterCount(), 1u) << "another account's player is no character";

    char* none = reinterpret_cast<char*>(this);
    uint32_t length = 9;
    EXPECT_EQ(QPLGetPlayerDataAsXMLA(424242, &none, &length), 0) << "the service knows no such player";
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(PlayerXmlExports, TextsUpdateTheUserAndAddOrUpdateOtherPlayers)
{
    const uint32_t user = static_cast<uint32_t>(QPLGetUserPlayerID());
    // The CDATA section carries < and & unescaped; the stored value must be a<b&c, without the
    // wrapper.
    const std::string text = "<Player><PlayerID>" + std::to_string(user) +
                             "</PlayerID><PlayerName>Harriet</PlayerName><PlayerData><![CDATA[a<b&c]]></PlayerData>"
                             "<TeamID>5</TeamID></Player>";
    ASSERT_EQ(QPLUpdatePlayerDataFromXMLA(user, text.c_str()), 1);
    EXPECT_EQ(clienttest::Narrow(client->FindCharacterById(static_cast<int32_t>(user)).PlayerData), "a<b&c");
    EXPECT_EQ(client->FindCharacterById(static_cast<int32_t>(user)).TeamID, 5);
    EXPECT_EQ(QPLUpdatePlayerDataFromXMLA(0, text.c_str()), 0) << "id 0 names nobody";

    // Texts made by another tool: a computer player and then the same id as a human.
    ASSERT_EQ(QPLUpdatePlayerDataFromXMLA(77, CorpusText("computer.xml").c_str()), 1);
    CQPL_PlayerData& added = client->CurrentGame().GetPlayerDataByID(77, 0);
    // A look-up by id can return a record with another id when nobody matches, so the id is
    // checked before the other fields are trusted.
    ASSERT_EQ(added.PlayerID, 77);
    EXPECT_EQ(added.AIPlayer, 1);
    EXPECT_EQ(added.Port, 6300);
    // The id is already in the game, so the record is updated in place: the team becomes 8 and the
    // player count stays 1.
    ASSERT_EQ(QPLUpdatePlayerDataFromXMLW(77, u"<Player><PlayerID>77</PlayerID><PlayerName>Rival</PlayerName>"
                                              u"<TeamID>8</TeamID></Player>"), 1);
    EXPECT_EQ(client->CurrentGame().GetPlayerDataByID(77, 0).TeamID, 8);
    EXPECT_EQ(client->CurrentGame().GetPlayerCount(), 1u);
    const std::string unicode = CorpusText("unicode.xml");
    // The name has 6 letters, held as 6 UTF-16 units but 12 bytes in UTF-8, so reading it back in
    // 8 bits exercises the conversion in both directions.
    ASSERT_EQ(QPLUpdatePlayerDataFromXMLA(77, unicode.c_str()), 1);
    EXPECT_EQ(client->CurrentGame().GetPlayerDataByID(77, 0).PlayerName, u"Другой");
    EXPECT_NE(Xml(77).find("<PlayerName>Другой</PlayerName>"), std::string::npos);

    ASSERT_EQ(QPLUpdatePlayerDataFromXMLA(88, CorpusText("human.xml").c_str()), 0) << "a text about player 77";
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(PlayerXmlExports, TextsThatAreNoPlayerChangeNothing)
{
    const uint32_t user = static_cast<uint32_t>(QPLGetUserPlayerID());
    // Taken before the loop and compared once after it, so a lasting change by any of the texts
    // shows up.
    const std::string before = Xml(0);
    // 5u << 20 is 5,242,880 characters in one well-formed element, so broken markup is not what
    // gets it refused.
    const std::string huge = "<Player><PlayerName>" + std::string(5u << 20, 'x') + "</PlayerName></Player>";
    // The texts fail in different ways: empty, no markup, cut short, well formed but without a
    // player's fields, about player 99, from a different kind of document, or holding bytes that
    // are not valid UTF-8.
    const std::string cases[] = {
        "", "not xml at all", "<Player><PlayerName>cut", "<Player/>", "<?xml version=\"1.0\"?>",
        "<Player><PlayerID>99</PlayerID><PlayerName>Else</PlayerName></Player>", "<Player><PlayerID>",
        CorpusText("debian-catalog.xml"), std::string("<Player>\xff\xfe</Player>"), huge,
    };
    for (const std::string& text : cases) {
        // Cut to 60 characters so that a failure does not print the huge text.
        SCOPED_TRACE(text.substr(0, 60));
        EXPECT_EQ(QPLUpdatePlayerDataFromXMLA(77, text.c_str()), 0);
        // The answer is left unchecked for the user; what counts is the comparison of the whole
        // record at the end.
        QPLUpdatePlayerDataFromXMLA(user, text.c_str());
    }
    EXPECT_EQ(QPLUpdatePlayerDataFromXMLW(77, nullptr), 0);
    EXPECT_EQ(QPLUpdatePlayerDataFromXMLA(77, nullptr), 0);
    // A refused text must not leave a half-filled player 77 behind.
    EXPECT_EQ(client->CurrentGame().GetPlayerCount(), 0u);
    EXPECT_EQ(Xml(0), before) << "the user's character is as it was";
}

} // namespace
