// Rematches: the finished game's players play again in a new game of the same kind, asked for by
// one of them (RequestRematch) and entered by the others (JoinRematch).
#include "client/core/QPL_CLIENT.h"

#include <string>

#include "client/core/ClientErrors.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceReplies.h"
#include "client/core/ClientConnectivity.h"
#include "engine/foundation/DebugLog.h"

namespace {

using SF = QPL_CLIENT::SessionField;

constexpr uint32_t kOperationRequestRematch = 54;
constexpr uint32_t kOperationJoinRematch = 55;
constexpr int kNoFacilitator = 29;
constexpr int kVersionDifferent = 37;

// The user's character as the game's host: texts only when not empty, numbers only when above 0.
void TakeHostFrom(const CQPL_PlayerData& character, CQPL_GameData& game)
{
    if (!character.PlayerName.empty())
        game.HostPlayerName = character.PlayerName;
    // A character without a usable number leaves the game's value standing: with PlayerID 0 and
    // HostPlayerID 42, the host stays 42.
    if (character.PlayerID > 0)
        game.HostPlayerID = character.PlayerID;
    if (!character.IP.empty())
        game.HostIP = character.IP;
    if (character.Port > 0)
        game.HostPort = character.Port;
    if (character.EntityID > 0)
        game.HostEntityID = character.EntityID;
    if (character.TeamID > 0)
        game.HostTeamID = character.TeamID;
}

// Dumps a reply only when it is not empty and parses as a reply document, so a plain-text error
// body does not reach the XML dump.
void DumpReply(QPL_CLIENT& client, const std::u16string& name, const std::u16string& reply)
{
    if (reply.empty())
        return;
    pug::xml_parser parser;
    if (ParseReplyDocument(reply, parser))
        client.DumpXml(name, reply);
}

} // namespace

