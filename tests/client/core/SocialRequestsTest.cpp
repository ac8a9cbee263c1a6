// The account, friends and chat requests against the HTTPS test service: each request as the
// service received it (root, elements, endpoint, operation id), and what each reads or keeps.
#include <gtest/gtest.h>

#include <functional>

#include "SessionFixture.h"

using namespace clienttest;

namespace {

// Fixture for the tests on a logged-in client. Set-up seeds a second account, bob, so that calls
// naming another user have a real id, and then logs in. A test makes a client call, which returns
// a result code, and afterwards reads what the service logged, either through Only() or through
// Bodies(). The base fixture supplies client, service and accountID.
class Social : public SessionFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the lines below already use client and
        // service.
        SessionFixture::SetUp();
        client->SetConnectionGUID(u"6F9619FF-8B86-D011-B42D-00C04FC964FF");
        Json::Value seed;
        Json::Value bob;
        bob["login"] = "bob";
        bob["password"] = "pw";
        bob["username"] = "bob";
        seed["accounts"].append(bob);
        // The service picks the account id, so it is read back from the seed reply. Index 0 is
        // bob, the one account in this seed.
        bobID = service.control("seed", seed)["accounts"][0]["account_id"].asInt();
        LogIn();
    }
    // The one request the service received since the last look, and its path.
    std::string Only(std::string* path = nullptr)
    {
        // Passing true empties the log as it is read. The big table relies on this: Only() runs
        // after each call and expects exactly one entry again.
        const Json::Value log = service.requestLog(true);
        // This is EXPECT and not ASSERT because gtest's fatal assertions work only in functions
        // returning void. The empty check after it therefore keeps log[0] from being read when
        // nothing arrived.
        EXPECT_EQ(log.size(), 1u);
        if (log.empty())
            return "";
        if (path)
            *path = log[0]["path"].asString();
        return DecodeBase64(log[0]["body_base64"].asString());
    }
    int bobID = 0;
};

// The elements most requests here begin with, in the order they are sent. The order matters, since
// the tests compare whole vectors.
const std::vector<std::string> kCommon = {"TidewellReactorVersion", "Demo", "InstalledVersion", "ID", "Token"};

// Appends a request's own elements to the common ones. With({"AccountID"}) gives
// TidewellReactorVersion, Demo, InstalledVersion, ID, Token, AccountID.
std::vector<std::string> With(std::initializer_list<std::string> own)
{
    std::vector<std::string> out = kCommon;
    out.insert(out.end(), own);
    return out;
}

