// The account's players and the current game's players: look-ups, updates, their XML text
// forms, and the GetPlayerInfo and SavePlayer requests with the local player update.
#include "client/core/QPL_CLIENT.h"

#include "client/api/Norvask.h"
#include "client/core/ClientErrors.h"
#include "client/core/ExportedFields.h"
#include "client/core/LobbyReplies.h"
#include "client/core/RecordXml.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceReplies.h"
#include "client/core/SocialReplies.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

namespace {

using SF = QPL_CLIENT::SessionField;

constexpr uint32_t kOperationGetPlayerInfo = 49;
constexpr uint32_t kOperationSaveNewPlayer = 8;
constexpr uint32_t kOperationSavePlayer = 9;
// A reply without ResponseCode (a proxy's or portal's page) is no answer of the service.
constexpr int kNoResponseCode = 15;
// Returned by SavePlayer when the reply carries a success code but no QPLSavePlayerResponse
// element.
constexpr int kNoResponseElement = 6;
// The service's own answer for a player it does not know (its code 5006).
constexpr int kPlayerNotFound = 12;

// The game's player of that id, or null (the empty record is never handed to a writer).
CQPL_PlayerData* GamePlayer(CQPL_GameData& game, int32_t playerID)
{
    // Zero stands for "no id" here. Without this test it could match a record whose own PlayerID
    // is still 0.
    if (playerID == 0)
        return nullptr;
    CQPL_PlayerData& found = game.GetPlayerDataByID(playerID, 0);
    return found.PlayerID == playerID ? &found : nullptr;
}

void LogResponseMessage(const ReplyHeader& header)
{
    if (!header.message.empty())
        TimeStampedDebugMessage("\n%s\n", ToUtf8(header.message.c_str()).c_str());
}

} // namespace

// The reference points into a record owned by m_characters, and the lock ends with the return. A
// caller that goes on using it should hold m_playersLock itself, which the recursive mutex allows,
// because GetPlayerInfo can replace the whole list.
CQPL_PlayerData& QPL_CLIENT::FindCharacterByName(const std::u16string& name)
{
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    if (!name.empty())
        for (const auto& character : m_characters)
            if (character && character->PlayerName == name)
                return *character;
    return CQPL_GameData::EmptyPlayer();
}

CQPL_PlayerData& QPL_CLIENT::GetUserCharacter()
{
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    return FindCharacterById(GetPlayerID());
}

// A look-up that may change the game: the logged-in user, when missing from it, is copied in from
// the character list first. Other unknown ids get the shared empty record, so callers test
// HasIdentity before writing.
CQPL_PlayerData& QPL_CLIENT::FindGamePlayer(int32_t playerID)
{
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    if (CQPL_PlayerData* player = GamePlayer(m_currentGame, playerID))
        return *player;
    if (playerID != 0 && playerID == GetPlayerID()) {
        CQPL_PlayerData& character = FindCharacterById(playerID);
        if (character.HasIdentity()) {
            const int32_t index = m_currentGame.AddOrUpdatePlayer(character);
            // A negative index means the game did not take the player. Otherwise the game's own
            // copy is returned, not the character, so later writes land in the game.
            if (index >= 0)
                return m_currentGame.GetPlayerDataByIndex(static_cast<uint32_t>(index));
        }
    }
    return CQPL_GameData::EmptyPlayer();
}

// Works like FindGamePlayer, but by name, and it brings in whichever of the account's characters
// bears the name, not just the current user.
CQPL_PlayerData& QPL_CLIENT::FindGamePlayerByName(const std::u16string& name)
{
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    if (name.empty())
        return CQPL_GameData::EmptyPlayer();
    CQPL_PlayerData& found = m_currentGame.GetPlayerDataByName(name.c_str());
    // The name is compared again so that a record answered for some other name is not taken as a
    // hit.
    if (found.HasIdentity() && found.PlayerName == name)
        return found;
    CQPL_PlayerData& character = FindCharacterByName(name);
    if (character.HasIdentity()) {
        const int32_t index = m_currentGame.AddOrUpdatePlayer(character);
        if (index >= 0)
            return m_currentGame.GetPlayerDataByIndex(static_cast<uint32_t>(index));
    }
    return CQPL_GameData::EmptyPlayer();
}

