// The lobby: the game list, one game's description, the choice of character, and creating and
// joining games.
#include "client/core/QPL_CLIENT.h"

#include <string>
#include <vector>

#include "client/core/ClientErrors.h"
#include "client/core/LobbyReplies.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceReplies.h"
#include "client/core/ClientConnectivity.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

namespace {

using SF = QPL_CLIENT::SessionField;

// Runs the lobby's exchanges with the service and keeps the current game in step with their
// replies. Each operation builds a RequestDocument, serializes it, hands it to sendRequest and
// turns the reply's code into the int it returns, where 0 means success. The game list, the
// characters and m_currentGame are shared with other threads, so they are touched under
// m_playersLock, while the requests themselves are sent with these methods holding no lock.
// CreateGame and JoinGame both reset the current game first, then fill it from the reply, put the
// user's character into it and, in multiplayer, connect to the NAT facilitator.
constexpr uint32_t kOperationGetAvailableGames = 10;
constexpr uint32_t kOperationGetGameInfo = 11;
constexpr uint32_t kOperationCreateGame = 12;
constexpr uint32_t kOperationJoinGame = 13;
constexpr uint32_t kHighestGameStatus = 3;
constexpr int32_t kClosedGameState = 2;
constexpr int32_t kGatheringGameState = 1;
constexpr int kNoResponseCode = 15;
constexpr int kNoResponseElement = 6;
constexpr int kNoFacilitator = 29;
constexpr int kVersionDifferent = 37;
constexpr int kNoAccess = 42;

// The operations' names, built once.
const std::u16string& GameInfoResponseName()
{
    static const std::u16string name = u"QPLGetGameInfoResponse";
    return name;
}

// Looks up a player by id and gives null when the game has none. GetPlayerDataByID returns a
// reference whatever happens, so the id of the entry it hands back is compared with the one asked
// for before the entry is used.
CQPL_PlayerData* GamePlayer(CQPL_GameData& game, int32_t playerID)
{
    // An id of 0 means no player. Without this test, an entry whose PlayerID is 0 would compare
    // equal and pass for a real one.
    if (playerID == 0)
        return nullptr;
    CQPL_PlayerData& found = game.GetPlayerDataByID(playerID, 0);
    return found.PlayerID == playerID ? &found : nullptr;
}

// Empties the game's player list, leaving its other values.
void RemoveAllPlayers(CQPL_GameData& game)
{
    while (game.GetPlayerCount() > 0) {
        // The count is taken before the removal so that the loop can tell whether the entry really
        // went. If neither the id nor the name removes it, the count stays the same and the loop
        // ends instead of running forever on the same first entry.
        const uint32_t before = game.GetPlayerCount();
        CQPL_PlayerData& first = game.GetPlayerDataByIndex(0);
        // The id is tried first, and the name serves for an entry that cannot be removed by its
        // id.
        if (!game.RemovePlayerByID(first.PlayerID, __FILE__, __LINE__))
            game.RemovePlayerByName(first.PlayerName.c_str(), __LINE__);
        if (game.GetPlayerCount() == before)
            break;
    }
}

// Dumps the reply of an exchange that failed, but only when it parses as a document. An empty
// reply or one that is not XML is passed over.
void DumpFailedReply(QPL_CLIENT& client, const std::u16string& name, const std::u16string& reply)
{
    if (reply.empty())
        return;
    pug::xml_parser parser;
    if (ParseReplyDocument(reply, parser))
        client.DumpXml(name, reply);
}

} // namespace

// Records a failure found on the client in the form of a service reply: the localized message, or
// defaultText as its fallback, is stored both as the message and as the reply, and filed under the
// operation's id. The error comes back unchanged, so a caller can file and return in one
// statement, as CreateGame does with kNoFacilitator.
int QPL_CLIENT::FileLocalFailure(uint32_t operationID, const char16_t* operationName, const char16_t* key,
                                 const char16_t* defaultText, int error)
{
    std::u16string message;
    GetLocalizedMessage(key, message, defaultText);
    ResponseDataRecord record;
    record.Message = message;
    record.SetReply(message);
    record.OperationName = operationName;
    record.ClientError = error;
    record.OperationID = operationID;
    FileLastResponse(operationID, record);
    return error;
}

// --- The game list ---------------------------------------------------------------------------

