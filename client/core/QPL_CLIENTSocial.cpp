// The account, friends and chat operations of the client: one shared sequence, each operation's
// own elements and reading.
#include "client/core/QPL_CLIENT.h"

#include "client/core/ClientErrors.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceEndpoints.h"
#include "client/core/ServiceReplies.h"
#include "client/core/SocialReplies.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

namespace {

// Returned for two cases: the reply does not parse as XML, or it parses but carries no
// ResponseCode.
constexpr int kNoResponseCode = 15;
// Returned when the server reported success but the element named after the response is absent
// from the reply.
constexpr int kNoResponseElement = 6;
// GetChatMessageData returns this for a null frequency pointer, before a request is built or sent.
constexpr int kMissingArgument = 92;

// Selects the address in SocialExchange, and for kIP also a looser rule: a missing response
// element is not an error there.
enum class Endpoint { kMain, kFriends, kIP };

} // namespace

// One row per operation. SocialExchange reads the flags to decide what to do around the request,
// so the operations differ in their elements and their row, not in their control flow.
struct QPL_CLIENT::SocialOperation {
    const char16_t* name;       // the request's root is "QPL" + name + "Request"
    // Not unique: RemoveFriend, ApproveFriend, RejectFriend and PostChatMessage all use 44, so it
    // cannot serve as a key to an operation. It is handed to sendRequest as it stands.
    uint32_t id;
    Endpoint endpoint;
    bool logMessage;            // a server error's ResponseMessage goes to the debug log
    // When false, SocialExchange returns 0 as soon as the response code is accepted and the
    // caller's node stays empty.
    bool reads;                 // the response element must be there
    // The token-refresh thread adds up the time since the last restart and renews the token once
    // the interval is reached, so a row with true postpones that renewal.
    bool restartsRefresh;       // a successful exchange restarts the token-refresh interval
};

namespace {

using Op = QPL_CLIENT::SocialOperation;
// name, id, endpoint, log, reads, restarts the refresh interval
const Op kGetAccountProfile{u"GetAccountProfile", 41, Endpoint::kFriends, true, true, true};
const Op kGetAdditionalContent{u"GetAdditionalContent", 56, Endpoint::kMain, true, true, true};
const Op kGetFriendsList{u"GetFriendsList", 42, Endpoint::kFriends, true, true, true};
const Op kAddFriend{u"AddFriend", 43, Endpoint::kFriends, true, false, true};
const Op kRemoveFriend{u"RemoveFriend", 44, Endpoint::kFriends, true, false, true};
const Op kApproveFriend{u"ApproveFriend", 44, Endpoint::kFriends, true, false, true};
const Op kRejectFriend{u"RejectFriend", 44, Endpoint::kFriends, true, false, true};
const Op kGetChatRoomList{u"GetChatRoomList", 45, Endpoint::kFriends, true, true, true};
const Op kPostChatMessage{u"PostChatMessage", 44, Endpoint::kFriends, false, true, true};
// The interval is left running here, so frequent fetching of messages does not by itself put off
// the token refresh.
const Op kGetChatMessageData{u"GetChatMessageData", 47, Endpoint::kFriends, false, true, false};
const Op kUpdateOnlineStatus{u"UpdateOnlineStatus", 52, Endpoint::kFriends, true, false, true};
const Op kGetIPLocation{u"GetIPLocation", 50, Endpoint::kIP, true, true, false};

using SF = QPL_CLIENT::SessionField;

} // namespace