// Takes a player into the current game and, if it is the user, into the user's character too. With
// a carried node, existing records take just the fields that node names; without one they take the
// whole record. Returns 0 only for a record without identity.
int QPL_CLIENT::AddUserToCurrentGame(const CQPL_PlayerData& record, pug::xml_node carried)
{
    if (!record.HasIdentity())
        return 0;
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    // A record read from a reply holds the reset's values (port 6112, no score) wherever the
    // reply was silent; its title, game and tournament are the ones it was read for.
    auto take = [&](CQPL_PlayerData& target) {
        if (carried)
            target.LoadCarried(carried, record.TitleID, record.GameID, record.TournamentID);
        else
            target.CopyFrom(record, 0);
    };
    if (record.PlayerID != 0 && record.PlayerID == GetPlayerID()) {
        CQPL_PlayerData& character = FindCharacterById(record.PlayerID);
        if (character.HasIdentity())
            take(character);
    }
    // Merging needs both a carried node and a player already in the game. A newcomer has no
    // earlier values to keep, so it goes in as the whole record.
    CQPL_PlayerData* inGame = carried ? GamePlayer(m_currentGame, record.PlayerID) : nullptr;
    if (inGame)
        take(*inGame);
    else
        m_currentGame.AddOrUpdatePlayer(record);
    return 1;
}

// With add set, an id already in the game is refused; with add 0 its record is updated instead.
// The caller's record is changed as well: an empty game id or address is filled from the current
// game before it is stored.
int QPL_CLIENT::UpsertAIPlayer(CQPL_PlayerData& record, int add)
{
    if (!record.HasIdentity())
        return 0;
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    // A record with PlayerID 0 passes this test, because GamePlayer answers null for 0; AddPlayer
    // then decides.
    if (add && GamePlayer(m_currentGame, record.PlayerID))
        return 0;
    if (record.GameID == 0)
        record.GameID = m_currentGame.GameID;
    // Address and port are taken as a pair from the host. A record that has its own IP keeps its
    // port too, and a host port of 0 or less leaves the record's port as it was.
    if (record.IP.empty() && !m_currentGame.HostIP.empty()) {
        record.IP = m_currentGame.HostIP;
        if (m_currentGame.HostPort > 0)
            record.Port = m_currentGame.HostPort;
    }
    const int32_t index = add ? m_currentGame.AddPlayer(record) : m_currentGame.AddOrUpdatePlayer(record);
    return index >= 0 ? 1 : 0;
}

CQPL_PlayerData& QPL_CLIENT::SetPlayerIsConnected(int32_t playerID, int32_t connected)
{
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    CQPL_PlayerData* player = GamePlayer(m_currentGame, playerID);
    if (!player)
        return CQPL_GameData::EmptyPlayer();
    player->IsConnected = connected;
    // The flag is copied to a matching character unless it is the user's own, which keeps the
    // value it had.
    if (playerID != GetPlayerID()) {
        CQPL_PlayerData& character = FindCharacterById(playerID);
        if (character.HasIdentity())
            character.IsConnected = connected;
    }
    return *player;
}

// The user's character takes the address even when the user is not in the game. The empty record
// returned then means "no such player in the game", not that nothing was stored.
CQPL_PlayerData& QPL_CLIENT::SetPlayerAddress(int32_t playerID, const std::u16string& address, int32_t port)
{
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    CQPL_PlayerData* player = GamePlayer(m_currentGame, playerID);
    if (playerID != 0 && playerID == GetPlayerID()) {
        CQPL_PlayerData& character = FindCharacterById(playerID);
        if (character.HasIdentity()) {
            character.IP = address;
            character.Port = port;
        }
    }
    if (!player)
        return CQPL_GameData::EmptyPlayer();
    player->IP = address;
    player->Port = port;
    return *player;
}

// Follows the same steps as SetPlayerAddress for the LocalIP and LocalPort pair, and leaves IP and
// Port untouched.
CQPL_PlayerData& QPL_CLIENT::SetPlayerLocalAddress(int32_t playerID, const std::u16string& address, int32_t port)
{
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    CQPL_PlayerData* player = GamePlayer(m_currentGame, playerID);
    if (playerID != 0 && playerID == GetPlayerID()) {
        CQPL_PlayerData& character = FindCharacterById(playerID);
        if (character.HasIdentity()) {
            character.LocalIP = address;
            character.LocalPort = port;
        }
    }
    if (!player)
        return CQPL_GameData::EmptyPlayer();
    player->LocalIP = address;
    player->LocalPort = port;
    return *player;
}

