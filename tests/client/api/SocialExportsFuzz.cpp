// Fuzz target: documents of any shape; every element is read as an account, a friend, a chat
// room, chat messages and an item of additional content, and each record goes into the plain
// and extended forms the exports hand out and back through the release exports; nothing may be
// left live afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/core/AccountDataRecord.h"
#include "client/core/AdditionalContentRecord.h"
#include "client/core/BlockRegistry.h"
#include "client/core/ChatRoomRecord.h"
#include "client/core/ExportConventions.h"
#include "client/core/FriendRecord.h"
#include "client/core/MessageDataRecord.h"
#include "client/api/Norvask.h"
#include "client/api/PlainTitles.h"
#include "client/core/ReplyElement.h"
#include "client/core/StructRelease.h"
#include "engine/foundation/IXMLPropertyBucket.h"
#include "platform/pugxml/XmlParser.h"

namespace {

// Parses the input as XML, walks its elements depth first and pushes each one through five record
// types regardless of its name. Each record fills a wide extended structure on the stack, which is
// converted to plain blocks that go back through the release exports. The wide contents are
// released last, because the conversions read from them. The entry point compares the registry's
// live block count before and after, so a missed release ends the run.
constexpr size_t kMaxElements = 64;

// Takes the block from the registry because the release exports give it back there and the live
// count sees it. No constructor runs, and the callers check for null.
template <class T>
T* New()
{
    return static_cast<T*>(BlockRegistry::Allocate(sizeof(T)));
}

void ReadElement(pug::xml_node element)
{
    IXMLPropertyBucket bucket;
    reply::FillBucket(element, bucket);

    AccountDataRecord account;
    account.Read(bucket, element);
    _QPL_AccountDataExW wideAccount{};
    wideAccount.Size = sizeof wideAccount;
    // The nested title carries a size of its own, set before the record fills the structure.
    wideAccount.CurrentTitle.Size = sizeof wideAccount.CurrentTitle;
    account.ToEx(&wideAccount);
    if (auto* a = New<_QPL_AccountDataA>()) {
        PlainFromExW(wideAccount, *a);
        QPLFreeAccountDataA(a);
    }
    if (auto* w = New<_QPL_AccountDataW>()) {
        PlainFromExW(wideAccount, *w);
        QPLFreeAccountDataW(w);
    }
    // The structure itself is on the stack, so only what it points to is released here.
    ReleaseContents(kAccountDataExW, &wideAccount, sizeof wideAccount, "fuzz");

    FriendRecord buddy;
    buddy.Read(bucket, element);
    _QPL_FriendExW wideFriend{};
    wideFriend.Size = sizeof wideFriend;
    wideFriend.CurrentTitle.Size = sizeof wideFriend.CurrentTitle;
    buddy.ToEx(&wideFriend);
    // Both entries are filled from one source and released together, so each needs its own copies
    // of the texts; shared pointers would be released twice.
    if (auto* list = static_cast<_QPL_FriendA*>(AllocateArray(2, sizeof(_QPL_FriendA)))) {
        PlainFromExW(wideFriend, list[0]);
        PlainFromExW(wideFriend, list[1]);
        QPLFreeFriendsListA(list, 2);
    }
    ReleaseContents(kFriendExW, &wideFriend, sizeof wideFriend, "fuzz");

    ChatRoomRecord room;
    room.Read(bucket);
    _QPL_ChatRoomExW wideRoom{};
    wideRoom.Size = sizeof wideRoom;
    room.ToEx(&wideRoom);
    if (auto* r = New<_QPL_ChatRoomA>()) {
        // Here the conversion is driven by a layout description for each side instead of a typed
        // overload.
        OutputFromExW(kChatRoomExW, &wideRoom, kChatRoomA, r);
        QPLFreeChatRoomA(r);
    }
    ReleaseContents(kChatRoomExW, &wideRoom, sizeof wideRoom, "fuzz");

    MessageDataRecord messages;
    messages.Read(bucket, element);
    _QPL_MessageDataExW wideMessages{};
    wideMessages.Size = sizeof wideMessages;
    messages.ToEx(&wideMessages);
    if (auto* d = New<_QPL_MessageDataW>()) {
        OutputFromExW(kMessageDataExW, &wideMessages, kMessageDataW, d);
        QPLFreeMessageDataW(d);
    }
    ReleaseContents(kMessageDataExW, &wideMessages, sizeof wideMessages, "fuzz");

    AdditionalContentRecord content;
    content.Read(element, bucket, 12);
    _QPL_AdditionalContentExW wideContent{};
    wideContent.Size = sizeof wideContent;
    content.ToEx(&wideContent);
    if (auto* c = New<_QPL_AdditionalContentA>()) {
        OutputFromExW(kAdditionalContentExW, &wideContent, kAdditionalContentA, c);
        QPLFreeAdditionalContentA(c, 1);
    }
    ReleaseContents(kAdditionalContentExW, &wideContent, sizeof wideContent, "fuzz");
}

// The budget is passed by reference, so it counts elements over the whole document and not per
// level. It also bounds the recursion: a chain of 100 nested elements stops after 64.
void Walk(pug::xml_node node, size_t& budget)
{
    for (pug::xml_node n = node.first_child(); n && budget; n = n.next_sibling()) {
        if (!n.is_element())
            continue;
        --budget;
        ReadElement(n);
        Walk(n, budget);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Taken before parsing and compared as a difference, so blocks already live before this input
    // do not count against it.
    const size_t live = BlockRegistry::LiveCount();
    pug::xml_parser parser;
    // Input that does not parse skips the walk but still reaches the count check.
    if (parser.parse(std::string_view(reinterpret_cast<const char*>(data), size))) {
        size_t budget = kMaxElements;
        Walk(parser.document(), budget);
    }
    if (BlockRegistry::LiveCount() != live)
        std::abort();   // a block handed out and never given back
    return 0;
}
