// The quick-start poll: one request asking the service whether a game is ready for the queued
// user. Alone in its file so the session-thread tests can count the polls with a stand-in.
#include "client/core/QPL_CLIENT.h"

#include <string>

#include "client/core/ClientErrors.h"
#include "client/core/QueueReplies.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceReplies.h"

namespace {

using SF = QPL_CLIENT::SessionField;

constexpr uint32_t kOperationGetQuickStartGame = 14;
constexpr int kNoResponseCode = 15;
constexpr int32_t kQueuedStatus = 2;
constexpr int32_t kDefaultFrequencySeconds = 3;

} // namespace

// Returns 0 when the reply brought a game that was read into m_currentGame. A nonzero mapped code
// can simply mean "keep waiting"; -1 is a request that could not be serialized, and an error of
// sendRequest is passed on as it is.
int QPL_CLIENT::GetQuickStartGame()
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"GetQuickStartGame");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::InstalledVersion, SF::ID, SF::Token}, token);
    {
        // The character is a reference into shared player data, so the lock is held while its
        // fields are copied into the request. It is released before the exchange, which can take
        // long.
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        const CQPL_PlayerData& character = GetUserCharacter();
        pug::xml_node params = doc.Group(u"GameParams");
        doc.Long(u"TitleID", static_cast<int32_t>(m_appData.TitleID), doc.Group(u"TitleIDs", params));
        doc.Long(u"EntityID", character.EntityID, params);
        doc.Long(u"ChampionID", character.ChampionID, params);
        doc.Long(u"PlayerID", GetPlayerID(), params);
        doc.Long(u"TeamID", character.TeamID, params);
        doc.Text(u"Version", m_appData.Version, params);
        doc.Text(u"InstalledVersion", m_appData.InstalledVersion, params);
        doc.Long(u"PlayerMatchStatusID", kQueuedStatus, params);
        doc.Bool(u"Ranked", m_currentGame.Ranked != 0, params);
        doc.Bool(u"DirectConnectEnabled", m_directConnect.load() != 0, params);
        doc.Long(u"MatchTypeID", m_currentGame.MatchTypeID, params);
        // These two are written without the params node, so they do not land in GameParams like
        // the fields above.
        doc.Bool(u"AllowAIPlayers", m_appData.AllowAIPlayers != 0);
        doc.Long(u"QuickStartType", m_currentGame.QuickStartType);
    }
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    const int sent = sendRequest(request, reply, doc.ResponseName(), kOperationGetQuickStartGame, u"");
    if (sent != 0)
        return sent;

    pug::xml_parser parser;
    const int32_t code = ReadResponseCode(reply);
    // Without a ResponseCode the service said neither "wait" nor "here is your game": a failure
    // the poller retries, never the end of matchmaking.
    if (code == -1 || !ParseReplyDocument(reply, parser))
        return kNoResponseCode;
    const pug::xml_node document = parser.document();
    const int result = MapServerResponseCode(code);

    // The service can set the pace of the polls here. With kSet and 10 seconds UpdateFrequency
    // becomes 10 and both intervals 10000 ms; kKeep changes nothing; the remaining case falls back
    // to 3 seconds, 3000 ms.
    if (result != 0) {
        LogQueueResponseMessage(document);
        const QueueReply queue = ReadQueueReply(document);
        if (queue.frequency != QueueReply::Frequency::kKeep) {
            const int32_t seconds =
                queue.frequency == QueueReply::Frequency::kSet ? queue.frequencySeconds : kDefaultFrequencySeconds;
            std::lock_guard<std::recursive_mutex> hold(m_playersLock);
            m_currentGame.UpdateFrequency = seconds;
            m_currentGame.UpdateIntervalMs = seconds * 1000;
            SetQuickStartPollInterval(static_cast<uint32_t>(seconds) * 1000u);
        }
        ReportQueueLength(m_matchmakingCallback.load(), queue.players);
        return result;
    }

    // A game was found, so the callback hears of an empty queue before the game is read.
    ReportQueueLength(m_matchmakingCallback.load(), 0);
    int read = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        CQPL_PlayerData& character = GetUserCharacter();
        // The user is put into the game before the reply is read, so that ReadGameResponse works
        // on a game that already lists them.
        if (character.HasIdentity()) {
            character.MMStatus = 0;
            m_currentGame.AddOrUpdatePlayer(character);
        }
        read = ReadGameResponse(m_currentGame, doc.ResponseName(), reply);
    }
    // Called after the lock's scope has ended, so this function does not hold m_playersLock while
    // the callback runs.
    if (read == 0)
        InvokeGameDataUpdatedCallback(kOperationGetQuickStartGame);
    return read;
}
