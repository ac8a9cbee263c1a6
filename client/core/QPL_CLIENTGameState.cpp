// A game's state on the service: the description and players sent (UpdateGame), its start,
// cancellation, leaving it, and asking for a new host.
#include "client/core/QPL_CLIENT.h"

#include <cstdio>
#include <string>

#include "client/core/ClientErrors.h"
#include "client/core/GameStateReplies.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceReplies.h"
#include "client/core/ClientConnectivity.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

namespace {

using SF = QPL_CLIENT::SessionField;

// Passed to sendRequest with each request. ReplaceHost also files its own record under 51 when it
// refuses without sending.
constexpr uint32_t kOperationUpdateGame = 16;
constexpr uint32_t kOperationStartGame = 17;
constexpr uint32_t kOperationCancelGame = 18;
constexpr uint32_t kOperationQuitGame = 19;
constexpr uint32_t kOperationReplaceHost = 51;
// StartGame trims the player limit only in this state; ReadGameResponse tests the same value to
// tell whether a join reply's players go into the game's list.
constexpr int32_t kClosedGameState = 2;
// Serves only to look up the message text. What ReplaceHost returns to its caller is the client's
// own 41.
constexpr int32_t kHostAlreadyConnectedCode = 5132;
constexpr int kHostAlreadyConnected = 41;
// ReplaceHost returns this when the code maps to success but the reply has neither game
// information nor a response element to take the new host from.
constexpr int kNoResponseElement = 6;

int32_t Signed(uint32_t value) { return static_cast<int32_t>(value); }

// StartGame, CancelGame and QuitGame share their elements.
void BuildGameStateRequest(QPL_CLIENT& client, RequestDocument& doc, const std::u16string& token)
{
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    client.AddSessionFields(doc, {SF::Demo, SF::InstalledVersion, SF::ID, SF::Token}, token);
    // Keeps the id, token and password from being taken from two different games if another thread
    // changes the current one. It is released on return, before the caller sends anything.
    std::lock_guard<std::recursive_mutex> hold(client.PlayersLock());
    const CQPL_GameData& game = client.CurrentGame();
    doc.Long(u"GameID", game.GameID);
    doc.Text(u"GameToken", game.GameToken);
    doc.Long(u"PlayerID", client.GetPlayerID());
    doc.Cdata(u"Password", game.Password);
}

// Used after a failed send, when the reply is of interest for the trace alone. Parsing is just the
// test that the text is XML; its content does not change the caller's result.
void DumpReply(QPL_CLIENT& client, const std::u16string& name, const std::u16string& reply)
{
    if (reply.empty())
        return;
    pug::xml_parser parser;
    if (ParseReplyDocument(reply, parser))
        client.DumpXml(name, reply);
}

// The exchange's result, replaced by the reply's mapped ResponseCode whenever a reply with one
// came back (cancel and quit report what the service said even when the transport complained).
int ExchangeMappingAnyReply(QPL_CLIENT& client, RequestDocument& doc, uint32_t operationID)
{
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    client.DumpXml(doc.RequestName(), request);
    // Holds the transport's result until a response code replaces it. If the send reports an error
    // but the reply carries a code that maps to 0, the caller gets 0.
    int result = client.sendRequest(request, reply, doc.ResponseName(), operationID, u"");
    if (!reply.empty()) {
        pug::xml_parser parser;
        // An unparsable reply, or one without a code, leaves the transport's result standing.
        // Exchange, used for results and achievements, returns 15 there instead.
        if (ParseReplyDocument(reply, parser)) {
            client.DumpXml(doc.ResponseName(), reply);
            const ReplyHeader header = ReadReplyHeader(parser.document());
            if (header.hasCode)
                result = MapServerResponseCode(header.code);
        }
    }
    return result;
}

// The lock is released on return, so the answer is a snapshot: the host may change before the
// caller acts on it.
bool IsHost(QPL_CLIENT& client)
{
    std::lock_guard<std::recursive_mutex> hold(client.PlayersLock());
    return client.GetPlayerID() == client.CurrentGame().HostPlayerID;
}

} // namespace

