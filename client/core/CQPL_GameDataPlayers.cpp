// The game record's player list: look-ups, additions, merges, removals and the updates that
// arrive as exported player structures.
#include "client/core/CQPL_GameData.h"

#include <algorithm>

#include "client/api/Norvask.h"
#include "client/core/ExportedFields.h"
#include "client/core/RecordXml.h"
#include "engine/foundation/DebugLog.h"

namespace {

// A player counts as anonymous only when both the ID and the name are absent. One with ID 0 and a
// name, or ID 12 and no name, can still be found again, so AddPlayer accepts it.
bool IsAnonymous(const CQPL_PlayerData& p) { return p.PlayerID == 0 && p.PlayerName.empty(); }

// The structure's PlayerName when its Size holds it and it names someone; else null.
template <class S>
const char16_t* NameOf(const S* data)
{
    // The null test comes first because Limit reads the structure. The size test then comes before
    // PlayerName is read, since a caller's shorter structure may end before that field.
    if (!data || !BX_FIELD_FITS(S, PlayerName, exported::Limit(data))) return nullptr;
    return data->PlayerName && *data->PlayerName ? data->PlayerName : nullptr;
}

} // namespace

CQPL_PlayerData& CQPL_GameData::EmptyPlayer()
{
    // One per thread and reset at every use: what one caller writes into it is never seen by
    // the next look-up.
    thread_local CQPL_PlayerData empty;
    // All failed look-ups on one thread share this object, so a second failed look-up wipes
    // whatever was written through the reference from the first.
    empty.Reset();
    return empty;
}

CQPL_PlayerData& CQPL_GameData::GetPlayerDataByIndex(uint32_t index)
{
    // The index is unsigned, so a -1 from AddPlayer passed on here becomes 4294967295, fails the
    // range test and gives the empty record.
    return index < m_players.size() ? *m_players[index] : EmptyPlayer();
}

const CQPL_PlayerData& CQPL_GameData::GetPlayerDataByIndex(uint32_t index) const
{
    return index < m_players.size() ? *m_players[index] : EmptyPlayer();
}

CQPL_PlayerData& CQPL_GameData::GetPlayerDataByID(int32_t playerID, int32_t add)
{
    // The first match wins. ID 0 finds the first player stored without an ID, if there is one.
    for (const auto& p : m_players)
        if (p->PlayerID == playerID) return *p;
    if (add) {
        // An unknown ID such as 12 becomes a nameless player with PlayerID 12, and CurrentPlayers
        // grows with it. ID 0 would be anonymous, so AddPlayer answers -1 and the empty record is
        // returned instead.
        const int32_t index = AddPlayer(CQPL_PlayerData(playerID));
        if (index >= 0) return *m_players[static_cast<size_t>(index)];
    }
    TimeStampedDebugMessage("GetPlayerDataByID: %d not found", playerID);
    return EmptyPlayer();
}

CQPL_PlayerData& CQPL_GameData::GetPlayerDataByName(const char16_t* name)
{
    // Without this test an empty name would match the first player that has no name. The
    // comparison below is exact, including case.
    if (!name || !*name) return EmptyPlayer();
    for (const auto& p : m_players)
        if (p->PlayerName == name) return *p;
    return EmptyPlayer();
}

CQPL_PlayerData& CQPL_GameData::GetPlayerDataByAddress(const char16_t* ip, int32_t port)
{
    if (!ip || !*ip || port == 0) return EmptyPlayer();
    for (const auto& p : m_players)
        if (p->Port == port && p->IP == ip) return *p;
    return EmptyPlayer();
}

int32_t CQPL_GameData::AddPlayer(const CQPL_PlayerData& player)
{
    // Duplicates are not checked here: a second player with the same ID is appended, and look-ups
    // keep finding the first. AddOrUpdatePlayer is the entry that merges.
    if (IsAnonymous(player)) return -1;
    if (m_players.size() >= records::kMaxGamePlayers) {
        TimeStampedDebugMessage("CQPL_GameData::AddPlayer: the game already holds %zu players", m_players.size());
        return -1;
    }
    // The list owns a copy on the heap, so references handed out earlier stay valid when the
    // vector grows.
    m_players.push_back(std::make_unique<CQPL_PlayerData>(player));
    CurrentPlayers = static_cast<int32_t>(m_players.size());
    return static_cast<int32_t>(m_players.size() - 1);
}

int32_t CQPL_GameData::AddOrUpdatePlayer(const CQPL_PlayerData& player)
{
    for (size_t i = 0; i < m_players.size(); ++i) {
        CQPL_PlayerData& p = *m_players[i];
        // The ID decides when the incoming player has one, and the name only when it has none. An
        // incoming ID 9 that is not listed is therefore appended even if its name is already
        // taken.
        const bool match = player.PlayerID != 0 ? p.PlayerID == player.PlayerID
                                                : !player.PlayerName.empty() && p.PlayerName == player.PlayerName;
        if (match) {
            // This merges under the rules of CopyFrom. A player matched by name keeps its stored
            // PlayerID, because the incoming 0 is skipped.
            p.CopyFrom(player, 1);
            return static_cast<int32_t>(i);
        }
    }
    return AddPlayer(player);
}

