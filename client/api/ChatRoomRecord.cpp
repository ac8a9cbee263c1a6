// Reading and converting chat rooms.
#include "client/api/ChatRoomRecord.h"

#include "client/api/ReplyElement.h"
#include "engine/foundation/IXMLPropertyBucket.h"

namespace {

// Fills a ChatRoomRecord from a property bucket, key by key, and writes the record into the A or W
// form of the room structure. Both ToEx overloads run the same template body, so the two forms get
// the same fields in the same order. A null structure is left alone without an error.
template <class Ex>
void ChatRoomToEx(const ChatRoomRecord& r, Ex* out)
{
    if (!out)
        return;
    reply::StoreText(out->ChatRoomID, r.ChatRoomID);
    reply::StoreText(out->LastPostDate, r.LastPostDate);
    reply::StoreText(out->Title, r.Title);
    out->OwnerID = r.OwnerID;
    reply::StoreText(out->LastAccountName, r.LastAccountName);
    out->LastAccountID = r.LastAccountID;
    out->NewMessagesAvailable = static_cast<uint32_t>(r.NewMessagesAvailable);
}

} // namespace

// Assigns all seven fields that ToEx writes, so a record read again passes on no value from an
// earlier bucket.
void ChatRoomRecord::Read(const IXMLPropertyBucket& bucket)
{
    ChatRoomID = reply::Text(bucket, u"ChatRoomID");
    LastPostDate = reply::Text(bucket, u"LastPostDate");
    OwnerID = reply::Int(bucket, u"OwnerID");
    Title = reply::Text(bucket, u"Title");
    LastAccountName = reply::Text(bucket, u"LastAccountName");
    LastAccountID = reply::Int(bucket, u"LastAccountID");
    NewMessagesAvailable = reply::Truth(bucket, u"NewMessagesAvailable");
}

void ChatRoomRecord::ToEx(_QPL_ChatRoomExA* out) const { ChatRoomToEx(*this, out); }
void ChatRoomRecord::ToEx(_QPL_ChatRoomExW* out) const { ChatRoomToEx(*this, out); }
