// The tournament queries: tournaments, one tournament, its teams, a team's entities, one
// tournament player and the player rankings.
#include "client/core/QPL_CLIENT.h"

#include <string>
#include <vector>

#include "client/core/RequestDocument.h"
#include "client/core/TournamentExchange.h"
#include "client/core/TournamentReplies.h"

namespace {

// Asks the service about tournaments, teams, entities, players and rankings, and turns each reply
// into records for the caller. The methods share one path: take the token, fill a document,
// exchange it under the method's own operation number, then pass the parsed reply to a reader. A
// nonzero exchange result is returned before any reader runs. GetTournamentList can call
// GetTournamentData for its records, and GetTournamentPlayer also hands the player it read to the
// current game.
constexpr uint32_t kOperationGetTournamentList = 26;
constexpr uint32_t kOperationGetTournamentData = 27;
constexpr uint32_t kOperationGetTournamentTeamList = 28;
constexpr uint32_t kOperationGetTournamentTeamEntitiesList = 29;
constexpr uint32_t kOperationGetTournamentPlayer = 30;
constexpr uint32_t kOperationGetTournamentPlayerRankings = 37;

// Ids travel as the service's signed 32-bit numbers.
int32_t Signed(uint32_t value) { return static_cast<int32_t>(value); }

} // namespace

using tournaments::BeginRequest;

// With fetchDetails set, each listed tournament costs one more exchange, made one after another:
// 20 tournaments take 21 requests. A failed list request leaves the list empty.
int QPL_CLIENT::GetTournamentList(std::vector<TournamentDataRecord>& list, int32_t fetchDetails)
{
    const std::u16string token = GetToken();
    list.clear();
    RequestDocument doc(u"GetTournamentList");
    BeginRequest(*this, doc, token);
    doc.Long(u"TitleID", Signed(m_appData.TitleID));
    pug::xml_parser parser;
    const int result = ExchangeTournamentRequest(*this, doc, kOperationGetTournamentList, parser);
    if (result != 0)
        return result;
    std::vector<TournamentDataRecord> read =
        ReadTournamentListReply(*this, parser.document(), Signed(m_appData.TitleID));
    list.reserve(read.size());
    for (TournamentDataRecord& record : read) {
        // The details' outcome is not the list's: a failed fetch leaves the record as listed.
        if (fetchDetails)
            GetTournamentData(static_cast<uint32_t>(record.TournamentID), record);
        // Tested after the details were fetched, since that call writes into the same record. A
        // record whose ID is 0 names no tournament and is dropped.
        if (record.TournamentID != 0)
            list.push_back(std::move(record));
    }
    return 0;
}

// The record is touched only after a successful exchange. GetTournamentList relies on this to keep
// the listed values, and JoinTournament to see an ID of 0 and fill in the joined one.
int QPL_CLIENT::GetTournamentData(uint32_t tournamentID, TournamentDataRecord& record)
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"GetTournamentData");
    BeginRequest(*this, doc, token);
    doc.Long(u"TitleID", Signed(m_appData.TitleID));
    doc.Long(u"TournamentID", Signed(tournamentID));
    pug::xml_parser parser;
    const int result = ExchangeTournamentRequest(*this, doc, kOperationGetTournamentData, parser);
    if (result != 0)
        return result;
    ReadTournamentDataReply(*this, parser.document(), Signed(tournamentID), Signed(m_appData.TitleID), record);
    return 0;
}

// The list is emptied before the request, so teams from an earlier call never survive a failure.
int QPL_CLIENT::GetTournamentTeamList(std::vector<TeamDataRecord>& list, uint32_t tournamentID)
{
    const std::u16string token = GetToken();
    list.clear();
    RequestDocument doc(u"GetTournamentTeamList");
    BeginRequest(*this, doc, token);
    doc.Long(u"TitleID", Signed(m_appData.TitleID));
    doc.Long(u"TournamentID", Signed(tournamentID));
    pug::xml_parser parser;
    const int result = ExchangeTournamentRequest(*this, doc, kOperationGetTournamentTeamList, parser);
    if (result != 0)
        return result;
    ReadTeamListReply(parser.document(), Signed(tournamentID), list);
    return 0;
}

// Both IDs narrow the request, but only teamID goes on to the reader with the reply.
int QPL_CLIENT::GetTournamentTeamEntitiesList(std::vector<EntityDataRecord>& list, uint32_t tournamentID,
                                              uint32_t teamID)
{
    const std::u16string token = GetToken();
    list.clear();
    RequestDocument doc(u"GetTournamentTeamEntitiesList");
    BeginRequest(*this, doc, token);
    doc.Long(u"TitleID", Signed(m_appData.TitleID));
    doc.Long(u"TournamentID", Signed(tournamentID));
    doc.Long(u"TeamID", Signed(teamID));
    pug::xml_parser parser;
    const int result = ExchangeTournamentRequest(*this, doc, kOperationGetTournamentTeamEntitiesList, parser);
    if (result != 0)
        return result;
    ReadEntityListReply(parser.document(), Signed(teamID), list);
    return 0;
}

// The record is the caller's and is both input and output: what it holds on entry is passed to the
// reader along with the reply.
int QPL_CLIENT::GetTournamentPlayer(uint32_t tournamentID, uint32_t playerID, CQPL_PlayerData& record)
{
    const std::u16string token = GetToken();
    // Set before the exchange, so it stays on the record even when the request fails. An ID of 0
    // leaves the record's own value alone.
    if (tournamentID != 0)
        record.TournamentID = Signed(tournamentID);
    RequestDocument doc(u"GetTournamentPlayer");
    BeginRequest(*this, doc, token);
    doc.Long(u"PlayerID", Signed(playerID));
    doc.Long(u"TitleID", Signed(m_appData.TitleID));
    doc.Long(u"TournamentID", Signed(tournamentID));
    pug::xml_parser parser;
    const int result = ExchangeTournamentRequest(*this, doc, kOperationGetTournamentPlayer, parser);
    if (result != 0)
        return result;
    int32_t gameID = 0;
    {
        // Held just long enough to copy the ID, so the reply is read without the lock.
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        gameID = m_currentGame.GameID;
    }
    // The reader points this into the reply. It is a handle, not a copy, so the parser must live
    // until AddUserToCurrentGame returns.
    pug::xml_node carried;
    // The tournament argument is 0 here, where JoinTournament passes the joined ID; a nonzero ID
    // was already put on the record above.
    ReadTournamentPlayerReply(parser.document(), Signed(m_appData.TitleID), gameID, 0, record, &carried);
    AddUserToCurrentGame(record, carried);
    return 0;
}

// Unlike the other list queries, this one does not empty the list itself, so after a failed
// exchange the caller's old entries are still there. Offset and rows are sent without a range
// check.
int QPL_CLIENT::GetTournamentPlayerRankings(uint32_t tournamentID, uint32_t offset, uint32_t rows,
                                            std::vector<CQPL_PlayerData>& list)
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"GetTournamentPlayerRankings");
    BeginRequest(*this, doc, token);
    doc.Long(u"TitleID", Signed(m_appData.TitleID));
    doc.Long(u"TournamentID", Signed(tournamentID));
    doc.Long(u"Offset", Signed(offset));
    doc.Long(u"RowsToReturn", Signed(rows));
    pug::xml_parser parser;
    const int result = ExchangeTournamentRequest(*this, doc, kOperationGetTournamentPlayerRankings, parser);
    if (result != 0)
        return result;
    ReadRankingsReply(parser.document(), Signed(m_appData.TitleID), list);
    return 0;
}