int32_t CQPL_GameData::RemovePlayerByID(int32_t playerID, const char* file, uint32_t line)
{
    TimeStampedDebugMessage("Remove player with ID %u at %s %u", static_cast<uint32_t>(playerID), file ? file : "", line);
    // Several named players may carry ID 0, so 0 identifies nobody and removes nobody.
    if (m_players.empty() || playerID == 0) return 0;
    const auto it = std::find_if(m_players.begin(), m_players.end(), [&](const auto& p) { return p->PlayerID == playerID; });
    if (it == m_players.end()) return 0;
    // Erasing destroys the record and moves later players down one place, so index 2 becomes 1
    // when player 0 goes.
    m_players.erase(it);
    CurrentPlayers = static_cast<int32_t>(m_players.size());
    return 1;
}

int32_t CQPL_GameData::RemovePlayerByName(const char16_t* name, uint32_t line)
{
    if (m_players.empty() || !name || !*name) return 0;
    TimeStampedDebugMessage(u"Remove player %s at %S %u", name, __FILE__, line);
    const auto it = std::find_if(m_players.begin(), m_players.end(), [&](const auto& p) { return p->PlayerName == name; });
    if (it == m_players.end()) return 0;
    m_players.erase(it);
    CurrentPlayers = static_cast<int32_t>(m_players.size());
    return 1;
}

uint32_t CQPL_GameData::RemoveDisconnectedPlayers(int32_t excludedPlayerID)
{
    TimeStampedDebugMessage("Remove disconnected players excluding %u at %s %d", static_cast<uint32_t>(excludedPlayerID),
                            __FILE__, __LINE__);
    uint32_t removed = 0;
    for (auto it = m_players.begin(); it != m_players.end();) {
        const CQPL_PlayerData& p = **it;
        // AI players and the excluded ID stay whatever their connection state; anyone else needs
        // an identity and a set IsConnected.
        const bool keep = (!IsAnonymous(p) && p.IsConnected) || p.PlayerID == excludedPlayerID || p.AIPlayer;
        if (keep) {
            ++it;
            continue;
        }
        TimeStampedDebugMessage(u"RemoveDisconnectedPlayers: Erasing %s", p.PlayerName.c_str());
        it = m_players.erase(it);
        ++removed;
    }
    TimeStampedDebugMessage("%u players were removed.", removed);
    // When nobody was removed, a CurrentPlayers value set from elsewhere, such as by
    // ConvertGameDataExWToRecord, is left alone.
    if (removed) CurrentPlayers = static_cast<int32_t>(m_players.size());
    return removed;
}

void CQPL_GameData::UpdatePlayerFromStructure(const _QPL_PlayerDataExW* data)
{
    const char16_t* name = NameOf(data);
    // NameOf has already turned away a null structure, so Limit may read it here.
    if (!name || !BX_FIELD_FITS(_QPL_PlayerDataExW, PlayerID, exported::Limit(data)) || data->PlayerID == 0) return;
    const int32_t playerID = static_cast<int32_t>(data->PlayerID);
    for (const auto& p : m_players) {
        if (p->PlayerID == playerID) {
            p->SetFromPlayerDataExW(data);
            return;
        }
    }
    // The ID is set first and the structure's values go on top. AddPlayer stores a copy, or drops
    // the player when the list is full.
    CQPL_PlayerData player(playerID);
    player.SetFromPlayerDataExW(data);
    AddPlayer(player);
}

void CQPL_GameData::ApplyPlayerUpdateByName(const _QPL_Player_UpdateDataExW* data)
{
    // A structure without a name identifies nobody: it never lands on the first nameless player.
    const char16_t* name = NameOf(data);
    if (!name) return;
    for (const auto& p : m_players) {
        if (p->PlayerName == name) {
            p->SetFromPlayerUpdateDataExW(data);
            return;
        }
    }
}

void CQPL_GameData::ApplyEndGameDataByName(const _QPL_Player_EndGameDataExW* data)
{
    const char16_t* name = NameOf(data);
    if (!name) return;
    for (const auto& p : m_players) {
        // Names need not be unique, so the result goes to the first holder of the name and the
        // search stops there.
        if (p->PlayerName == name) {
            p->SetFromPlayerEndGameDataExW(data);
            return;
        }
    }
}

uint32_t CQPL_GameData::CountAIPlayers(int32_t invert) const
{
    return static_cast<uint32_t>(std::count_if(m_players.begin(), m_players.end(), [&](const auto& p) {
        // Both counts test against 1, so they add up to the list's size: with two AI players among
        // five, the answers are 2 and 3.
        return invert ? p->AIPlayer != 1 : p->AIPlayer == 1;
    }));
}