TEST_F(Social, EachRequestAsTheServiceReceivedIt)
{
    // These receive the results of the calls below. The lambdas capture them by reference and run
    // later in the loop, so they have to outlive the table.
    MessageDataRecord message;
    ChatRoomRecord room;
    AccountDataRecord account;
    std::vector<AdditionalContentRecord> content;
    IPLocationRecord location;
    int32_t frequency = 0;
    const std::string friends = "/production/2011-11-09/friends.ashx";
    // One row per request. The elements list must match completely, while values holds only the
    // texts worth checking. Several rows show how an argument changes the request: state 7 goes
    // out as 2 but 3 stays 3, a profile for id 0 sends no AccountID, and ApproveFriend sends its
    // 0. For the online status, title 0 with hash 0 sends TitleID 77, a hash alone sends no
    // TitleID, and both given sends both. A null status text leaves out StatusMessage.
    const struct Case {
        const char* root;
        std::function<int()> call;
        std::vector<std::string> elements;
        std::vector<std::pair<std::string, std::string>> values;
        uint32_t id;
        std::string path;
    } cases[] = {
        {"QPLGetAccountProfileRequest", [&] { return client->GetAccountProfile(0, account); }, With({}), {}, 41, friends},
        {"QPLGetAccountProfileRequest", [&] { return client->GetAccountProfile(bobID, account); }, With({"AccountID"}),
         {{"AccountID", std::to_string(bobID)}}, 41, friends},
        {"QPLGetAdditionalContentRequest", [&] { return client->GetAdditionalContent(content); },
         With({"PlayerID", "TitleID"}), {{"TitleID", "77"}}, 56, "/production/2011-11-09/service.ashx"},
        {"QPLGetFriendsListRequest", [&] { return client->GetFriendsList(7); }, With({"FriendState"}),
         {{"FriendState", "2"}}, 42, friends},
        {"QPLGetFriendsListRequest", [&] { return client->GetFriendsList(3); }, With({"FriendState"}),
         {{"FriendState", "3"}}, 42, friends},
        {"QPLAddFriendRequest", [&] { return client->AddFriend(u"bob", 0, nullptr); }, With({"FriendAccountName"}),
         {{"FriendAccountName", "bob"}}, 43, friends},
        {"QPLAddFriendRequest", [&] { return client->AddFriend(nullptr, bobID, nullptr); }, With({"FriendAccountID"}),
         {{"FriendAccountID", std::to_string(bobID)}}, 43, friends},
        {"QPLApproveFriendRequest", [&] { return client->ApproveFriend(0); }, With({"FriendAccountID"}),
         {{"FriendAccountID", "0"}}, 44, friends},
        // The one friend operation that sends InstalledVersion before Demo.
        {"QPLRejectFriendRequest", [&] { return client->RejectFriend(bobID); },
         {"TidewellReactorVersion", "InstalledVersion", "Demo", "ID", "Token", "FriendAccountID"}, {}, 44, friends},
        {"QPLRemoveFriendRequest", [&] { return client->RemoveFriend(u"bob", bobID); },
         With({"FriendAccountName", "FriendAccountID"}), {}, 44, friends},
        {"QPLGetChatRoomListRequest", [&] { return client->GetChatRoomList(); }, With({}), {}, 45, friends},
        {"QPLPostChatMessageRequest", [&] { return client->PostChatMessageToChatRoom(message, u"lobby", u"", room); },
         With({"ChatRoomID"}), {{"ChatRoomID", "lobby"}}, 44, friends},
        {"QPLPostChatMessageRequest",
         [&] { return client->PostChatMessageToAccount(message, u"bob", u"hi <b>&", room); },
         With({"Recipient", "MessageText"}), {{"Recipient", "bob"}, {"MessageText", "hi <b>&"}}, 44, friends},
        {"QPLGetChatMessageDataRequest", [&] { return client->GetChatMessageData(u"lobby", message, &frequency); },
         With({"ChatRoomID"}), {}, 47, friends},
        {"QPLUpdateOnlineStatusRequest", [&] { return client->UpdateOnlineStatus(nullptr, 2, 0, 0); },
         With({"TitleID", "OnlineStatusID"}), {{"TitleID", "77"}, {"OnlineStatusID", "2"}}, 52, friends},
        {"QPLUpdateOnlineStatusRequest", [&] { return client->UpdateOnlineStatus(u"away", 3, 0, 5000000000LL); },
         With({"GameHashID", "OnlineStatusID", "StatusMessage"}), {{"GameHashID", "5000000000"}}, 52, friends},
        {"QPLUpdateOnlineStatusRequest", [&] { return client->UpdateOnlineStatus(u"x", 1, 12, -7); },
         With({"TitleID", "GameHashID", "OnlineStatusID", "StatusMessage"}), {{"TitleID", "12"}, {"GameHashID", "-7"}},
         52, friends},
        {"QPLGetIPLocationRequest", [&] { return client->GetIPLocation(location); }, {}, {}, 50,
         "/production/2011-11-09/ipservice.ashx"},
    };
    // The rows run in order on one client, so state left by one row is present in the next. The
    // trace adds the first expected value to the root name because several rows share a root.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.root) + " " + (c.values.empty() ? "" : c.values[0].second));
        EXPECT_EQ(c.call(), 0);
        std::string path;
        const std::string body = Only(&path);
        // The space after the name stops a longer element name with the same beginning from
        // matching.
        EXPECT_NE(body.find(std::string("<") + c.root + " "), std::string::npos) << body;
        // An exact comparison: an element that is missing, added or out of place fails the row.
        EXPECT_EQ(ElementNames(body), c.elements);
        for (const auto& [name, value] : c.values)
            EXPECT_EQ(ElementText(body, name), value);
        EXPECT_EQ(path, c.path);
        // The id alone does not identify a request, since approving, rejecting and removing a
        // friend and posting a message all expect 44. The root is checked above for that reason.
        EXPECT_EQ(client->GetLastOperationID(), c.id);
    }
    // The last status row sends 1, after earlier rows sent 2 and 3, so this shows the newest
    // accepted status is the one kept. Reordering those rows changes the expected number.
    EXPECT_EQ(client->GetOnlineStatus(), 1);
}

