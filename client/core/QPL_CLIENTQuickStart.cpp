// The quick-start queue: entering it, the poll that keeps the user in it until the service hands
// over a game, and leaving it; with the queue reports shared by the tournament queue.
#include "client/core/QPL_CLIENT.h"

#include <string>

#include "client/core/ClientErrors.h"
#include "client/core/MatchmakingWindow.h"
#include "client/core/QueueReplies.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceReplies.h"
#include "client/core/ClientConnectivity.h"
#include "engine/foundation/CThread.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/TextFormatter.h"
#include "engine/foundation/XmlNodeText.h"
#include "platform/win32/Debug.h"

namespace {

using SF = QPL_CLIENT::SessionField;

constexpr uint32_t kOperationRemoveFromQuickGameQueue = 15;
// Returned by StartQuickStart when the new CThread reports thread id 0.
constexpr int kThreadNotCreated = 8;
constexpr int kNotLoggedIn = 14;
constexpr int kNoResponseCode = 15;
// The MMStatus a character holds while queued; RemoveFromQuickGameQueue sets it back to 0.
constexpr int32_t kQueuedStatus = 2;
constexpr int32_t kQuickStartGameType = 2;
constexpr int32_t kQuickStartType = 2;

} // namespace

// --- Callbacks and the overlay's report ------------------------------------------------------

void QPL_CLIENT::SetMatchmakingCallback(QueueLengthCallback callback)
{
    // A null callback is ignored, so it cannot be used to remove one set earlier. The other two
    // setters follow the same rule.
    if (callback)
        m_matchmakingCallback.store(callback);
}

void QPL_CLIENT::SetTournamentMatchCallback(QueueLengthCallback callback)
{
    if (callback)
        m_tournamentMatchCallback.store(callback);
}

void QPL_CLIENT::SetGameDataUpdatedCallback(GameDataUpdatedCallback callback)
{
    if (callback)
        m_gameDataUpdated.store(callback);
}

void QPL_CLIENT::InvokeGameDataUpdatedCallback(uint32_t operationID)
{
    TimeStampedDebugMessage("QPLOnGameDataUpdatedCallback");
    // Loaded once into a local, so the pointer tested is the pointer called even if another thread
    // sets a new one in between.
    if (GameDataUpdatedCallback callback = m_gameDataUpdated.load())
        callback(operationID);
}

void QPL_CLIENT::ShowMatchmakingStatus(uint32_t players)
{
    std::u16string text;
    // Counts 0 and 1 share one text, since the user is in the queue even if the report does not
    // count them yet.
    if (players <= 1) {
        GetLocalizedMessage(u"SinglePlayerInQueue", text,
                            u"You are currently the only player waiting for a match.  Please wait...");
    } else {
        std::u16string format;
        GetLocalizedMessage(u"PlayersInQueue", format,
                            u"There are currently %ld players waiting for a match.  Please wait...");
        // A translation whose conversions do not fit the count falls back to the built-in text.
        const char16_t* builtin = u"There are currently %ld players waiting for a match.  Please wait...";
        // The count is widened to match what the formatter is given. With 5 players the built-in
        // text reads "There are currently 5 players waiting for a match.", and text is cleared
        // first so no part of a failed attempt remains.
        if (!TextFormatter::Format(format, {static_cast<long long>(players)}, text)) {
            text.clear();
            TextFormatter::Format(builtin, {static_cast<long long>(players)}, text);
        }
    }
    GetClientConnectivity().ShowMatchmakingText(text);
}

// A registered callback replaces the built-in overlay text; the two are not both used for one
// report.
void QPL_CLIENT::ReportQueueLength(QueueLengthCallback callback, uint32_t players)
{
    if (callback)
        callback(players);
    else
        ShowMatchmakingStatus(players);
}

// --- Quick start -----------------------------------------------------------------------------

int QPL_CLIENT::StartQuickStart(uint32_t entityID, uint32_t teamID, uint32_t matchType, uint32_t championID)
{
    TimeStampedDebugMessage("QPL: QuickStartGame");
    // Done before the login check, so a call refused with kNotLoggedIn has reset the current game
    // as well.
    ResetCurrentGame(0);
    {
        // Before a login every look-up answers the shared empty record: nothing to queue with.
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        if (!GetUserCharacter().HasIdentity())
            return kNotLoggedIn;
    }
    SetQuickStartQueued(1);
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        CQPL_PlayerData& character = GetUserCharacter();
        // Zero means "not given" for each of these ids, so the character keeps its earlier choice.
        if (entityID != 0)
            character.EntityID = static_cast<int32_t>(entityID);
        if (teamID != 0)
            character.TeamID = static_cast<int32_t>(teamID);
        if (championID != 0)
            character.ChampionID = static_cast<int32_t>(championID);
        character.MMStatus = kQueuedStatus;
        // The character is copied into the game after its ids and status are set; copied earlier,
        // the game's player would lack them.
        m_currentGame.AddOrUpdatePlayer(character);
        m_currentGame.Ranked = 1;
        m_currentGame.QuickStartType = kQuickStartType;
        m_currentGame.GameType = kQuickStartGameType;
        if (matchType != 0)
            m_currentGame.MatchTypeID = static_cast<int32_t>(matchType);
    }
    // Set before the poller runs, so an interval left from an earlier queue does not carry over to
    // its first wait.
    SetQuickStartPollInterval(kDefaultQuickStartPollMs);

    // Created suspended and stored before it runs: the new poller acts only once it holds the
    // slot, never on the one it replaces.
    CThread* thread = new CThread(QuickStartPollThreadProc, this, 0, 1);
    // Thread id 0 means no thread was made. The object is deleted here because no slot owns it
    // yet.
    if (thread->GetThreadID() == 0) {
        delete thread;
        return kThreadNotCreated;
    }
    thread->SetName("QPL quick start");
    SetThreadSlot(kPollerSlot, thread);
    thread->Resume();
    return 0;
}

// Leaves the queue locally first and then tells the service, so the user is out of it on this side
// even if the request fails. Returns 0, -1 if the request cannot be built, the send error, or the
// mapped response code.
int QPL_CLIENT::RemoveFromQuickGameQueue()
{
    const std::u16string token = GetToken();
    // The poller is stopped before the game is reset, so it cannot write to the game or character
    // while they are being cleared. Taking it out of the slot hands ownership to this call, which
    // deletes it.
    if (CThread* poller = TakeThreadSlot(kPollerSlot))
        StopAndDelete(poller);
    GetClientConnectivity().EndConnectionSession(kEndSessionQuit);
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        m_currentGame.Reset();
        CQPL_PlayerData& character = GetUserCharacter();
        if (character.HasIdentity())
            character.MMStatus = 0;
    }
    RequestDocument doc(u"RemoveFromQuickGameQueue");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::InstalledVersion, SF::ID, SF::Token, SF::TitleID, SF::PlayerID}, token);
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    const int sent = sendRequest(request, reply, doc.ResponseName(), kOperationRemoveFromQuickGameQueue, u"");
    if (sent != 0)
        return sent;
    const int32_t code = ReadResponseCode(reply);
    // ReadResponseCode gives -1 for a reply without a usable code, which is kept apart from a
    // refusal by the service.
    if (code == -1)
        return kNoResponseCode;
    const int result = MapServerResponseCode(code);
    if (result != 0) {
        pug::xml_parser parser;
        // The reply is parsed as a document just to log its message; if that fails, the mapped
        // code is still returned.
        if (ParseReplyDocument(reply, parser))
            LogQueueResponseMessage(parser.document());
    }
    return result;
}
