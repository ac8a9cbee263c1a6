// Exports that change the current game's players locally: computer players added, updated and
// removed, a player's connected flag, one property of a player, and a character chosen by name.
#include "client/api/Norvask.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "client/core/ExportConventions.h"
#include "client/core/PlayerStructures.h"
#include "client/core/CQPL_GameData.h"
#include "client/core/CQPL_PlayerData.h"
#include "client/core/QPL_CLIENT.h"
#include "engine/foundation/StringUtils.h"

namespace {

// The overloads of ToRecord and Wide, together with Formatted, bring structures, narrow or wide
// text and numbers into records and UTF-16 strings, so that one body serves each family of
// exports. Computer players are matched by name, and an update for an unknown name turns into an
// add. The typed property exports format their value as text and meet in SetProperty. Lookups
// return references into the client's data, so these bodies hold the players lock from the lookup
// to the last write.
int32_t ToRecord(const _QPL_PlayerDataA* in, CQPL_PlayerData& record) { return ConvertPlayerDataAToRecord(in, record); }
int32_t ToRecord(const _QPL_PlayerDataW* in, CQPL_PlayerData& record) { return ConvertPlayerDataWToRecord(in, record); }
int32_t ToRecord(const _QPL_PlayerDataExA* in, CQPL_PlayerData& record) { return ConvertPlayerDataExAToRecord(in, record); }
int32_t ToRecord(const _QPL_PlayerDataExW* in, CQPL_PlayerData& record)
{
    if (!in)
        return 0;
    // The record reads the ExW form itself, so no converter is needed, only the null test above
    // that gives this overload the same 0 or 1 result as the others.
    record.SetFromPlayerDataExW(in);
    return 1;
}

// A computer player built from the structure's set fields; 0 when the game already has a player
// of that name (or of that id), or the structure names nobody.
template <class S>
int32_t AddComputerPlayer(const S* data)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !data)
        return 0;
    CQPL_PlayerData record;
    if (!ToRecord(data, record))
        return 0;
    // Set after the conversion, so that the structure's own value cannot turn the player into a
    // human one.
    record.AIPlayer = 1;
    // One lock spans the name search and the insertion, so no other holder of the lock can add the
    // same name in between.
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    // A record without a name skips this test and is left to UpsertAIPlayer to judge.
    if (!record.PlayerName.empty() && client->FindGamePlayerByName(record.PlayerName).HasIdentity())
        return 0;
    return client->UpsertAIPlayer(record, 1);
}

// The structure is converted twice: once into a probe, just to learn the name, and then into the
// player found under that name.
template <class S>
int32_t UpdateComputerPlayer(const S* data)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !data)
        return 0;
    // AddComputerPlayer takes this lock again while it is held here, which works only because the
    // mutex is recursive.
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    CQPL_PlayerData probe;
    if (!ToRecord(data, probe) || probe.PlayerName.empty())
        return 0;
    CQPL_PlayerData& found = client->FindGamePlayerByName(probe.PlayerName);
    if (!found.HasIdentity())
        return AddComputerPlayer(data);
    // Written directly into the game's own record, which is why the lock must still be held.
    return ToRecord(data, found);
}

int32_t RemoveComputerPlayer(const std::u16string& name)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || name.empty())
        return 0;
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    return client->CurrentGame().RemovePlayerByName(name.c_str(), __LINE__) ? 1 : 0;
}

// One property of the game's player (0: the user's), mirrored in the user's character.
int32_t SetProperty(uint32_t id, const std::u16string& name, const std::u16string& value)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    const int32_t userID = client->GetPlayerID();
    // ID 0 stands for the user. If the user's ID is 0 as well there is no player to change, and
    // the test below ends the call.
    const int32_t playerID = id != 0 ? static_cast<int32_t>(id) : userID;
    if (playerID == 0 || name.empty())
        return 0;
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    CQPL_PlayerData& player = client->CurrentGame().GetPlayerDataByID(playerID, 1);
    if (!player.HasIdentity())
        return 0;
    // The returned result is that of the game's player; the outcome of the mirrored change is not
    // reported.
    const int32_t result = player.UpdatePropertyTyped(name, value);
    // Compares the resolved ID, so with user 42 both 0 and 42 change the game's player and the
    // character, while 43 changes the game's player alone.
    if (playerID == userID) {
        CQPL_PlayerData& character = client->FindCharacterById(userID);
        if (character.HasIdentity())
            character.UpdatePropertyTyped(name, value);
    }
    return result;
}

std::u16string Wide(const char* text) { return TextArg(text); }
std::u16string Wide(const char16_t* text) { return TextArg(text); }
// The attribute lets the compiler check the arguments against the format string, which a variadic
// function otherwise leaves unchecked.
std::u16string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::u16string Formatted(const char* format, ...)
{
    // Room for 63 characters and the terminator. An int64_t takes at most 20 with its sign and a
    // uint32_t 10; vsnprintf cuts longer text to fit.
    char buffer[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return TextArg(buffer);
}

} // namespace