// Brings the host's team and entity up to date, sends the full game with its players, and lets
// ReadGameResponse apply what comes back. The lock is taken twice, around building and around
// reading, and is free during the send.
int QPL_CLIENT::UpdateGame()
{
    TimeStampedDebugMessage("QPL: UpdateGame");
    // A nonzero setting leaves out the port in GameInfo and each player's port. The port in the
    // Server group is still sent.
    const bool multiplayer = m_appData.Multiplayer != 0;
    const std::u16string token = GetToken();
    RequestDocument doc(u"UpdateGame");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::InstalledVersion, SF::ID, SF::Token}, token);
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        CQPL_GameData& game = m_currentGame;
        const CQPL_PlayerData& character = GetUserCharacter();
        // Only a positive team counts, so a character without one (0) does not wipe a HostTeamID
        // of 2. The change is made in the current game itself and stays even if the request then
        // fails.
        if (character.TeamID > 0 && character.TeamID != game.HostTeamID)
            game.HostTeamID = character.TeamID;
        if (character.EntityID > 0 && character.EntityID != game.HostEntityID)
            game.HostEntityID = character.EntityID;

        const pug::xml_node info = doc.Group(u"GameInfo");
        doc.Long(u"CurrentPlayers", game.CurrentPlayers, info);
        doc.Text(u"GameGUID", game.GameGUID, info);
        doc.Long(u"GameID", game.GameID, info);
        doc.Cdata(u"GameName", game.GameName, info);
        doc.Text(u"MapName", game.MapName, info);
        doc.Long(u"HostPlayerID", game.HostPlayerID, info);
        doc.Long(u"HostTeamID", game.HostTeamID, info);
        doc.Long(u"HostEntityID", game.HostEntityID, info);
        doc.Text(u"HostIP", game.HostIP, info);
        if (!multiplayer)
            doc.Long(u"Port", game.HostPort, info);
        doc.Long(u"TitleID", Signed(m_appData.TitleID), info);
        doc.Bool(u"Ranked", game.Ranked != 0, info);
        doc.Bool(u"IsPrivateGame", game.IsPrivateGame != 0, info);
        doc.Text(u"LastNotificationTime", game.LastNotificationTime, info);
        doc.Text(u"StartTime", game.StartTime, info);
        doc.Cdata(u"Password", game.Password, info);
        doc.Long(u"MinPlayers", game.MinPlayers, info);
        doc.Long(u"MaxPlayers", game.MaxPlayers, info);
        doc.Long(u"TitleTypeID", game.TitleTypeID, info);
        doc.Long(u"TitleMapID", game.TitleMapID, info);
        doc.Text(u"Version", m_appData.Version, info);
        doc.Text(u"InstalledVersion", GetInstalledVersionText(), info);
        doc.Cdata(u"GameData", game.GameData, info);
        doc.Text(u"GameToken", game.GameToken, info);
        // The group is left out while no server address is known. ReplaceHost, by contrast, writes
        // it every time.
        if (!game.Address.empty()) {
            const pug::xml_node server = doc.Group(u"Server", info);
            doc.Text(u"Address", game.Address, server);
            // The game server's port, as distinct from HostPort, which goes into GameInfo above.
            doc.Long(u"Port", game.Port, server);
        }
        // A game without players sends no Players element at all, rather than an empty one.
        if (game.GetPlayerCount() > 0) {
            const pug::xml_node players = doc.Group(u"Players");
            for (uint32_t i = 0; i < game.GetPlayerCount(); ++i) {
                const CQPL_PlayerData& p = game.GetPlayerDataByIndex(i);
                const pug::xml_node player = doc.Group(u"Player", players);
                doc.Bool(u"Default", p.Default != 0, player);
                doc.Long(u"TitleID", p.TitleID, player);
                doc.Long(u"PlayerID", p.PlayerID, player);
                doc.Text(u"PlayerName", p.PlayerName, player);
                doc.Bool(u"IsConnected", p.IsConnected != 0, player);
                doc.Long(u"GameID", game.GameID, player);
                doc.Long(u"TeamID", p.TeamID, player);
                doc.Long(u"AllyID", p.AllyID, player);
                doc.Long(u"EntityID", p.EntityID, player);
                doc.Long(u"ChampionID", p.ChampionID, player);
                doc.Text(u"IP", p.IP, player);
                if (!multiplayer)
                    doc.Long(u"Port", p.Port, player);
                doc.Cdata(u"PlayerData", p.PlayerData, player);
                doc.Bool(u"AIPlayer", p.AIPlayer != 0, player);
                doc.Long(u"VictoryCondition", p.VictoryCondition, player);
                // Sent as stored: a status of 0 stays 0 here, since only PostGameResults derives
                // one from the winning team.
                doc.Long(u"VictoryStatusID", p.VictoryStatusID, player);
            }
        }
    }
    doc.Long(u"SendingPlayerID", GetPlayerID());
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    // The outcome is judged by the reply, not by the transport's result: an empty or unparsable
    // reply makes ReadGameResponse return -1.
    sendRequest(request, reply, doc.ResponseName(), kOperationUpdateGame, u"");
    // Runs whatever came of the send, since the reply has not been looked at yet.
    ResetTimeSinceLastExchange();
    // This overload of ReadGameResponse takes the game by reference and does not lock, so the
    // caller must hold the players lock throughout. The game may have changed since the request
    // was built, and the reply is applied to it as it is now.
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    return ReadGameResponse(m_currentGame, doc.ResponseName(), reply);
}

