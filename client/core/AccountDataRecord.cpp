// Reading and converting account profiles.
#include "client/core/AccountDataRecord.h"

#include <type_traits>

#include "client/core/ReplyElement.h"
#include "engine/foundation/IXMLPropertyBucket.h"
#include "platform/pugxml/XmlNode.h"

namespace {

// Building a std::u16string from a null pointer is undefined, so null is turned into an empty text
// here.
std::u16string TextOrEmpty(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

// Each field is written only if it fits the caller's structure, as judged by ExFields, so shorter
// structures are filled as far as they reach.
template <class Ex>
void AccountToEx(const AccountDataRecord& r, Ex* out)
{
    const reply::ExFields<Ex> f(out);
    if (!f)
        return;
    f.Text(out->AccountName, r.AccountName);
    f.Text(out->Email, r.Email);
    f.Text(out->ReservedText1, r.ReservedText1);
    f.Text(out->AvatarImageURL, r.AvatarImageURL);
    f.Text(out->Location, r.Location);
    f.Set(out->AccountID, r.AccountID);
    if (f.Fits(out->CurrentTitle))
        r.CurrentTitle.ToEx(&out->CurrentTitle);
    // Array and count are written together or not at all, since either one alone would be useless
    // to the caller.
    if (f.Fits(out->MyTitleCount) && f.Fits(out->MyTitles)) {
        using Title = std::remove_pointer_t<decltype(out->MyTitles)>;
        out->MyTitles = reply::NewExArray<Title>(r.MyTitles.size(), false);
        // The count follows the allocation: three titles give 3, but a null array gives 0, which
        // also keeps the loop below from touching it.
        out->MyTitleCount = out->MyTitles ? static_cast<uint32_t>(r.MyTitles.size()) : 0;
        for (uint32_t i = 0; i < out->MyTitleCount; ++i)
            r.MyTitles[i].ToEx(&out->MyTitles[i]);
    }
    f.Text(out->ReservedText2, r.ReservedText2);
    f.Text(out->ReservedText3, r.ReservedText3);
}

} // namespace

// Null erases the stored name, unlike the tournament record's helpers, which keep the old text.
void AccountDataRecord::SetAccountName(const char16_t* text) { AccountName = TextOrEmpty(text); }
void AccountDataRecord::SetAvatarImageURL(const char16_t* text) { AvatarImageURL = TextOrEmpty(text); }
void AccountDataRecord::SetLocation(const char16_t* text) { Location = TextOrEmpty(text); }

void AccountDataRecord::Read(const IXMLPropertyBucket& bucket, pug::xml_node element)
{
    AccountID = reply::Int(bucket, u"AccountID");
    AccountName = reply::Text(bucket, u"AccountName");
    AvatarImageURL = reply::Text(bucket, u"AvatarImageURL");
    Location = reply::Text(bucket, u"Location");
    // Without a CurrentTitle element the record's current title is left as it was.
    if (const pug::xml_node current = element ? element.child("CurrentTitle") : pug::xml_node()) {
        TitleDataRecord title;
        title.Read(current);
        SetCurrentTitle(title);
    }
    for (pug::xml_node item : reply::ListItems(element, "MyTitles", "MyTitle")) {
        // A new title for each item, so values from one cannot carry over into the next.
        TitleDataRecord title;
        title.Read(item);
        MyTitles.push_back(std::move(title));
    }
}

// The element goes along with the bucket because the titles are child elements, not properties.
void AccountDataRecord::Read(pug::xml_node element)
{
    IXMLPropertyBucket bucket;
    reply::FillBucket(element, bucket);
    Read(bucket, element);
}

void AccountDataRecord::ToEx(_QPL_AccountDataExA* out) const { AccountToEx(*this, out); }
void AccountDataRecord::ToEx(_QPL_AccountDataExW* out) const { AccountToEx(*this, out); }