// Serializes, sends, parses and checks in that order, and stops at the first step that fails. The
// result is 0, a sendRequest error unchanged, a mapped server code, or one of the client's own
// numbers. On success response is a handle into the tree held by parser, so the caller must keep
// parser alive until it has finished reading the node.
int QPL_CLIENT::SocialExchange(const SocialOperation& op, RequestDocument& doc, pug::xml_parser& parser,
                               pug::xml_node& response)
{
    // Emptied first, so that an early return cannot leave the caller with a node from an earlier
    // exchange.
    response = pug::xml_node();
    std::u16string url;
    switch (op.endpoint) {
    // StartUp has already appended the application id to ServiceURL as a query when both settings
    // were present, so nothing is added here.
    case Endpoint::kMain: url = m_appData.ServiceURL; break;
    case Endpoint::kFriends: url = FriendsServiceURL(m_appData.TestServer != 0, m_appData.Demo != 0); break;
    // The IP service has no test form: a client in test mode asks the production one.
    case Endpoint::kIP: url = IPServiceURL(false, m_appData.Demo != 0); break;
    }
    std::u16string request, reply;
    // A document that cannot be serialized ends the exchange with -1 before anything is sent.
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    const int sent = sendRequest(request, reply, doc.ResponseName(), op.id, url);
    if (sent != 0) {
        DebugMessage("%s returned error %lu\n", ToUtf8(doc.RequestName().c_str()).c_str(),
                     static_cast<unsigned long>(sent));
        return sent;
    }
    // This depends on the sending alone and comes before the reply is looked at: a reply that does
    // not parse, or one with a server error, restarts the interval too.
    if (op.restartsRefresh)
        ResetTimeSinceLastExchange();
    const bool parsed = ParseReplyDocument(reply, parser);
    // The dump stands before the check of parsed, so that a malformed reply also reaches DumpXml,
    // where it is most useful.
    DumpXml(doc.ResponseName(), reply);
    if (!parsed)
        return kNoResponseCode;
    const ReplyHeader header = ReadReplyHeader(parser.document());
    // A page without ResponseCode (a proxy's or portal's) is no answer of the service.
    if (!header.hasCode)
        return kNoResponseCode;
    // The server's numbers are translated to client numbers, and callers see the translated one. A
    // mapped value of 0 lets the exchange go on.
    const int mapped = MapServerResponseCode(header.code);
    if (mapped != 0) {
        if (op.logMessage)
            DebugMessage("\n%s\n", ToUtf8(header.message.c_str()).c_str());
        return mapped;
    }
    if (!op.reads)
        return 0;
    response = FindFirstElement(parser.document(), ToUtf8(doc.ResponseName().c_str()).c_str());
    // For the IP service the result is 0 with an empty node, so its caller must cope with success
    // without data. The other endpoints report 6.
    if (response.empty())
        return op.endpoint == Endpoint::kIP ? 0 : kNoResponseElement;
    return 0;
}

