// The current game's player connections: which players are really connected, the removal of
// those who are not, the connection data the connectivity side reports, the announcement of new
// peers, and the reset of the current game.
#include "client/core/QPL_CLIENT.h"

#include <string>
#include <vector>

#include "client/core/ClientConnectivity.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

namespace {

// GetPlayerDataByID returns a reference, so a miss cannot come back as null; comparing the
// record's own PlayerID with the one asked for exposes it. The pointer leads into the game's own
// data, so callers use it only while they hold m_playersLock.
CQPL_PlayerData* GamePlayer(CQPL_GameData& game, int32_t playerID)
{
    // ID 0 is refused first, because a blank record with PlayerID 0 would pass the comparison
    // below.
    if (playerID == 0)
        return nullptr;
    CQPL_PlayerData& found = game.GetPlayerDataByID(playerID, 0);
    return found.PlayerID == playerID ? &found : nullptr;
}

std::string Narrow(const std::u16string& text) { return ToUtf8(text.c_str()); }

} // namespace

// With keep nonzero the player list and the user's connections survive; the queue flag, the
// started flag and the tournament are cleared either way.
void QPL_CLIENT::ResetCurrentGame(int keep)
{
    SetQuickStartQueued(0);
    m_gameStarted.store(0);
    {
        // Covers only the records: the tournament setters and GetPlayerInfo below run after this
        // hold has ended.
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        CQPL_PlayerData& character = GetUserCharacter();
        if (character.HasIdentity())
            character.ResetGameFields();
        if (!keep) {
            if (character.HasIdentity())
                character.ClearConnections();
            m_currentGame.Reset();
        }
    }
    SetCurrentTournament(TournamentDataRecord());
    SetCurrentTournamentID(0);
    if (!keep)
        GetPlayerInfo(0, 0);
}

void QPL_CLIENT::ReportPlayerDataUpdated() { GetClientConnectivity().RaisePlayerDataUpdated(); }

// Call this without holding m_playersLock. The mutex is recursive, so a caller's outer hold would
// outlast the block below and the callback would run under it.
void QPL_CLIENT::RemoveDisconnectedPlayers()
{
    uint32_t removed = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        TimeStampedDebugMessage("RemoveDisconnectedPlayers: num of players: %lu at %s %lu",
                                static_cast<unsigned long>(m_currentGame.GetPlayerCount()), __FILE__,
                                static_cast<unsigned long>(__LINE__));
        // The count is kept outside the locked block so that it can decide afterwards whether
        // anyone needs telling.
        removed = m_currentGame.RemoveDisconnectedPlayers(GetPlayerID());
    }
    // The callback runs without the client's locks: it may call back into the library.
    if (removed)
        ReportPlayerDataUpdated();
}

// Works in three passes: mark the players missing from the user's connection list, remove them,
// then copy out the remaining connections and report on each. It opens no connection itself; the
// last pass only asks the callback and logs.
void QPL_CLIENT::ConnectPlayers()
{
    // Holds copies, since references into m_currentGame must not be used once the lock is
    // released.
    struct Check {
        int32_t playerID;
        PlayerConnectionData connection;
        bool valid;
    };
    // The user's own connection list is the connectivity side's report.
    auto userRecord = [this](int32_t userID) -> CQPL_PlayerData* {
        // The game's record of the user wins; the character record is the fallback, and null means
        // that neither exists. Call it with m_playersLock held.
        if (CQPL_PlayerData* user = GamePlayer(m_currentGame, userID))
            return user;
        CQPL_PlayerData& character = FindCharacterById(userID);
        return character.HasIdentity() ? &character : nullptr;
    };
    std::vector<Check> checks;
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        const int32_t userID = GetPlayerID();
        CQPL_PlayerData* user = userRecord(userID);
        for (uint32_t i = 0; i < m_currentGame.GetPlayerCount(); ++i) {
            CQPL_PlayerData& p = m_currentGame.GetPlayerDataByIndex(i);
            if (!p.HasIdentity() || p.PlayerID == userID || p.AIPlayer)
                continue;
            // Without a record of the user, every other human player is marked. Example: the user
            // is 7, the game holds 7, 8, 9 and AI player 10, and the user's list connects only 8.
            // Then 9 is marked, while 7 and 10 were skipped above.
            if (!user || !user->IsPlayerConnected(p.PlayerID)) {
                // Only the flag changes here; removing entries inside the loop would shift the
                // indexes it walks.
                p.IsConnected = 0;
                TimeStampedDebugMessage(u"ConnectPlayers: marking player %s for removal because they are not connected.",
                                        p.PlayerName.c_str());
            }
        }
    }
    // Runs between the two locked blocks, so its callback is not called under this function's
    // lock.
    RemoveDisconnectedPlayers();
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        const int32_t userID = GetPlayerID();
        // Looked up again: the lock was released and players may have been removed, so the earlier
        // pointer may no longer be good.
        CQPL_PlayerData* user = userRecord(userID);
        TimeStampedDebugMessage("ConnectPlayers: num of connected players: %d",
                                user ? static_cast<int>(user->CountConnectedPlayers()) : 0);
        TimeStampedDebugMessage("ConnectPlayers: num of players: %d", static_cast<int>(m_currentGame.GetPlayerCount()));
        for (uint32_t i = 0; i < m_currentGame.GetPlayerCount(); ++i) {
            const CQPL_PlayerData& p = m_currentGame.GetPlayerDataByIndex(i);
            if (!p.HasIdentity() || p.PlayerID == userID || p.AIPlayer || !user)
                continue;
            const PlayerConnectionData& c = user->FindConnection(p.PlayerID);
            // FindConnection also returns a reference, so a miss shows as a different PlayerID. An
            // entry without an address is invalid too.
            checks.push_back({p.PlayerID, c, c.PlayerID == p.PlayerID && c.HasAddress() != 0});
        }
    }
    // The application's callback is asked without the client's locks.
    for (const Check& check : checks) {
        const PlayerConnectionData& c = check.connection;
        if (!check.valid) {
            TimeStampedDebugMessage("ConnectPlayers: connection for player ID: %ld is invalid",
                                    static_cast<long>(check.playerID));
            continue;
        }
        TimeStampedDebugMessage("Connection is valid for player ID: %d", check.playerID);
        TimeStampedDebugMessage("Testing whether connected...");
        // The application's answer comes first; the connection's own IsConnected flag is consulted
        // only when the callback says no.
        if (GetClientConnectivity().RaiseIsConnected(check.playerID, c.IP, static_cast<uint32_t>(c.Port))) {
            TimeStampedDebugMessage("ConnectPlayers: QPLIsConnectedCallback says that player ID %ld is already connected in-game",
                                    static_cast<long>(check.playerID));
        } else if (c.IsConnected) {
            TimeStampedDebugMessage("Now connected to player ID %d at %s:%i via our address %s:%i using socket %i (CONNECTION ACTIVITY)",
                                    check.playerID, Narrow(c.IP).c_str(), c.Port, Narrow(c.LocalIP).c_str(),
                                    c.LocalPort, 0);
        } else {
            TimeStampedDebugMessage("We're not yet connected to player %d", check.playerID);
            TimeStampedDebugMessage("ConnectPlayers: Connection is not connected for player: %d", check.playerID);
        }
    }
}