int QPL_CLIENT::GetAvailableGames(uint32_t status)
{
    const std::u16string token = GetToken();
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        // The old list goes before the request is made, so any failure below leaves an empty list
        // and not a stale one. The lock is released again at the end of this block and is not held
        // while the service answers.
        m_gameList.clear();
    }
    // Statuses run from 0 to 3, and anything higher falls back to 0: 3 is sent as it is, 7 is sent
    // as 0.
    if (status > kHighestGameStatus)
        status = 0;
    RequestDocument doc(u"GetAvailableGames");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::ID, SF::Token, SF::Version, SF::InstalledVersion}, token);
    doc.Long(u"GameStatus", static_cast<int32_t>(status));
    doc.Long(u"TitleID", static_cast<int32_t>(m_appData.TitleID), doc.Group(u"TitleIDs"));
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    const int sent = sendRequest(request, reply, doc.ResponseName(), kOperationGetAvailableGames, u"");
    if (sent != 0) {
        TimeStampedDebugMessage("%s returned error %lu", ToUtf8(doc.RequestName().c_str()).c_str(),
                                static_cast<unsigned long>(sent));
        return sent;
    }
    // The exchange timer restarts once sendRequest has succeeded, even if the reply then turns out
    // to be unreadable or to carry an error code.
    ResetTimeSinceLastExchange();
    pug::xml_parser parser;
    const bool parsed = ParseReplyDocument(reply, parser);
    DumpXml(doc.ResponseName(), reply);
    // The dump above comes before this test, so a reply that does not parse has been handed to
    // DumpXml before the method gives up on it.
    if (!parsed)
        return kNoResponseCode;
    GameListReply read;
    ReadGameListReply(parser.document(), m_appData.TitleID, read);
    // A page without ResponseCode (a proxy's or portal's) is no listing: it must not pass for
    // an empty lobby.
    if (!read.header.hasCode)
        return kNoResponseCode;
    const int result = MapServerResponseCode(read.header.code);
    if (result != 0) {
        if (!read.header.message.empty())
            TimeStampedDebugMessage("\n%s\n", ToUtf8(read.header.message.c_str()).c_str());
        return result;
    }
    // A reply may carry a success code and still lack its response element. That gets its own
    // error, so that the caller can tell it from a lobby with no games.
    if (!read.hasResponse)
        return kNoResponseElement;
    // The new list is moved in under the lock in one step, so CopyGameList sees either the emptied
    // list or the whole new one. The title's own record is replaced only when the reply holds one;
    // otherwise the former record stays.
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    m_gameList = std::move(read.games);
    if (read.hasOwnTitle)
        m_ownTitle = read.ownTitle;
    return 0;
}

// Gives the caller a copy made under the lock, which stays valid when a later GetAvailableGames
// clears or replaces the list.
std::vector<CQPL_GameData> QPL_CLIENT::CopyGameList() const
{
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    return m_gameList;
}

// Asks the service for one game and reads the answer into out. JoinGame passes m_currentGame
// itself as out, which is why the reply is read under the players lock. If the request cannot be
// serialized or sent, out is left as it was.
int QPL_CLIENT::GetGameInfo(uint32_t gameID, CQPL_GameData& out)
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"GetGameInfo");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::InstalledVersion, SF::ID, SF::Token}, token);
    doc.Long(u"GameID", static_cast<int32_t>(gameID));
    doc.Long(u"PlayerID", GetPlayerID());
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    const int sent = sendRequest(request, reply, GameInfoResponseName(), kOperationGetGameInfo, u"");
    if (sent != 0) {
        DumpFailedReply(*this, GameInfoResponseName(), reply);
        return sent;
    }
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    return ReadGameResponse(out, GameInfoResponseName(), reply);
}

// --- The choice of character -----------------------------------------------------------------

namespace {

// Makes the character the active one; a character already in the current game under the
// previous id is exchanged for it.
void Select(QPL_CLIENT& client, const CQPL_PlayerData& character)
{
    // The former id has to be read before SetPlayerID replaces it, because it is the key under
    // which the character may still stand in the current game.
    const int32_t previous = client.GetPlayerID();
    client.SetPlayerID(character.PlayerID);
    CQPL_GameData& game = client.CurrentGame();
    // With no former id, or with a former character who is not in the game, only the active id
    // changes. For example, going from 5 to 9 while 5 is in the game removes 5 and adds 9; if 5 is
    // not there, 9 is not added.
    if (previous != 0 && GamePlayer(game, previous)) {
        game.RemovePlayerByID(previous, __FILE__, __LINE__);
        game.AddOrUpdatePlayer(character);
    }
}

} // namespace

