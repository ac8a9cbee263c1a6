// Reading, filling and converting achievements.
#include "client/api/AchievementRecord.h"

#include "client/api/ReplyElement.h"
#include "client/core/RecordXml.h"
#include "engine/foundation/IXMLPropertyBucket.h"
#include "platform/pugxml/XmlNode.h"

namespace {

// Null and "" count as the same thing here; the setters that must tell "no text" from "keep the
// old one" rely on it.
bool IsEmpty(const char16_t* text)
{
    return !text || !*text;
}

// Serves the plain and the extended wide form, which share these field names. A null structure
// leaves the record as it was. Size is not looked at, so the caller must pass a complete
// structure.
template <class In>
void AchievementFromStruct(AchievementRecord& r, const In* in)
{
    if (!in)
        return;
    r.SetValue(in->Value);
    r.SetAchievementData(in->AchievementData);
    r.SetAchievementName(in->AchievementName);
    r.SetAchievementDescription(in->AchievementDescription);
    r.SetAchievementImageURL(in->AchievementImageURL);
    r.SetAchievementImageGreyURL(in->AchievementImageGreyURL);
    r.AchievementID = static_cast<int32_t>(in->AchievementID);
    r.AchievementType = static_cast<int32_t>(in->AchievementType);
    // This comes after SetValue, which may have derived a number from the text, so the structure's
    // own ValueNumber wins. With Value "250" and ValueNumber 7 the record ends with 7; moving
    // SetValue below this line would make it 250.
    r.ValueNumber = static_cast<int32_t>(in->ValueNumber);
    r.Quantity = static_cast<int32_t>(in->Quantity);
    r.ReservedNumber = static_cast<int32_t>(in->ReservedNumber);
    r.IsProgressive = static_cast<int32_t>(in->IsProgressive);
    r.TournamentID = static_cast<int32_t>(in->TournamentID);
    r.EntityID = static_cast<int32_t>(in->EntityID);
    r.PointsEarned = static_cast<int32_t>(in->PointsEarned);
    r.GoalPoints = static_cast<int32_t>(in->GoalPoints);
    r.FavorPointsEarned = static_cast<int32_t>(in->FavorPointsEarned);
    r.AchievementEarned = static_cast<int32_t>(in->AchievementEarned);
}

// Writes all fields without consulting or setting Size, so out must have room for the whole
// structure. Signed numbers become unsigned by a plain cast: -1 is handed out as 4294967295. The
// texts go through StoreText, which is given the field itself to fill.
template <class Ex>
void AchievementToEx(const AchievementRecord& r, Ex* out)
{
    if (!out)
        return;
    out->AchievementID = static_cast<uint32_t>(r.AchievementID);
    out->AchievementType = static_cast<uint32_t>(r.AchievementType);
    out->ValueNumber = static_cast<uint32_t>(r.ValueNumber);
    out->Quantity = static_cast<uint32_t>(r.Quantity);
    out->ReservedNumber = static_cast<uint32_t>(r.ReservedNumber);
    out->IsProgressive = static_cast<uint32_t>(r.IsProgressive);
    reply::StoreText(out->Value, r.Value);
    out->TournamentID = static_cast<uint32_t>(r.TournamentID);
    out->EntityID = static_cast<uint32_t>(r.EntityID);
    reply::StoreText(out->AchievementData, r.AchievementData);
    reply::StoreText(out->AchievementName, r.AchievementName);
    reply::StoreText(out->AchievementDescription, r.AchievementDescription);
    reply::StoreText(out->AchievementImageURL, r.AchievementImageURL);
    reply::StoreText(out->AchievementImageGreyURL, r.AchievementImageGreyURL);
    out->PointsEarned = static_cast<uint32_t>(r.PointsEarned);
    out->GoalPoints = static_cast<uint32_t>(r.GoalPoints);
    out->FavorPointsEarned = static_cast<uint32_t>(r.FavorPointsEarned);
    out->AchievementEarned = static_cast<uint32_t>(r.AchievementEarned);
}

} // namespace

