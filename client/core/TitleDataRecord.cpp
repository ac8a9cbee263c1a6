// Reading and converting title records.
#include "client/core/TitleDataRecord.h"

#include "client/core/ReplyElement.h"
#include "engine/foundation/IXMLPropertyBucket.h"
#include "platform/pugxml/XmlNode.h"

namespace {

template <class Ex>
void TitleTypeToEx(const TitleTypeDataRecord& r, Ex* out)
{
    const reply::ExFields<Ex> f(out);
    if (!f)
        return;
    f.Text(out->TitleTypeName, r.TitleTypeName);
    f.Set(out->TitleTypeID, r.TitleTypeID);
    f.Set(out->TitleID, r.TitleID);
}

template <class Ex>
void LaunchCommandToEx(const LaunchCommandRecord& r, Ex* out)
{
    const reply::ExFields<Ex> f(out);
    if (!f)
        return;
    f.Text(out->Command, r.Command);
    f.Set(out->CommandType, r.CommandType);
}

// Count and array of a list, both or neither; a count of 0 gives a null array, as does memory
// running out.
template <class Ex, class Element, class Record>
void ListToEx(const reply::ExFields<Ex>& f, const std::vector<Record>& list, uint32_t& count, Element*& array)
{
    if (!f.Fits(count) || !f.Fits(array))
        return;
    array = reply::NewExArray<Element>(list.size(), true);
    count = array ? static_cast<uint32_t>(list.size()) : 0;
    for (uint32_t i = 0; i < count; ++i)
        list[i].ToEx(&array[i]);
}

template <class Ex>
void TitleToEx(const TitleDataRecord& r, Ex* out)
{
    const reply::ExFields<Ex> f(out);
    if (!f)
        return;
    f.Text(out->TitleName, r.TitleName);
    f.Set(out->TitleID, r.TitleID);
    f.Set(out->Experience, r.Experience);
    f.Set(out->QuickStartType, r.QuickStartType);
    ListToEx(f, r.TitleTypes, out->TitleTypeCount, out->TitleTypes);
    ListToEx(f, r.LaunchCommands, out->LaunchCommandCount, out->LaunchCommands);
    f.Set(out->GameHashID, r.GameHashID);
}

} // namespace

void TitleTypeDataRecord::Read(const IXMLPropertyBucket& bucket)
{
    TitleID = reply::Int(bucket, u"TitleID");
    TitleTypeID = reply::Int(bucket, u"TitleTypeID");
    TitleTypeName = reply::Text(bucket, u"TitleTypeName");
}

void TitleTypeDataRecord::ToEx(_QPL_TitleTypeDataExA* out) const { TitleTypeToEx(*this, out); }
void TitleTypeDataRecord::ToEx(_QPL_TitleTypeDataExW* out) const { TitleTypeToEx(*this, out); }

void LaunchCommandRecord::Read(const IXMLPropertyBucket& bucket)
{
    Command = reply::Text(bucket, u"Command");
    CommandType = reply::Int(bucket, u"CommandType");
}

void LaunchCommandRecord::ToEx(_QPL_LaunchCommandExA* out) const { LaunchCommandToEx(*this, out); }
void LaunchCommandRecord::ToEx(_QPL_LaunchCommandExW* out) const { LaunchCommandToEx(*this, out); }

void TitleDataRecord::Read(const IXMLPropertyBucket& bucket, pug::xml_node element)
{
    if (reply::Has(bucket, u"GetAvailableGamesFrequency")) {
        const int32_t frequency = reply::Int(bucket, u"GetAvailableGamesFrequency");
        if (frequency != 0)
            GetAvailableGamesFrequency = frequency;
    }
    TitleID = reply::Int(bucket, u"TitleID");
    GameHashID = reply::Int64(bucket, u"GameHashID");
    TitleName = reply::Text(bucket, u"TitleName");
    Experience = reply::Int(bucket, u"Experience");
    QuickStartType = reply::Int(bucket, u"QuickStartType");

    IXMLPropertyBucket itemBucket;
    for (pug::xml_node item : reply::ListItems(element, "TitleTypes", "TitleType")) {
        reply::FillBucket(item, itemBucket);
        TitleTypeDataRecord type;
        type.Read(itemBucket);
        TitleTypes.push_back(std::move(type));
    }
    for (pug::xml_node item : reply::ListItems(element, "LaunchCommands", "LaunchCommand")) {
        reply::FillBucket(item, itemBucket);
        LaunchCommandRecord command;
        command.Read(itemBucket);
        LaunchCommands.push_back(std::move(command));
    }
}

void TitleDataRecord::Read(pug::xml_node element)
{
    IXMLPropertyBucket bucket;
    reply::FillBucket(element, bucket);
    Read(bucket, element);
}

void TitleDataRecord::ToEx(_QPL_TitleDataExA* out) const { TitleToEx(*this, out); }
void TitleDataRecord::ToEx(_QPL_TitleDataExW* out) const { TitleToEx(*this, out); }