// Quits and resets the old game, then asks for a new one built from what m_currentGame still
// holds. Returns the result of reading the reply, -1 when the request cannot be serialized, the
// exchange's error, or 29 when no facilitator can be had.
int QPL_CLIENT::RequestRematch(const uint32_t* playerIDs, uint32_t count)
{
    TimeStampedDebugMessage("QPL: RequestRematch with %lu players", static_cast<unsigned long>(count));
    // A null list counts as an empty one, so playerIDs[0] below is not read through a null
    // pointer.
    if (!playerIDs)
        count = 0;
    // A list naming only the user leaves nobody to play against. For user 42, {42} goes to
    // CreateGame, while {42, 57} or {57} goes on as a rematch.
    if (count == 0 || (count == 1 && static_cast<int32_t>(playerIDs[0]) == GetPlayerID())) {
        TimeStampedDebugMessage("QPL: Not enough players for a rematch. Calling CreateGame instead.");
        // The host fields are filled into a copy, so m_currentGame stays as it is here, and
        // CreateGame runs after the lock is released.
        CQPL_GameData copy;
        {
            std::lock_guard<std::recursive_mutex> hold(m_playersLock);
            copy = m_currentGame;
            TakeHostFrom(GetUserCharacter(), copy);
        }
        return CreateGame(copy);
    }

    SendQuitGame();
    ResetCurrentGame(1);
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        TakeHostFrom(GetUserCharacter(), m_currentGame);
        // The GameID that stands after the reset names the game being replayed. It has to be kept
        // now, because reading the reply can put the new game's ID in its place.
        if (m_currentGame.GameID > 0)
            m_currentGame.RematchGameID = m_currentGame.GameID;
    }
    KeepListedPlayers(playerIDs, count);

    const bool multiplayer = m_appData.Multiplayer != 0;
    const std::u16string token = GetToken();
    // A rematch travels as an ordinary CreateGame request; RematchGameID ties it to the finished
    // game, and the operation number passed to sendRequest is the rematch's own.
    RequestDocument doc(u"CreateGame");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::ID, SF::Token}, token);
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        CQPL_GameData& game = m_currentGame;
        doc.Long(u"RematchGameID", game.RematchGameID);
        // Name, password and game data are free text, written as CDATA so that characters such as
        // < and & need no escaping.
        doc.Cdata(u"GameName", game.GameName);
        doc.Text(u"MapName", game.MapName);
        doc.Long(u"HostPlayerID", game.HostPlayerID);
        doc.Text(u"HostPlayerName", game.HostPlayerName);
        doc.Long(u"HostTeamID", game.HostTeamID);
        doc.Long(u"HostEntityID", game.HostEntityID);
        doc.Text(u"HostIP", game.HostIP);
        doc.Long(u"Port", game.HostPort);
        doc.Long(u"TitleID", static_cast<int32_t>(m_appData.TitleID));
        doc.Bool(u"Ranked", game.Ranked != 0);
        doc.Bool(u"Private", game.IsPrivateGame != 0);
        doc.Cdata(u"Password", game.Password);
        doc.Long(u"MinPlayers", game.MinPlayers);
        doc.Long(u"MaxPlayers", game.MaxPlayers);
        doc.Long(u"TitleTypeID", game.TitleTypeID);
        doc.Long(u"TitleMapID", game.TitleMapID);
        doc.Text(u"Version", m_appData.Version);
        doc.Text(u"InstalledVersion", GetInstalledVersionText());
        doc.Cdata(u"GameData", game.GameData);
        doc.Bool(u"HostDirectConnectEnabled", m_directConnect.load() != 0);
        // The current game takes over this client's versions, but an empty setting does not wipe
        // out a version the game already has.
        if (!m_appData.InstalledVersion.empty())
            game.InstalledVersion = m_appData.InstalledVersion;
        if (!m_appData.Version.empty())
            game.Version = m_appData.Version;
    }

    bool facilitatorChosen = false;
    // Multiplayer or GameServerMode 0 needs a facilitator, and mode 1 names the host itself as the
    // server. Without multiplayer, any other mode sends the request with no Server group.
    if (multiplayer || m_appData.GameServerMode == 0) {
        std::u16string address;
        uint32_t port = kDefaultFacilitatorPort;
        // This can run a whole GetServerList exchange, so it is done outside m_playersLock. The
        // old game is already quit and reset by now, and a failure does not bring it back.
        if (!SelectNATFacilitator(address, &port, m_appData.MinFacilitatorConnections) || address.empty()) {
            if (multiplayer)
                return FileLocalFailure(kOperationRequestRematch, u"QPLCreateGameRequest", u"NATFacilitatorUnavailable",
                                        u"No NAT Facilitator available.", kNoFacilitator);
            return FileLocalFailure(kOperationRequestRematch, u"QPLCreateGameRequest", u"GameServerUnavailable",
                                    u"No available game servers.", kNoFacilitator);
        }
        // Stored for ConnectToNATFacilitator at the end, which takes its address from there and
        // not from the request.
        SetNATFacilitator(address, port);
        const pug::xml_node server = doc.Group(u"Server");
        doc.Text(u"Address", address, server);
        doc.Long(u"Port", static_cast<int32_t>(port), server);
        facilitatorChosen = true;
    } else if (m_appData.GameServerMode == 1) {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        CQPL_GameData& game = m_currentGame;
        // The host serves the game itself, so its address and port become the game's own; an empty
        // IP or a port of 0 leaves the earlier values.
        if (!game.HostIP.empty())
            game.Address = game.HostIP;
        if (game.HostPort > 0)
            game.Port = game.HostPort;
        const pug::xml_node server = doc.Group(u"Server");
        doc.Text(u"Address", game.HostIP, server);
        doc.Long(u"Port", game.HostPort, server);
    }

    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    const int sent = sendRequest(request, reply, doc.ResponseName(), kOperationRequestRematch, u"");
    if (sent != 0) {
        DumpReply(*this, doc.ResponseName(), reply);
        return sent;
    }
    int result = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        result = ReadGameResponse(m_currentGame, doc.ResponseName(), reply);
        // Player records can still carry the finished game's ID, so the ID now in m_currentGame is
        // written to the character and to the listed players that have an identity.
        const int32_t newID = m_currentGame.GameID;
        if (newID != 0) {
            CQPL_PlayerData& character = GetUserCharacter();
            if (character.HasIdentity())
                character.GameID = newID;
            for (uint32_t i = 0; i < m_currentGame.GetPlayerCount(); ++i) {
                CQPL_PlayerData& p = m_currentGame.GetPlayerDataByIndex(i);
                if (p.HasIdentity())
                    p.GameID = newID;
            }
        }
    }
    // Without multiplayer, mode 0 names a facilitator in the request but opens no connection to
    // it. The outcome of connecting does not change the returned result.
    if (multiplayer && facilitatorChosen)
        ConnectToNATFacilitator(1);
    // Set once more because reading the reply can have replaced the Version written before the
    // request.
    if (!m_appData.Version.empty()) {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        m_currentGame.Version = m_appData.Version;
    }
    return result;
}

