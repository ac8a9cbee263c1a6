// Character exports that talk to the service: characters created and renamed, a changed player
// posted, the characters refreshed from the service, and a game player removed (with notice).
#include "client/api/Norvask.h"

#include <mutex>
#include <string>

#include "client/core/ExportConventions.h"
#include "client/core/PlayerStructures.h"
#include "client/core/CQPL_GameData.h"
#include "client/core/CQPL_PlayerData.h"
#include "client/core/QPL_CLIENT.h"

namespace {

int32_t ToRecord(const _QPL_PlayerDataA* in, CQPL_PlayerData& record) { return ConvertPlayerDataAToRecord(in, record); }
int32_t ToRecord(const _QPL_PlayerDataW* in, CQPL_PlayerData& record) { return ConvertPlayerDataWToRecord(in, record); }
int32_t ToRecord(const _QPL_PlayerDataExA* in, CQPL_PlayerData& record) { return ConvertPlayerDataExAToRecord(in, record); }
int32_t ToRecord(const _QPL_PlayerDataExW* in, CQPL_PlayerData& record)
{
    if (!in)
        return 0;
    record.SetFromPlayerDataExW(in);
    return 1;
}

// A fresh record from the structure's set fields (a null structure: an empty character), saved
// as a new character; the service's answer joins the character list.
template <class S>
int32_t CreateCharacter(const S* data, uint32_t select)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    CQPL_PlayerData record;
    if (data && !ToRecord(data, record))
        return 0;
    if (client->SavePlayer(record) != 0)
        return 0;
    if (select && record.PlayerID != 0)
        client->SelectCharacterById(record.PlayerID);
    return 1;
}

int32_t RenameCharacter(uint32_t playerID, const std::u16string& name)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || playerID == 0)
        return 0;
    CQPL_PlayerData copy;
    {
        // The copy travels; the character itself changes only with the service's answer.
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        const CQPL_PlayerData& character = client->FindCharacterById(static_cast<int32_t>(playerID));
        if (!character.HasIdentity() || character.PlayerID != static_cast<int32_t>(playerID))
            return 0;
        copy.CopyFrom(character, 1);
    }
    if (!name.empty())
        copy.PlayerName = name;
    return client->SavePlayer(copy) == 0 ? 1 : 0;
}

// The game's player of the structure's PlayerID (the user's character joins the game when
// missing) takes the structure's set fields and is saved on the service.
template <class S>
int32_t PostUpdatedPlayer(const S* data)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !data)
        return 0;
    CQPL_PlayerData probe;
    if (!ToRecord(data, probe) || probe.PlayerID == 0)
        return 0;
    CQPL_PlayerData copy;
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        CQPL_PlayerData& player = client->FindGamePlayer(probe.PlayerID);
        // Nobody of that id: nothing is saved (an empty record would make a new character).
        if (player.PlayerID != probe.PlayerID)
            return 0;
        ToRecord(data, player);
        copy.CopyFrom(player, 1);
    }
    return client->SavePlayer(copy) == 0 ? 1 : 0;
}

int32_t RefreshCharacters(uint32_t playerID, uint32_t gameID)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    return client->GetPlayerInfo(static_cast<int32_t>(playerID), static_cast<int32_t>(gameID)) == 0 ? 1 : 0;
}

} // namespace

QPL_API int32_t QPLCreateCharacterA(const _QPL_PlayerDataA* data, uint32_t select) { return CreateCharacter(data, select); }
QPL_API int32_t QPLCreateCharacterW(const _QPL_PlayerDataW* data, uint32_t select) { return CreateCharacter(data, select); }
QPL_API int32_t QPLCreateCharacterExA(const _QPL_PlayerDataExA* data, uint32_t select)
{
    return CreateCharacter(data, select);
}
QPL_API int32_t QPLCreateCharacterExW(const _QPL_PlayerDataExW* data, uint32_t select)
{
    return CreateCharacter(data, select);
}
QPL_API int32_t QPLRenameCharacterA(uint32_t playerID, const char* name) { return RenameCharacter(playerID, TextArg(name)); }
QPL_API int32_t QPLRenameCharacterW(uint32_t playerID, const char16_t* name)
{
    return RenameCharacter(playerID, TextArg(name));
}

QPL_API int32_t QPLPostUpdatedPlayerDataA(const _QPL_PlayerDataA* data) { return PostUpdatedPlayer(data); }
QPL_API int32_t QPLPostUpdatedPlayerDataW(const _QPL_PlayerDataW* data) { return PostUpdatedPlayer(data); }
QPL_API int32_t QPLPostUpdatedPlayerDataExA(const _QPL_PlayerDataExA* data) { return PostUpdatedPlayer(data); }
QPL_API int32_t QPLPostUpdatedPlayerDataExW(const _QPL_PlayerDataExW* data) { return PostUpdatedPlayer(data); }

QPL_API int32_t QPLUpdateCharacterDataFromServer(uint32_t playerID) { return RefreshCharacters(playerID, 0); }
QPL_API int32_t QPLUpdateCharacterDataFromServerByGameID(uint32_t playerID, uint32_t gameID)
{
    return RefreshCharacters(playerID, gameID);
}

QPL_API int32_t QPLRemovePlayerDataByID(uint32_t playerID, uint32_t notify)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || playerID == 0)
        return 0;
    const int32_t id = static_cast<int32_t>(playerID);
    bool tell = false;
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        CQPL_PlayerData& player = client->CurrentGame().GetPlayerDataByID(id, 0);
        if (player.PlayerID != id)
            return 0;
        tell = notify != 0 && player.IsConnected != 0;
        if (tell)
            player.IsConnected = 0;
    }
    // The others learn of the departure before the player leaves the local list; the exchange
    // runs without the players lock.
    if (tell)
        client->UpdateGame();
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    return client->CurrentGame().RemovePlayerByID(id, __FILE__, __LINE__) ? 1 : 0;
}
