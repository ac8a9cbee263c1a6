// Player exports: the user and the account's characters, the current game's players and their
// connection entries, read as structures of every form, and the game's players stored locally.
#include "client/api/Norvask.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "client/core/BlockRegistry.h"
#include "client/core/ExportConventions.h"
#include "client/core/PlayerStructures.h"
#include "client/core/CQPL_GameData.h"
#include "client/core/CQPL_PlayerData.h"
#include "client/core/ExportedFields.h"
#include "client/core/QPL_CLIENT.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/Debug.h"

namespace {

// The record in one form of the player structure (the extended ones with their Size set).
void Fill(const CQPL_PlayerData& record, _QPL_PlayerDataA* out) { ConvertPlayerRecordToA(record, out); }
// The type of out picks the overload, which lets HandOut and HandOutList stay single templates for
// all four structure forms.
void Fill(const CQPL_PlayerData& record, _QPL_PlayerDataW* out) { ConvertPlayerRecordToW(record, out); }
void Fill(const CQPL_PlayerData& record, _QPL_PlayerDataExA* out)
{
    // Size is set before the conversion, so the structure already states its own extent while the
    // record is written into it.
    out->Size = sizeof(*out);
    record.ConvertPlayerRecordsToExA(out);
}
void Fill(const CQPL_PlayerData& record, _QPL_PlayerDataExW* out)
{
    out->Size = sizeof(*out);
    record.ConvertPlayerRecordsToExW(out);
}

// One record as a single block from the registry, the same registry the QPLFree... exports release
// into. A failed allocation answers 0 and leaves *out unwritten. There is no identity test here,
// unlike in Connections, so whatever record the caller looked up is converted and answered with 1.
template <class S>
int32_t HandOut(const CQPL_PlayerData& record, S** out)
{
    auto* data = static_cast<S*>(BlockRegistry::Allocate(sizeof(S)));
    if (!data)
        return 0;
    Fill(record, data);
    *out = data;
    return 1;
}

// The list counterpart of HandOut: records is a callable from index to record, so the same code
// serves a copied vector and the live game. S comes from the export's array type and decides the
// element size and the Fill overload. Three records in the A form make one block of 3 *
// sizeof(_QPL_PlayerDataA).
template <class S, class Records>
int32_t HandOutList(const Records& records, uint32_t count, S** array, uint32_t* outCount)
{
    // An empty list answers 0, the same as a failure. The callers have already set the outputs to
    // null and 0, and they stay that way here and when the allocation fails.
    if (count == 0)
        return 0;
    auto* data = static_cast<S*>(AllocateArray(count, sizeof(S)));
    if (!data)
        return 0;
    // The outputs are written only after every element is filled, so the caller receives a
    // complete list or none.
    for (uint32_t i = 0; i < count; ++i)
        Fill(records(i), &data[i]);
    *array = data;
    *outCount = count;
    return 1;
}

template <class S>
int32_t UserPlayer(S** out)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !out)
        return 0;
    // Held until HandOut has finished converting, so the record is read under the players' lock
    // from lookup to last field. The mutex is recursive, so the same thread may take it again
    // further down.
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    return HandOut(client->GetUserCharacter(), out);
}

// The account's characters as a list. The outputs are reset before the client is looked up, so a
// call without a client still leaves null and 0 behind.
template <class S>
int32_t Characters(S** array, uint32_t* count)
{
    if (!array || !count)
        return 0;
    *array = nullptr;
    *count = 0;
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    // This works on a copy, so no players' lock is taken here. The vector must outlive
    // HandOutList, because the lambda returns references into it.
    const std::vector<CQPL_PlayerData> characters = client->CopyCharacters();
    return HandOutList([&](uint32_t i) -> const CQPL_PlayerData& { return characters[i]; },
                       static_cast<uint32_t>(characters.size()), array, count);
}

template <class S>
int32_t CharacterByID(uint32_t playerID, S** out)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !out)
        return 0;
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    // Ids are unsigned in the exports and signed in the client; the cast keeps the 32 bits, so
    // 0xFFFFFFFF is looked up as -1.
    return HandOut(client->FindCharacterById(static_cast<int32_t>(playerID)), out);
}

template <class S>
int32_t GamePlayer(uint32_t playerID, S** out)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !out)
        return 0;
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    return HandOut(client->FindGamePlayer(static_cast<int32_t>(playerID)), out);
}

// The current game's players as a list, read straight from the live game rather than from a copy
// as Characters does.
template <class S>
int32_t GamePlayers(S** array, uint32_t* count)
{
    if (!array || !count)
        return 0;
    *array = nullptr;
    *count = 0;
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    // One hold spans the count and all the indexed reads. Released in between, the game could lose
    // a player and an index below the old count would no longer be valid.
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    const CQPL_GameData& game = client->CurrentGame();
    return HandOutList([&](uint32_t i) -> const CQPL_PlayerData& { return game.GetPlayerDataByIndex(i); },
                       game.GetPlayerCount(), array, count);
}

