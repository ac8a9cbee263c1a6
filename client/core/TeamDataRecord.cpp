// Reading and converting tournament teams and their entities.
#include "client/core/TeamDataRecord.h"

#include "client/core/ReplyElement.h"
#include "engine/foundation/IXMLPropertyBucket.h"

namespace {

template <class Ex>
void TeamToEx(const TeamDataRecord& r, Ex* out)
{
    const reply::ExFields<Ex> f(out);
    if (!f)
        return;
    f.Text(out->TeamName, r.TeamName);
    f.Set(out->TeamID, r.TeamID);
    f.Set(out->ContributingPlayers, r.ContributingPlayers);
    f.Set(out->Wins, r.Wins);
    f.Set(out->Losses, r.Losses);
    f.Set(out->ReservedNumber, r.ReservedNumber);
    f.Set(out->EarnedPoints, r.EarnedPoints);
    f.Set(out->TournamentID, r.TournamentID);
    f.Set(out->TournamentTeamID, r.TournamentTeamID);
    f.Set(out->GoalPoints, r.GoalPoints);
}

template <class Ex>
void EntityToEx(const EntityDataRecord& r, Ex* out)
{
    const reply::ExFields<Ex> f(out);
    if (!f)
        return;
    f.Text(out->EntityName, r.EntityName);
    f.Set(out->EntityID, r.EntityID);
    f.Set(out->TeamID, r.TeamID);
    f.Set(out->TotalPlayers, r.TotalPlayers);
}

} // namespace

void TeamDataRecord::Read(const IXMLPropertyBucket& bucket, int32_t requestedTournamentID)
{
    TeamID = reply::Int(bucket, u"TeamID");
    std::u16string name = reply::Text(bucket, u"TeamName");
    if (!name.empty())
        TeamName = std::move(name);
    ContributingPlayers = reply::Int(bucket, u"ContributingPlayers");
    Wins = reply::Int(bucket, u"Wins");
    Losses = reply::Int(bucket, u"Losses");
    EarnedPoints = reply::Int(bucket, u"EarnedPoints");
    ReservedNumber = EarnedPoints;
    GoalPoints = reply::Int(bucket, u"GoalPoints");
    TournamentID = reply::Int(bucket, u"TournamentID", requestedTournamentID);
    TournamentTeamID = reply::Int(bucket, u"TournamentTeamID", requestedTournamentID);
}

void TeamDataRecord::ToEx(_QPL_TeamDataExA* out) const { TeamToEx(*this, out); }
void TeamDataRecord::ToEx(_QPL_TeamDataExW* out) const { TeamToEx(*this, out); }

void EntityDataRecord::Read(const IXMLPropertyBucket& bucket, int32_t requestedTeamID)
{
    EntityID = reply::Int(bucket, u"EntityID");
    std::u16string name = reply::Text(bucket, u"EntityName");
    if (!name.empty())
        EntityName = std::move(name);
    TeamID = reply::Int(bucket, u"TeamID", requestedTeamID);
    TotalPlayers = reply::Int(bucket, u"TotalPlayers");
}

void EntityDataRecord::ToEx(_QPL_Entity_DataExA* out) const { EntityToEx(*this, out); }
void EntityDataRecord::ToEx(_QPL_Entity_DataExW* out) const { EntityToEx(*this, out); }
