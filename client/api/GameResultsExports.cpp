// Posting a finished game: each player's results written into the current game and the active
// character, then the whole game sent as completed or incomplete.
#include "client/api/Norvask.h"

#include <mutex>
#include <string>

#include "client/api/ExportConventions.h"
#include "client/api/StructDesc.h"
#include "client/api/StructureInput.h"
#include "client/core/CQPL_GameData.h"
#include "client/core/CQPL_PlayerData.h"
#include "client/core/ExportedFields.h"
#include "client/core/QPL_CLIENT.h"

namespace {

const StructDesc& Desc(const _QPL_Player_EndGameDataA*) { return kPlayer_EndGameDataA; }
const StructDesc& Desc(const _QPL_Player_EndGameDataW*) { return kPlayer_EndGameDataW; }
const StructDesc& Desc(const _QPL_Player_EndGameDataExA*) { return kPlayer_EndGameDataExA; }

// One entry's results: the game's player of exactly that name, and the character of that name.
void ApplyEntry(const _QPL_Player_EndGameDataExW& entry, CQPL_GameData& game, CQPL_PlayerData* character)
{
    using S = _QPL_Player_EndGameDataExW;
    if (!BX_FIELD_FITS(S, PlayerName, exported::Limit(&entry)) || !entry.PlayerName)
        return;
    game.ApplyEndGameDataByName(&entry);
    if (character && character->PlayerName == entry.PlayerName)
        character->SetFromPlayerEndGameDataExW(&entry);
}

// The entry in the library's ExW form (texts converted, an ExA entry's last fields only as far
// as its Size reaches), applied, and the copy's texts given back.
template <class E>
void Apply(const E& entry, CQPL_GameData& game, CQPL_PlayerData* character)
{
    _QPL_Player_EndGameDataExW temp{};
    MakeInputCopy(Desc(&entry), &entry, kPlayer_EndGameDataExW, &temp);
    ApplyEntry(temp, game, character);
    ReleaseInputCopy(kPlayer_EndGameDataExW, &temp);
}
void Apply(const _QPL_Player_EndGameDataExW& entry, CQPL_GameData& game, CQPL_PlayerData* character)
{
    ApplyEntry(entry, game, character);
}

template <class E, class Char>
int32_t Post(int completed, const E* players, uint32_t count, const Char* gameData, uint32_t winningTeamID)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        CQPL_GameData& game = client->CurrentGame();
        if (completed && winningTeamID > 0)
            game.WinningTeamID = static_cast<int32_t>(winningTeamID);
        const std::u16string text = TextArg(gameData);
        if (!text.empty())
            game.SetEscapedTextProperty(text);
        if (players && count > 0) {
            CQPL_PlayerData& found = client->FindCharacterById(client->GetPlayerID());
            CQPL_PlayerData* character = found.HasIdentity() ? &found : nullptr;
            for (uint32_t i = 0; i < count; ++i)
                Apply(players[i], game, character);
        }
    }
    return client->PostGameResults(completed) == 0 ? 1 : 0;
}

} // namespace

QPL_API int32_t QPLPostCompletedGameA(const _QPL_Player_EndGameDataA* players, uint32_t count, const char* gameData,
                                      uint32_t winningTeamID)
{
    return Post(1, players, count, gameData, winningTeamID);
}
QPL_API int32_t QPLPostCompletedGameW(const _QPL_Player_EndGameDataW* players, uint32_t count,
                                      const char16_t* gameData, uint32_t winningTeamID)
{
    return Post(1, players, count, gameData, winningTeamID);
}
QPL_API int32_t QPLPostCompletedGameExA(const _QPL_Player_EndGameDataExA* players, uint32_t count,
                                        const char* gameData, uint32_t winningTeamID)
{
    return Post(1, players, count, gameData, winningTeamID);
}
QPL_API int32_t QPLPostCompletedGameExW(const _QPL_Player_EndGameDataExW* players, uint32_t count,
                                        const char16_t* gameData, uint32_t winningTeamID)
{
    return Post(1, players, count, gameData, winningTeamID);
}
QPL_API int32_t QPLPostIncompleteGameA(const _QPL_Player_EndGameDataA* players, uint32_t count, const char* gameData)
{
    return Post(0, players, count, gameData, 0);
}
QPL_API int32_t QPLPostIncompleteGameW(const _QPL_Player_EndGameDataW* players, uint32_t count,
                                       const char16_t* gameData)
{
    return Post(0, players, count, gameData, 0);
}
QPL_API int32_t QPLPostIncompleteGameExA(const _QPL_Player_EndGameDataExA* players, uint32_t count,
                                         const char* gameData)
{
    return Post(0, players, count, gameData, 0);
}
QPL_API int32_t QPLPostIncompleteGameExW(const _QPL_Player_EndGameDataExW* players, uint32_t count,
                                         const char16_t* gameData)
{
    return Post(0, players, count, gameData, 0);
}