// An empty text keeps both the old Value and the old number. A text that begins with a digit also
// sets ValueNumber, so "42" gives 42, while "-5" or "gold" replaces Value and leaves ValueNumber
// alone.
void AchievementRecord::SetValue(const char16_t* text)
{
    if (IsEmpty(text))
        return;
    Value = text;
    if (Value[0] >= u'0' && Value[0] <= u'9')
        ValueNumber = records::ParseLong(Value);
}

// Unlike the value, name and description, the data can be cleared: null and "" both empty it.
void AchievementRecord::SetAchievementData(const char16_t* text)
{
    AchievementData = text ? text : u"";
}

// An empty name does not erase one the record already has; the description follows the same rule.
void AchievementRecord::SetAchievementName(const char16_t* text)
{
    if (!IsEmpty(text))
        AchievementName = text;
}

void AchievementRecord::SetAchievementDescription(const char16_t* text)
{
    if (!IsEmpty(text))
        AchievementDescription = text;
}

// The two image addresses are replaced even by nothing, so a missing one does not leave the
// previous address behind.
void AchievementRecord::SetAchievementImageURL(const char16_t* text)
{
    AchievementImageURL = text ? text : u"";
}

void AchievementRecord::SetAchievementImageGreyURL(const char16_t* text)
{
    AchievementImageGreyURL = text ? text : u"";
}

// Fills the record from the properties of one reply element and tells by a nonzero AchievementID
// whether it is usable. The fields are set even when the answer is false, so the caller must drop
// the record then.
bool AchievementRecord::Read(const IXMLPropertyBucket& bucket, int32_t currentTournamentID)
{
    SetAchievementName(reply::Text(bucket, u"AchievementName").c_str());
    SetAchievementDescription(reply::Text(bucket, u"AchievementDescription").c_str());
    AchievementID = reply::Int(bucket, u"AchievementID");
    AchievementType = reply::Int(bucket, u"AchievementType");
    Quantity = reply::Int(bucket, u"Quantity");
    IsProgressive = reply::Truth(bucket, u"IsProgressive");
    // The reply's ValueNumber is not read on its own; it comes out of this text when that starts
    // with a digit.
    SetValue(reply::Text(bucket, u"Value").c_str());
    EntityID = reply::Int(bucket, u"EntityID");
    // An element that names no tournament takes the current one passed in by the caller.
    TournamentID = reply::Int(bucket, u"TournamentID", currentTournamentID);
    SetAchievementData(reply::Text(bucket, u"AchievementData").c_str());
    SetAchievementImageURL(reply::Text(bucket, u"AchievementImageURL").c_str());
    SetAchievementImageGreyURL(reply::Text(bucket, u"AchievementImageGreyURL").c_str());
    PointsEarned = reply::Int(bucket, u"PointsEarned");
    GoalPoints = reply::Int(bucket, u"GoalPoints");
    FavorPointsEarned = reply::Int(bucket, u"FavorPointsEarned");
    AchievementEarned = reply::Truth(bucket, u"AchievementEarned");
    return AchievementID != 0;
}

// Adds one achievement per usable element. Bucket and record are new in each call, so nothing
// carries over from the element before, and an element without an ID leaves the list unchanged and
// gives false.
bool AchievementRecord::ReadInto(pug::xml_node element, int32_t currentTournamentID, std::vector<AchievementRecord>& list)
{
    IXMLPropertyBucket bucket;
    reply::FillBucket(element, bucket);
    AchievementRecord record;
    if (!record.Read(bucket, currentTournamentID))
        return false;
    list.push_back(std::move(record));
    return true;
}

// Just the two wide forms can be read directly; the narrow ones are converted to
// _QPL_AchievementExW by the exports first.
void AchievementRecord::FromStruct(const _QPL_AchievementW* in) { AchievementFromStruct(*this, in); }
void AchievementRecord::FromStruct(const _QPL_AchievementExW* in) { AchievementFromStruct(*this, in); }
// Both extended forms are written by one template, and the type of the text fields selects the
// characters StoreText produces.
void AchievementRecord::ToEx(_QPL_AchievementExA* out) const { AchievementToEx(*this, out); }
void AchievementRecord::ToEx(_QPL_AchievementExW* out) const { AchievementToEx(*this, out); }