// Host and guest alike mark the game started and end the connection session; only the host goes on
// to tell the service.
int QPL_CLIENT::StartGame()
{
    SetGameStarted(1);
    GetClientConnectivity().EndConnectionSession(kEndSessionStart);
    if (!IsHost(*this)) {
        TimeStampedDebugMessage("QPL: Start game called by guest");
        // For a guest this is success: the local steps are done and there is nothing to send.
        return 0;
    }
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        // With 8 places and 5 players present, the limit drops to 5. The count must be above 0, or
        // an empty list would set the limit to 0. The StartGame request does not carry the limit;
        // it reaches the service with a later request that writes MaxPlayers, such as UpdateGame.
        if (m_currentGame.GameStateID == kClosedGameState && m_currentGame.CurrentPlayers > 0)
            m_currentGame.MaxPlayers = m_currentGame.CurrentPlayers;
    }
    const std::u16string token = GetToken();
    TimeStampedDebugMessage("QPL: Host called Start game");
    RequestDocument doc(u"StartGame");
    BuildGameStateRequest(*this, doc, token);
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    const int sent = sendRequest(request, reply, doc.ResponseName(), kOperationStartGame, u"");
    // Here the transport's error wins: the reply is dumped but its code is not consulted, unlike
    // in cancel and quit.
    if (sent != 0) {
        DumpReply(*this, doc.ResponseName(), reply);
        return sent;
    }
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    return ReadGameResponse(m_currentGame, doc.ResponseName(), reply);
}

int QPL_CLIENT::CancelGame()
{
    // Tested before anything is changed, so a guest's call leaves the connection session and the
    // current game as they were.
    if (!IsHost(*this)) {
        TimeStampedDebugMessage("QPL: Guest attempted to call Cancel game.");
        return -1;
    }
    TimeStampedDebugMessage("QPL: Host cancelling game.");
    GetClientConnectivity().EndConnectionSession(kEndSessionCancel);
    const std::u16string token = GetToken();
    RequestDocument doc(u"CancelGame");
    BuildGameStateRequest(*this, doc, token);
    const int result = ExchangeMappingAnyReply(*this, doc, kOperationCancelGame);
    // The local game is reset whatever the service answered, and the caller still gets that
    // answer. It has to come after the exchange, because the request takes its game id, token and
    // password from the current game.
    ResetCurrentGame(0);
    return result;
}

int QPL_CLIENT::QuitGame()
{
    int32_t queued = 0;
    {
        // The status is copied out so that this method does not hold the lock while it leaves a
        // queue.
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        queued = GetUserCharacter().MMStatus;
    }
    // A nonzero status means there is a queue to leave first, and the tournament id decides which.
    // What the removal returns does not affect the result of quitting.
    if (queued != 0) {
        if (GetCurrentTournamentID() != 0)
            RemoveFromTournamentQueue();
        else
            RemoveFromQuickGameQueue();
    }
    TimeStampedDebugMessage("QPL: calling quit game");
    GetClientConnectivity().EndConnectionSession(kEndSessionQuit);
    // Sent before the reset below, which would otherwise take away the game the request has to
    // name.
    const int result = SendQuitGame();
    ResetCurrentGame(0);
    return result;
}

