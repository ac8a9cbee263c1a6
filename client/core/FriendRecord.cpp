// Reading and converting friends.
#include "client/core/FriendRecord.h"

#include "client/core/ReplyElement.h"
#include "engine/foundation/IXMLPropertyBucket.h"
#include "platform/pugxml/XmlNode.h"

namespace {

// One body serves the ANSI and the wide structure; the overloads of Set and Text that fit each
// field's type are chosen per instantiation.
template <class Ex>
void FriendToEx(const FriendRecord& r, Ex* out)
{
    const reply::ExFields<Ex> f(out);
    if (!f)
        return;
    f.Set(out->AccountID, r.AccountID);
    f.Set(out->OnlineStatus, r.OnlineStatus);
    f.Set(out->FriendState, r.FriendState);
    f.Text(out->AccountName, r.AccountName);
    f.Text(out->AvatarImageURL, r.AvatarImageURL);
    f.Text(out->LastOnlineDate, r.LastOnlineDate);
    // The embedded structure is converted only when the caller's structure reaches that far;
    // otherwise an older, shorter one would be written past its end.
    if (f.Fits(out->CurrentTitle))
        r.CurrentTitle.ToEx(&out->CurrentTitle);
}

} // namespace

// The plain fields come from the bucket, while the nested title needs the element itself. With a
// null element, or one without a CurrentTitle child, CurrentTitle keeps its earlier value.
void FriendRecord::Read(const IXMLPropertyBucket& bucket, pug::xml_node element)
{
    AccountID = reply::Int(bucket, u"AccountID");
    AccountName = reply::Text(bucket, u"AccountName");
    AvatarImageURL = reply::Text(bucket, u"AvatarImageURL");
    OnlineStatus = reply::Int(bucket, u"OnlineStatus");
    LastOnlineDate = reply::Text(bucket, u"LastOnlineDate");
    FriendState = reply::Int(bucket, u"FriendState");
    if (const pug::xml_node current = element ? element.child("CurrentTitle") : pug::xml_node()) {
        // Read into a fresh record so that nothing of a previously stored title survives in the
        // new one.
        TitleDataRecord title;
        title.Read(current);
        CurrentTitle = title;
    }
}

void FriendRecord::Read(pug::xml_node element)
{
    IXMLPropertyBucket bucket;
    reply::FillBucket(element, bucket);
    Read(bucket, element);
}

void FriendRecord::ToEx(_QPL_FriendExA* out) const { FriendToEx(*this, out); }
void FriendRecord::ToEx(_QPL_FriendExW* out) const { FriendToEx(*this, out); }
