// Exports of the friends list and friend requests, chat rooms and messages, and the user's
// online status, in the forms each one has.
#include "client/api/Norvask.h"

#include <atomic>
#include <string>
#include <type_traits>
#include <vector>

#include "client/core/BlockRegistry.h"
#include "client/core/ChatRoomRecord.h"
#include "client/core/ExportConventions.h"
#include "client/core/FriendRecord.h"
#include "client/core/MessageDataRecord.h"
#include "client/api/PlainTitles.h"
#include "client/core/StructRelease.h"
#include "client/core/QPL_CLIENT.h"

namespace {

// The number of friends the last friends-list export handed out (0 after a failure or none):
// the chat-room exports ask the service only when the user has friends.
std::atomic<uint32_t> g_lastFriendsCount{0};

// ---------------------------------------------------------------- one structure from a record

void Fill(const FriendRecord& record, _QPL_FriendExA& out)
{
    // The nested title structure has a Size of its own, set before ToEx runs. The outer Size is
    // not touched here; FillPlainFriend sets it itself for its local structure.
    out.CurrentTitle.Size = sizeof out.CurrentTitle;
    record.ToEx(&out);
}
void Fill(const FriendRecord& record, _QPL_FriendExW& out)
{
    out.CurrentTitle.Size = sizeof out.CurrentTitle;
    record.ToEx(&out);
}
// The plain forms have no converter of their own: the record is written to a temporary wide
// extended structure, which is then turned into the plain one. This keeps the field mapping from
// the record in one place.
template <class Plain>
void FillPlainFriend(const FriendRecord& record, Plain& out)
{
    _QPL_FriendExW wide{};
    wide.Size = sizeof wide;
    Fill(record, wide);
    PlainFromExW(wide, out);
    // Must follow the conversion, which still reads from wide. The structure itself is on the
    // stack, so just the contents it points to are given back.
    ReleaseContents(kFriendExW, &wide, sizeof wide, "friends list");
}
void Fill(const FriendRecord& record, _QPL_FriendA& out) { FillPlainFriend(record, out); }
void Fill(const FriendRecord& record, _QPL_FriendW& out) { FillPlainFriend(record, out); }

void Fill(const ChatRoomRecord& record, _QPL_ChatRoomExA& out)
{
    // Unlike the friend versions, the room versions set the outer Size themselves, so
    // FillPlainRoom does not need to.
    out.Size = sizeof out;
    record.ToEx(&out);
}
void Fill(const ChatRoomRecord& record, _QPL_ChatRoomExW& out)
{
    out.Size = sizeof out;
    record.ToEx(&out);
}
// Same detour as for friends, but driven by descriptors: desc must be the one for Plain, because
// out is passed on as a bare pointer with nothing to check the match.
template <class Plain>
void FillPlainRoom(const ChatRoomRecord& record, Plain& out, const StructDesc& desc)
{
    _QPL_ChatRoomExW wide{};
    Fill(record, wide);
    OutputFromExW(kChatRoomExW, &wide, desc, &out);
    ReleaseContents(kChatRoomExW, &wide, sizeof wide, "chat room");
}
void Fill(const ChatRoomRecord& record, _QPL_ChatRoomA& out) { FillPlainRoom(record, out, kChatRoomA); }
void Fill(const ChatRoomRecord& record, _QPL_ChatRoomW& out) { FillPlainRoom(record, out, kChatRoomW); }

void Fill(const MessageDataRecord& record, _QPL_MessageDataExW& out)
{
    out.Size = sizeof out;
    record.ToEx(&out);
}
void Fill(const MessageDataRecord& record, _QPL_MessageDataW& out)
{
    // Messages take the same route through the wide extended form, and its contents are released
    // once the plain structure is written.
    _QPL_MessageDataExW wide{};
    Fill(record, wide);
    OutputFromExW(kMessageDataExW, &wide, kMessageDataW, &out);
    ReleaseContents(kMessageDataExW, &wide, sizeof wide, "message data");
}

// Sets no Size; the Fill overloads do that for the types that need it. Null when the allocation
// fails.
template <class T>
T* NewStructure()
{
    return static_cast<T*>(BlockRegistry::Allocate(sizeof(T)));
}

// ---------------------------------------------------------------- lists

template <class T>
int32_t FriendsList(T** array, uint32_t* count, int32_t friendState, const StructDesc& desc)
{
    // Even a call with bad arguments resets the remembered count, so the chat-room exports then
    // return an empty list without asking the service.
    if (!array || !count) {
        g_lastFriendsCount = 0;
        return 0;
    }
    QPL_CLIENT* client = GetQPLClient();
    // The outputs are cleared on this path, so the caller sees an empty list next to the 0 result.
    if (!client || client->GetFriendsList(friendState) != 0) {
        *array = nullptr;
        *count = 0;
        g_lastFriendsCount = 0;
        return 0;
    }
    const std::vector<FriendRecord>& friends = client->FriendsList();
    void* list = nullptr;
    // The block is made from desc and then cast to T without a check, so each export has to pass
    // the descriptor that belongs to its array type.
    const bool made = BeginListResult(desc, friends.size(), &list, count);
    // Remembered before the failure return, so that a failed allocation also counts as no friends.
    // With 5 friends handed out the value is 5 and the chat-room exports will ask the service.
    g_lastFriendsCount = made ? *count : 0;
    if (!made)
        return 0;
    *array = static_cast<T*>(list);
    // Runs to the count reported through the caller's pointer, which is the number of structures
    // in the block.
    for (uint32_t i = 0; i < *count; ++i)
        Fill(friends[i], (*array)[i]);
    return 1;
}

// Depends on an earlier friends-list export: until one has handed out at least one friend, this
// returns an empty list. Any of the four friends-list forms will do, as they share the one
// counter.
template <class T>
int32_t ChatRoomsList(T** array, uint32_t* count, const StructDesc& desc)
{
    if (!array || !count)
        return 0;
    *count = 0;
    // Comes before the client lookup, so this case reports success with a null array even when
    // there is no client.
    if (g_lastFriendsCount < 1) {
        *array = nullptr;
        return 1;
    }
    QPL_CLIENT* client = GetQPLClient();
    if (!client || client->GetChatRoomList() != 0)
        return 0;
    const std::vector<ChatRoomRecord>& rooms = client->ChatRoomList();
    void* list = nullptr;
    // Set up like the friends list: desc has to match T, and count is filled in here for the loop
    // below.
    if (!BeginListResult(desc, rooms.size(), &list, count))
        return 0;
    *array = static_cast<T*>(list);
    for (uint32_t i = 0; i < *count; ++i)
        Fill(rooms[i], (*array)[i]);
    return 1;
}

// ---------------------------------------------------------------- messages

// A room given back with its messages, when the exchange succeeded; outputs untouched otherwise.
template <class Room, class Data>
int32_t PostToRoom(const char16_t* chatRoomID, const char16_t* text, Room** roomOut, Data** dataOut)
{
    // The text is not checked here and goes to the client as it came; the room and both outputs
    // are required.
    if (!chatRoomID || !roomOut || !dataOut)
        return 0;
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    MessageDataRecord message;
    ChatRoomRecord room;
    if (client->PostChatMessageToChatRoom(message, chatRoomID, text, room) != 0)
        return 0;
    // Allocated after the exchange, so a failed post has no structures to give back.
    Room* r = NewStructure<Room>();
    Data* d = NewStructure<Data>();
    // One of the two may have been obtained, so both are passed to Release, the missing one as
    // null; otherwise the other block would leak.
    if (!r || !d) {
        BlockRegistry::Release(r, "QPLPostChatMessageToChatRoom");
        BlockRegistry::Release(d, "QPLPostChatMessageToChatRoom");
        return 0;
    }
    *roomOut = r;
    *dataOut = d;
    // Filling cannot report a failure, so from here on the result is 1 and the caller owns both
    // structures.
    Fill(room, *r);
    Fill(message, *d);
    return 1;
}

// Both structures are handed out before the exchange and filled whatever its result: empty
// records after a failure, released as usual.
template <class Room, class Data>
int32_t PostToAccount(const char16_t* recipient, const char16_t* text, Room** roomOut, Data** dataOut)
{
    if (!recipient || !roomOut || !dataOut)
        return 0;
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    MessageDataRecord message;
    ChatRoomRecord room;
    // Allocated before the exchange, the reverse of PostToRoom: when memory runs out, nothing has
    // been posted yet.
    Room* r = NewStructure<Room>();
    Data* d = NewStructure<Data>();
    if (!r || !d) {
        BlockRegistry::Release(r, "QPLPostChatMessageToAccount");
        BlockRegistry::Release(d, "QPLPostChatMessageToAccount");
        return 0;
    }
    *roomOut = r;
    *dataOut = d;
    // The result is kept rather than tested at once, because both structures already belong to the
    // caller and have to be filled either way.
    const int result = client->PostChatMessageToAccount(message, recipient, text, room);
    Fill(room, *r);
    Fill(message, *d);
    return result == 0 ? 1 : 0;
}

// Works like PostToAccount with a single structure: once it is allocated the caller receives it
// whatever the exchange returns, and must release it even after a 0. Before that point the output
// is untouched.
template <class Data>
int32_t ChatMessages(const char16_t* chatRoomID, Data** dataOut, int32_t* frequency)
{
    if (!chatRoomID || !dataOut || !frequency)
        return 0;
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    Data* d = NewStructure<Data>();
    if (!d)
        return 0;
    *dataOut = d;
    MessageDataRecord message;
    // The client gets the caller's frequency pointer directly, which is why null was refused
    // above.
    const int result = client->GetChatMessageData(chatRoomID, message, frequency);
    Fill(message, *d);
    return result == 0 ? 1 : 0;
}

// ---------------------------------------------------------------- online status

int32_t UpdateStatus(const std::u16string& message, int32_t onlineStatusID, int32_t titleID, int64_t appHashID)
{
    QPL_CLIENT* client = GetQPLClient();
    // The client's 0 for success becomes 1. The message reference outlives the call, so the c_str
    // pointer stays valid while the client uses it.
    return client && client->UpdateOnlineStatus(message.c_str(), onlineStatusID, titleID, appHashID) == 0 ? 1 : 0;
}

// The caller's structure receives the status and a new copy of the message. A message the
// library handed out earlier and that is still live is given back first, so that a reused
// structure does not leak it; any other pointer is the caller's and left alone.
template <class S>
int32_t StatusMessage(S* status, const char* what)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !status)
        return 0;
    // Has to come before the structure is reset, which would lose the old pointer. The registry is
    // asked first because a caller may pass a pointer of its own here.
    if (status->StatusMessage && BlockRegistry::Query(status->StatusMessage) == BlockRegistry::State::Live)
        BlockRegistry::Release(status->StatusMessage, what);
    *status = S{};
    // The extended structures have a Size member and the plain ones do not; the test is made at
    // compile time, so one template serves both.
    if constexpr (requires { status->Size; })
        status->Size = sizeof(S);
    status->OnlineStatus = client->GetOnlineStatus();
    using Char = std::remove_pointer_t<decltype(status->StatusMessage)>;
    // One-byte characters select the narrow copy, wider ones the wide copy. The branch not taken
    // is discarded at compile time, as its pointer type would not fit the field.
    if constexpr (sizeof(Char) == 1)
        status->StatusMessage = NewTextA(client->GetOnlineStatusMessage());
    else
        status->StatusMessage = NewTextW(client->GetOnlineStatusMessage());
    // A null here means the copy could not be made; the online status has been filled in by then
    // all the same.
    return status->StatusMessage ? 1 : 0;
}