// Fetches the game's details, checks that the versions fit, then sends a JoinGame request. A
// refusal by the version check returns 37 before any join is sent; otherwise the result is that of
// the exchange, the mapped response code or the reading of the reply.
int QPL_CLIENT::JoinRematch(const uint32_t* playerIDs, uint32_t gameID, const std::u16string& password, uint32_t count,
                            uint32_t teamID, uint32_t entityID, uint32_t championID)
{
    TimeStampedDebugMessage("QPL: JoinRematch with Game ID %lu", static_cast<unsigned long>(gameID));
    ResetCurrentGame(1);
    SendQuitGame();
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        // The old ID has to move to RematchGameID before the new one is stored; the other way
        // round both would name the new game.
        if (m_currentGame.GameID > 0)
            m_currentGame.RematchGameID = m_currentGame.GameID;
        // The test is made on the signed value, so an ID such as 4294967295 turns into -1 and does
        // not replace GameID.
        if (static_cast<int32_t>(gameID) > 0)
            m_currentGame.GameID = static_cast<int32_t>(gameID);
        m_currentGame.IsPrivateGame = password.empty() ? 0 : 1;
        m_currentGame.Password = password;
    }
    KeepListedPlayers(playerIDs, count);
    // Brings in the Version, InstalledVersion and TidewellVersion that the checks below compare.
    int result = GetGameInfo(gameID, m_currentGame);
    if (result != 0)
        return result;
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        const CQPL_GameData& game = m_currentGame;
        // Refused only when both versions differ: a game with 1.4 and 1.4 accepts a client with
        // Version 1.5 and InstalledVersion 1.4.
        if (m_appData.CheckGameVersions && game.Version != m_appData.Version &&
            game.InstalledVersion != m_appData.InstalledVersion)
            return FileLocalFailure(kOperationJoinRematch, u"QPLJoinGameResponse", u"GameVersionDifferent",
                                    u"Game versions do not match.", kVersionDifferent);
        // This check does not depend on CheckGameVersions. A game that states no reactor version
        // is let through.
        if (!game.TidewellVersion.empty() && game.TidewellVersion != kTidewellReactorVersion)
            return FileLocalFailure(kOperationJoinRematch, u"QPLJoinGameResponse", u"NorvaskVersionDifferent",
                                    u"Tidewell reactor versions do not match.", kVersionDifferent);
    }

    const std::u16string token = GetToken();
    RequestDocument doc(u"JoinGame");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::ID, SF::Token}, token);
    doc.Long(u"GameID", static_cast<int32_t>(gameID));
    doc.Cdata(u"Password", password);
    doc.Long(u"PlayerID", GetPlayerID());
    doc.Long(u"TeamID", static_cast<int32_t>(teamID));
    doc.Long(u"EntityID", static_cast<int32_t>(entityID));
    doc.Long(u"ChampionID", static_cast<int32_t>(championID));
    doc.Text(u"Version", m_appData.Version);
    doc.Text(u"InstalledVersion", GetInstalledVersionText());
    doc.Bool(u"DirectConnectEnabled", m_directConnect.load() != 0);
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    const int sent = sendRequest(request, reply, doc.ResponseName(), kOperationJoinRematch, u"");
    if (sent != 0)
        return sent;
    // The code is looked at before the character and the players are changed, so a refused join
    // does not put the new game's IDs on them.
    const int32_t code = ReadResponseCode(reply);
    if (code != 0) {
        DumpReply(*this, doc.ResponseName(), reply);
        return MapServerResponseCode(code);
    }
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        CQPL_PlayerData& character = GetUserCharacter();
        if (character.HasIdentity()) {
            // The reset comes first, since it would otherwise wipe the IDs set below. A team or
            // entity of 0 means none was asked for and leaves the field as the reset left it.
            character.ResetGameFields();
            if (gameID != 0)
                character.GameID = static_cast<int32_t>(gameID);
            if (teamID != 0)
                character.TeamID = static_cast<int32_t>(teamID);
            if (entityID != 0)
                character.EntityID = static_cast<int32_t>(entityID);
            m_currentGame.AddOrUpdatePlayer(character);
        }
        if (gameID != 0)
            for (uint32_t i = 0; i < m_currentGame.GetPlayerCount(); ++i) {
                CQPL_PlayerData& p = m_currentGame.GetPlayerDataByIndex(i);
                if (p.HasIdentity())
                    p.GameID = static_cast<int32_t>(gameID);
            }
        // Read last, so that what the reply says of the game is applied over the values filled in
        // from the arguments.
        result = ReadGameResponse(m_currentGame, doc.ResponseName(), reply);
    }
    if (m_appData.Multiplayer != 0) {
        // The previous game's connection is ended before the new facilitator is set and contacted.
        GetClientConnectivity().EndConnectionSession(kEndSessionNewGame);
        std::u16string address;
        int32_t port = 0;
        {
            // Address and port are copied together under the lock, so they belong to the same
            // game, and the connection calls then run without it.
            std::lock_guard<std::recursive_mutex> hold(m_playersLock);
            address = m_currentGame.Address;
            port = m_currentGame.Port;
        }
        // A port of 0 becomes the default facilitator port in SetNATFacilitator. With an empty
        // address ConnectToNATFacilitator returns 0 without trying.
        SetNATFacilitator(address, static_cast<uint32_t>(port));
        ConnectToNATFacilitator(1);
    }
    return result;
}
