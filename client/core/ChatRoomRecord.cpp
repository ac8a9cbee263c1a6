// Reading and converting chat rooms.
#include "client/core/ChatRoomRecord.h"

#include "client/core/ReplyElement.h"
#include "engine/foundation/IXMLPropertyBucket.h"

namespace {

// Carries a chat room from a reply's property bucket into the record, and from the record into one
// of the two public structures. Both ToEx overloads end in this one template, so a field added to
// the record needs a line here and one in Read.
template <class Ex>
void ChatRoomToEx(const ChatRoomRecord& r, Ex* out)
{
    const reply::ExFields<Ex> f(out);
    // When f tests false, out is left untouched and the caller gets no result value to tell it so.
    if (!f)
        return;
    // Text fields go through f.Text and integers through f.Set; the room's id is a text, unlike
    // the two account ids.
    f.Text(out->ChatRoomID, r.ChatRoomID);
    f.Text(out->LastPostDate, r.LastPostDate);
    f.Text(out->Title, r.Title);
    f.Set(out->OwnerID, r.OwnerID);
    f.Text(out->LastAccountName, r.LastAccountName);
    f.Set(out->LastAccountID, r.LastAccountID);
    f.Set(out->NewMessagesAvailable, r.NewMessagesAvailable);
}

} // namespace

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