// The rejection line names the player ("null" when it has none).
int32_t Reject(const std::string& name)
{
    // The line is built as UTF-8 or the caller's own 8-bit text and goes to the debugger output
    // only. Reject answers 0 so that a caller can return its result directly.
    const std::string line =
        "QPLUpdatePlayerData: player data passed in is not valid. PlayerName: " + name + ", PlayerID\n";
    OutputDebugStringA(line.c_str());
    return 0;
}

// The common end of the four update exports; it takes only the ExW form. It answers 1 whenever
// there is a client, since the results of the two updates are not consulted.
int32_t StoreLocally(const _QPL_PlayerDataExW& wide)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    // The client keeps the character; the game's player of that id takes the values too, and
    // joins the game when it is missing.
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    // Both updates run under one hold, so a thread that takes the players' lock sees the character
    // and the game's player changed together.
    client->UpdatePlayerData(&wide);
    client->CurrentGame().UpdatePlayerFromStructure(&wide);
    return 1;
}

std::string NameOf(const char* name) { return name ? name : "null"; }
std::string NameOf(const char16_t* name) { return name ? ToUtf8(name) : "null"; }

// A player needs a nonzero id and a name of at least one character: id 5 with the name "" is
// refused. The tests run left to right, so a null structure or null name is never dereferenced.
template <class S>
bool Acceptable(const S* data)
{
    return data && data->PlayerID != 0 && data->PlayerName && data->PlayerName[0] != 0;
}
// An extended structure counts only the fields its Size reaches.
template <class S>
bool AcceptableEx(const S* data)
{
    // Size must be shown to reach PlayerID and PlayerName before Acceptable reads them; a
    // structure with a smaller Size may end before those fields.
    return data && BX_FIELD_FITS(S, PlayerID, exported::Limit(data)) &&
           BX_FIELD_FITS(S, PlayerName, exported::Limit(data)) && Acceptable(data);
}
// Safe to call on the very structures AcceptableEx refused: the name is read only when Size
// reaches it, otherwise the line says "null".
template <class S>
std::string RejectedName(const S* data)
{
    return data && BX_FIELD_FITS(S, PlayerName, exported::Limit(data)) ? NameOf(data->PlayerName) : "null";
}

// Declared ahead because UpdateLocal and UpdateLocalEx, which call it, come before its body.
template <class S, class Convert>
int32_t Store(const S* data, Convert convert);

template <class S, class Convert>
int32_t UpdateLocal(const S* data, Convert convert)
{
    if (!Acceptable(data))
        return Reject(data ? NameOf(data->PlayerName) : "null");
    return Store(data, convert);
}

template <class S, class Convert>
int32_t UpdateLocalEx(const S* data, Convert convert)
{
    if (!AcceptableEx(data))
        return Reject(RejectedName(data));
    return Store(data, convert);
}

// Converts an already checked structure to a temporary ExW one, stores that, then releases what
// the conversion put into it. Callers must have run the acceptance test first, as nothing is
// checked here.
template <class S, class Convert>
int32_t Store(const S* data, Convert convert)
{
    _QPL_PlayerDataExW wide{};
    wide.Size = sizeof(wide);
    if (!convert(data, &wide))
        return 0;
    const int32_t result = StoreLocally(wide);
    // Released only after StoreLocally returns, because the client reads its values out of these
    // blocks. The temporary itself lives on the stack, so just its contents are released.
    ReleasePlayerDataExContents(&wide, 0);
    return result;
}

template <class S>
int32_t Connections(uint32_t playerID, S** array, uint32_t* count)
{
    if (!array || !count)
        return 0;
    *array = nullptr;
    *count = 0;
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    const CQPL_PlayerData& player = client->FindGamePlayer(static_cast<int32_t>(playerID));
    // The lookup gives a record even for an unknown id, and a missing identity is how that shows.
    // The answer is then 0 with the outputs already null and 0.
    if (!player.HasIdentity())
        return 0;
    // Still under the lock, since player refers to the client's own record.
    return ConvertPlayerConnections(player, array, count);
}

} // namespace

QPL_API int32_t QPLGetUserPlayerID(void)
{
    QPL_CLIENT* client = GetQPLClient();
    return client ? client->GetPlayerID() : 0;
}

QPL_API int32_t QPLGetUserAccountID(void)
{
    QPL_CLIENT* client = GetQPLClient();
    return client ? client->GetUserAccountID() : 0;
}

QPL_API int32_t QPLIsHostPlayer(void)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    // Both ids are read under one hold, so the comparison is made against a game that is not being
    // changed meanwhile.
    return client->GetPlayerID() == client->CurrentGame().HostPlayerID ? 1 : 0;
}

QPL_API int32_t QPLSelectCharacterByID(uint32_t playerID)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    client->SelectCharacterById(static_cast<int32_t>(playerID));
    // Answers the client's player id as it stands after the selection, not the id passed in, so
    // the caller can compare the two.
    return client->GetPlayerID();
}