// Searches the account's characters and selects the first with this id. If none matches, the
// active character stays as it was and the caller is not told.
void QPL_CLIENT::SelectCharacterById(int32_t playerID)
{
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    for (const auto& character : m_characters)
        if (character && character->PlayerID == playerID) {
            Select(*this, *character);
            return;
        }
}

// Works as SelectCharacterById does, but by name. The comparison is exact, so a difference in
// letter case is no match.
void QPL_CLIENT::SelectCharacterByName(const std::u16string& name)
{
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    for (const auto& character : m_characters)
        if (character && character->PlayerName == name) {
            Select(*this, *character);
            return;
        }
}

// --- Creating and joining games -----------------------------------------------------------

int QPL_CLIENT::CreateGame(CQPL_GameData& game)
{
    // The stored fingerprint is zeroed before the current game is reset, so that no value from the
    // former game's player list is carried into the new one. JoinGame does the same.
    m_playerListFingerprint.store(0);
    TimeStampedDebugMessage(u"QPL: CreateGame with name %s Host: %s (player %lu)", game.GameName.c_str(),
                            game.HostPlayerName.c_str(), static_cast<unsigned long>(static_cast<uint32_t>(game.HostPlayerID)));
    const bool multiplayer = m_appData.Multiplayer != 0;
    // In multiplayer the connection session of the former game is ended before the new game is set
    // up.
    if (multiplayer)
        GetClientConnectivity().EndConnectionSession(kEndSessionNewGame);
    ResetCurrentGame(0);

    const std::u16string token = GetToken();
    RequestDocument doc(u"CreateGame");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::ID, SF::Token}, token);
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

    // The caller's game takes over the client's version texts, but an empty one does not wipe out
    // what the game already holds.
    if (!m_appData.InstalledVersion.empty())
        game.InstalledVersion = m_appData.InstalledVersion;
    if (!m_appData.Version.empty())
        game.Version = m_appData.Version;

    // Decides which Server group the request carries. Multiplayer names the chosen facilitator;
    // otherwise mode 0 names the game's own address, and only with TestServer set; mode 1 names
    // the host's IP and port; any other mode sends no Server group. This must come before
    // Serialize, since the groups are still being added to the document.
    bool facilitatorChosen = false;
    if (multiplayer) {
        std::u16string address;
        uint32_t port = 0;
        // A successful selection with an empty address counts as a failure too. The method then
        // returns before anything is sent, but the current game has already been reset.
        if (!SelectNATFacilitator(address, &port, m_appData.MinFacilitatorConnections) || address.empty())
            return FileLocalFailure(kOperationCreateGame, u"QPLCreateGameRequest", u"NATFacilitatorUnavailable",
                                    u"No NAT Facilitator available.", kNoFacilitator);
        SetNATFacilitator(address, port);
        const pug::xml_node server = doc.Group(u"Server");
        doc.Text(u"Address", address, server);
        doc.Long(u"Port", static_cast<int32_t>(port), server);
        facilitatorChosen = true;
    } else if (m_appData.GameServerMode == 0) {
        if (m_appData.TestServer) {
            const pug::xml_node server = doc.Group(u"Server");
            doc.Text(u"Address", game.Address, server);
            doc.Long(u"Port", game.Port, server);
        }
    } else if (m_appData.GameServerMode == 1) {
        // Here the host is the server, so the game's address and port follow the host's. An empty
        // IP or a port of 0 leaves the game's own values in place.
        if (!game.HostIP.empty())
            game.Address = game.HostIP;
        if (game.HostPort > 0)
            game.Port = game.HostPort;
        const pug::xml_node server = doc.Group(u"Server");
        doc.Text(u"Address", game.HostIP, server);
        doc.Long(u"Port", game.HostPort, server);
    }

    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        CQPL_PlayerData& character = GetUserCharacter();
        // Runs for a real character that has no IP yet. Its game fields are reset first and the
        // host's address is set afterwards, so the reset cannot clear the new values.
        if (character.HasIdentity() && character.IP.empty()) {
            character.ResetGameFields();
            if (!game.HostIP.empty())
                character.IP = game.HostIP;
            character.Port = game.HostPort;
        }
    }

    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    const int sent = sendRequest(request, reply, doc.ResponseName(), kOperationCreateGame, u"");
    if (sent != 0) {
        DumpFailedReply(*this, doc.ResponseName(), reply);
        return sent;
    }

    int result = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        // The caller may pass the current game itself, in which case there is nothing to copy. The
        // same comparison further down decides whether the finished game has to be copied back.
        const bool same = &game == &m_currentGame;
        if (!same)
            m_currentGame = game;
        if (!m_appData.InstalledVersion.empty())
            m_currentGame.InstalledVersion = m_appData.InstalledVersion;
        if (!m_appData.Version.empty())
            m_currentGame.Version = m_appData.Version;
        m_currentGame.TidewellVersion = kTidewellReactorVersion;
        // The reply is read over the values copied from the caller, so the game must already be in
        // m_currentGame at this point.
        result = ReadGameResponse(m_currentGame, doc.ResponseName(), reply);
        CQPL_PlayerData& character = GetUserCharacter();
        if (character.HasIdentity()) {
            // The character takes the game, entity and team ids from the game as it stands after
            // the reply. A value of 0 means not given and leaves the character's own value alone.
            // The character is updated first and then put into the player list, so the list gets
            // the new ids.
            if (m_currentGame.GameID != 0)
                character.GameID = m_currentGame.GameID;
            if (m_currentGame.HostEntityID != 0)
                character.EntityID = m_currentGame.HostEntityID;
            if (m_currentGame.HostTeamID != 0)
                character.TeamID = m_currentGame.HostTeamID;
            m_currentGame.AddOrUpdatePlayer(character);
        }
    }
    if (multiplayer && facilitatorChosen)
        ConnectToNATFacilitator(0);
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    // The caller's object receives the finished game, with what the reply added, only when the
    // reply was read successfully. After a failure it keeps the values it had before the request.
    if (result == 0 && &game != &m_currentGame)
        game = m_currentGame;
    if (!m_appData.Version.empty())
        m_currentGame.Version = m_appData.Version;
    return result;
}

