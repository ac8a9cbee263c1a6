// The end-game results both the game and the tournament exports post.
#include "client/api/EndGameResults.h"

#include <mutex>

#include "client/core/ExportConventions.h"
#include "client/core/StructDesc.h"
#include "client/core/StructureInput.h"
#include "client/core/CQPL_GameData.h"
#include "client/core/CQPL_PlayerData.h"
#include "client/core/ExportedFields.h"
#include "client/core/QPL_CLIENT.h"

namespace {

// These overloads pick the field description from the entry's pointer type, for the template Apply
// below. The 16-bit extended form has none because it is applied without conversion.
const StructDesc& Desc(const _QPL_Player_EndGameDataA*) { return kPlayer_EndGameDataA; }
const StructDesc& Desc(const _QPL_Player_EndGameDataW*) { return kPlayer_EndGameDataW; }
const StructDesc& Desc(const _QPL_Player_EndGameDataExA*) { return kPlayer_EndGameDataExA; }

// Writes one entry to the game's player of that name and, if the name matches, to the user's
// character too. `character` may be null.
void ApplyEntry(const _QPL_Player_EndGameDataExW& entry, CQPL_GameData& game, CQPL_PlayerData* character)
{
    // An entry whose Size ends before its name names nobody.
    using S = _QPL_Player_EndGameDataExW;
    // The size test has to come first: a shorter structure may end before PlayerName, and reading
    // the pointer would then go past the caller's memory.
    if (!BX_FIELD_FITS(S, PlayerName, exported::Limit(&entry)) || !entry.PlayerName)
        return;
    game.ApplyEndGameDataByName(&entry);
    if (character && character->PlayerName == entry.PlayerName)
        character->SetFromPlayerEndGameDataExW(&entry);
}

template <class E>
void Apply(const E& entry, CQPL_GameData& game, CQPL_PlayerData* character)
{
    // The converted copy must outlive ApplyEntry, which reads its texts, so it is released only
    // afterwards. It starts zeroed, so nothing in it is left undefined.
    _QPL_Player_EndGameDataExW temp{};
    MakeInputCopy(Desc(&entry), &entry, kPlayer_EndGameDataExW, &temp);
    ApplyEntry(temp, game, character);
    ReleaseInputCopy(kPlayer_EndGameDataExW, &temp);
}
// Overload resolution prefers this plain function to the template for the extended 16-bit form, so
// such an entry is used in place with no copy to release.
void Apply(const _QPL_Player_EndGameDataExW& entry, CQPL_GameData& game, CQPL_PlayerData* character)
{
    ApplyEntry(entry, game, character);
}

template <class E>
void Record(QPL_CLIENT& client, std::optional<int32_t> winningTeamID, const std::u16string& gameData,
            const E* entries, uint32_t count)
{
    // Held to the end of the function, because `game` and `character` point into the client's data
    // while the entries are applied.
    std::lock_guard<std::recursive_mutex> hold(client.PlayersLock());
    CQPL_GameData& game = client.CurrentGame();
    // The test is for presence and not for value: a given team ID of 0 is written, while an absent
    // one leaves the game's team as it was.
    if (winningTeamID)
        game.WinningTeamID = *winningTeamID;
    if (!gameData.empty())
        game.SetEscapedTextProperty(gameData);
    // Comes after the team and the text, so a post without entries still records those two.
    if (!entries || count == 0)
        return;
    // The lookup returns a reference even when there is no such character, so HasIdentity tells a
    // real record from an empty one. Null then means that only the game's players are updated.
    CQPL_PlayerData& found = client.FindCharacterById(client.GetPlayerID());
    CQPL_PlayerData* character = found.HasIdentity() ? &found : nullptr;
    for (uint32_t i = 0; i < count; ++i)
        Apply(entries[i], game, character);
}

} // namespace

void RecordEndGameResults(QPL_CLIENT& client, std::optional<int32_t> winningTeamID, const std::u16string& gameData,
                          const _QPL_Player_EndGameDataA* entries, uint32_t count)
{
    Record(client, winningTeamID, gameData, entries, count);
}
void RecordEndGameResults(QPL_CLIENT& client, std::optional<int32_t> winningTeamID, const std::u16string& gameData,
                          const _QPL_Player_EndGameDataW* entries, uint32_t count)
{
    Record(client, winningTeamID, gameData, entries, count);
}
void RecordEndGameResults(QPL_CLIENT& client, std::optional<int32_t> winningTeamID, const std::u16string& gameData,
                          const _QPL_Player_EndGameDataExA* entries, uint32_t count)
{
    Record(client, winningTeamID, gameData, entries, count);
}
void RecordEndGameResults(QPL_CLIENT& client, std::optional<int32_t> winningTeamID, const std::u16string& gameData,
                          const _QPL_Player_EndGameDataExW* entries, uint32_t count)
{
    Record(client, winningTeamID, gameData, entries, count);
}
