// Friends, chat rooms and messages, and the online status through the exports, against the
// HTTPS test service, every result given back through the release exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ExportSession.h"
#include "client/core/BlockRegistry.h"
#include "client/api/Norvask.h"

using namespace exporttest;
using clienttest::Bodies;
using clienttest::ElementNames;
using clienttest::ElementText;

namespace {

// Gives the tests an ExportSession with a second account, bob, in the service. Its helpers shape
// the service's side, SeedFriends for ordinary answers and FailNext for a broken exchange, while
// the tests act through the exports and compare Sent() with the operations they expect.
class SocialExports : public ExportSession {
protected:
    void SetUp() override
    {
        ExportSession::SetUp();
        bob = SeedAccount("bob");
        // Called for its effect only: it drops the requests logged during set-up, so the first
        // Sent() a test compares names just what that test caused.
        Sent();
    }
    // OnlineStatus is derived from the state, so the two fields never hold the same number: state
    // 2 gives status 12. A mix-up between them in a conversion would show at once.
    Json::Value Friend(int id, const std::string& name, int state)
    {
        Json::Value f;
        f["AccountID"] = id;
        f["AccountName"] = name;
        f["FriendState"] = state;
        f["OnlineStatus"] = state + 10;
        f["LastOnlineDate"] = "2026-12-01T10:00:00";
        return f;
    }
    // Two approved friends (the first playing a title), one of each other state.
    void SeedFriends()
    {
        Json::Value social;
        // The list hangs under the account ID as text because JSON object keys are strings. mine
        // is a reference, so the appends below land in social itself.
        Json::Value& mine = social["friends"][std::to_string(accountID)];
        Json::Value playing = Friend(100, "ann", 2);
        playing["CurrentTitle"]["TitleID"] = 77;
        playing["CurrentTitle"]["TitleName"] = "Ballotrix";
        // 7000000000 does not fit in 32 bits, so it shows whether a form carries the hash in full.
        // The cast picks the 64-bit constructor, since a bare long long can be ambiguous for
        // Json::Value.
        playing["CurrentTitle"]["GameHashID"] = Json::Int64(7000000000LL);
        Json::Value type;
        type["TitleTypeID"] = 4;
        type["TitleTypeName"] = "Duel";
        playing["CurrentTitle"]["TitleTypes"].append(type);
        mine.append(playing);
        // The markup characters have to survive the way through XML. This friend also has no
        // CurrentTitle, which gives the tests their case of a title that is absent.
        mine.append(Friend(101, "ben <&>", 2));
        mine.append(Friend(102, "cat", 0));
        mine.append(Friend(103, "dan", 1));
        mine.append(Friend(104, "eve", 3));
        // An empty object is appended first so that index 0 exists to be filled. The last poster
        // and last post date are left out, and the tests expect empty texts for them.
        social["chat_rooms"].append(Json::objectValue);
        social["chat_rooms"][0]["ChatRoomID"] = "room-1";
        social["chat_rooms"][0]["Title"] = "Campaign talk";
        social["chat_rooms"][0]["OwnerID"] = 100;
        social["chat_rooms"][0]["NewMessagesAvailable"] = true;
        // The two frequencies differ, 45 and 60, so an export that returned the other list's value
        // would fail its check.
        social["chat_frequency"] = 45;
        social["friends_frequency"] = 60;
        SeedSocial(social);
    }
    // Makes the service answer the named operation with HTTP status 503. The fault is used up by
    // one exchange: in the first test GetFriendsList fails once, and the later call succeeds
    // without any reset.
    void FailNext(const std::string& operation)
    {
        Json::Value status;
        status["status"] = 503;
        service.fault(operation, "status", status);
    }
    // The account ID that SeedAccount returned, for the exports that name a friend by ID instead
    // of by account name.
    int bob = 0;
};

const std::vector<std::string> kNone;
// EXPECT_EQ cannot deduce a type from a bare braced list, so this turns one into the vector that
// Sent() is compared with.
std::vector<std::string> Ops(std::initializer_list<std::string> names) { return names; }

// The order of the steps matters, because the chat-room exports go by what the latest friends call
// left behind. The test takes that through a failed list, a list of two and an empty list, and
// reads Sent() after each to see whether GetChatRoomList went out.
TEST_F(SocialExports, ChatRoomsAreAskedForOnlyWhileTheLastFriendsListHeldFriends)
{
    FailNext("GetFriendsList");
    // A non-null address that is never followed. Starting from null would not show that the failed
    // call writes null itself; the count starts at 5 for the same reason.
    _QPL_FriendA* failed = reinterpret_cast<_QPL_FriendA*>(uintptr_t(0x1000));
    uint32_t count = 5;
    EXPECT_EQ(QPLGetFriendsListA(&failed, &count, 2), 0);
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(count, 0u);
    Sent();
    _QPL_ChatRoomW* rooms = reinterpret_cast<_QPL_ChatRoomW*>(uintptr_t(0x1000));
    count = 5;
    // Having no friends is not an error for this export: it returns 1, and both outputs are
    // overwritten with null and 0 although nothing was sent.
    EXPECT_EQ(QPLGetChatRoomsListW(&rooms, &count), 1);
    EXPECT_EQ(rooms, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(Sent(), kNone);

    SeedFriends();
    _QPL_FriendW* friends = nullptr;
    ASSERT_EQ(QPLGetFriendsListW(&friends, &count, 2), 1);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(QPLGetUpdateFriendsListFrequency(), 60);
    // The friends are released before the rooms are asked for, so the rooms call cannot depend on
    // the caller still holding that list.
    EXPECT_EQ(QPLFreeFriendsListW(friends, int32_t(count)), 1);
    // Drops the GetFriendsList request, so that the comparison after the next call sees
    // GetChatRoomList alone.
    Sent();
    ASSERT_EQ(QPLGetChatRoomsListW(&rooms, &count), 1);
    EXPECT_EQ(Sent(), Ops({"GetChatRoomList"}));
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(Narrow(rooms[0].ChatRoomID), "room-1");
    EXPECT_EQ(Narrow(rooms[0].Title), "Campaign talk");
    EXPECT_EQ(Narrow(rooms[0].LastAccountName), "");
    EXPECT_EQ(rooms[0].OwnerID, 100);
    EXPECT_EQ(rooms[0].NewMessagesAvailable, 1u);
    EXPECT_EQ(QPLGetUpdateChatRoomsListFrequency(), 45);
    EXPECT_EQ(QPLFreeChatRoomsListW(rooms, int32_t(count)), 1);

    // Every form; a failed exchange leaves the array pointer alone and the count 0.
    _QPL_ChatRoomExA* xa = nullptr;
    ASSERT_EQ(QPLGetChatRoomsListExA(&xa, &count), 1);
    EXPECT_EQ(xa[0].Size, sizeof xa[0]);
    EXPECT_EQ(Str(xa[0].LastPostDate), "");
    // The last argument is 1 where the array itself came from the library. The tests pass 0 where
    // the structure's memory is the caller's own or is one element inside a larger array, so that
    // only what it points to is released.
    EXPECT_EQ(QPLFreeChatRoomsListExA(xa, int32_t(count), 1), 1);
    _QPL_ChatRoomA* a = nullptr;
    ASSERT_EQ(QPLGetChatRoomsListA(&a, &count), 1);
    EXPECT_EQ(Str(a[0].Title), "Campaign talk");
    EXPECT_EQ(QPLFreeChatRoomsListA(a, int32_t(count)), 1);
    FailNext("GetChatRoomList");
    // The friends list behaves differently on failure: it sets its pointer to null, as the start
    // of this test shows. Code shared between the two lists has to keep that difference.
    auto* const sentinel = reinterpret_cast<_QPL_ChatRoomExW*>(uintptr_t(0x1000));
    _QPL_ChatRoomExW* xw = sentinel;
    count = 3;
    EXPECT_EQ(QPLGetChatRoomsListExW(&xw, &count), 0);
    EXPECT_EQ(xw, sentinel);
    EXPECT_EQ(count, 0u);

    // A friends list with nobody in it: no chat-room request again.
    Json::Value empty;
    // Response code 0 with no friends in the reply is a success that holds nobody, although the
    // seeded friends are still in the service.
    empty["code"] = 0;
    service.script("GetFriendsList", empty);
    _QPL_FriendExW* nobody = nullptr;
    Sent();
    ASSERT_EQ(QPLGetFriendsListExW(&nobody, &count, 2), 1);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(nobody, nullptr);
    EXPECT_EQ(QPLGetChatRoomsListW(&rooms, &count), 1);
    // Two exports were called since the last Sent(), yet one operation is listed, so the rooms
    // call was answered without the service.
    EXPECT_EQ(Sent(), Ops({"GetFriendsList"}));
    EXPECT_EQ(Leaked(), 0u);
}

// Takes the same seeded friends through the extended and the plain forms. Each list is released
// before the next is asked for, so the leak check at the end covers them all.
TEST_F(SocialExports, FriendsInEveryFormWithTheirTitles)
{
    SeedFriends();
    _QPL_FriendExW* xw = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(QPLGetFriendsListExW(&xw, &count, 2), 1);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(xw[0].Size, sizeof xw[0]);
    EXPECT_EQ(xw[0].CurrentTitle.Size, sizeof xw[0].CurrentTitle);
    // ben plays nothing, yet the Size of his nested title structure is set just as it is for ann.
    EXPECT_EQ(xw[1].CurrentTitle.Size, sizeof xw[1].CurrentTitle);
    EXPECT_EQ(xw[0].AccountID, 100);
    EXPECT_EQ(xw[0].OnlineStatus, 12);
    EXPECT_EQ(xw[0].FriendState, 2);
    EXPECT_EQ(Narrow(xw[0].LastOnlineDate), "2026-12-01T10:00:00");
    EXPECT_EQ(Narrow(xw[0].AvatarImageURL), "");
    EXPECT_EQ(Narrow(xw[0].CurrentTitle.TitleName), "Ballotrix");
    EXPECT_EQ(xw[0].CurrentTitle.GameHashID, 7000000000LL);
    ASSERT_EQ(xw[0].CurrentTitle.TitleTypeCount, 1u);
    EXPECT_EQ(Narrow(xw[0].CurrentTitle.TitleTypes[0].TitleTypeName), "Duel");
    EXPECT_EQ(Narrow(xw[1].AccountName), "ben <&>");
    EXPECT_EQ(Narrow(xw[1].CurrentTitle.TitleName), "");
    EXPECT_EQ(xw[1].CurrentTitle.TitleTypes, nullptr);
    // One element taken out and released on its own, then the rest.
    EXPECT_EQ(QPLFreeFriendExW(&xw[0], 0), 1);
    // The element stays in place with its Size, but its text pointer is cleared. That is what lets
    // the release of the whole array walk over element 0 again without freeing its texts a second
    // time.
    EXPECT_EQ(xw[0].Size, sizeof xw[0]);
    EXPECT_EQ(xw[0].AccountName, nullptr);
    EXPECT_EQ(QPLFreeFriendsListExW(xw, int32_t(count), 1), 1);

    _QPL_FriendA* a = nullptr;
    ASSERT_EQ(QPLGetFriendsListA(&a, &count, 2), 1);
    EXPECT_EQ(Str(a[0].CurrentTitle.TitleName), "Ballotrix");
    // This form gives 0 for the hash, where the extended wide form above gave 7000000000 for the
    // same friend.
    EXPECT_EQ(a[0].CurrentTitle.GameHashID, 0);
    EXPECT_EQ(Str(a[0].CurrentTitle.TitleTypes[0].TitleTypeName), "Duel");
    // For a friend without a title this form still hands out non-null arrays, while the extended
    // wide form left TitleTypes null. A caller has to go by the counts and not by the pointers.
    EXPECT_NE(a[1].CurrentTitle.TitleTypes, nullptr);
    EXPECT_NE(a[1].CurrentTitle.LaunchCommands, nullptr);
    // Taken to show that a release with count 0 returns 1 and frees nothing, not even the array. A
    // null array is refused with 0 instead. The list is still whole after both, so the release
    // with the true count must succeed.
    const size_t live = BlockRegistry::LiveCount();
    EXPECT_EQ(QPLFreeFriendsListA(a, 0), 1);
    EXPECT_EQ(BlockRegistry::LiveCount(), live);
    EXPECT_EQ(QPLFreeFriendsListA(nullptr, 3), 0);
    EXPECT_EQ(QPLFreeFriendsListA(a, int32_t(count)), 1);

    // Each state on its own; a state the service does not know asks for the usual list.
    for (const auto& [state, name] : {std::pair{0, "cat"}, {1, "dan"}, {3, "eve"}}) {
        _QPL_FriendW* w = nullptr;
        ASSERT_EQ(QPLGetFriendsListW(&w, &count, state), 1);
        // One seeded friend holds each of these states, so a list that mixed states would show as
        // a count other than 1.
        ASSERT_EQ(count, 1u);
        EXPECT_EQ(Narrow(w[0].AccountName), name);
        EXPECT_EQ(QPLFreeFriendsListW(w, int32_t(count)), 1);
    }
    _QPL_FriendExA* xa = nullptr;
    // State 9 ends in a count of 2, the same as for state 2, and not in an error.
    ASSERT_EQ(QPLGetFriendsListExA(&xa, &count, 9), 1);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(xa[1].CurrentTitle.Size, sizeof xa[1].CurrentTitle);
    EXPECT_EQ(QPLFreeFriendsListExA(xa, int32_t(count), 1), 1);
    // Leaving out either output, the array pointer or the count, makes the call return 0.
    EXPECT_EQ(QPLGetFriendsListExA(nullptr, &count, 2), 0);
    EXPECT_EQ(QPLGetFriendsListExA(&xa, nullptr, 2), 0);
    EXPECT_EQ(Leaked(), 0u);
}

// Takes bob from request to approval, rejection and removal. The exports answer with just 1 or 0,
// so stateOf asks the service again after a step: a pending request shows under state 1 and an
// approved friend under state 2.
TEST_F(SocialExports, FriendRequestsApprovalRejectionAndRemoval)
{
    // Uses EXPECT and not ASSERT, because a fatal assertion returns without a value and would not
    // compile in a lambda that returns names. The count starts at 0, so a list that was not filled
    // gives no names.
    auto stateOf = [&](int state) {
        _QPL_FriendW* w = nullptr;
        uint32_t count = 0;
        EXPECT_EQ(QPLGetFriendsListW(&w, &count, state), 1);
        std::vector<std::string> names;
        for (uint32_t i = 0; i < count; ++i)
            names.push_back(Narrow(w[i].AccountName));
        // The result is not checked, since an empty list can leave the pointer null, and a release
        // of null returns 0.
        QPLFreeFriendsListW(w, int32_t(count));
        return names;
    };
    const std::vector<std::string> justBob = {"bob"};
    EXPECT_EQ(QPLAddFriendRequestByAccountNameW(u"bob", u"hello <there> ]]>"), 1);
    EXPECT_EQ(stateOf(1), justBob);
    // A raw ]]> would end a CDATA section early and cut the message short, so the text is read
    // back from the request body and compared whole.
    EXPECT_EQ(ElementText(Bodies(service, "AddFriend").at(0), "Message"), "hello <there> ]]>");
    EXPECT_EQ(QPLApproveFriendRequest(bob), 1);
    EXPECT_EQ(stateOf(2), justBob);
    EXPECT_EQ(QPLRemoveFriendByAccountNameW(u"bob"), 1);
    EXPECT_EQ(stateOf(2), kNone);
    // The message is optional: null is accepted here, and an empty text is accepted further down.
    EXPECT_EQ(QPLAddFriendRequestByAccountIDW(bob, nullptr), 1);
    EXPECT_EQ(stateOf(1), justBob);
    EXPECT_EQ(QPLRejectFriendRequest(bob), 1);
    EXPECT_EQ(stateOf(1), kNone);
    EXPECT_EQ(QPLAddFriendRequestByAccountIDW(bob, u""), 1);
    // The removal comes while the request is still pending, so it also has to clear an entry in
    // state 1 and not just an approved friend.
    EXPECT_EQ(QPLRemoveFriendByAccountID(bob), 1);
    EXPECT_EQ(stateOf(1), kNone);
    // The service's refusal is only a failure here; its reason is in the last response.
    EXPECT_EQ(QPLAddFriendRequestByAccountNameW(u"nobody", nullptr), 0);
    EXPECT_NE(std::string(QPLGetLastResponseA()).find("5007"), std::string::npos) << QPLGetLastResponseA();
    EXPECT_EQ(QPLRemoveFriendByAccountNameW(u"nobody"), 0);
}

// The getters answer from what the client holds. The tests therefore check two places: the request
// body for what was sent, and the filled structure for what was kept.
TEST_F(SocialExports, OnlineStatusAndItsMessage)
{
    // Reads the latest request of this operation. At least one update must have been sent before
    // it is called, because back() on an empty vector is undefined.
    auto lastRequest = [&] { return Bodies(service, "UpdateOnlineStatus").back(); };
    EXPECT_EQ(QPLGetUserOnlineStatus(), 0);
    ASSERT_EQ(QPLUpdateOnlineStatusMessageW(1, 0, u"Campaigning <hard> & ]]>"), 1);
    EXPECT_EQ(ElementText(lastRequest(), "StatusMessage"), "Campaigning <hard> & ]]>");
    // Starts zeroed because the getter deals with the message pointer already in the structure
    // before it writes a new one. An uninitialised pointer there would be taken for a message to
    // give back.
    _QPL_OnlineStatusW w{};
    ASSERT_EQ(QPLGetOnlineStatusMessageW(&w), 1);
    EXPECT_EQ(w.OnlineStatus, 1);
    EXPECT_EQ(Narrow(w.StatusMessage), "Campaigning <hard> & ]]>");

    // A reused structure: the message it still holds goes back first.
    const size_t live = BlockRegistry::LiveCount();
    ASSERT_EQ(QPLUpdateOnlineStatus(2, 0), 1);
    // The exact list of names shows that an update without a message sends no StatusMessage
    // element at all, not an empty one.
    EXPECT_EQ(ElementNames(lastRequest()),
              (std::vector<std::string>{"TidewellReactorVersion", "Demo", "InstalledVersion", "ID", "Token", "TitleID",
                                        "OnlineStatusID"}));
    // The call passed 0 as the title and the request carries 77, while an ID other than 0 goes out
    // as given, as with 78 further down.
    EXPECT_EQ(ElementText(lastRequest(), "TitleID"), "77");
    ASSERT_EQ(QPLGetOnlineStatusMessageW(&w), 1);
    // The structure's earlier message goes back and an empty one takes its place: one block less
    // and one more, so the live count is unchanged.
    EXPECT_EQ(BlockRegistry::LiveCount(), live);
    EXPECT_EQ(w.OnlineStatus, 2);
    EXPECT_EQ(Narrow(w.StatusMessage), "");
    EXPECT_EQ(QPLGetUserOnlineStatus(), 2);
    EXPECT_EQ(QPLFreeOnlineStatusMessageW(&w, 0), 1);
    EXPECT_EQ(w.StatusMessage, nullptr);

    ASSERT_EQ(QPLUpdateOnlineStatusMessageA(1, 0, nullptr), 1);
    EXPECT_FALSE(ElementText(lastRequest(), "StatusMessage", nullptr).size());
    // A missing element and an empty one both read as empty text, so the flag is needed to tell
    // them apart. It starts as true so that the lookup itself has to clear it.
    bool present = true;
    ElementText(lastRequest(), "StatusMessage", &present);
    EXPECT_FALSE(present);
    // The hash is too large for 32 bits and the text holds a non-ASCII letter. Both have to arrive
    // unchanged in the request, and the text has to come back the same through the 8-bit getter.
    ASSERT_EQ(QPLUpdateOnlineStatusMessageByAppHashIDA(3, 5000000000LL, "Zürich"), 1);
    EXPECT_EQ(ElementText(lastRequest(), "GameHashID"), "5000000000");
    EXPECT_EQ(ElementText(lastRequest(), "StatusMessage"), "Zürich");
    _QPL_OnlineStatusA a{};
    ASSERT_EQ(QPLGetOnlineStatusMessageA(&a), 1);
    EXPECT_EQ(Str(a.StatusMessage), "Zürich");
    EXPECT_EQ(a.OnlineStatus, 3);
    EXPECT_EQ(QPLFreeOnlineStatusMessageA(&a, 0), 1);
    // The hash is signed, and a negative one is accepted like the others.
    ASSERT_EQ(QPLUpdateOnlineStatusByAppHashID(4, -9), 1);
    ASSERT_EQ(QPLUpdateOnlineStatusMessageByAppHashIDW(5, 12, u"x"), 1);
    EXPECT_EQ(ElementText(lastRequest(), "GameHashID"), "12");
    ASSERT_EQ(QPLUpdateOnlineStatusMessageA(6, 78, "y"), 1);
    EXPECT_EQ(ElementText(lastRequest(), "TitleID"), "78");

    // A failed update keeps the status and still replaces the message.
    FailNext("UpdateOnlineStatus");
    EXPECT_EQ(QPLUpdateOnlineStatusMessageW(7, 0, u"lost"), 0);
    _QPL_OnlineStatusExA xa{};
    // A Size that fits no structure is put in to show that the getter does not go by it but
    // overwrites it with its own.
    xa.Size = 99;
    ASSERT_EQ(QPLGetOnlineStatusMessageExA(&xa), 1);
    EXPECT_EQ(xa.Size, sizeof xa);
    // 6 comes from the last update the service accepted. The failed one asked for 7, and of it
    // only the text "lost" is kept.
    EXPECT_EQ(xa.OnlineStatus, 6);
    EXPECT_EQ(Str(xa.StatusMessage), "lost");
    EXPECT_EQ(QPLFreeOnlineStatusDataExA(&xa, 0), 1);
    EXPECT_EQ(xa.StatusMessage, nullptr);
    _QPL_OnlineStatusExW xw{};
    ASSERT_EQ(QPLGetOnlineStatusMessageExW(&xw), 1);
    EXPECT_EQ(xw.Size, sizeof xw);
    // A pointer that is not a library block is the caller's: left alone, never freed.
    char16_t own[] = u"mine";
    // The library's message has to go back first: the next line overwrites the pointer, and the
    // block would then be lost and counted as leaked.
    EXPECT_EQ(QPLFreeOnlineStatusDataExW(&xw, 0), 1);
    xw.StatusMessage = own;
    ASSERT_EQ(QPLGetOnlineStatusMessageExW(&xw), 1);
    EXPECT_EQ(Narrow(own), "mine");
    EXPECT_EQ(QPLFreeOnlineStatusDataExW(&xw, 0), 1);
    EXPECT_EQ(QPLGetOnlineStatusMessageExW(nullptr), 0);
    EXPECT_EQ(QPLGetOnlineStatusMessageA(nullptr), 0);
    EXPECT_EQ(Leaked(), 0u);
}

// Posting and reading both hand out structures that the caller must release. The test covers
// success in the plain and extended forms, then calls refused for a missing argument, then failed
// exchanges, where posting and reading treat their outputs differently.
TEST_F(SocialExports, PostingToARoomAndReadingItsMessages)
{
    _QPL_ChatRoomW* room = nullptr;
    _QPL_MessageDataW* data = nullptr;
    const char16_t* text = u"Vote <early> & \"often\" ]]> twice";
    ASSERT_EQ(QPLPostChatMessageToChatRoomW(u"hall", text, &room, &data), 1);
    EXPECT_EQ(Narrow(room->ChatRoomID), "hall");
    EXPECT_EQ(Narrow(room->LastAccountName), "harriet");
    EXPECT_EQ(room->LastAccountID, accountID);
    ASSERT_EQ(data->MessageCount, 1u);
    EXPECT_EQ(Narrow(data->Messages[0].MessageText), Narrow(text));
    EXPECT_EQ(Narrow(data->Messages[0].Author.AccountName), "harriet");
    EXPECT_EQ(data->Messages[0].Author.AccountID, accountID);
    // The service sets the time, so no fixed date can be expected. The two dates are compared with
    // each other, which holds because the reply has a single message.
    EXPECT_EQ(Narrow(data->LastReadDate), Narrow(data->Messages[0].PostDate));
    EXPECT_EQ(QPLFreeChatRoomW(room), 1);
    EXPECT_EQ(QPLFreeMessageDataW(data), 1);

    _QPL_ChatRoomExW* xroom = nullptr;
    _QPL_MessageDataExW* xdata = nullptr;
    // A null text is accepted as a message. This is the second post to the hall, yet its reply
    // again holds one message, so a post does not return what was posted before it.
    ASSERT_EQ(QPLPostChatMessageToChatRoomExW(u"hall", nullptr, &xroom, &xdata), 1);
    EXPECT_EQ(xroom->Size, sizeof *xroom);
    EXPECT_EQ(xdata->Size, sizeof *xdata);
    ASSERT_EQ(xdata->MessageCount, 1u);
    EXPECT_EQ(xdata->Messages[0].Size, sizeof xdata->Messages[0]);
    EXPECT_EQ(xdata->Messages[0].Author.Size, sizeof xdata->Messages[0].Author);
    // The 8-bit releasers take the same structures.
    EXPECT_EQ(QPLFreeChatRoomExA(reinterpret_cast<_QPL_ChatRoomExA*>(xroom), 1), 1);
    EXPECT_EQ(QPLFreeMessageDataExA(reinterpret_cast<_QPL_MessageDataExA*>(xdata), 1), 1);

    int32_t frequency = -1;
    Json::Value social;
    social["message_frequency"] = 15;
    // Just the frequency is seeded here, and the read of the hall below still finds a message from
    // the posts above.
    SeedSocial(social);
    ASSERT_EQ(QPLGetChatMessageDataW(u"hall", &data, &frequency), 1);
    EXPECT_EQ(frequency, 15);
    EXPECT_EQ(data->MessageCount, 1u);
    // The cast crosses the character width but not the kind: a plain structure goes to a plain
    // releaser, as the extended ones went to the extended releasers above.
    EXPECT_EQ(QPLFreeMessageDataA(reinterpret_cast<_QPL_MessageDataA*>(data)), 1);
    ASSERT_EQ(QPLGetChatMessageDataExW(u"elsewhere", &xdata, &frequency), 1);
    EXPECT_EQ(xdata->MessageCount, 0u);
    // A room without messages is a success with a count of 0 and a Messages pointer that is not
    // null, so the count is what tells whether there is anything to read.
    EXPECT_NE(xdata->Messages, nullptr);
    EXPECT_EQ(Narrow(xdata->LastReadDate), "");
    EXPECT_EQ(QPLFreeMessageDataExW(xdata, 1), 1);
    // Empties the request list, so that the check after the refusals speaks for those calls alone.
    Sent();

    // Refusals before any request.
    EXPECT_EQ(QPLGetChatMessageDataW(u"hall", &data, nullptr), 0);
    EXPECT_EQ(QPLGetChatMessageDataExW(nullptr, &xdata, &frequency), 0);
    EXPECT_EQ(QPLGetChatMessageDataW(u"hall", nullptr, &frequency), 0);
    EXPECT_EQ(QPLPostChatMessageToChatRoomW(nullptr, u"x", &room, &data), 0);
    EXPECT_EQ(QPLPostChatMessageToChatRoomW(u"hall", u"x", &room, nullptr), 0);
    EXPECT_EQ(QPLPostChatMessageToChatRoomExW(u"hall", u"x", nullptr, &xdata), 0);
    EXPECT_EQ(QPLPostChatMessageToAccountW(nullptr, u"x", &room, &data), 0);
    // Each of the refused calls lacked one pointer, either an input text or an output, and none of
    // them may have reached the service.
    EXPECT_EQ(Sent(), kNone);

    // A failed post to a room leaves both outputs alone.
    FailNext("PostChatMessage");
    auto* const roomSentinel = reinterpret_cast<_QPL_ChatRoomW*>(uintptr_t(0x1000));
    // The two addresses differ, so outputs written to the wrong one of the pair would show as
    // well. Neither is ever followed.
    auto* const dataSentinel = reinterpret_cast<_QPL_MessageDataW*>(uintptr_t(0x2000));
    room = roomSentinel;
    data = dataSentinel;
    EXPECT_EQ(QPLPostChatMessageToChatRoomW(u"hall", u"x", &room, &data), 0);
    EXPECT_EQ(room, roomSentinel);
    EXPECT_EQ(data, dataSentinel);
    // A failed message read still hands out empty message data.
    FailNext("GetChatMessageData");
    // data still holds the sentinel, so the next check shows that the call wrote a structure of
    // its own. The caller has to release it although the call returned 0, or the leak check below
    // would fail.
    ASSERT_EQ(QPLGetChatMessageDataW(u"hall", &data, &frequency), 0);
    ASSERT_NE(data, dataSentinel);
    EXPECT_EQ(data->MessageCount, 0u);
    EXPECT_EQ(QPLFreeMessageDataW(data), 1);
    EXPECT_EQ(Leaked(), 0u);
}

// Posting to an account keeps another rule than posting to a room: when it fails with a client in
// place, the caller still gets a room and message data, both empty, and must release both.
TEST_F(SocialExports, PostingToAnAccountHandsOutStructuresEvenOnFailure)
{
    _QPL_ChatRoomW* room = nullptr;
    _QPL_MessageDataW* data = nullptr;
    ASSERT_EQ(QPLPostChatMessageToAccountW(u"bob", u"hi bob", &room, &data), 1);
    // The caller named no room; the one handed out carries the other account's name as its title.
    EXPECT_EQ(Narrow(room->Title), "bob");
    ASSERT_EQ(data->MessageCount, 1u);
    EXPECT_EQ(Narrow(data->Messages[0].MessageText), "hi bob");
    EXPECT_EQ(QPLFreeChatRoomA(reinterpret_cast<_QPL_ChatRoomA*>(room)), 1);
    EXPECT_EQ(QPLFreeMessageDataW(data), 1);

    _QPL_ChatRoomExW* xroom = nullptr;
    _QPL_MessageDataExW* xdata = nullptr;
    EXPECT_EQ(QPLPostChatMessageToAccountExW(u"nobody", u"hi", &xroom, &xdata), 0);
    ASSERT_NE(xroom, nullptr);
    ASSERT_NE(xdata, nullptr);
    EXPECT_EQ(xroom->Size, sizeof *xroom);
    EXPECT_EQ(Narrow(xroom->ChatRoomID), "");
    EXPECT_EQ(xroom->OwnerID, 0);
    EXPECT_EQ(Narrow(xdata->LastReadDate), "");
    EXPECT_EQ(xdata->MessageCount, 0u);
    EXPECT_EQ(QPLFreeChatRoomExW(xroom, 1), 1);
    EXPECT_EQ(QPLFreeMessageDataExW(xdata, 1), 1);

    FailNext("PostChatMessage");
    // An unknown account and a failed exchange end the same way: the result is 0, and the empty
    // structures need releasing.
    ASSERT_EQ(QPLPostChatMessageToAccountW(u"bob", u"x", &room, &data), 0);
    EXPECT_EQ(Narrow(room->Title), "");
    EXPECT_EQ(QPLFreeChatRoomW(room), 1);
    EXPECT_EQ(QPLFreeMessageDataW(data), 1);
    EXPECT_EQ(Leaked(), 0u);
}

// The replies are scripted as raw XML instead of being seeded, which allows elements to be missing
// and a root element that belongs to another operation.
TEST_F(SocialExports, LargeAndMalformedReplies)
{
    // Thousands of friends and messages, texts with markup, elements missing.
    std::string friends = "<?xml version=\"1.0\"?><QPLGetFriendsListResponse><ResponseCode>0</ResponseCode><Friends>";
    // The name comes as CDATA and the title as entities, so both ways of writing markup have to
    // decode to plain text, such as <f2999> and <t>.
    for (int i = 0; i < 3000; ++i)
        friends += "<Friend><AccountID>" + std::to_string(i) + "</AccountID><AccountName><![CDATA[<f" +
                   std::to_string(i) + ">]]></AccountName><CurrentTitle><TitleName>&lt;t&gt;</TitleName></CurrentTitle></Friend>";
    // Adds an empty friend, a friend with an empty title and an element of another name. The last
    // one is skipped, so the count is 3000 + 2 = 3002, with the two bare friends at indexes 3000
    // and 3001.
    friends += "<Friend/><Friend><CurrentTitle/></Friend><NotAFriend/></Friends></QPLGetFriendsListResponse>";
    Json::Value reply;
    reply["status"] = 200;
    reply["body"] = friends;
    service.script("GetFriendsList", reply);
    _QPL_FriendA* a = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(QPLGetFriendsListA(&a, &count, 2), 1);
    ASSERT_EQ(count, 3002u);
    EXPECT_EQ(Str(a[2999].AccountName), "<f2999>");
    EXPECT_EQ(Str(a[2999].CurrentTitle.TitleName), "<t>");
    EXPECT_EQ(Str(a[3000].AccountName), "");
    EXPECT_NE(a[3001].CurrentTitle.TitleTypes, nullptr);
    EXPECT_EQ(QPLFreeFriendsListA(a, int32_t(count)), 1);

    // The frequency is "x", which is no number. The call below must still succeed and deliver the
    // messages.
    std::string messages = "<?xml version=\"1.0\"?><QPLGetChatMessageDataResponse><ResponseCode>0</ResponseCode>"
                           "<UpdateChatMessageDataFrequency>x</UpdateChatMessageDataFrequency><MessageData><Messages>";
    // A CDATA section cannot contain ]]>, so the text is split over two sections, one ending in ]]
    // and the next starting with >. The reader has to join the pieces into one text.
    for (int i = 0; i < 5000; ++i)
        messages += "<Message><MessageText>m" + std::to_string(i) + " &amp; <![CDATA[]]]]><![CDATA[>]]></MessageText></Message>";
    messages += "</Messages></MessageData></QPLGetChatMessageDataResponse>";
    reply["body"] = messages;
    service.script("GetChatMessageData", reply);
    _QPL_MessageDataExW* xdata = nullptr;
    int32_t frequency = 0;
    ASSERT_EQ(QPLGetChatMessageDataExW(u"r", &xdata, &frequency), 1);
    ASSERT_EQ(xdata->MessageCount, 5000u);
    EXPECT_EQ(Narrow(xdata->Messages[4999].MessageText), "m4999 &]]>");
    EXPECT_EQ(Narrow(xdata->Messages[4999].Author.AccountName), "");
    EXPECT_EQ(xdata->Messages[4999].Author.AccountID, 0);
    EXPECT_EQ(QPLFreeMessageDataExW(xdata, 1), 1);

    // A reply that is not the operation's: a failure, nothing handed out.
    reply["body"] = "<?xml version=\"1.0\"?><QPLOther><ResponseCode>0</ResponseCode></QPLOther>";
    // The response code is 0, so the code alone would pass for success. The root element's name
    // has to decide that this is not the answer asked for.
    service.script("GetFriendsList", reply);
    _QPL_FriendExW* xw = nullptr;
    EXPECT_EQ(QPLGetFriendsListExW(&xw, &count, 2), 0);
    EXPECT_EQ(xw, nullptr);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(SocialExports, ReusedStructuresAndSizeFields)
{
    SeedFriends();
    // A caller's extended status structure whose Size is 0 or huge gets the library's size.
    for (uint32_t size : {0u, 4u, 0xFFFFFFFFu}) {
        // A fresh zeroed structure in each pass keeps the message pointer null, so nothing but
        // Size varies.
        _QPL_OnlineStatusExW xw{};
        xw.Size = size;
        ASSERT_EQ(QPLGetOnlineStatusMessageExW(&xw), 1);
        // These getters replace Size. The tournament structures treat it differently:
        // QPLGetTournamentDataExA leaves it as the caller set it, and QPLGetTournamentDataExW
        // writes nothing past it.
        EXPECT_EQ(xw.Size, sizeof xw);
        EXPECT_EQ(QPLFreeOnlineStatusDataExW(&xw, 0), 1);
    }
    // A released list handed back again is refused, not freed twice.
    _QPL_FriendExA* xa = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(QPLGetFriendsListExA(&xa, &count, 2), 1);
    EXPECT_EQ(QPLFreeFriendsListExA(xa, int32_t(count), 1), 1);
    EXPECT_EQ(QPLFreeFriendsListExA(xa, int32_t(count), 1), 0);
    // A count larger than the array is cut to the array.
    _QPL_ChatRoomW* rooms = nullptr;
    // This works only because the friends call above returned two friends. Without it the rooms
    // would come back empty, with a null pointer that the release below would not accept.
    ASSERT_EQ(QPLGetChatRoomsListW(&rooms, &count), 1);
    EXPECT_EQ(QPLFreeChatRoomsListW(rooms, 1000000), 1);
    EXPECT_EQ(Leaked(), 0u);
}

// Takes away the client that set-up installed, so the exports have nothing to work with. They must
// still return, set their outputs to defined values and send nothing.
TEST_F(SocialExports, EveryExportWithoutAClient)
{
    SetQPLClient(nullptr);
    uint32_t count = 3;
    _QPL_FriendW* friends = nullptr;
    EXPECT_EQ(QPLGetFriendsListW(&friends, &count, 2), 0);
    // The count is set to 0 even though there was no client to ask, so a caller that loops over it
    // does nothing.
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(QPLGetUpdateFriendsListFrequency(), 0);
    EXPECT_EQ(QPLAddFriendRequestByAccountNameW(u"bob", nullptr), 0);
    EXPECT_EQ(QPLAddFriendRequestByAccountIDW(bob, nullptr), 0);
    EXPECT_EQ(QPLRemoveFriendByAccountNameW(u"bob"), 0);
    EXPECT_EQ(QPLRemoveFriendByAccountID(bob), 0);
    EXPECT_EQ(QPLApproveFriendRequest(bob), 0);
    EXPECT_EQ(QPLRejectFriendRequest(bob), 0);
    _QPL_ChatRoomExA* rooms = nullptr;
    EXPECT_EQ(QPLGetChatRoomsListExA(&rooms, &count), 1);   // no friends handed out: empty
    EXPECT_EQ(rooms, nullptr);
    EXPECT_EQ(QPLGetUpdateChatRoomsListFrequency(), 0);
    _QPL_ChatRoomW* room = nullptr;
    _QPL_MessageDataW* data = nullptr;
    int32_t frequency = 0;
    EXPECT_EQ(QPLPostChatMessageToChatRoomW(u"r", u"x", &room, &data), 0);
    // With a client, a failed post to an account hands out empty structures. Without one nothing
    // is made: room and data stay null, and there is nothing to release.
    EXPECT_EQ(QPLPostChatMessageToAccountW(u"bob", u"x", &room, &data), 0);
    EXPECT_EQ(QPLGetChatMessageDataW(u"r", &data, &frequency), 0);
    EXPECT_EQ(room, nullptr);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(QPLUpdateOnlineStatus(1, 0), 0);
    EXPECT_EQ(QPLUpdateOnlineStatusMessageA(1, 0, "x"), 0);
    EXPECT_EQ(QPLGetUserOnlineStatus(), 0);
    _QPL_OnlineStatusW status{};
    EXPECT_EQ(QPLGetOnlineStatusMessageW(&status), 0);
    EXPECT_EQ(status.StatusMessage, nullptr);
    EXPECT_EQ(Sent(), kNone);
}

} // namespace