// Joins in two exchanges: GetGameInfo fills the current game, the client checks from it whether
// joining makes sense, and only then is the JoinGame request sent. A refusal by the client is
// filed through FileLocalFailure, so it can be shown like one from the service. After any failure
// m_currentGame stays as far filled as it got; the game the user was in before is not restored.
int QPL_CLIENT::JoinGame(uint32_t gameID, const std::u16string& password, uint32_t teamID, uint32_t entityID,
                         uint32_t championID)
{
    m_playerListFingerprint.store(0);
    TimeStampedDebugMessage("QPL: JoinGame %lu", static_cast<unsigned long>(gameID));
    ResetCurrentGame(0);
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        if (gameID > 0)
            m_currentGame.GameID = static_cast<int32_t>(gameID);
        // A game joined with a password is marked private. The mark and the password are set
        // before GetGameInfo reads its answer into the same object.
        m_currentGame.IsPrivateGame = password.empty() ? 0 : 1;
        m_currentGame.Password = password;
    }
    // GetGameInfo takes the players lock by itself, so the lock is released before this call and
    // not held while the service answers.
    int result = GetGameInfo(gameID, m_currentGame);
    if (result != 0)
        return result;

    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        const CQPL_GameData& game = m_currentGame;
        // With the check switched on, the game is refused only when both version texts differ. One
        // matching text is enough: an equal Version with a different InstalledVersion gets
        // through.
        if (m_appData.CheckGameVersions && game.Version != m_appData.Version &&
            game.InstalledVersion != m_appData.InstalledVersion)
            return FileLocalFailure(kOperationJoinGame, u"QPLJoinGameResponse", u"GameVersionDifferent",
                                    u"Game versions do not match.", kVersionDifferent);
        // A game that gives no Tidewell version passes; a different one is refused whether or not
        // CheckGameVersions is set.
        if (!game.TidewellVersion.empty() && game.TidewellVersion != kTidewellReactorVersion)
            return FileLocalFailure(kOperationJoinGame, u"QPLJoinGameResponse", u"NorvaskVersionDifferent",
                                    u"Tidewell reactor versions do not match.", kVersionDifferent);
        // A closed game, state 2, lets in only a player who is already on its list, so someone who
        // dropped out can come back while a newcomer is turned away.
        if (game.GameStateID == kClosedGameState && !GamePlayer(m_currentGame, GetPlayerID()))
            return FileLocalFailure(kOperationJoinGame, u"QPLJoinGameResponse", u"DoNotHaveAccessToGame",
                                    u"Sorry, you do not have access to this game.", kNoAccess);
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
    const int sent = sendRequest(request, reply, doc.ResponseName(), kOperationJoinGame, u"");
    if (sent != 0)
        return sent;

    // The code is read on its own first, so a refused join does not touch the current game's
    // players.
    const int32_t code = ReadResponseCode(reply);
    if (code != 0) {
        DumpFailedReply(*this, doc.ResponseName(), reply);
        return MapServerResponseCode(code);
    }
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        CQPL_PlayerData& character = GetUserCharacter();
        // While the game is still gathering, state 1, the user's character is cleared of its
        // former game fields, given the ids asked for and added to the list. Ids of 0 are left
        // out, so they do not count as a choice. In any other state, such as a return to a closed
        // game, the character is left alone here.
        if (m_currentGame.GameStateID == kGatheringGameState && character.HasIdentity()) {
            character.ResetGameFields();
            if (gameID != 0)
                character.GameID = static_cast<int32_t>(gameID);
            if (teamID != 0)
                character.TeamID = static_cast<int32_t>(teamID);
            if (entityID != 0)
                character.EntityID = static_cast<int32_t>(entityID);
            if (championID != 0)
                character.ChampionID = static_cast<int32_t>(championID);
            m_currentGame.AddOrUpdatePlayer(character);
        }
        // The reply is read after the character has been added, so what the service says about the
        // game has the last word.
        result = ReadGameResponse(m_currentGame, doc.ResponseName(), reply);
    }
    if (m_appData.Multiplayer != 0) {
        GetClientConnectivity().EndConnectionSession(kEndSessionNewGame);
        std::u16string address;
        int32_t port = 0;
        {
            std::lock_guard<std::recursive_mutex> hold(m_playersLock);
            // Address and port are copied together under the lock, so they belong to the same
            // facilitator when they are used after it is released.
            address = m_currentGame.Address;
            port = m_currentGame.Port;
        }
        SetNATFacilitator(address, static_cast<uint32_t>(port));
        ConnectToNATFacilitator(0);
    }
    return result;
}

