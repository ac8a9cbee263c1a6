// Reading, filling and converting tournaments.
#include "client/api/TournamentDataRecord.h"

#include "client/api/ReplyElement.h"
#include "engine/foundation/IXMLPropertyBucket.h"
#include "platform/pugxml/XmlNode.h"

namespace {

// Keeps the old text when the new one is empty, so a reply or structure that leaves a text out
// cannot erase what the record already knows. With field u"Cup", an empty value leaves u"Cup", and
// u"Final" replaces it.
void TakeNonEmpty(std::u16string& field, std::u16string value)
{
    if (!value.empty())
        field = std::move(value);
}

// The pointer form serves the structure fields in FromStruct. Null and the empty string both count
// as not given, and the null test has to come before the dereference.
void TakeNonEmpty(std::u16string& field, const char16_t* value)
{
    if (value && *value)
        field = value;
}

// Zero means not given here, so an ID once known can be replaced but not reset through this
// helper.
void TakeNonZero(int32_t& field, int32_t value)
{
    if (value != 0)
        field = value;
}

// One body serves both character forms, with StoreText chosen by the type of each text field. It
// writes every field without consulting Size, so out must be a complete structure.
template <class Ex>
void TournamentToEx(const TournamentDataRecord& r, Ex* out)
{
    if (!out)
        return;
    reply::StoreText(out->TournamentName, r.TournamentName);
    reply::StoreText(out->StartDate, r.StartDate);
    reply::StoreText(out->EndDate, r.EndDate);
    reply::StoreText(out->TournamentData, r.TournamentData);
    reply::StoreText(out->NextTournamentDate, r.NextTournamentDate);
    out->TournamentID = static_cast<uint32_t>(r.TournamentID);
    out->TitleID = static_cast<uint32_t>(r.TitleID);
    out->CurrentGames = static_cast<uint32_t>(r.CurrentGames);
    out->PlayersOnline = static_cast<uint32_t>(r.PlayersOnline);
    out->PlayersWaiting = static_cast<uint32_t>(r.PlayersWaiting);
    out->GetMatchUpdateFrequency = static_cast<uint32_t>(r.GetMatchUpdateFrequency);
    out->TournamentStatus = static_cast<uint32_t>(r.TournamentStatus);
    out->TotalGames = static_cast<uint32_t>(r.TotalGames);
    out->MaxWaitTime = static_cast<uint32_t>(r.MaxWaitTime);
    out->TitleTypeID = static_cast<uint32_t>(r.TitleTypeID);
    reply::StoreText(out->ServerAddress, r.ServerAddress);
    out->ServerPort = static_cast<uint32_t>(r.ServerPort);
}

} // namespace

// Unlike the texts that go through TakeNonEmpty, this one is replaced every time, and null clears
// it.
void TournamentDataRecord::SetTournamentData(const char16_t* text)
{
    TournamentData = text ? text : u"";
}

// IDs and texts survive gaps in the reply, while the counters are replaced on each read because
// zero is a real value for them. If TournamentID is absent and the default is 7, the record gets
// 7; with a default of 0, an earlier 5 stays.
void TournamentDataRecord::Read(const IXMLPropertyBucket& bucket, pug::xml_node element, int32_t defaultTournamentID,
                                int32_t defaultTitleID)
{
    TakeNonZero(TournamentID, reply::Int(bucket, u"TournamentID", defaultTournamentID));
    TakeNonEmpty(TournamentName, reply::Text(bucket, u"TournamentName"));
    TakeNonZero(TitleID, reply::Int(bucket, u"TitleID", defaultTitleID));
    TournamentStatus = reply::Int(bucket, u"TournamentStatus");
    CurrentGames = reply::Int(bucket, u"CurrentGames");
    TotalGames = reply::Int(bucket, u"TotalGames");
    TakeNonEmpty(StartDate, reply::Text(bucket, u"StartDate"));
    TakeNonEmpty(EndDate, reply::Text(bucket, u"EndDate"));
    PlayersOnline = reply::Int(bucket, u"PlayersOnline");
    PlayersWaiting = reply::Int(bucket, u"PlayersWaiting");
    GetMatchUpdateFrequency = reply::Int(bucket, u"GetMatchUpdateFrequency");
    TakeNonEmpty(NextTournamentDate, reply::Text(bucket, u"NextTournamentDate"));
    MaxWaitTime = reply::Int(bucket, u"MaxWaitTime", 60);
    TitleTypeID = reply::Int(bucket, u"TitleTypeID");

    const pug::xml_node server = element ? element.child("Server") : pug::xml_node();
    if (!server)
        return;
    IXMLPropertyBucket serverBucket;
    reply::FillBucket(server, serverBucket);
    std::u16string address = reply::Text(serverBucket, u"Address");
    // Address and port are taken together or not at all. A loopback address would point the client
    // at its own machine, so the earlier pair stays.
    if (address.empty() || address == u"127.0.0.1")
        return;
    ServerAddress = std::move(address);
    // An absent Port yields kDefaultServerPort, whereas an explicit 0 leaves the earlier port in
    // place.
    TakeNonZero(ServerPort, reply::Int(serverBucket, u"Port", kDefaultServerPort));
}

// The element is passed on beside its bucket because Server is a child element, which the other
// overload looks up itself.
void TournamentDataRecord::Read(pug::xml_node element, int32_t defaultTournamentID, int32_t defaultTitleID)
{
    IXMLPropertyBucket bucket;
    reply::FillBucket(element, bucket);
    Read(bucket, element, defaultTournamentID, defaultTitleID);
}

// Needs a structure complete to its last field, since Size is not checked here; ReadInto in the
// exports passes such a copy.
void TournamentDataRecord::FromStruct(const _QPL_TournamentDataExW* in)
{
    if (!in)
        return;
    TakeNonEmpty(TournamentName, in->TournamentName);
    TakeNonEmpty(StartDate, in->StartDate);
    TakeNonEmpty(EndDate, in->EndDate);
    SetTournamentData(in->TournamentData);
    TakeNonEmpty(NextTournamentDate, in->NextTournamentDate);
    TakeNonZero(TournamentID, static_cast<int32_t>(in->TournamentID));
    TakeNonZero(TitleID, static_cast<int32_t>(in->TitleID));
    CurrentGames = static_cast<int32_t>(in->CurrentGames);
    PlayersOnline = static_cast<int32_t>(in->PlayersOnline);
    PlayersWaiting = static_cast<int32_t>(in->PlayersWaiting);
    GetMatchUpdateFrequency = static_cast<int32_t>(in->GetMatchUpdateFrequency);
    TournamentStatus = static_cast<int32_t>(in->TournamentStatus);
    TotalGames = static_cast<int32_t>(in->TotalGames);
    MaxWaitTime = static_cast<int32_t>(in->MaxWaitTime);
    TitleTypeID = static_cast<int32_t>(in->TitleTypeID);
    TakeNonEmpty(ServerAddress, in->ServerAddress);
    ServerPort = static_cast<int32_t>(in->ServerPort);
}

void TournamentDataRecord::ToEx(_QPL_TournamentDataExA* out) const { TournamentToEx(*this, out); }
void TournamentDataRecord::ToEx(_QPL_TournamentDataExW* out) const { TournamentToEx(*this, out); }