// Each export below only names a form; the template argument is deduced from the pointer type it
// passes on.
QPL_API int32_t QPLGetUserPlayerDataA(_QPL_PlayerDataA** data) { return UserPlayer(data); }
QPL_API int32_t QPLGetUserPlayerDataW(_QPL_PlayerDataW** data) { return UserPlayer(data); }
QPL_API int32_t QPLGetUserPlayerDataExA(_QPL_PlayerDataExA** data) { return UserPlayer(data); }
QPL_API int32_t QPLGetUserPlayerDataExW(_QPL_PlayerDataExW** data) { return UserPlayer(data); }

QPL_API int32_t QPLGetCharacterDataA(_QPL_PlayerDataA** array, uint32_t* count) { return Characters(array, count); }
QPL_API int32_t QPLGetCharacterDataW(_QPL_PlayerDataW** array, uint32_t* count) { return Characters(array, count); }
QPL_API int32_t QPLGetCharacterDataExA(_QPL_PlayerDataExA** array, uint32_t* count) { return Characters(array, count); }
QPL_API int32_t QPLGetCharacterDataExW(_QPL_PlayerDataExW** array, uint32_t* count) { return Characters(array, count); }

QPL_API int32_t QPLGetCharacterDataByIDA(uint32_t id, _QPL_PlayerDataA** data) { return CharacterByID(id, data); }
QPL_API int32_t QPLGetCharacterDataByIDW(uint32_t id, _QPL_PlayerDataW** data) { return CharacterByID(id, data); }
QPL_API int32_t QPLGetCharacterDataByIDExA(uint32_t id, _QPL_PlayerDataExA** data) { return CharacterByID(id, data); }
QPL_API int32_t QPLGetCharacterDataByIDExW(uint32_t id, _QPL_PlayerDataExW** data) { return CharacterByID(id, data); }

QPL_API int32_t QPLGetPlayerDataA(uint32_t id, _QPL_PlayerDataA** data) { return GamePlayer(id, data); }
QPL_API int32_t QPLGetPlayerDataW(uint32_t id, _QPL_PlayerDataW** data) { return GamePlayer(id, data); }
QPL_API int32_t QPLGetPlayerDataExA(uint32_t id, _QPL_PlayerDataExA** data) { return GamePlayer(id, data); }
QPL_API int32_t QPLGetPlayerDataExW(uint32_t id, _QPL_PlayerDataExW** data) { return GamePlayer(id, data); }

QPL_API int32_t QPLGetPlayerDataListA(_QPL_PlayerDataA** array, uint32_t* count) { return GamePlayers(array, count); }
QPL_API int32_t QPLGetPlayerDataListW(_QPL_PlayerDataW** array, uint32_t* count) { return GamePlayers(array, count); }
QPL_API int32_t QPLGetPlayerDataListExA(_QPL_PlayerDataExA** array, uint32_t* count) { return GamePlayers(array, count); }
QPL_API int32_t QPLGetPlayerDataListExW(_QPL_PlayerDataExW** array, uint32_t* count) { return GamePlayers(array, count); }

// The plain forms carry no Size, so they take the plain acceptance test before being converted.
QPL_API int32_t QPLUpdatePlayerDataA(const _QPL_PlayerDataA* data) { return UpdateLocal(data, ConvertPlayerDataAToExW); }
QPL_API int32_t QPLUpdatePlayerDataW(const _QPL_PlayerDataW* data) { return UpdateLocal(data, ConvertPlayerDataWToExW); }
QPL_API int32_t QPLUpdatePlayerDataExA(const _QPL_PlayerDataExA* data)
{
    return UpdateLocalEx(data, ConvertPlayerDataExAToExW);
}
QPL_API int32_t QPLUpdatePlayerDataExW(const _QPL_PlayerDataExW* data)
{
    // The structure is already in the form StoreLocally takes, so it skips Store: no temporary is
    // made and none of the caller's blocks are released.
    if (!AcceptableEx(data))
        return Reject(RejectedName(data));
    // The client reads the caller's structure only as far as its Size reaches.
    return StoreLocally(*data);
}

QPL_API int32_t QPLGetConnectionDataA(uint32_t id, _QPL_PlayerConnectionDataA** array, uint32_t* count)
{
    return Connections(id, array, count);
}
QPL_API int32_t QPLGetConnectionDataW(uint32_t id, _QPL_PlayerConnectionDataW** array, uint32_t* count)
{
    return Connections(id, array, count);
}
QPL_API int32_t QPLGetConnectionDataExA(uint32_t id, _QPL_PlayerConnectionDataExA** array, uint32_t* count)
{
    return Connections(id, array, count);
}
QPL_API int32_t QPLGetConnectionDataExW(uint32_t id, _QPL_PlayerConnectionDataExW** array, uint32_t* count)
{
    return Connections(id, array, count);
}