// Game id 0 means the current game, written under the lock from memory. Another id goes to
// GetGameInfo after the lock is released, into a local record, so the current game is not
// disturbed; if that fails, out keeps what it held.
int QPL_CLIENT::GetGameDataAsXML(int32_t gameID, std::u16string& out)
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        if (gameID == 0 || gameID == m_currentGame.GameID)
            return m_currentGame.WriteXML(out) ? 1 : 0;
    }
    CQPL_GameData other;
    if (GetGameInfo(static_cast<uint32_t>(gameID), other) != 0)
        return 0;
    return other.WriteXML(out) ? 1 : 0;
}

int QPL_CLIENT::GetPlayerDataAsXML(int32_t playerID, std::u16string& out)
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        const int32_t userID = GetPlayerID();
        CQPL_PlayerData* record = nullptr;
        // Id 0 means the user. The user is answered from the character list alone: without a
        // character the result is 0 and the service is not asked.
        if (playerID == 0 || playerID == userID) {
            CQPL_PlayerData& character = FindCharacterById(userID);
            if (!character.HasIdentity())
                return 0;
            record = &character;
        } else {
            record = GamePlayer(m_currentGame, playerID);
        }
        if (record && record->HasIdentity())
            return record->WriteXmlText(out);
    }
    // A player the game does not hold: the service's answer, kept in a record of its own.
    CQPL_PlayerData fetched;
    // Called outside the block above so that m_playersLock is not held while the request is on its
    // way. Any nonzero code becomes a plain 0 for the caller.
    if (GetPlayerInfo(playerID, 0, &fetched) != 0 || !fetched.HasIdentity())
        return 0;
    return fetched.WriteXmlText(out);
}

// Returns 1 once a record has taken the text and 0 if it was refused. The text is read twice: the
// parsed node shows which fields it names, and the record built from it gives the identity to
// check and the values for a newcomer.
int QPL_CLIENT::UpdatePlayerDataFromXML(int32_t playerID, const std::u16string& xml)
{
    // A text that is not a player document stores nothing (the record would take only the text).
    pug::xml_parser check;
    if (!records::ParseDocument(xml, check, u"UpdatePlayerDataFromXML"))
        return 0;
    const pug::xml_node carried = check.document().first_element_by_name("Player");
    if (!carried)
        return 0;
    CQPL_PlayerData read;
    read.SetXmlSnapshot(xml.c_str());
    // With playerID 7, a text without an id is read as player 7 and a text for player 9 is refused
    // below. With playerID 0, the text's own id 9 stands.
    if (read.PlayerID == 0)
        read.PlayerID = playerID;
    // The text describes one player; it never lands on another one's record.
    if (!read.HasIdentity() || (playerID != 0 && read.PlayerID != playerID))
        return 0;

    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    const int32_t userID = GetPlayerID();
    // An id still 0 here means neither the caller nor the text gave one, so the text is taken as
    // the user's.
    if (read.PlayerID == 0 || read.PlayerID == userID) {
        CQPL_PlayerData& character = FindCharacterById(userID);
        if (!character.HasIdentity())
            return 0;
        // Records that exist take only the fields the text names: a whole record read from it
        // would bring the reset's values (port 6112, no score) for every field it leaves out.
        character.LoadCarried(carried, 0, 0);
        // Being absent from the game is no failure: the character has been updated, and the result
        // is 1 either way.
        if (CQPL_PlayerData* inGame = GamePlayer(m_currentGame, userID))
            inGame->LoadCarried(carried, 0, 0);
        return 1;
    }
    if (CQPL_PlayerData* inGame = GamePlayer(m_currentGame, read.PlayerID)) {
        inGame->LoadCarried(carried, 0, 0);
        return 1;
    }
    // A player the game does not hold joins it only with a name.
    if (read.PlayerName.empty())
        return 0;
    // Going through UpsertAIPlayer gives the newcomer the current game's id and the host's address
    // where the text left them out.
    return UpsertAIPlayer(read, 0);
}