TEST_F(Social, MessageTextGoesAsOneCdataSection)
{
    MessageDataRecord message;
    ChatRoomRecord room;
    ASSERT_EQ(client->PostChatMessageToChatRoom(message, u"lobby", u"a <b> & c", room), 0);
    // The raw body is searched because ElementText returns plain text, as the "hi <b>&" row above
    // shows, and so cannot tell how the characters were written.
    const std::string body = Bodies(service, "PostChatMessage").at(0);
    EXPECT_NE(body.find("<MessageText><![CDATA[a <b> & c]]></MessageText>"), std::string::npos) << body;
    // One post fills both output arguments: the room gets its id, and the message record gets the
    // posted text as its single entry.
    EXPECT_EQ(room.ChatRoomID, u"lobby");
    ASSERT_EQ(message.Messages.size(), 1u);
    EXPECT_EQ(message.Messages[0].MessageText, u"a <b> & c");
}

TEST_F(Social, FriendsListIsReadAndAFailedExchangeLeavesItEmpty)
{
    Json::Value seed;
    for (int i = 0; i < 2; ++i) {
        Json::Value f;
        f["AccountID"] = 100 + i;
        f["AccountName"] = "friend" + std::to_string(i);
        f["FriendState"] = 2;
        // Friends are seeded under the logged-in user's account id written as text, so the list
        // belongs to the user whose session asks for it.
        seed["social"]["friends"][std::to_string(accountID)].append(f);
    }
    service.control("seed", seed);
    ASSERT_EQ(client->GetFriendsList(2), 0);
    // ASSERT here because the next line reads index 1.
    ASSERT_EQ(client->FriendsList().size(), 2u);
    EXPECT_EQ(client->FriendsList()[1].AccountName, u"friend1");
    EXPECT_EQ(client->GetUpdateFriendsListFrequency(), 0);

    Json::Value status;
    status["status"] = 503;
    // The fault comes after a successful read of two friends. An empty list afterwards therefore
    // means the failed call cleared it, not that it was never filled.
    service.fault("GetFriendsList", "status", status);
    EXPECT_NE(client->GetFriendsList(2), 0);
    EXPECT_TRUE(client->FriendsList().empty());
}

TEST_F(Social, AccountProfileOfTheUserSetsTheAccountIdAndOwnTitle)
{
    Json::Value reply;
    reply["code"] = 0;
    reply["fields"]["Account"]["AccountID"] = 77;
    reply["fields"]["Account"]["AccountName"] = "harriet";
    // This id equals the client's own title, 77, which is what makes the client adopt the title
    // below. The account id above has the same number but plays no part in that.
    reply["fields"]["Account"]["CurrentTitle"]["TitleID"] = 77;
    reply["fields"]["Account"]["CurrentTitle"]["TitleName"] = "Ballotrix";
    // 6000000000 does not fit in 32 bits, so the check on GameHashID also shows that the id is
    // read at 64-bit width.
    reply["fields"]["Account"]["CurrentTitle"]["GameHashID"] = "6000000000";
    service.script("GetAccountProfile", reply);
    AccountDataRecord account;
    // Account id 0 asks for the user's own profile, and the reply's AccountID then becomes the
    // client's user account id.
    ASSERT_EQ(client->GetAccountProfile(0, account), 0);
    EXPECT_EQ(account.AccountID, 77);
    EXPECT_EQ(client->GetUserAccountID(), 77);
    EXPECT_EQ(client->OwnTitle().TitleName, u"Ballotrix");
    EXPECT_EQ(client->OwnTitle().GameHashID, 6000000000LL);

    // Another title is the account's, not the client's own.
    reply["fields"]["Account"]["CurrentTitle"]["TitleID"] = 78;
    reply["fields"]["Account"]["CurrentTitle"]["TitleName"] = "Other";
    service.script("GetAccountProfile", reply);
    ASSERT_EQ(client->GetAccountProfile(0, account), 0);
    EXPECT_EQ(client->OwnTitle().TitleName, u"Ballotrix");

    Json::Value refused;
    refused["code"] = 5002;
    service.script("GetAccountProfile", refused);
    // The service's refusal 5002 comes back to the caller as 10, and the account id learned
    // earlier stays.
    EXPECT_EQ(client->GetAccountProfile(0, account), 10);
    EXPECT_EQ(client->GetUserAccountID(), 77);
}

