// Reading, filling and converting tournaments.
#include "client/core/TournamentDataRecord.h"

#include "client/core/ReplyElement.h"
#include "engine/foundation/IXMLPropertyBucket.h"
#include "platform/pugxml/XmlNode.h"

namespace {

void TakeNonEmpty(std::u16string& field, std::u16string value)
{
    if (!value.empty())
        field = std::move(value);
}

void TakeNonEmpty(std::u16string& field, const char16_t* value)
{
    if (value && *value)
        field = value;
}

void TakeNonZero(int32_t& field, int32_t value)
{
    if (value != 0)
        field = value;
}

template <class Ex>
void TournamentToEx(const TournamentDataRecord& r, Ex* out)
{
    const reply::ExFields<Ex> f(out);
    if (!f)
        return;
    f.Text(out->TournamentName, r.TournamentName);
    f.Text(out->StartDate, r.StartDate);
    f.Text(out->EndDate, r.EndDate);
    f.Text(out->TournamentData, r.TournamentData);
    f.Text(out->NextTournamentDate, r.NextTournamentDate);
    f.Set(out->TournamentID, r.TournamentID);
    f.Set(out->TitleID, r.TitleID);
    f.Set(out->CurrentGames, r.CurrentGames);
    f.Set(out->PlayersOnline, r.PlayersOnline);
    f.Set(out->PlayersWaiting, r.PlayersWaiting);
    f.Set(out->GetMatchUpdateFrequency, r.GetMatchUpdateFrequency);
    f.Set(out->TournamentStatus, r.TournamentStatus);
    f.Set(out->TotalGames, r.TotalGames);
    f.Set(out->MaxWaitTime, r.MaxWaitTime);
    f.Set(out->TitleTypeID, r.TitleTypeID);
    f.Text(out->ServerAddress, r.ServerAddress);
    f.Set(out->ServerPort, r.ServerPort);
}

} // namespace

void TournamentDataRecord::SetTournamentData(const char16_t* text)
{
    TournamentData = text ? text : u"";
}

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

    // The first Server anywhere below the tournament, as the service may wrap it.
    const pug::xml_node server = element ? element.first_element_by_name("Server") : pug::xml_node();
    if (!server)
        return;
    IXMLPropertyBucket serverBucket;
    reply::FillBucket(server, serverBucket);
    std::u16string address = reply::Text(serverBucket, u"Address");
    if (address.empty() || address == u"127.0.0.1")
        return;
    ServerAddress = std::move(address);
    TakeNonZero(ServerPort, reply::Int(serverBucket, u"Port", kDefaultServerPort));
}

void TournamentDataRecord::Read(pug::xml_node element, int32_t defaultTournamentID, int32_t defaultTitleID)
{
    IXMLPropertyBucket bucket;
    reply::FillBucket(element, bucket);
    Read(bucket, element, defaultTournamentID, defaultTitleID);
}

void TournamentDataRecord::FromStruct(const _QPL_TournamentDataExW* in)
{
    const reply::ExFields<const _QPL_TournamentDataExW> f(in);
    if (!f)
        return;
    if (f.Fits(in->TournamentName))
        TakeNonEmpty(TournamentName, in->TournamentName);
    if (f.Fits(in->StartDate))
        TakeNonEmpty(StartDate, in->StartDate);
    if (f.Fits(in->EndDate))
        TakeNonEmpty(EndDate, in->EndDate);
    if (f.Fits(in->TournamentData))
        SetTournamentData(in->TournamentData);
    if (f.Fits(in->NextTournamentDate))
        TakeNonEmpty(NextTournamentDate, in->NextTournamentDate);
    if (f.Fits(in->TournamentID))
        TakeNonZero(TournamentID, static_cast<int32_t>(in->TournamentID));
    if (f.Fits(in->TitleID))
        TakeNonZero(TitleID, static_cast<int32_t>(in->TitleID));
    if (f.Fits(in->CurrentGames))
        CurrentGames = static_cast<int32_t>(in->CurrentGames);
    if (f.Fits(in->PlayersOnline))
        PlayersOnline = static_cast<int32_t>(in->PlayersOnline);
    if (f.Fits(in->PlayersWaiting))
        PlayersWaiting = static_cast<int32_t>(in->PlayersWaiting);
    if (f.Fits(in->GetMatchUpdateFrequency))
        GetMatchUpdateFrequency = static_cast<int32_t>(in->GetMatchUpdateFrequency);
    if (f.Fits(in->TournamentStatus))
        TournamentStatus = static_cast<int32_t>(in->TournamentStatus);
    if (f.Fits(in->TotalGames))
        TotalGames = static_cast<int32_t>(in->TotalGames);
    if (f.Fits(in->MaxWaitTime))
        MaxWaitTime = static_cast<int32_t>(in->MaxWaitTime);
    if (f.Fits(in->TitleTypeID))
        TitleTypeID = static_cast<int32_t>(in->TitleTypeID);
    if (f.Fits(in->ServerAddress))
        TakeNonEmpty(ServerAddress, in->ServerAddress);
    if (f.Fits(in->ServerPort))
        ServerPort = static_cast<int32_t>(in->ServerPort);
}

void TournamentDataRecord::ToEx(_QPL_TournamentDataExA* out) const { TournamentToEx(*this, out); }
void TournamentDataRecord::ToEx(_QPL_TournamentDataExW* out) const { TournamentToEx(*this, out); }
