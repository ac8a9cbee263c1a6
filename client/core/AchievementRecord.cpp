// Reading, filling and converting achievements.
#include "client/core/AchievementRecord.h"

#include "client/core/ReplyElement.h"
#include "client/core/RecordXml.h"
#include "engine/foundation/IXMLPropertyBucket.h"
#include "platform/pugxml/XmlNode.h"

namespace {

// Null and "" count alike here, so a setter that tests with this leaves its field alone in both
// cases.
bool IsEmpty(const char16_t* text)
{
    return !text || !*text;
}

// Copies a field only when f.Fits finds it inside the structure, so one beyond the Size of an
// extended structure keeps the value r already had. Texts go through the setters and follow their
// rules. Numbers are only cast: IsProgressive and AchievementEarned are not reduced to 0 or 1
// here, unlike in Read.
template <class In>
void AchievementFromStruct(AchievementRecord& r, const In* in)
{
    const reply::ExFields<const In> f(in);
    if (!f)
        return;
    // Has to come before ValueNumber below: SetValue also derives ValueNumber from the text, and
    // the structure's own number must win. Value "25" with ValueNumber 7 ends as 7; if the
    // structure stops short of ValueNumber, the 25 stays.
    if (f.Fits(in->Value))
        r.SetValue(in->Value);
    if (f.Fits(in->AchievementData))
        r.SetAchievementData(in->AchievementData);
    if (f.Fits(in->AchievementName))
        r.SetAchievementName(in->AchievementName);
    if (f.Fits(in->AchievementDescription))
        r.SetAchievementDescription(in->AchievementDescription);
    if (f.Fits(in->AchievementImageURL))
        r.SetAchievementImageURL(in->AchievementImageURL);
    if (f.Fits(in->AchievementImageGreyURL))
        r.SetAchievementImageGreyURL(in->AchievementImageGreyURL);
    if (f.Fits(in->AchievementID))
        r.AchievementID = static_cast<int32_t>(in->AchievementID);
    if (f.Fits(in->AchievementType))
        r.AchievementType = static_cast<int32_t>(in->AchievementType);
    if (f.Fits(in->ValueNumber))
        r.ValueNumber = static_cast<int32_t>(in->ValueNumber);
    if (f.Fits(in->Quantity))
        r.Quantity = static_cast<int32_t>(in->Quantity);
    if (f.Fits(in->ReservedNumber))
        r.ReservedNumber = static_cast<int32_t>(in->ReservedNumber);
    if (f.Fits(in->IsProgressive))
        r.IsProgressive = static_cast<int32_t>(in->IsProgressive);
    if (f.Fits(in->TournamentID))
        r.TournamentID = static_cast<int32_t>(in->TournamentID);
    if (f.Fits(in->EntityID))
        r.EntityID = static_cast<int32_t>(in->EntityID);
    if (f.Fits(in->PointsEarned))
        r.PointsEarned = static_cast<int32_t>(in->PointsEarned);
    if (f.Fits(in->GoalPoints))
        r.GoalPoints = static_cast<int32_t>(in->GoalPoints);
    if (f.Fits(in->FavorPointsEarned))
        r.FavorPointsEarned = static_cast<int32_t>(in->FavorPointsEarned);
    if (f.Fits(in->AchievementEarned))
        r.AchievementEarned = static_cast<int32_t>(in->AchievementEarned);
}

// One body serves the A and W structures, with Ex deduced from out. Fields are written through f
// and not assigned directly, so a field added here should go the same way. Value and ValueNumber
// are exported independently, even where they disagree.
template <class Ex>
void AchievementToEx(const AchievementRecord& r, Ex* out)
{
    const reply::ExFields<Ex> f(out);
    if (!f)
        return;
    f.Set(out->AchievementID, r.AchievementID);
    f.Set(out->AchievementType, r.AchievementType);
    f.Set(out->ValueNumber, r.ValueNumber);
    f.Set(out->Quantity, r.Quantity);
    f.Set(out->ReservedNumber, r.ReservedNumber);
    f.Set(out->IsProgressive, r.IsProgressive);
    f.Text(out->Value, r.Value);
    f.Set(out->TournamentID, r.TournamentID);
    f.Set(out->EntityID, r.EntityID);
    f.Text(out->AchievementData, r.AchievementData);
    f.Text(out->AchievementName, r.AchievementName);
    f.Text(out->AchievementDescription, r.AchievementDescription);
    f.Text(out->AchievementImageURL, r.AchievementImageURL);
    f.Text(out->AchievementImageGreyURL, r.AchievementImageGreyURL);
    f.Set(out->PointsEarned, r.PointsEarned);
    f.Set(out->GoalPoints, r.GoalPoints);
    f.Set(out->FavorPointsEarned, r.FavorPointsEarned);
    f.Set(out->AchievementEarned, r.AchievementEarned);
}

} // namespace