TEST_F(Social, RepliesWithoutTheirResponseElementOrCode)
{
    Json::Value other;
    other["status"] = 200;
    // The code inside is 0, so the wrong root element alone has to produce the 6 expected below.
    other["body"] = "<?xml version=\"1.0\"?><QPLSomethingElse><ResponseCode>0</ResponseCode></QPLSomethingElse>";
    service.script("GetChatRoomList", other);
    EXPECT_EQ(client->GetChatRoomList(), 6);
    EXPECT_TRUE(client->ChatRoomList().empty());

    // The IP service's reply reads nothing then, and counts as success.
    service.script("GetIPLocation", other);
    IPLocationRecord location;
    // A value placed beforehand, so that an empty City proves the call clears the record even when
    // it reads nothing into it.
    location.City = u"stale";
    EXPECT_EQ(client->GetIPLocation(location), 0);
    EXPECT_TRUE(location.City.empty());

    // A portal's page is no answer of the service, even for operations that read nothing.
    Json::Value page;
    page["status"] = 200;
    page["body"] = "<html><body>Log in to the network</body></html>";
    service.script("AddFriend", page);
    EXPECT_EQ(client->AddFriend(u"bob", 0, nullptr), 15);
}

TEST_F(Social, MissingFrequencyPointerSendsNothing)
{
    MessageDataRecord message;
    // The 92 is returned before anything is sent. The log check after it also depends on set-up
    // leaving the log empty once the login is done.
    EXPECT_EQ(client->GetChatMessageData(u"lobby", message, nullptr), 92);
    EXPECT_EQ(service.requestLog().size(), 0u);
}

TEST_F(Social, OnlineStatusMessageIsReplacedEvenWhenTheExchangeFails)
{
    ASSERT_EQ(client->UpdateOnlineStatus(u"here", 1, 0, 0), 0);
    EXPECT_EQ(client->GetOnlineStatusMessage(), u"here");
    Json::Value status;
    status["status"] = 503;
    service.fault("UpdateOnlineStatus", "status", status);
    // A null text empties the stored message although the service answers 503. The status behaves
    // differently: it changes only after a successful exchange, so it stays 1 and does not become
    // 2.
    EXPECT_NE(client->UpdateOnlineStatus(nullptr, 2, 0, 0), 0);
    EXPECT_TRUE(client->GetOnlineStatusMessage().empty());
    EXPECT_EQ(client->GetOnlineStatus(), 1);
}

TEST_F(Social, TestModeUsesTheTestFriendsServiceAndTheProductionIPService)
{
    // With TestServer set, the IP lookup depends on Demo: 1 selects the demo path and 0 the
    // production one. The friends service goes to the test path under the same settings.
    client->AppData().TestServer = 1;
    client->AppData().Demo = 1;
    Json::Value seed;
    seed["social"]["ip_location"]["City"] = "Lyon";
    seed["social"]["ip_location"]["Latitude"] = 45.76;
    service.control("seed", seed);
    IPLocationRecord location;
    ASSERT_EQ(client->GetIPLocation(location), 0);
    std::string path;
    // Only() is called for the path alone here, and it also empties the log for the next request.
    Only(&path);
    // Paths are compared by exact letter case, and the demo path writes IPService where production
    // has ipservice.
    EXPECT_EQ(path, "/demo/2011-11-09/IPService.ashx");
    EXPECT_EQ(location.City, u"Lyon");
    EXPECT_NEAR(location.Latitude, 45.76, 1e-6);
    client->AppData().Demo = 0;
    ASSERT_EQ(client->GetIPLocation(location), 0);
    Only(&path);
    EXPECT_EQ(path, "/production/2011-11-09/ipservice.ashx");
    ASSERT_EQ(client->GetChatRoomList(), 0);
    Only(&path);
    EXPECT_EQ(path, "/test/2011-11-09/friends.ashx");
}

} // namespace