// Shared frame for exports that only need the client: call receives it by reference, must return 0
// for success, and is not run when there is no client.
template <class Call>
int32_t WithClient(Call call)
{
    QPL_CLIENT* client = GetQPLClient();
    return client && call(*client) == 0 ? 1 : 0;
}

} // namespace

// ---------------------------------------------------------------- friends

QPL_API int32_t QPLGetFriendsListA(_QPL_FriendA** array, uint32_t* count, int32_t friendState)
{
    // The array type selects the template instance and the descriptor has to agree with it; the
    // same pairing holds for the three forms below.
    return FriendsList(array, count, friendState, kFriendA);
}
QPL_API int32_t QPLGetFriendsListW(_QPL_FriendW** array, uint32_t* count, int32_t friendState)
{
    return FriendsList(array, count, friendState, kFriendW);
}
QPL_API int32_t QPLGetFriendsListExA(_QPL_FriendExA** array, uint32_t* count, int32_t friendState)
{
    return FriendsList(array, count, friendState, kFriendExA);
}
QPL_API int32_t QPLGetFriendsListExW(_QPL_FriendExW** array, uint32_t* count, int32_t friendState)
{
    return FriendsList(array, count, friendState, kFriendExW);
}
QPL_API int32_t QPLGetUpdateFriendsListFrequency(void)
{
    QPL_CLIENT* client = GetQPLClient();
    // A 0 is also the answer when there is no client, so it does not tell the two cases apart.
    return client ? client->GetUpdateFriendsListFrequency() : 0;
}
QPL_API int32_t QPLAddFriendRequestByAccountNameW(const char16_t* accountName, const char16_t* message)
{
    // AddFriend and RemoveFriend take both a name and an id. The exports by name pass id 0, those
    // by id pass a null name, so one of the two is always left blank.
    return WithClient([&](QPL_CLIENT& c) { return c.AddFriend(accountName, 0, message); });
}
QPL_API int32_t QPLAddFriendRequestByAccountIDW(int32_t accountID, const char16_t* message)
{
    return WithClient([&](QPL_CLIENT& c) { return c.AddFriend(nullptr, accountID, message); });
}
QPL_API int32_t QPLRemoveFriendByAccountNameW(const char16_t* accountName)
{
    return WithClient([&](QPL_CLIENT& c) { return c.RemoveFriend(accountName, 0); });
}
QPL_API int32_t QPLRemoveFriendByAccountID(int32_t accountID)
{
    return WithClient([&](QPL_CLIENT& c) { return c.RemoveFriend(nullptr, accountID); });
}
QPL_API int32_t QPLApproveFriendRequest(int32_t accountID)
{
    return WithClient([&](QPL_CLIENT& c) { return c.ApproveFriend(accountID); });
}
QPL_API int32_t QPLRejectFriendRequest(int32_t accountID)
{
    return WithClient([&](QPL_CLIENT& c) { return c.RejectFriend(accountID); });
}