// Returns 0 only for a record without identity. The result 1 means the record was accepted, even
// if AddPlayer gave no index.
int QPL_CLIENT::UpdateGamePlayerConnection(const CQPL_PlayerData& record)
{
    if (!record.HasIdentity())
        return 0;
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    const int32_t userID = GetPlayerID();
    // The user can have two records, the character and the game's entry. The character is updated
    // here and the game's entry below, so that they agree.
    if (record.PlayerID != 0 && record.PlayerID == userID) {
        CQPL_PlayerData& character = FindCharacterById(userID);
        if (character.PlayerID == userID)
            character.CopyConnectionFieldsFrom(record);
    }
    // A known player takes over only the connection fields; an unknown one is added with the whole
    // record.
    if (CQPL_PlayerData* player = GamePlayer(m_currentGame, record.PlayerID)) {
        player->CopyConnectionFieldsFrom(record);
    } else {
        const int32_t index = m_currentGame.AddPlayer(record);
        // A newcomer starts as connected, but the next ConnectPlayers clears the flag unless the
        // user's connection list includes them.
        if (index >= 0)
            m_currentGame.GetPlayerDataByIndex(static_cast<uint32_t>(index)).IsConnected = 1;
    }
    return 1;
}

// Returns 1 when the list reached a record in the current game, otherwise 0. For a player who is
// neither in the game nor the user, nothing is stored.
int QPL_CLIENT::SetPlayerConnectionData(int32_t playerID, const std::vector<PlayerConnectionData>& entries)
{
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    int result = 0;
    CQPL_PlayerData* player = GamePlayer(m_currentGame, playerID);
    if (player) {
        player->ReplaceConnections(entries);
        result = 1;
    }
    if (playerID != 0 && playerID == GetPlayerID()) {
        CQPL_PlayerData& character = FindCharacterById(playerID);
        if (character.HasIdentity()) {
            character.ReplaceConnections(entries);
            // The character's list was replaced just before, so a user missing from the game is
            // added with the new entries.
            if (!player && m_currentGame.AddOrUpdatePlayer(character) >= 0)
                result = 1;
        }
    }
    return result;
}

// Returns 0 on every path, so the result does not tell whether anything was sent.
int QPL_CLIENT::AnnouncePeerConnections(int32_t playerID, const std::u16string& address, int32_t port)
{
    if (GetClientConnectivity().IsPlayerRoutedThroughPeer(playerID))
        return 0;
    std::vector<PlayerConnectionData> peers;
    int32_t userID = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        userID = GetPlayerID();
        // Only the game's record of the user is read, with no fallback to the character as in
        // ConnectPlayers. Without that record nothing is announced.
        if (const CQPL_PlayerData* user = GamePlayer(m_currentGame, userID))
            for (const PlayerConnectionData& c : user->GetConnections())
                if (c.HasAddress() && c.IsConnected != 0 && c.PlayerID != userID && c.PlayerID != playerID)
                    peers.push_back(c);
    }
    // Messages go out without the client's locks.
    for (const PlayerConnectionData& c : peers) {
        if (GetClientConnectivity().IsPlayerRoutedThroughPeer(c.PlayerID))
            continue;
        // Each pair is announced both ways. With existing peer 8 and new peer 9, this call passes
        // 8 with its address and 9 last; the next passes 9 with its address and 8 last.
        GetClientConnectivity().SendOtherPlayersConnected(userID, c.PlayerID, c.IP, c.Port, playerID);
        GetClientConnectivity().SendOtherPlayersConnected(userID, playerID, address, port, c.PlayerID);
    }
    return 0;
}
