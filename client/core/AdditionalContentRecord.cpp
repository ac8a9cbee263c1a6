// Reading and converting additional content.
#include "client/core/AdditionalContentRecord.h"

#include "client/core/ReplyElement.h"
#include "engine/foundation/IXMLPropertyBucket.h"
#include "platform/pugxml/XmlNode.h"

namespace {

// Shared by both ToEx overloads; Ex is deduced from out. The two reserved texts are exported like
// the others, although Read does not fill them.
template <class Ex>
void ContentToEx(const AdditionalContentRecord& r, Ex* out)
{
    const reply::ExFields<Ex> f(out);
    if (!f)
        return;
    f.Text(out->Name, r.Name);
    f.Text(out->Description, r.Description);
    f.Set(out->ContentID, r.ContentID);
    f.Set(out->ContentTypeID, r.ContentTypeID);
    f.Set(out->Authorized, r.Authorized);
    f.Set(out->AvailabilityType, r.AvailabilityType);
    f.Text(out->ReservedText1, r.ReservedText1);
    f.Text(out->ReservedText2, r.ReservedText2);
    f.Set(out->ID, r.ID);
    f.Set(out->TitleID, r.TitleID);
}

// Stores the value when the name is present and its number is not 0.
void TakeNonZero(const IXMLPropertyBucket& bucket, const char16_t* name, int32_t& field)
{
    if (!reply::Has(bucket, name))
        return;
    // A present "0" does not clear the field: with 7 stored, it stays 7.
    const int32_t value = reply::Int(bucket, name);
    if (value != 0)
        field = value;
}

// Absent and empty texts are treated alike, so a later element cannot blank a text that was read
// earlier.
void TakeNonEmpty(const IXMLPropertyBucket& bucket, const char16_t* name, std::u16string& field)
{
    std::u16string value = reply::Text(bucket, name);
    if (!value.empty())
        field = std::move(value);
}

} // namespace

// Works as a merge: reading a second element into the same record overwrites only what that
// element supplies. An empty node changes nothing, whatever the bucket holds.
void AdditionalContentRecord::Read(pug::xml_node element, const IXMLPropertyBucket& bucket, int32_t defaultTitleID)
{
    if (!element)
        return;
    TakeNonZero(bucket, u"ID", ID);
    // The default stands in only when TitleID is absent. If the result is still 0, for instance
    // because defaultTitleID is 0, the earlier TitleID remains.
    const int32_t title = reply::Int(bucket, u"TitleID", defaultTitleID);
    if (title != 0)
        TitleID = title;
    // Tested for presence and not for a nonzero value, because a 0 here must be able to withdraw
    // an earlier 1.
    if (reply::Has(bucket, u"Authorized"))
        Authorized = reply::Truth(bucket, u"Authorized");
    TakeNonZero(bucket, u"ContentTypeID", ContentTypeID);
    TakeNonZero(bucket, u"ContentID", ContentID);
    TakeNonEmpty(bucket, u"Name", Name);
    TakeNonEmpty(bucket, u"Description", Description);
    TakeNonZero(bucket, u"AvailabilityType", AvailabilityType);
}

void AdditionalContentRecord::Read(pug::xml_node element, int32_t defaultTitleID)
{
    IXMLPropertyBucket bucket;
    reply::FillBucket(element, bucket);
    Read(element, bucket, defaultTitleID);
}

void AdditionalContentRecord::ToEx(_QPL_AdditionalContentExA* out) const { ContentToEx(*this, out); }
void AdditionalContentRecord::ToEx(_QPL_AdditionalContentExW* out) const { ContentToEx(*this, out); }