// ---------------------------------------------------------------- chat rooms and messages

QPL_API int32_t QPLGetChatRoomsListA(_QPL_ChatRoomA** array, uint32_t* count)
{
    // The friends list should be fetched first, since ChatRoomsList answers from the remembered
    // friend count when that is 0.
    return ChatRoomsList(array, count, kChatRoomA);
}
QPL_API int32_t QPLGetChatRoomsListW(_QPL_ChatRoomW** array, uint32_t* count)
{
    return ChatRoomsList(array, count, kChatRoomW);
}
QPL_API int32_t QPLGetChatRoomsListExA(_QPL_ChatRoomExA** array, uint32_t* count)
{
    return ChatRoomsList(array, count, kChatRoomExA);
}
QPL_API int32_t QPLGetChatRoomsListExW(_QPL_ChatRoomExW** array, uint32_t* count)
{
    return ChatRoomsList(array, count, kChatRoomExW);
}
QPL_API int32_t QPLGetUpdateChatRoomsListFrequency(void)
{
    QPL_CLIENT* client = GetQPLClient();
    return client ? client->GetUpdateChatRoomsListFrequency() : 0;
}
QPL_API int32_t QPLPostChatMessageToChatRoomW(const char16_t* chatRoomID, const char16_t* messageText,
                                              _QPL_ChatRoomW** room, _QPL_MessageDataW** data)
{
    // The plain or extended form follows from the two output types, which choose the Fill
    // overloads inside the template.
    return PostToRoom(chatRoomID, messageText, room, data);
}
QPL_API int32_t QPLPostChatMessageToChatRoomExW(const char16_t* chatRoomID, const char16_t* messageText,
                                                _QPL_ChatRoomExW** room, _QPL_MessageDataExW** data)
{
    return PostToRoom(chatRoomID, messageText, room, data);
}
QPL_API int32_t QPLPostChatMessageToAccountW(const char16_t* recipient, const char16_t* messageText,
                                             _QPL_ChatRoomW** room, _QPL_MessageDataW** data)
{
    return PostToAccount(recipient, messageText, room, data);
}
QPL_API int32_t QPLPostChatMessageToAccountExW(const char16_t* recipient, const char16_t* messageText,
                                               _QPL_ChatRoomExW** room, _QPL_MessageDataExW** data)
{
    return PostToAccount(recipient, messageText, room, data);
}
QPL_API int32_t QPLGetChatMessageDataW(const char16_t* chatRoomID, _QPL_MessageDataW** data, int32_t* frequency)
{
    return ChatMessages(chatRoomID, data, frequency);
}
QPL_API int32_t QPLGetChatMessageDataExW(const char16_t* chatRoomID, _QPL_MessageDataExW** data, int32_t* frequency)
{
    return ChatMessages(chatRoomID, data, frequency);
}