// Cuts the current game's player list down to the given ids, keeping the user's own character in
// any case. A null or empty list changes nothing and does not clear the game. Ids that are not in
// the game are ignored.
void QPL_CLIENT::KeepListedPlayers(const uint32_t* playerIDs, uint32_t count)
{
    if (!playerIDs || count == 0)
        return;
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    const int32_t userID = GetPlayerID();
    std::vector<CQPL_PlayerData> kept;
    bool userKept = false;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t id = static_cast<int32_t>(playerIDs[i]);
        if (CQPL_PlayerData* player = GamePlayer(m_currentGame, id)) {
            // The entries are copied because the list is emptied before it is filled again, and
            // pointers into it would not survive that.
            kept.emplace_back(*player);
            userKept = userKept || id == userID;
        }
    }
    CQPL_GameData::EmptyPlayer().Reset();
    RemoveAllPlayers(m_currentGame);
    CQPL_PlayerData& character = FindCharacterById(userID);
    // If the user was not among the ids, the character is added first, ahead of the kept players.
    // FindCharacterById may return an entry without an identity, and such an entry is not added.
    if (!userKept && character.HasIdentity())
        m_currentGame.AddPlayer(character);
    // An id given twice is kept twice above, but the second copy finds the player already in the
    // game and is skipped. With the ids 4, 4, 7 the game ends up with 4 and 7.
    for (const CQPL_PlayerData& player : kept)
        if (player.HasIdentity() && !GamePlayer(m_currentGame, player.PlayerID))
            m_currentGame.AddPlayer(player);
    if (!character.HasIdentity())
        return;
    // Connections to players who are no longer in the game are dropped. Their ids are collected
    // first, because removing a connection while walking through the character's connections would
    // disturb the loop.
    std::vector<int32_t> gone;
    for (const PlayerConnectionData& c : character.GetConnections())
        if (c.HasAddress() && !GamePlayer(m_currentGame, c.PlayerID))
            gone.push_back(c.PlayerID);
    for (int32_t id : gone)
        character.RemoveConnection(id);
    // The character is written back last, so its entry in the game matches the one whose
    // connections were just trimmed.
    m_currentGame.AddOrUpdatePlayer(character);
}
