// Login against the HTTPS test service: the request as the service received it, the session
// it fills, the failures that leave it cleared, the re-login that keeps the characters.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SessionFixture.h"
#include "engine/foundation/CThread.h"
#include "platform/win32/Synch.h"

using namespace clienttest;

namespace {

using Login = SessionFixture;

TEST_F(Login, RequestInOrderAndReplyIntoTheSession)
{
    Json::Value config;
    // In seconds, as the service sends it; the client reports 60000 ms further down.
    config["title_configuration"]["RefreshLoginFrequency"] = 60;
    config["title_configuration"]["ConnectFrequency"] = 0;
    config["title_configuration"]["MaximumPlayersPerAccount"] = 5;
    service.control("seed", config);
    Json::Value players(Json::arrayValue);
    players.append(Player("Ada", false));
    players.append(Player("Bea", true));
    const Json::Value seeded = Seed(players);
    // Set before Login, because the request is built from these values; the port then shows up as
    // the last element of the body.
    client->AppData().DirectConnectListenerPort = 6500;
    client->SetConnectionGUID(u"6F9619FF-8B86-D011-B42D-00C04FC964FF");

    ASSERT_EQ(client->Login(), 0);
    const std::vector<std::string> bodies = Bodies(service, "Login");
    ASSERT_EQ(bodies.size(), 1u);
    // Compares the whole list, so an element that is added, lost or moved fails the test, and not
    // just a missing one.
    EXPECT_EQ(ElementNames(bodies[0]),
              (std::vector<std::string>{"TidewellReactorVersion", "Demo", "ID", "TitleID", "LoginID", "Password", "Client",
                                        "SecurityMode", "Version", "InstalledVersion", "AutoCreateDefaultPlayer",
                                        "DirectConnectListenerPort"}));
    // Searches the raw body because the CDATA wrapping itself is under test; reading the element's
    // text could hide it.
    EXPECT_NE(bodies[0].find("<Password><![CDATA[s3cret]]></Password>"), std::string::npos);
    EXPECT_EQ(ElementText(bodies[0], "DirectConnectListenerPort"), "6500");
    EXPECT_EQ(ElementText(bodies[0], "ID"), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    // One Login call makes two requests, in this order: the profile is fetched after the login
    // reply.
    EXPECT_EQ(Operations(service), (std::vector<std::string>{"Login", "GetAccountProfile"}));

    EXPECT_FALSE(client->GetToken().empty());
    EXPECT_EQ(client->GetTokenRefreshInterval(), 60000u);
    // The seeded ConnectFrequency of 0 does not switch the keep-alive off; the client then reports
    // 300000 ms.
    EXPECT_EQ(client->GetKeepAliveInterval(), 300000u);
    EXPECT_EQ(client->GetMaximumPlayersPerAccount(), 5);
    EXPECT_TRUE(client->GetNewsURL().empty());
    EXPECT_EQ(client->GetUserName(), u"harriet");
    const std::vector<CQPL_PlayerData> characters = client->CopyCharacters();
    ASSERT_EQ(characters.size(), 2u);
    EXPECT_EQ(characters[1].PlayerName, u"Bea");
    // Bea, at index 1, was seeded as the default, so her ID becomes the active one and not that of
    // the first character.
    EXPECT_EQ(client->GetPlayerID(), seeded["players"][1].asInt());
    EXPECT_EQ(client->GetUserAccountID(), seeded["account_id"].asInt());
    EXPECT_EQ(SessionCalls().avatarPaths.load(), 1);
    EXPECT_FALSE(client->HasThread(QPL_CLIENT::kAvatarSlot));   // no AvatarImageURL
}

TEST_F(Login, NoCharactersWithAutoCreateGivesOneDefaultCharacter)
{
    Seed();
    client->AppData().AutoCreateDefaultPlayer = 1;
    ASSERT_EQ(client->Login(), 0);
    EXPECT_EQ(ElementText(Bodies(service, "Login")[0], "AutoCreateDefaultPlayer"), "true");
    const std::vector<CQPL_PlayerData> characters = client->CopyCharacters();
    ASSERT_EQ(characters.size(), 1u);
    // The character is a placeholder: ID 0 and no name, since the account has no player the
    // service could describe.
    EXPECT_EQ(characters[0].PlayerID, 0);
    EXPECT_TRUE(characters[0].PlayerName.empty());
    // This test seeds no refresh frequency, and the interval comes out as 45000 ms.
    EXPECT_EQ(client->GetTokenRefreshInterval(), 45000u);

    // The same client logs in again with the option off, which also shows that the earlier
    // placeholder does not survive a new login.
    client->AppData().AutoCreateDefaultPlayer = 0;
    ASSERT_EQ(client->Login(), 0);
    EXPECT_EQ(client->GetCharacterCount(), 0u);
}

TEST_F(Login, AvatarThreadStartsWithCharactersAndAnAvatarURL)
{
    Json::Value players(Json::arrayValue);
    players.append(Player("Ada", true));
    Seed(players);
    Json::Value file;
    file["name"] = "avatar.png";
    file["data_base64"] = "iVBORw0KGgo=";
    // Ties the uploaded file to the account, which is what gives this login an avatar address.
    file["avatar_of"] = "harriet";
    const Json::Value added = service.control("file", file);
    ASSERT_EQ(client->Login(), 0);
    EXPECT_EQ(client->GetAvatarImageURL(), Wide(added["url"].asString()));
    // The download runs on a thread of its own, so the count below may be read only after the
    // event is set. The limit of 10000 ms turns a thread that never finishes into a failure
    // instead of a hang.
    ASSERT_EQ(WaitForSingleObject(client->AvatarEvent(), 10000), WAIT_OBJECT_0);
    EXPECT_EQ(SessionCalls().avatarDownloads.load(), 1);
}

TEST_F(Login, FailuresEndWithTheirNumberAndLeaveTheSessionCleared)
{
    Json::Value players(Json::arrayValue);
    players.append(Player("Ada", true));
    Seed(players);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        // The number Login must return; -1 stands for any result other than 0.
        int expected;
    } cases[] = {
        {"wrong password", [&] { client->SetLogin(u"harriet", u"wrong"); }, 27},
        {"a portal's page without ResponseCode",
         [&] {
             Json::Value page;
             page["body"] = "<html><body>Sign in to the hotel network</body></html>";
             // The page comes with status 200, so the transport sees a success and the missing
             // ResponseCode is what makes the login fail.
             page["status"] = 200;
             service.script("Login", page);
         },
         15},
        {"server error", [&] { service.fault("Login", "status", [] { Json::Value o; o["status"] = 503; return o; }()); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the right password, which the first case replaces, so a case does not depend on
        // the one before it.
        client->SetLogin(u"harriet", u"s3cret");
        // A good login comes first, so that there is a token and a character to lose; on a fresh
        // client the checks for emptiness would pass without proving anything.
        ASSERT_EQ(client->Login(), 0);
        ASSERT_EQ(client->GetCharacterCount(), 1u);
        c.arrange();
        const int result = client->Login();
        if (c.expected >= 0)
            EXPECT_EQ(result, c.expected);
        else
            EXPECT_NE(result, 0);
        EXPECT_TRUE(client->GetToken().empty());
        EXPECT_EQ(client->GetCharacterCount(), 0u);
        EXPECT_EQ(client->GetPlayerID(), 0);
    }
}

TEST_F(Login, ReloginOfTheExchangeRenewsTheSessionAndKeepsCharactersAndGame)
{
    Json::Value players(Json::arrayValue);
    players.append(Player("Ada", false));
    players.append(Player("Bea", true));
    Seed(players);
    ASSERT_EQ(client->Login(), 0);
    const std::u16string firstToken = client->GetToken();
    // Bea's ID. A re-login that picked its active character afresh could hide a loss if the first
    // one were the default, so the default is the second.
    const int32_t active = client->GetPlayerID();
    CQPL_PlayerData guest;
    // The guest is in the game but is no character of the account, so losing it would show that
    // the re-login had reset the game.
    guest.PlayerID = 999;
    guest.PlayerName = u"Guest";
    client->CurrentGame().AddPlayer(guest);

    // The service forgets the session: the next request is refused with 5004 and the exchange
    // logs in again and sends it once more.
    Json::Value expired;
    expired["code"] = 5004;
    expired["message"] = "The session is not valid.";
    service.script("GetFriendsList", expired);
    EXPECT_EQ(client->GetFriendsList(2), 0);
    // A different token proves that a login really took place between the refused request and the
    // one that succeeded.
    EXPECT_NE(client->GetToken(), firstToken);
    EXPECT_EQ(client->GetCharacterCount(), 2u);
    EXPECT_EQ(client->GetPlayerID(), active);
    EXPECT_EQ(client->CurrentGame().GetPlayerCount(), 1u);
}

} // namespace