// Player id 0 asks for the account's players and replaces the character list; another id refreshes
// the records held for that player and, if given, fetched. Returns 0 on success, -1 if the request
// cannot be built, else the send error or the mapped code. Do not call it with m_playersLock held,
// or other threads wait for the whole exchange.
int QPL_CLIENT::GetPlayerInfo(int32_t playerID, int32_t gameID, CQPL_PlayerData* fetched)
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"GetPlayerInfo");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::ID, SF::Version, SF::InstalledVersion, SF::Token}, token);
    doc.Long(u"GameID", gameID);
    doc.Long(u"PlayerID", playerID);
    doc.Long(u"TitleID", static_cast<int32_t>(m_appData.TitleID));
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    const int sent = sendRequest(request, reply, doc.ResponseName(), kOperationGetPlayerInfo, u"");
    if (sent != 0) {
        TimeStampedDebugMessage("%s returned error %lu", ToUtf8(doc.RequestName().c_str()).c_str(),
                                static_cast<unsigned long>(sent));
        return sent;
    }
    pug::xml_parser parser;
    const bool parsed = ParseReplyDocument(reply, parser);
    // Dumped before the parse result is tested, so a reply that does not parse can still be seen
    // in the dump.
    DumpXml(doc.ResponseName(), reply);
    if (!parsed)
        return kNoResponseCode;
    PlayersReply read;
    ReadPlayersReply(parser.document(), static_cast<int32_t>(m_appData.TitleID), playerID, read);
    if (!read.header.hasCode)
        return kNoResponseCode;
    const int result = MapServerResponseCode(read.header.code);
    if (result != 0) {
        LogResponseMessage(read.header);
        return result;
    }
    if (playerID != 0 && read.matched == SIZE_MAX) {
        // A reply about other players says nothing of the one asked for: none of theirs may land
        // in its records.
        TimeStampedDebugMessage("GetPlayerInfo: the reply does not hold player %d", playerID);
        return kPlayerNotFound;
    }
    // A successful but empty answer changes nothing: the characters already held stay, and so does
    // the current player id.
    if (read.players.empty())
        return 0;

    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    if (playerID == 0) {
        {
            // Taken inside m_playersLock, the order SavePlayer uses too; taking them the other way
            // round could deadlock. Replacing the list destroys the old records, so references to
            // them end here.
            std::lock_guard<std::mutex> state(m_stateLock);
            m_characters = std::move(read.players);
        }
        // The current player may not be in the new list. The reply's fallback id then becomes the
        // user, so that GetUserCharacter does not go on looking for a missing id.
        if (!FindCharacterById(GetPlayerID()).HasIdentity())
            SetPlayerID(read.fallbackID);
        return 0;
    }
    const size_t index = read.matched;
    const CQPL_PlayerData& source = *read.players[index];
    // The caller's record gets a full copy, unlike the kept records below. It is written on this
    // path alone, so after an error or an empty answer it is unchanged.
    if (fetched)
        fetched->CopyFrom(source, 1);
    // The records kept here take what the reply carried and keep the rest: the reply's record
    // holds the reset's values (port 6112, no score) wherever the reply is silent.
    const int32_t titleID = static_cast<int32_t>(m_appData.TitleID);
    CQPL_PlayerData& character = FindCharacterById(playerID);
    if (character.HasIdentity())
        character.LoadCarried(read.elements[index], titleID, 0);
    if (CQPL_PlayerData* inGame = GamePlayer(m_currentGame, playerID))
        inGame->LoadCarried(read.elements[index], titleID, 0);
    return 0;
}

