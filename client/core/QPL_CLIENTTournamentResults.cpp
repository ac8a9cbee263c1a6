// Spending favor points (specialty items, an entity's goal points) and posting a tournament
// game's results.
#include "client/core/QPL_CLIENT.h"

#include <string>
#include <vector>

#include "client/core/RequestDocument.h"
#include "client/core/TournamentExchange.h"
#include "client/core/TournamentReplies.h"
#include "engine/foundation/DebugLog.h"

namespace {

// Builds the requests that spend favor points or report a finished game, and brings the answers
// back into the client's cached state. Each method takes the session token, fills a document with
// player and game fields read under m_playersLock, then releases that lock before
// ExchangeTournamentRequest sends it. The reply is read only when the exchange returns 0; any
// other result goes straight to the caller.
constexpr uint32_t kOperationSaveSpecialtyItem = 34;
constexpr uint32_t kOperationUpdateEntityGoalPoints = 35;
constexpr uint32_t kOperationPostCompletedTournamentGame = 36;
constexpr int kMissingArgument = 3;

// Keeps the 32 bits and reads them as signed: 5 stays 5, while 4294967295 travels as -1.
int32_t Signed(uint32_t value) { return static_cast<int32_t>(value); }

} // namespace

using tournaments::BeginRequest;

// The two arrays run in parallel and must both hold count entries: item IDs {7, 9} with points
// {50, 20} send item 7 for 50 and item 9 for 20. A return of 0 means the exchange worked, not that
// each item was accepted, so the caller has to look at results for refusals.
int QPL_CLIENT::SaveSpecialtyItem(const uint32_t* favorPoints, std::vector<ResponseDataRecord>& results,
                                  const uint32_t* itemIDs, uint32_t count)
{
    const std::u16string token = GetToken();
    results.clear();
    // results is already empty here, so a rejected call never leaves the refusals of an earlier
    // one behind.
    if (!itemIDs || !favorPoints || count == 0)
        return kMissingArgument;
    const int32_t tournamentID = GetCurrentTournamentID();
    RequestDocument doc(u"SaveSpecialtyItem");
    BeginRequest(*this, doc, token);
    {
        // One hold covers the game's token and ID and the player's ID, so the three belong to the
        // same moment.
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        doc.Text(u"GameToken", m_currentGame.GameToken);
        doc.Long(u"TitleID", Signed(m_appData.TitleID));
        doc.Long(u"GameID", m_currentGame.GameID);
        doc.Long(u"TournamentPlayerID", GetUserCharacter().TournamentPlayerID);
    }
    doc.Long(u"TournamentID", tournamentID);
    doc.Long(u"PlayerID", GetPlayerID());
    const pug::xml_node items = doc.Group(u"SaveSpecialtyItems");
    for (uint32_t i = 0; i < count; ++i) {
        const pug::xml_node item = doc.Group(u"SaveSpecialtyItem", items);
        doc.Long(u"SpecialtyItemID", Signed(itemIDs[i]), item);
        doc.Long(u"FavorPointsSpent", Signed(favorPoints[i]), item);
    }
    pug::xml_parser parser;
    const int result = ExchangeTournamentRequest(*this, doc, kOperationSaveSpecialtyItem, parser);
    if (result != 0)
        return result;

    SpecialtyItemReply read;
    ReadSpecialtyItemReply(parser.document(), itemIDs, count, read);
    // Without items in the reply the character keeps the list it had. The lock was released for
    // the exchange, so the character is looked up again instead of reusing an earlier reference.
    if (read.hasItems) {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        CQPL_PlayerData& character = GetUserCharacter();
        // Before a login the look-up answers the shared empty record, which must not be written
        // to.
        if (character.HasIdentity()) {
            character.SetSpecialtyItemIDList(read.items);
            m_currentGame.AddOrUpdatePlayer(character);
        }
    }
    results = std::move(read.refusals);
    return 0;
}