namespace {

// The request with the elements every social operation starts with.
void Envelope(QPL_CLIENT& client, RequestDocument& doc, const std::u16string& token)
{
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    // The token is passed in by the caller, which takes one copy at its start and uses it for the
    // whole request.
    client.AddSessionFields(doc, {SF::Demo, SF::InstalledVersion, SF::ID, SF::Token}, token);
}

// Null becomes an empty string, because constructing a std::u16string from a null pointer is
// undefined.
std::u16string Given(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

} // namespace

// An accountID of 0 asks for the user's own account: the AccountID element is left out, and the id
// in the reply is stored as m_userAccountID.
int QPL_CLIENT::GetAccountProfile(int32_t accountID, AccountDataRecord& out)
{
    const std::u16string token = GetToken();
    RequestDocument doc(kGetAccountProfile.name);
    Envelope(*this, doc, token);
    if (accountID != 0)
        doc.Long(u"AccountID", accountID);
    pug::xml_parser parser;
    pug::xml_node response;
    const int result = SocialExchange(kGetAccountProfile, doc, parser, response);
    if (result != 0 || response.empty())
        return result;
    // When the reader rejects the element the result is still 0, but m_ownTitle and
    // m_userAccountID keep their former values.
    if (!ReadAccountProfileReply(response, out))
        return 0;
    // The title data is taken over when the account's current title is this application's own,
    // whichever account was asked for. The test for 0 matters because ClientLogin accepts a
    // TitleID of 0 when an AlternateTitleID is set; without it, a profile with no title (0) would
    // match and overwrite m_ownTitle.
    if (out.CurrentTitle.TitleID != 0 && static_cast<uint32_t>(out.CurrentTitle.TitleID) == m_appData.TitleID) {
        const TitleDataRecord& title = out.CurrentTitle;
        m_ownTitle.TitleName = title.TitleName;
        m_ownTitle.TitleID = title.TitleID;
        m_ownTitle.GameHashID = title.GameHashID;
        m_ownTitle.Experience = title.Experience;
        m_ownTitle.QuickStartType = title.QuickStartType;
        m_ownTitle.TitleTypes = title.TitleTypes;
        m_ownTitle.LaunchCommands = title.LaunchCommands;
        m_ownTitle.GetAvailableGamesFrequency = title.GetAvailableGamesFrequency;
    }
    if (accountID == 0) {
        // The session threads run beside this call, so the id is written under the state lock.
        std::lock_guard<std::mutex> hold(m_stateLock);
        m_userAccountID = out.AccountID;
    }
    return 0;
}

int QPL_CLIENT::GetAdditionalContent(std::vector<AdditionalContentRecord>& out)
{
    // Cleared before the request, so a failed call leaves an empty list and not the previous
    // content.
    out.clear();
    const std::u16string token = GetToken();
    RequestDocument doc(kGetAdditionalContent.name);
    Envelope(*this, doc, token);
    doc.Long(u"PlayerID", GetPlayerID());
    // The setting is unsigned and the element signed: 0xFFFFFFFF is passed as -1.
    doc.Long(u"TitleID", static_cast<int32_t>(m_appData.TitleID));
    pug::xml_parser parser;
    pug::xml_node response;
    const int result = SocialExchange(kGetAdditionalContent, doc, parser, response);
    if (result == 0)
        ReadAdditionalContentReply(response, static_cast<int32_t>(m_appData.TitleID), out);
    return result;
}

// The cast to unsigned lets one comparison catch negative states as well: -1 becomes 4294967295,
// which is above 3, so 2 is sent. States 0 to 3 go through unchanged.
int QPL_CLIENT::GetFriendsList(int32_t friendState)
{
    const std::u16string token = GetToken();
    // The old list is dropped before the exchange. After a failure m_friends is therefore empty,
    // while m_friendsFrequency keeps its last value.
    m_friends.clear();
    RequestDocument doc(kGetFriendsList.name);
    Envelope(*this, doc, token);
    // States above 3 are not the service's: the usual list.
    doc.Long(u"FriendState", static_cast<uint32_t>(friendState) > 3 ? 2 : friendState);
    pug::xml_parser parser;
    pug::xml_node response;
    const int result = SocialExchange(kGetFriendsList, doc, parser, response);
    if (result == 0)
        ReadFriendsListReply(response, m_friends, m_friendsFrequency);
    return result;
}

int QPL_CLIENT::AddFriend(const char16_t* friendAccountName, int32_t friendAccountID, const char16_t* message)
{
    const std::u16string token = GetToken();
    RequestDocument doc(kAddFriend.name);
    Envelope(*this, doc, token);
    doc.Text(u"FriendAccountName", Given(friendAccountName));
    // An id of 0 means not given and is left out; the name element is written even when it is
    // empty.
    if (friendAccountID != 0)
        doc.Long(u"FriendAccountID", friendAccountID);
    doc.Text(u"Message", Given(message));
    pug::xml_parser parser;
    // AddFriend's row has reads set to false, so this node stays empty; it is there to satisfy the
    // shared signature.
    pug::xml_node response;
    return SocialExchange(kAddFriend, doc, parser, response);
}

int QPL_CLIENT::RemoveFriend(const char16_t* friendAccountName, int32_t friendAccountID)
{
    const std::u16string token = GetToken();
    RequestDocument doc(kRemoveFriend.name);
    Envelope(*this, doc, token);
    doc.Text(u"FriendAccountName", Given(friendAccountName));
    if (friendAccountID != 0)
        doc.Long(u"FriendAccountID", friendAccountID);
    pug::xml_parser parser;
    pug::xml_node response;
    return SocialExchange(kRemoveFriend, doc, parser, response);
}

// The friend is named by id alone, and an id of 0 is sent as it is, unlike in AddFriend and
// RemoveFriend.
int QPL_CLIENT::ApproveFriend(int32_t friendAccountID)
{
    const std::u16string token = GetToken();
    RequestDocument doc(kApproveFriend.name);
    Envelope(*this, doc, token);
    doc.Long(u"FriendAccountID", friendAccountID);
    pug::xml_parser parser;
    pug::xml_node response;
    return SocialExchange(kApproveFriend, doc, parser, response);
}

int QPL_CLIENT::RejectFriend(int32_t friendAccountID)
{
    const std::u16string token = GetToken();
    RequestDocument doc(kRejectFriend.name);
    // The one friend operation whose service reads InstalledVersion before Demo.
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    // The different order is why Envelope is not used. A change to the elements in Envelope has to
    // be repeated here by hand.
    AddSessionFields(doc, {SF::InstalledVersion, SF::Demo, SF::ID, SF::Token}, token);
    doc.Long(u"FriendAccountID", friendAccountID);
    pug::xml_parser parser;
    pug::xml_node response;
    return SocialExchange(kRejectFriend, doc, parser, response);
}

int QPL_CLIENT::GetChatRoomList()
{
    const std::u16string token = GetToken();
    // As with the friends list, a failed call leaves no rooms, but the previous
    // m_chatRoomsFrequency.
    m_chatRooms.clear();
    RequestDocument doc(kGetChatRoomList.name);
    Envelope(*this, doc, token);
    pug::xml_parser parser;
    pug::xml_node response;
    const int result = SocialExchange(kGetChatRoomList, doc, parser, response);
    if (result == 0)
        ReadChatRoomListReply(response, m_chatRooms, m_chatRoomsFrequency);
    return result;
}

// Shared by the two public forms, which differ in the element that carries target: ChatRoomID for
// a room, Recipient for an account. On failure room and message are not written here.
int QPL_CLIENT::PostChatMessage(const char16_t* element, MessageDataRecord& message, const std::u16string& target,
                                const char16_t* text, ChatRoomRecord& room)
{
    const std::u16string token = GetToken();
    RequestDocument doc(kPostChatMessage.name);
    Envelope(*this, doc, token);
    doc.Text(element, target);
    // Null or empty text leaves the MessageText element out, but the request is still sent. CDATA
    // lets characters such as < and & stand in the text without escaping.
    if (text && *text)
        doc.Cdata(u"MessageText", text);
    pug::xml_parser parser;
    pug::xml_node response;
    const int result = SocialExchange(kPostChatMessage, doc, parser, response);
    if (result == 0)
        ReadPostChatMessageReply(response, room, message);
    return result;
}

int QPL_CLIENT::PostChatMessageToChatRoom(MessageDataRecord& message, const std::u16string& chatRoomID,
                                          const char16_t* text, ChatRoomRecord& room)
{
    return PostChatMessage(u"ChatRoomID", message, chatRoomID, text, room);
}

int QPL_CLIENT::PostChatMessageToAccount(MessageDataRecord& message, const std::u16string& recipient,
                                         const char16_t* text, ChatRoomRecord& room)
{
    return PostChatMessage(u"Recipient", message, recipient, text, room);
}

int QPL_CLIENT::GetChatMessageData(const std::u16string& chatRoomID, MessageDataRecord& message, int32_t* frequency)
{
    if (!frequency)
        return kMissingArgument;
    const std::u16string token = GetToken();
    RequestDocument doc(kGetChatMessageData.name);
    Envelope(*this, doc, token);
    doc.Text(u"ChatRoomID", chatRoomID);
    pug::xml_parser parser;
    pug::xml_node response;
    const int result = SocialExchange(kGetChatMessageData, doc, parser, response);
    if (result == 0)
        ReadChatMessageDataReply(response, message, *frequency);
    return result;
}

int QPL_CLIENT::UpdateOnlineStatus(const char16_t* statusMessage, int32_t onlineStatusID, int32_t titleID,
                                   int64_t gameHashID)
{
    const std::u16string token = GetToken();
    // Stored before the exchange, so the new text stays even when the update fails.
    // m_onlineStatus, in contrast, changes after success only.
    m_onlineStatusMessage = Given(statusMessage);
    RequestDocument doc(kUpdateOnlineStatus.name);
    Envelope(*this, doc, token);
    // Identifiers that are given are sent, and the application's own title is the fallback. With
    // titleID 7 and gameHashID 9 both elements go out; with 0 and 9 just GameHashID; with 0 and 0
    // TitleID from the settings.
    if (titleID != 0) {
        doc.Long(u"TitleID", titleID);
        if (gameHashID != 0)
            doc.Int64(u"GameHashID", gameHashID);
    } else if (gameHashID != 0) {
        doc.Int64(u"GameHashID", gameHashID);
    } else {
        doc.Long(u"TitleID", static_cast<int32_t>(m_appData.TitleID));
    }
    doc.Long(u"OnlineStatusID", onlineStatusID);
    doc.Text(u"StatusMessage", m_onlineStatusMessage);
    pug::xml_parser parser;
    pug::xml_node response;
    const int result = SocialExchange(kUpdateOnlineStatus, doc, parser, response);
    if (result == 0)
        m_onlineStatus = onlineStatusID;
    return result;
}

// The request carries no version, session fields or token. ClientLogin calls this after a login
// when the NAT facilitator is in use, and keeps the location if the result is 0.
int QPL_CLIENT::GetIPLocation(IPLocationRecord& out)
{
    // Reset first, so that a failure, or a reply without the response element, does not leave an
    // earlier location in out.
    out = IPLocationRecord();
    RequestDocument doc(kGetIPLocation.name);
    pug::xml_parser parser;
    pug::xml_node response;
    const int result = SocialExchange(kGetIPLocation, doc, parser, response);
    if (result == 0)
        ReadIPLocationReply(response, out);
    return result;
}