// Saves a player with the service and brings the local records in line with the reply. PlayerID 0
// means a new player, which also selects the operation number; a later id comes from the reply.
// Returns follow GetPlayerInfo, plus kNoResponseElement.
int QPL_CLIENT::SavePlayer(CQPL_PlayerData& record)
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"SavePlayer");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::InstalledVersion, SF::ID, SF::Token}, token);
    doc.Long(u"PlayerID", record.PlayerID);
    doc.Bool(u"DefaultPlayer", record.Default != 0);
    doc.Text(u"PlayerName", record.PlayerName);
    doc.Long(u"TitleID", static_cast<int32_t>(m_appData.TitleID));
    doc.Long(u"ConnectionSpeed", 0);
    doc.Cdata(u"PlayerData", record.PlayerData);
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    const uint32_t operationID = record.PlayerID == 0 ? kOperationSaveNewPlayer : kOperationSavePlayer;
    const int sent = sendRequest(request, reply, doc.ResponseName(), operationID, u"");
    if (sent != 0) {
        TimeStampedDebugMessage("%s returned error %lu", ToUtf8(doc.RequestName().c_str()).c_str(),
                                static_cast<unsigned long>(sent));
        return sent;
    }
    pug::xml_parser parser;
    const bool parsed = ParseReplyDocument(reply, parser);
    DumpXml(doc.ResponseName(), reply);
    if (!parsed)
        return kNoResponseCode;
    const ReplyHeader header = ReadReplyHeader(parser.document());
    if (!header.hasCode)
        return kNoResponseCode;
    const int result = MapServerResponseCode(header.code);
    if (result != 0) {
        LogResponseMessage(header);
        return result;
    }
    const pug::xml_node response = FindFirstElement(parser.document(), "QPLSavePlayerResponse");
    if (!response)
        return kNoResponseElement;
    // The service may accept the save without sending the player back. That counts as success, but
    // no local record changes.
    const pug::xml_node info = response.child("PlayerInfo");
    if (!info)
        return 0;

    CPropertyBucket bucket;
    CQPL_PlayerData::BuildPlayerBucket(info, bucket);
    const int32_t titleID = static_cast<int32_t>(m_appData.TitleID);
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    CQPL_PlayerData& character = FindCharacterById(record.PlayerID);
    // The test for 0 keeps a new player from being matched to a held character. A known character
    // takes the reply itself, and the caller's record is loaded only on the path below.
    if (record.PlayerID != 0 && character.HasIdentity()) {
        character.LoadFromXML(info, bucket, titleID, 0, 0, 0);
        // The game gets a fresh copy when the saved player is the user; saving another character
        // leaves the game alone.
        if (character.PlayerID == GetPlayerID())
            m_currentGame.AddOrUpdatePlayer(character);
        return 0;
    }
    // Reached by new players and by ids with no held character. The caller's record takes the
    // reply, and a separate copy joins the list, so later changes to one do not reach the other.
    record.LoadFromXML(info, bucket, titleID, 0, 0, 0);
    if (record.HasIdentity()) {
        std::lock_guard<std::mutex> state(m_stateLock);
        m_characters.push_back(std::make_unique<CQPL_PlayerData>(record));
    }
    return 0;
}

// Takes the caller's structure into the records held under its PlayerID. A missing or empty name
// gives 0; otherwise the result is 1 even when no record matched. Each field is tested against the
// structure's limit before it is read, which is why the fit test for PlayerName comes first.
int QPL_CLIENT::UpdatePlayerData(const _QPL_PlayerDataExW* data)
{
    if (!data || !BX_FIELD_FITS(_QPL_PlayerDataExW, PlayerName, exported::Limit(data)) || !data->PlayerName ||
        !*data->PlayerName)
        return 0;
    std::u16string xml;
    // This record exists just for the dump, so it is built only when XML output is on.
    if (OutputDebugXML()) {
        CQPL_PlayerData made;
        made.SetFromPlayerDataExW(data);
        if (made.WriteXmlText(xml))
            DumpXml(u"QPLUpdatePlayerDataRequest", xml);
    }
    // A structure too short to hold PlayerID counts as id 0, which matches no record below.
    const int32_t playerID = BX_FIELD_FITS(_QPL_PlayerDataExW, PlayerID, exported::Limit(data))
                                 ? static_cast<int32_t>(data->PlayerID)
                                 : 0;
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    CQPL_PlayerData* inGame = GamePlayer(m_currentGame, playerID);
    CQPL_PlayerData* character = nullptr;
    if (playerID != 0) {
        CQPL_PlayerData& found = FindCharacterById(playerID);
        if (found.HasIdentity()) {
            character = &found;
            character->SetFromPlayerDataExW(data);
            // The game's player takes the structure as the character did, not the character
            // whole: what the structure leaves alone (addresses inside the player's network) is
            // the game's own.
            if (inGame)
                inGame->SetFromPlayerDataExW(data);
        }
    }
    // What the update left: the game's player, else the character.
    const CQPL_PlayerData* result = inGame ? inGame : character;
    if (OutputDebugXML() && result) {
        xml.clear();
        if (result->WriteXmlText(xml))
            DumpXml(u"QPLUpdatePlayerDataResponse", xml);
    }
    return 1;
}