// ---------------------------------------------------------------- online status

QPL_API int32_t QPLUpdateOnlineStatus(int32_t onlineStatusID, int32_t titleID)
{
    // The title and the app hash are alternatives: exports that take a title pass 0 for the hash,
    // and those that take a hash pass 0 for the title. The forms without a message send an empty
    // one.
    return UpdateStatus(u"", onlineStatusID, titleID, 0);
}
QPL_API int32_t QPLUpdateOnlineStatusByAppHashID(int32_t onlineStatusID, int64_t appHashID)
{
    return UpdateStatus(u"", onlineStatusID, 0, appHashID);
}
QPL_API int32_t QPLUpdateOnlineStatusMessageA(int32_t onlineStatusID, int32_t titleID, const char* statusMessage)
{
    // Narrow and wide messages both become a UTF-16 string here, so UpdateStatus needs one
    // version.
    return UpdateStatus(TextArg(statusMessage), onlineStatusID, titleID, 0);
}
QPL_API int32_t QPLUpdateOnlineStatusMessageW(int32_t onlineStatusID, int32_t titleID, const char16_t* statusMessage)
{
    return UpdateStatus(TextArg(statusMessage), onlineStatusID, titleID, 0);
}
QPL_API int32_t QPLUpdateOnlineStatusMessageByAppHashIDA(int32_t onlineStatusID, int64_t appHashID,
                                                         const char* statusMessage)
{
    return UpdateStatus(TextArg(statusMessage), onlineStatusID, 0, appHashID);
}
QPL_API int32_t QPLUpdateOnlineStatusMessageByAppHashIDW(int32_t onlineStatusID, int64_t appHashID,
                                                         const char16_t* statusMessage)
{
    return UpdateStatus(TextArg(statusMessage), onlineStatusID, 0, appHashID);
}
QPL_API int32_t QPLGetUserOnlineStatus(void)
{
    QPL_CLIENT* client = GetQPLClient();
    return client ? client->GetOnlineStatus() : 0;
}
QPL_API int32_t QPLGetOnlineStatusMessageA(_QPL_OnlineStatusA* status)
{
    // The structure must be initialized before the call, since its StatusMessage pointer is
    // examined. The name is passed along for the release of an old message.
    return StatusMessage(status, "QPLGetOnlineStatusMessageA");
}
QPL_API int32_t QPLGetOnlineStatusMessageW(_QPL_OnlineStatusW* status)
{
    return StatusMessage(status, "QPLGetOnlineStatusMessageW");
}
QPL_API int32_t QPLGetOnlineStatusMessageExA(_QPL_OnlineStatusExA* status)
{
    return StatusMessage(status, "QPLGetOnlineStatusMessageExA");
}
QPL_API int32_t QPLGetOnlineStatusMessageExW(_QPL_OnlineStatusExW* status)
{
    return StatusMessage(status, "QPLGetOnlineStatusMessageExW");
}