QPL_API int32_t QPLAddAIPlayerA(const _QPL_PlayerDataA* data) { return AddComputerPlayer(data); }
QPL_API int32_t QPLAddAIPlayerW(const _QPL_PlayerDataW* data) { return AddComputerPlayer(data); }
QPL_API int32_t QPLAddAIPlayerExA(const _QPL_PlayerDataExA* data) { return AddComputerPlayer(data); }
QPL_API int32_t QPLAddAIPlayerExW(const _QPL_PlayerDataExW* data) { return AddComputerPlayer(data); }
QPL_API int32_t QPLUpdateAIPlayerA(const _QPL_PlayerDataA* data) { return UpdateComputerPlayer(data); }
QPL_API int32_t QPLUpdateAIPlayerW(const _QPL_PlayerDataW* data) { return UpdateComputerPlayer(data); }
// The name becomes UTF-16 first, and an empty one is turned down with 0.
QPL_API int32_t QPLRemoveAIPlayerA(const char* name) { return RemoveComputerPlayer(Wide(name)); }
QPL_API int32_t QPLRemoveAIPlayerW(const char16_t* name) { return RemoveComputerPlayer(Wide(name)); }

QPL_API int32_t QPLSetPlayerIsConnected(uint32_t playerID, int32_t connected)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    // A nonzero flag is brought down to 1. The 1 returned below says that there was a client, not
    // that the player was found.
    client->SetPlayerIsConnected(static_cast<int32_t>(playerID), connected != 0 ? 1 : 0);
    return 1;
}

// Returns a player ID, not a success flag: the user's ID after the selection. With a null name
// nothing is selected and the current ID is simply read; without a client the result is 0.
QPL_API int32_t QPLSelectCharacterByNameA(const char* name)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    if (name)
        client->SelectCharacterByName(Wide(name));
    return client->GetPlayerID();
}

QPL_API int32_t QPLSelectCharacterByNameW(const char16_t* name)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    if (name)
        client->SelectCharacterByName(Wide(name));
    return client->GetPlayerID();
}

QPL_API int32_t QPLUpdatePlayerDataStringPropertyA(uint32_t id, const char* name, const char* value)
{
    return SetProperty(id, Wide(name), Wide(value));
}
QPL_API int32_t QPLUpdatePlayerDataStringPropertyW(uint32_t id, const char16_t* name, const char16_t* value)
{
    return SetProperty(id, Wide(name), Wide(value));
}
// The number travels as decimal text, so 5 arrives in SetProperty as "5". The cast matches %lu,
// since uint32_t need not be unsigned long.
QPL_API int32_t QPLUpdatePlayerDataIntPropertyA(uint32_t id, const char* name, uint32_t value)
{
    return SetProperty(id, Wide(name), Formatted("%lu", static_cast<unsigned long>(value)));
}
QPL_API int32_t QPLUpdatePlayerDataIntPropertyW(uint32_t id, const char16_t* name, uint32_t value)
{
    return SetProperty(id, Wide(name), Formatted("%lu", static_cast<unsigned long>(value)));
}
// The value is not reduced to 0 or 1: it goes on as a number, so 2 is stored as "2".
QPL_API int32_t QPLUpdatePlayerDataBooleanPropertyA(uint32_t id, const char* name, uint32_t value)
{
    return QPLUpdatePlayerDataIntPropertyA(id, name, value);
}
QPL_API int32_t QPLUpdatePlayerDataBooleanPropertyW(uint32_t id, const char16_t* name, uint32_t value)
{
    return QPLUpdatePlayerDataIntPropertyW(id, name, value);
}
QPL_API int32_t QPLUpdatePlayerDataInt64PropertyA(uint32_t id, const char* name, int64_t value)
{
    // PRId64 supplies the right length modifier for int64_t on the platform; -5 becomes "-5".
    return SetProperty(id, Wide(name), Formatted("%" PRId64, value));
}
QPL_API int32_t QPLUpdatePlayerDataInt64PropertyW(uint32_t id, const char16_t* name, int64_t value)
{
    return SetProperty(id, Wide(name), Formatted("%" PRId64, value));
}
QPL_API int32_t QPLUpdatePlayerDataFloatPropertyA(uint32_t id, const char* name, double value)
{
    // %lf writes six decimals: 0.5 becomes "0.500000", and digits beyond the sixth are rounded
    // away.
    return SetProperty(id, Wide(name), Formatted("%lf", value));
}
QPL_API int32_t QPLUpdatePlayerDataFloatPropertyW(uint32_t id, const char16_t* name, double value)
{
    return SetProperty(id, Wide(name), Formatted("%lf", value));
}
