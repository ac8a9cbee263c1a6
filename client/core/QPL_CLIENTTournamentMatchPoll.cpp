// The tournament match poll: one request asking the service whether the queued user's match is
// ready. Alone in its file so the session-thread tests can count the polls with a stand-in.
#include "client/core/QPL_CLIENT.h"

#include <string>

#include "client/core/ClientErrors.h"
#include "client/core/QueueReplies.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceReplies.h"
#include "client/core/TournamentExchange.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

namespace {

constexpr uint32_t kOperationGetTournamentMatch = 38;
constexpr int32_t kQueuedStatus = 2;

int32_t Signed(uint32_t value) { return static_cast<int32_t>(value); }

} // namespace

using tournaments::BeginRequest;

int QPL_CLIENT::GetTournamentMatch()
{
    const std::u16string token = GetToken();
    const int32_t tournamentID = GetCurrentTournamentID();
    RequestDocument doc(u"GetTournamentMatch");
    BeginRequest(*this, doc, token);
    doc.Long(u"TitleID", Signed(m_appData.TitleID));
    doc.Long(u"PlayerID", GetPlayerID());
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        const CQPL_PlayerData& character = GetUserCharacter();
        doc.Long(u"TournamentPlayerID", character.TournamentPlayerID);
        doc.Long(u"TournamentID", tournamentID);
        doc.Long(u"EntityID", character.EntityID);
        doc.Long(u"TeamID", character.TeamID);
    }
    doc.Long(u"PlayerMatchStatusID", kQueuedStatus);
    doc.Bool(u"DirectConnectEnabled", m_directConnect.load() != 0);
    doc.Bool(u"AllowAIPlayers", m_appData.AllowAIPlayers != 0);

    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    const int sent = sendRequest(request, reply, doc.ResponseName(), kOperationGetTournamentMatch, u"");
    if (sent != 0)
        return sent;
    // Asking for a match is session activity, whatever the service answers.
    ResetTimeSinceLastExchange();

    pug::xml_parser parser;
    const ReplyHeader header = ReadReplyHeader(reply);
    // Without a ResponseCode the service said neither "wait" nor "here is your match": a failure
    // the poller retries, never the end of matchmaking.
    if (!header.hasCode || !ParseReplyDocument(reply, parser))
        return kTournamentNoResponseCode;
    const int result = MapServerResponseCode(header.code);
    if (result != 0) {
        if (!header.message.empty())
            TimeStampedDebugMessage("\n%s\n", ToUtf8(header.message.c_str()).c_str());
        ReportQueueLength(m_tournamentMatchCallback.load(), ReadQueueReply(parser.document()).players);
        return result;
    }

    int read = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        CQPL_PlayerData& character = GetUserCharacter();
        if (character.HasIdentity()) {
            character.MMStatus = 0;
            m_currentGame.AddOrUpdatePlayer(character);
        }
        read = ReadGameResponse(m_currentGame, doc.ResponseName(), reply);
    }
    if (read == 0)
        InvokeGameDataUpdatedCallback(kOperationGetTournamentMatch);
    return read;
}
