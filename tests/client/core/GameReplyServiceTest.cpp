// The game reply reader on replies that came over the HTTPS test service: the transport's text
// decoding and the reader together, a game reply in UTF-8 with entities and non-ASCII names.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ClientTestSupport.h"
#include "HttpPosterSupport.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/RequestDocument.h"
#include "support/TestPaths.h"

namespace {

using clienttest::MakeClient;

class GameReplyService : public ::testing::Test {
protected:
    void SetUp() override
    {
        httptest::WithoutProxies();
        ASSERT_TRUE(service.running()) << service.why();
        client = MakeClient(service, dir);
    }

    // Posts a request the service knows and answers it with the scripted body: the reply as
    // the client received it.
    std::u16string Exchange(const std::string& body)
    {
        Json::Value script;
        script["operation"] = "Login";
        script["body"] = body;
        service.script("Login", script);
        using SF = QPL_CLIENT::SessionField;
        RequestDocument doc(u"Login");
        doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
        client->AddSessionFields(doc, {SF::Demo, SF::ID, SF::TitleID, SF::Token, SF::LoginID, SF::Password, SF::Client},
                                 client->GetToken());
        doc.Long(u"SecurityMode", 0);
        doc.Text(u"Version", client->AppData().Version);
        doc.Text(u"InstalledVersion", client->AppData().InstalledVersion);
        doc.Bool(u"AutoCreateDefaultPlayer", false);
        doc.Long(u"DirectConnectListenerPort", 0);
        std::u16string request, reply;
        EXPECT_TRUE(doc.Serialize(request));
        EXPECT_EQ(client->sendRequest(request, reply, u"QPLGetGameInfoResponse", 11, u""), 0);
        return reply;
    }

    bxtest::WebService service;
    bxtest::TempDir dir;
    std::unique_ptr<QPL_CLIENT> client;
};

TEST_F(GameReplyService, GameReplyOverHttps)
{
    client->SetLogin(u"harriet", u"s3cret");
    client->SetPlayerID(12);
    auto character = std::make_unique<CQPL_PlayerData>(12);
    character->PlayerName = u"\u00d6d\u00f6n";
    CQPL_PlayerData& mine = *character;
    client->Characters().push_back(std::move(character));

    const std::u16string reply =
        Exchange(bxtest::readFile(bxtest::fixture("client/core/fixtures/game/game-etree.xml")));
    ASSERT_FALSE(reply.empty());
    ASSERT_EQ(client->ReadGameResponse(u"QPLGetGameInfoResponse", reply), 0);
    const CQPL_GameData& game = client->CurrentGame();
    EXPECT_EQ(game.GameToken, u"etree-token");
    EXPECT_EQ(game.GameName, u"Maine & \"Vermont\" <fast>");
    EXPECT_EQ(game.GameID, 9001);
    ASSERT_EQ(game.GetPlayerCount(), 2u);
    EXPECT_EQ(mine.PlayerData, u"x&y");
    EXPECT_EQ(mine.IsConnected, 1);

    // A server error over the wire still updates the game.
    std::string failed = bxtest::readFile(bxtest::fixture("client/core/fixtures/game/JoinGameResponse.xml"));
    failed.replace(failed.find("<ResponseCode>0<"), 16, "<ResponseCode>5002<");
    const std::u16string second = Exchange(failed);
    EXPECT_EQ(client->ReadGameResponse(u"QPLJoinGameResponse", second), 10);
    EXPECT_EQ(client->CurrentGame().GameID, 4412);
}

} // namespace