// Only sends the request. Leaving the queue, ending the connection session and resetting the game
// are done by QuitGame, so a direct caller gets none of them.
int QPL_CLIENT::SendQuitGame()
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"QuitGame");
    BuildGameStateRequest(*this, doc, token);
    return ExchangeMappingAnyReply(*this, doc, kOperationQuitGame);
}

// Refuses when the user is already the host; otherwise sends the game and its players and applies
// the answer. A reply with game information goes through the common reader, and a shorter one
// updates just the host's fields.
int QPL_CLIENT::ReplaceHost()
{
    const std::u16string token = GetToken();
    if (IsHost(*this)) {
        std::u16string message;
        // The fixed text steps in when the lookup fails or gives an empty string, so the filed
        // record always has a message.
        if (!GetResponseCodeText(kHostAlreadyConnectedCode, message) || message.empty())
            message = u"Host is already connected.";
        // This path never reaches sendRequest, so the record of the last response is put together
        // by hand, with the same text as message and as reply.
        ResponseDataRecord record;
        record.Message = message;
        record.SetReply(message);
        record.OperationName = u"QPLReplaceHostRequest";
        record.ClientError = kHostAlreadyConnected;
        record.OperationID = kOperationReplaceHost;
        FileLastResponse(kOperationReplaceHost, record);
        return kHostAlreadyConnected;
    }

    RequestDocument doc(u"ReplaceHost");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::InstalledVersion, SF::ID, SF::TitleID, SF::Token}, token);
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        const CQPL_GameData& game = m_currentGame;
        const pug::xml_node info = doc.Group(u"GameInfo");
        doc.Long(u"GameID", game.GameID, info);
        doc.Text(u"GameGUID", game.GameGUID, info);
        doc.Long(u"GameType", game.GameType, info);
        doc.Cdata(u"GameName", game.GameName, info);
        doc.Text(u"MapName", game.MapName, info);
        doc.Long(u"HostPlayerID", game.HostPlayerID, info);
        doc.Text(u"HostPlayerName", game.HostPlayerName, info);
        doc.Long(u"HostTeamID", game.HostTeamID, info);
        doc.Long(u"HostEntityID", game.HostEntityID, info);
        doc.Text(u"HostIP", game.HostIP, info);
        doc.Long(u"Port", game.HostPort, info);
        doc.Long(u"TitleID", Signed(m_appData.TitleID), info);
        doc.Bool(u"Ranked", game.Ranked != 0, info);
        doc.Bool(u"IsPrivateGame", game.IsPrivateGame != 0, info);
        doc.Cdata(u"Password", game.Password, info);
        doc.Long(u"MinPlayers", game.MinPlayers, info);
        doc.Long(u"MaxPlayers", game.MaxPlayers, info);
        doc.Long(u"CurrentPlayers", game.CurrentPlayers, info);
        doc.Long(u"TitleTypeID", game.TitleTypeID, info);
        doc.Long(u"TitleMapID", game.TitleMapID, info);
        doc.Long(u"TournamentID", GetCurrentTournamentID(), info);
        doc.Text(u"Version", m_appData.Version, info);
        doc.Text(u"InstalledVersion", GetInstalledVersionText(), info);
        doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion, info);
        doc.Cdata(u"GameData", game.GameData, info);
        doc.Bool(u"HostDirectConnectEnabled", m_directConnect.load() != 0, info);
        // Fixed text, not derived from the game's state, so a host replacement is always asked for
        // as a game in progress.
        doc.Text(u"InProgress", u"true", info);
        doc.Text(u"LastNotificationTime", game.LastNotificationTime, info);
        doc.Text(u"StartTime", game.StartTime, info);
        doc.Float(u"MinimumGameTime", game.MinimumGameTime, info);
        doc.Long(u"UpdateFrequency", game.UpdateFrequency, info);
        const pug::xml_node server = doc.Group(u"Server", info);
        doc.Text(u"Address", game.Address, server);
        doc.Long(u"Port", game.Port, server);
        const pug::xml_node players = doc.Group(u"Players");
        // These entries are shorter than UpdateGame's, without ally, champion or victory fields,
        // and they carry the port whatever the multiplayer setting is.
        for (uint32_t i = 0; i < game.GetPlayerCount(); ++i) {
            const CQPL_PlayerData& p = game.GetPlayerDataByIndex(i);
            const pug::xml_node player = doc.Group(u"Player", players);
            doc.Bool(u"Default", p.Default != 0, player);
            doc.Long(u"TitleID", p.TitleID, player);
            doc.Long(u"PlayerID", p.PlayerID, player);
            doc.Text(u"PlayerName", p.PlayerName, player);
            doc.Bool(u"IsConnected", p.IsConnected != 0, player);
            doc.Long(u"GameID", game.GameID, player);
            doc.Long(u"TeamID", p.TeamID, player);
            doc.Long(u"EntityID", p.EntityID, player);
            doc.Text(u"IP", p.IP, player);
            doc.Long(u"Port", p.Port, player);
            doc.Cdata(u"PlayerData", p.PlayerData, player);
        }
    }
    doc.Long(u"SendingPlayerID", GetPlayerID());
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    const int sent = sendRequest(request, reply, doc.ResponseName(), kOperationReplaceHost, u"");
    if (sent != 0) {
        DumpReply(*this, doc.ResponseName(), reply);
        return sent;
    }
    pug::xml_parser parser;
    const bool parsed = ParseReplyDocument(reply, parser);
    DumpXml(doc.ResponseName(), reply);
    ReplaceHostReply read;
    if (parsed)
        ReadReplaceHostReply(parser.document(), read);
    // Held to the end of the method: it covers ReadGameResponse, the field updates below and the
    // reference to the host's player record, which must not change while it is read.
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    // The common reader parses the raw text again, and also takes over the token and the players.
    // Its result is final; none of the single-field updates below run.
    if (read.hasGameInfo)
        return ReadGameResponse(m_currentGame, doc.ResponseName(), reply);
    if (!read.hasCode)
        return 0;
    const int mapped = MapServerResponseCode(read.code);
    // An error from the service returns before any host field is touched, so the old host's data
    // stays in place.
    if (mapped != 0)
        return mapped;
    if (!read.hasResponse)
        return kNoResponseElement;
    // Going through the 32-bit unsigned type first keeps a negative id from being widened with its
    // sign where long has 64 bits: -1 prints as 4294967295.
    TimeStampedDebugMessage("QPLReplaceHost: New host is %lu", static_cast<unsigned long>(static_cast<uint32_t>(read.hostPlayerID)));
    CQPL_GameData& game = m_currentGame;
    // From here on, an empty text or an id that is not positive means the reply had nothing to
    // say, and the game keeps its present value.
    if (!read.gameToken.empty())
        game.GameToken = read.gameToken;
    if (!read.hostIP.empty())
        game.HostIP = read.hostIP;
    if (read.hostPlayerID > 0)
        game.HostPlayerID = read.hostPlayerID;
    const CQPL_PlayerData& host = FindGamePlayer(read.hostPlayerID);
    // Comparing the id as well keeps a record that is not the new host's from being used as a
    // source, and an id of 0 never counts as found.
    const bool found = host.HasIdentity() && host.PlayerID == read.hostPlayerID && read.hostPlayerID != 0;
    // The reply's own value comes first, then the listed player's, then 0. If the reply names no
    // team and the listed host is in team 2, the result is 2. If the reply states 0, the result is
    // 0, even with that player listed.
    const int32_t team = read.hasHostTeamID ? read.hostTeamID : (found ? host.TeamID : 0);
    const int32_t entity = read.hasHostEntityID ? read.hostEntityID : (found ? host.EntityID : 0);
    const std::u16string name = read.hasHostPlayerName ? read.hostPlayerName : (found ? host.PlayerName : u"");
    // 0 stands for unknown here, so the previous host's team is kept rather than cleared.
    if (team > 0)
        game.HostTeamID = team;
    if (entity > 0)
        game.HostEntityID = entity;
    if (!name.empty())
        game.HostPlayerName = name;
    return 0;
}
