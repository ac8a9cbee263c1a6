// Readers of the account, friends and chat replies.
#include "client/core/SocialReplies.h"

#include <cstdlib>
#include <cstring>

#include "client/core/ReplyElement.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/RecordXml.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/XmlNodeText.h"

namespace {

// Collects at most kMaxSocialListEntries nodes; FindElements reports through cut that there were
// more, and the list is still used. The nodes belong to the caller's document, so the readers copy
// from them at once.
std::vector<pug::xml_node> Items(pug::xml_node node, const char* name)
{
    bool cut = false;
    std::vector<pug::xml_node> items = records::FindElements(node, name, kMaxSocialListEntries, &cut);
    if (cut)
        TimeStampedDebugMessage("Reply: more than %zu %s elements, the rest ignored", kMaxSocialListEntries, name);
    return items;
}

// The lookup's result is ignored on purpose: value starts at 0, so an absent number and a plain 0
// look the same to the caller.
int32_t IntBelow(pug::xml_node node, const char16_t* name)
{
    int32_t value = 0;
    GetChildElementInt(node, name, value);
    return value;
}

// Reads into a temporary so that an absent or empty element leaves the earlier content of out in
// place.
void TextBelow(pug::xml_node node, const char16_t* name, std::u16string& out)
{
    std::u16string text;
    if (GetChildElementText(node, name, text) && !text.empty())
        out = text;
}

void RealBelow(pug::xml_node node, const char16_t* name, double& out)
{
    std::u16string text;
    if (!GetChildElementText(node, name, text))
        return;
    const std::string narrow = ToUtf8(text.c_str());
    char* end = nullptr;
    const double value = std::strtod(narrow.c_str(), &end);
    // end equal to the start means strtod converted nothing, as for "abc", and value == value is
    // false only for NaN. Text after the number is not looked at: "12.5 N" stores 12.5.
    if (end != narrow.c_str() && value != 0 && value == value)
        out = value;
}

} // namespace

pug::xml_node FindFirstElement(pug::xml_node node, const char* name)
{
    if (node.empty())
        return node;
    if (node.is_element() && std::strcmp(node.name(), name) == 0)
        return node;
    return node.first_element_by_name(name);
}

bool ReadAccountProfileReply(pug::xml_node response, AccountDataRecord& record)
{
    const pug::xml_node account = response.empty() ? response : response.first_element_by_name("Account");
    if (account.empty())
        return false;
    record.Read(account);
    return true;
}

void ReadAdditionalContentReply(pug::xml_node response, int32_t titleID, std::vector<AdditionalContentRecord>& out)
{
    // Without a ContentList, out keeps its old records; with an empty one it is resized to 0.
    // Records already in out are kept by the resize and read over in place.
    const pug::xml_node list = response.empty() ? response : response.first_element_by_name("ContentList");
    if (list.empty())
        return;
    const std::vector<pug::xml_node> items = Items(list, "Content");
    out.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        out[i].Read(items[i], titleID);
}

void ReadFriendsListReply(pug::xml_node response, std::vector<FriendRecord>& out, int32_t& frequency)
{
    // Set before the empty test, so the caller's frequency is assigned even when the list is left
    // alone.
    frequency = IntBelow(response, u"UpdateFriendsListFrequency");
    if (response.empty())
        return;
    const std::vector<pug::xml_node> items = Items(response, "Friend");
    out.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        out[i].Read(items[i]);
}

void ReadChatRoomListReply(pug::xml_node response, std::vector<ChatRoomRecord>& out, int32_t& frequency)
{
    frequency = IntBelow(response, u"UpdateChatListFrequency");
    const pug::xml_node rooms = response.empty() ? response : response.first_element_by_name("ChatRooms");
    if (rooms.empty())
        return;
    const std::vector<pug::xml_node> items = Items(rooms, "ChatRoom");
    out.resize(items.size());
    IXMLPropertyBucket bucket;
    for (size_t i = 0; i < items.size(); ++i) {
        // One bucket serves the whole loop. Without the clearing, a property absent from this room
        // could be taken over from the room before it.
        bucket.Clear();
        reply::FillBucket(items[i], bucket);
        out[i].Read(bucket);
    }
}

// The two parts are looked up separately, so a reply with only one of them updates that record and
// leaves the other as it was.
void ReadPostChatMessageReply(pug::xml_node response, ChatRoomRecord& room, MessageDataRecord& message)
{
    if (response.empty())
        return;
    if (const pug::xml_node element = response.first_element_by_name("ChatRoom"); !element.empty()) {
        IXMLPropertyBucket bucket;
        reply::FillBucket(element, bucket);
        room.Read(bucket);
    }
    if (const pug::xml_node element = response.first_element_by_name("MessageData"); !element.empty())
        message.Read(element);
}

void ReadChatMessageDataReply(pug::xml_node response, MessageDataRecord& message, int32_t& frequency)
{
    frequency = IntBelow(response, u"UpdateChatMessageDataFrequency");
    if (response.empty())
        return;
    if (const pug::xml_node element = response.first_element_by_name("MessageData"); !element.empty())
        message.Read(element);
}

// Fills only what the reply supplies; the other fields keep the values the caller passed in.
// Without an IPData element nothing is touched.
void ReadIPLocationReply(pug::xml_node response, IPLocationRecord& out)
{
    const pug::xml_node data = response.empty() ? response : response.first_element_by_name("IPData");
    if (data.empty())
        return;
    TextBelow(data, u"City", out.City);
    TextBelow(data, u"CountryLong", out.CountryLong);
    TextBelow(data, u"CountryShort", out.CountryShort);
    TextBelow(data, u"IPAddress", out.IPAddress);
    TextBelow(data, u"ISP", out.ISP);
    TextBelow(data, u"Region", out.Region);
    RealBelow(data, u"Latitude", out.Latitude);
    RealBelow(data, u"Longitude", out.Longitude);
}
