// The tournament queue: joining a tournament, the poll that asks for a match until the service
// hands one over, and leaving the queue.
#include "client/core/QPL_CLIENT.h"

#include <string>

#include "client/core/ClientErrors.h"
#include "client/core/QueueReplies.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceReplies.h"
#include "client/core/TournamentExchange.h"
#include "client/core/TournamentReplies.h"
#include "client/core/ClientConnectivity.h"
#include "engine/foundation/CThread.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

namespace {

using SF = QPL_CLIENT::SessionField;

constexpr uint32_t kOperationJoinTournament = 31;
constexpr uint32_t kOperationRemoveFromTournamentQueue = 32;
constexpr int kThreadNotCreated = 8;
constexpr int kNotLoggedIn = 14;
constexpr int32_t kQueuedStatus = 2;
constexpr int32_t kTournamentGameType = 3;

int32_t Signed(uint32_t value) { return static_cast<int32_t>(value); }

} // namespace

using tournaments::BeginRequest;

int QPL_CLIENT::JoinTournament(uint32_t tournamentID, uint32_t entityID, uint32_t teamID)
{
    TimeStampedDebugMessage("QPL: Join tournament with ID %lu, Entity %lu, Team %lu",
                            static_cast<unsigned long>(tournamentID), static_cast<unsigned long>(entityID),
                            static_cast<unsigned long>(teamID));
    ResetCurrentGame(0);
    const std::u16string token = GetToken();
    RequestDocument doc(u"JoinTournament");
    BeginRequest(*this, doc, token);
    {
        // Before a login every look-up answers the shared empty record: nothing to enter with.
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        CQPL_PlayerData& character = GetUserCharacter();
        if (!character.HasIdentity())
            return kNotLoggedIn;
        character.MMStatus = kQueuedStatus;
        doc.Long(u"TitleID", Signed(m_appData.TitleID));
        doc.Long(u"EntityID", Signed(entityID));
        doc.Long(u"TournamentPlayerID", character.TournamentPlayerID);
        doc.Long(u"PlayerID", GetPlayerID());
        doc.Long(u"TeamID", Signed(teamID));
        doc.Long(u"TournamentID", Signed(tournamentID));
        doc.Long(u"PlayerMatchStatusID", kQueuedStatus);
        doc.Bool(u"DirectConnectEnabled", m_directConnect.load() != 0);
    }
    pug::xml_parser parser;
    int result = ExchangeTournamentRequest(*this, doc, kOperationJoinTournament, parser);
    if (result != 0)
        return result;

    // The tournament's details decide the poll interval. When they cannot be fetched the joined
    // id is kept all the same: the poller must ask for this tournament, and the client counts
    // as queued while it does.
    TournamentDataRecord tournament;
    GetTournamentData(tournamentID, tournament);
    if (tournament.TournamentID == 0)
        tournament.TournamentID = Signed(tournamentID);
    SetCurrentTournament(tournament);
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        m_currentGame.GameType = kTournamentGameType;
        CQPL_PlayerData& character = GetUserCharacter();
        if (character.HasIdentity() && tournamentID != 0)
            character.TournamentID = Signed(tournamentID);
        if (character.HasIdentity()) {
            // The reply describes this character: it cannot make it another player.
            const int32_t playerID = character.PlayerID;
            ReadTournamentPlayerReply(parser.document(), Signed(m_appData.TitleID), m_currentGame.GameID,
                                      Signed(tournamentID), character);
            character.PlayerID = playerID;
            m_currentGame.AddOrUpdatePlayer(character);
        }
    }

    // Created suspended and stored before it runs: the new poller acts only once it holds the
    // slot, never on the one it replaces.
    CThread* thread = new CThread(TournamentMatchPollThreadProc, this, 0, 1);
    if (thread->GetThreadID() == 0) {
        delete thread;
        return kThreadNotCreated;
    }
    thread->SetName("QPL tournament match");
    SetThreadSlot(kPollerSlot, thread);
    thread->Resume();
    return 0;
}

int QPL_CLIENT::RemoveFromTournamentQueue()
{
    const std::u16string token = GetToken();
    if (CThread* poller = TakeThreadSlot(kPollerSlot))
        StopAndDelete(poller);
    GetClientConnectivity().EndConnectionSession(kEndSessionQuit);
    RequestDocument doc(u"RemoveFromTournamentQueue");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::InstalledVersion, SF::ID, SF::Token}, token);
    doc.Long(u"TitleID", Signed(m_appData.TitleID));
    doc.Long(u"TournamentID", GetCurrentTournamentID());
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        m_currentGame.Reset();
        CQPL_PlayerData& character = GetUserCharacter();
        if (character.HasIdentity())
            character.MMStatus = 0;
        doc.Long(u"TournamentPlayerID", character.TournamentPlayerID);
    }
    doc.Long(u"PlayerID", GetPlayerID());
    pug::xml_parser parser;
    return ExchangeTournamentRequest(*this, doc, kOperationRemoveFromTournamentQueue, parser);
}
