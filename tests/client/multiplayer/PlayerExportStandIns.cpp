// Stand-ins for the player and connection exports the overlay's connection list reads: the
// current game's players of the registered client, in the exported forms.
#include <mutex>

#include "client/core/BlockRegistry.h"
#include "client/api/Norvask.h"
#include "client/core/PlayerStructures.h"
#include "client/core/QPL_CLIENT.h"

// Serves a player list, a single player record and one player's connections from the registered
// client's current game. Each export checks its out pointers, clears them, looks up the client and
// returns 0 if there is none, so a failed call with valid pointers leaves null and zero behind.
// Records are read and converted under the client's players lock, and results are published only
// after conversion.
QPL_API int32_t QPLGetPlayerDataListW(_QPL_PlayerDataW** list, uint32_t* count)
{
    if (!list || !count)
        return 0;
    *list = nullptr;
    *count = 0;
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    CQPL_GameData& game = client->CurrentGame();
    const uint32_t n = game.GetPlayerCount();
    if (n == 0)
        return 0;
    // One block holds all n records: with three players, out[0] to out[2] are filled before the
    // caller sees the pointer.
    auto* out = static_cast<_QPL_PlayerDataW*>(AllocateArray(n, sizeof(_QPL_PlayerDataW)));
    if (!out)
        return 0;
    for (uint32_t i = 0; i < n; ++i)
        ConvertPlayerRecordToW(game.GetPlayerDataByIndex(i), &out[i]);
    *list = out;
    *count = n;
    return 1;
}

QPL_API int32_t QPLGetPlayerDataW(uint32_t playerID, _QPL_PlayerDataW** data)
{
    if (!data)
        return 0;
    *data = nullptr;
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    auto* out = static_cast<_QPL_PlayerDataW*>(BlockRegistry::Allocate(sizeof(_QPL_PlayerDataW)));
    if (!out)
        return 0;
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    ConvertPlayerRecordToW(client->CurrentGame().GetPlayerDataByID(static_cast<int32_t>(playerID), 0), out);
    *data = out;
    return 1;
}

QPL_API int32_t QPLGetConnectionDataW(uint32_t playerID, _QPL_PlayerConnectionDataW** list, uint32_t* count)
{
    if (!list || !count)
        return 0;
    *list = nullptr;
    *count = 0;
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    const CQPL_PlayerData& record = client->CurrentGame().GetPlayerDataByID(static_cast<int32_t>(playerID), 0);
    // A record without identity has no connections to report, so the cleared outputs stand.
    if (!record.HasIdentity())
        return 0;
    return ConvertPlayerConnections(record, list, count);
}