// The cached tournament's status is the only thing changed here; the points spent are not taken
// off the cached player.
int QPL_CLIENT::UpdateEntityGoalPoints(uint32_t entityID, uint32_t transactionType, uint32_t favorPoints)
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"UpdateEntityGoalPoints");
    BeginRequest(*this, doc, token);
    doc.Long(u"TitleID", Signed(m_appData.TitleID));
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        doc.Long(u"TournamentPlayerID", GetUserCharacter().TournamentPlayerID);
    }
    doc.Long(u"TournamentID", GetCurrentTournamentID());
    doc.Long(u"EntityID", Signed(entityID));
    doc.Long(u"TransactionType", Signed(transactionType));
    doc.Long(u"FavorPointsSpent", Signed(favorPoints));
    pug::xml_parser parser;
    const int result = ExchangeTournamentRequest(*this, doc, kOperationUpdateEntityGoalPoints, parser);
    int32_t status = 0;
    // The test of result comes first because the parser holds a usable reply only after a
    // successful exchange. A reply without a status leaves the cached one as it was.
    if (result == 0 && ReadTournamentStatus(parser.document(), status))
        UpdateCurrentTournament([status](TournamentDataRecord& t) { t.TournamentStatus = status; });
    return result;
}

int QPL_CLIENT::PostCompletedTournamentGame(const std::u16string& tournamentData)
{
    const std::u16string token = GetToken();
    TimeStampedDebugMessage("QPL: Post Tournament Game Results.");
    RequestDocument doc(u"PostCompletedTournamentGame");
    BeginRequest(*this, doc, token);
    {
        // The request is built under the players lock; the exchange runs without it.
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        doc.Long(u"GameID", m_currentGame.GameID);
        doc.Text(u"GameToken", m_currentGame.GameToken);
        doc.Long(u"TitleID", Signed(m_appData.TitleID));
        doc.Long(u"TournamentID", GetCurrentTournamentID());
        // The same text is stored on the cached tournament below, before anything is sent, so it
        // stays there even when the exchange fails.
        doc.Text(u"TournamentData", tournamentData);
        // The given text is the plain form, whatever it holds; its escaped form is made from it
        // wherever one is needed, so "&amp;" in the text stays "&amp;".
        UpdateCurrentTournament(
            [&tournamentData](TournamentDataRecord& t) { t.SetTournamentData(tournamentData.c_str()); });
        const pug::xml_node players = doc.Group(u"Players");
        // The lock held around this loop keeps the player list steady between the count and each
        // indexed read.
        for (uint32_t i = 0; i < m_currentGame.GetPlayerCount(); ++i) {
            const CQPL_PlayerData& p = m_currentGame.GetPlayerDataByIndex(i);
            const pug::xml_node player = doc.Group(u"Player", players);
            doc.Long(u"TournamentPlayerID", p.TournamentPlayerID, player);
            doc.Long(u"TeamScore", p.TeamScore, player);
            // Sent as CDATA, so markup characters in the player's data need no escaping.
            doc.Cdata(u"PlayerData", p.PlayerData, player);
            doc.Long(u"FavorPointsEarnedInGame", p.FavorPointsEarnedInGame, player);
            doc.Long(u"EntityGoalPointsEarnedInGame", p.EntityGoalPointsEarnedInGame, player);
            doc.Long(u"EntityID", p.EntityID, player);
        }
        // The sender is named by PlayerID, whereas the players above are named by
        // TournamentPlayerID.
        doc.Long(u"SendingPlayerID", GetPlayerID());
        doc.Long(u"WinningTeamID", m_currentGame.WinningTeamID);
    }
    pug::xml_parser parser;
    const int result = ExchangeTournamentRequest(*this, doc, kOperationPostCompletedTournamentGame, parser);
    int32_t status = 0;
    if (result == 0 && ReadTournamentStatus(parser.document(), status))
        UpdateCurrentTournament([status](TournamentDataRecord& t) { t.TournamentStatus = status; });
    return result;
}