// Value and ValueNumber can part here: "-5" or "abc" is stored as Value but fails the digit test,
// so ValueNumber keeps what it had, which is 1 on a new record. The early return guarantees that
// Value[0] is a real character.
void AchievementRecord::SetValue(const char16_t* text)
{
    if (IsEmpty(text))
        return;
    Value = text;
    if (Value[0] >= u'0' && Value[0] <= u'9')
        ValueNumber = records::ParseLong(Value);
}

// Unlike the name and description setters, this one lets "" clear an earlier text. Null is
// replaced first because a string cannot be assigned from a null pointer.
void AchievementRecord::SetAchievementData(const char16_t* text)
{
    AchievementData = text ? text : u"";
}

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

void AchievementRecord::SetAchievementImageURL(const char16_t* text)
{
    AchievementImageURL = text ? text : u"";
}

void AchievementRecord::SetAchievementImageGreyURL(const char16_t* text)
{
    AchievementImageGreyURL = text ? text : u"";
}

// Expects a new record: an absent name, description or value reaches its setter as "" and changes
// nothing, so a reused record would keep the previous element's text. ReservedNumber is not read
// and stays 1.
bool AchievementRecord::Read(const IXMLPropertyBucket& bucket, int32_t currentTournamentID)
{
    SetAchievementName(reply::Text(bucket, u"AchievementName").c_str());
    SetAchievementDescription(reply::Text(bucket, u"AchievementDescription").c_str());
    AchievementID = reply::Int(bucket, u"AchievementID");
    AchievementType = reply::Int(bucket, u"AchievementType");
    Quantity = reply::Int(bucket, u"Quantity");
    IsProgressive = reply::Truth(bucket, u"IsProgressive");
    // The temporary string lives until the end of the statement, and the setter copies from it, so
    // passing its c_str() is fine.
    SetValue(reply::Text(bucket, u"Value").c_str());
    EntityID = reply::Int(bucket, u"EntityID");
    TournamentID = reply::Int(bucket, u"TournamentID", currentTournamentID);
    SetAchievementData(reply::Text(bucket, u"AchievementData").c_str());
    SetAchievementImageURL(reply::Text(bucket, u"AchievementImageURL").c_str());
    SetAchievementImageGreyURL(reply::Text(bucket, u"AchievementImageGreyURL").c_str());
    PointsEarned = reply::Int(bucket, u"PointsEarned");
    GoalPoints = reply::Int(bucket, u"GoalPoints");
    FavorPointsEarned = reply::Int(bucket, u"FavorPointsEarned");
    AchievementEarned = reply::Truth(bucket, u"AchievementEarned");
    // The fields are already filled when this answers false; the caller decides whether to drop
    // the record. A negative ID counts as present.
    return AchievementID != 0;
}

// Each call uses its own bucket and record, so nothing carries over from one element to the next.
// On false, list is unchanged.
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

void AchievementRecord::FromStruct(const _QPL_AchievementW* in) { AchievementFromStruct(*this, in); }
void AchievementRecord::FromStruct(const _QPL_AchievementExW* in) { AchievementFromStruct(*this, in); }
void AchievementRecord::ToEx(_QPL_AchievementExA* out) const { AchievementToEx(*this, out); }
void AchievementRecord::ToEx(_QPL_AchievementExW* out) const { AchievementToEx(*this, out); }
