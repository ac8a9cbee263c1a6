// Reading and converting tournament teams and their entities.
#include "client/api/TeamDataRecord.h"

#include "client/api/ReplyElement.h"
#include "engine/foundation/IXMLPropertyBucket.h"

namespace {

// Reads tournament teams and entities from a reply's property bucket and converts them to the
// exported structures. Read fills the record, using the id from the request where the reply omits
// it; ToEx then copies it out through a template shared by the narrow and wide forms. Ids and
// counts are signed in the records and unsigned in the structures.
template <class Ex>
void TeamToEx(const TeamDataRecord& r, Ex* out)
{
    if (!out)
        return;
    reply::StoreText(out->TeamName, r.TeamName);
    out->TeamID = static_cast<uint32_t>(r.TeamID);
    out->ContributingPlayers = static_cast<uint32_t>(r.ContributingPlayers);
    out->Wins = static_cast<uint32_t>(r.Wins);
    out->Losses = static_cast<uint32_t>(r.Losses);
    out->ReservedNumber = static_cast<uint32_t>(r.ReservedNumber);
    out->EarnedPoints = static_cast<uint32_t>(r.EarnedPoints);
    out->TournamentID = static_cast<uint32_t>(r.TournamentID);
    out->TournamentTeamID = static_cast<uint32_t>(r.TournamentTeamID);
    out->GoalPoints = static_cast<uint32_t>(r.GoalPoints);
}

// StoreText picks the text encoding from the slot's type, so one body serves both widths.
template <class Ex>
void EntityToEx(const EntityDataRecord& r, Ex* out)
{
    if (!out)
        return;
    reply::StoreText(out->EntityName, r.EntityName);
    out->EntityID = static_cast<uint32_t>(r.EntityID);
    out->TeamID = static_cast<uint32_t>(r.TeamID);
    out->TotalPlayers = static_cast<uint32_t>(r.TotalPlayers);
}

} // namespace

// Absent numbers become 0 or the requested id, overwriting old values, while an absent or empty
// name leaves TeamName as it was.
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
    // Copied from the field read just above, so it has to stay after that line.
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
    // A reply without TeamID gets the team the caller asked about.
    TeamID = reply::Int(bucket, u"TeamID", requestedTeamID);
    TotalPlayers = reply::Int(bucket, u"TotalPlayers");
}

void EntityDataRecord::ToEx(_QPL_Entity_DataExA* out) const { EntityToEx(*this, out); }
void EntityDataRecord::ToEx(_QPL_Entity_DataExW* out) const { EntityToEx(*this, out); }
