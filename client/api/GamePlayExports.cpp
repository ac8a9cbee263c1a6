// Exports of a game in play: the host's settings and the players' values published, start,
// cancel, leave, the host role handed on, and players removed.
#include "client/api/Norvask.h"

#include <cstdio>
#include <mutex>

#include "client/api/GameHandOut.h"
#include "client/core/CQPL_GameData.h"
#include "client/core/CQPL_PlayerData.h"
#include "client/core/QPL_CLIENT.h"
#include "platform/win32/Debug.h"

namespace {

// The Apply overloads give the four player entry conversions one name, so that the UpdateGame
// template can choose by the caller's type. An update is written straight into the client's
// current game, first the settings and then the player entries, under the players lock; after the
// lock is released the client publishes that game. The exports without arguments share Call, which
// runs a method of the client and turns its 0 into 1.
void Apply(const _QPL_Player_UpdateDataA* e, CQPL_GameData& g, CQPL_PlayerData* c) { ApplyPlayerUpdateDataA(e, g, c); }
void Apply(const _QPL_Player_UpdateDataW* e, CQPL_GameData& g, CQPL_PlayerData* c) { ApplyPlayerUpdateDataW(e, g, c); }
void Apply(const _QPL_Player_UpdateDataExA* e, CQPL_GameData& g, CQPL_PlayerData* c)
{
    ApplyPlayerUpdateDataExA(e, g, c);
}
void Apply(const _QPL_Player_UpdateDataExW* e, CQPL_GameData& g, CQPL_PlayerData* c)
{
    ApplyPlayerUpdateDataExW(e, g, c);
}

template <class S, class U>
int32_t UpdateGame(const S* game, const U* players, uint32_t count)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    {
        // The lock covers the current game and the user's character, both held by reference and
        // changed in place below. It ends before the publishing call.
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        CQPL_GameData& current = client->CurrentGame();
        const int32_t user = client->GetPlayerID();
        // A caller who is not the host gets a line in the debugger output, and the update then
        // carries on.
        if (user != current.HostPlayerID) {
            char line[128];
            // The inner cast keeps a negative ID to 32 bits: -1 prints as 4294967295 even where
            // unsigned long has 64 bits and would otherwise show a far larger number.
            std::snprintf(line, sizeof line, "QPLUpdateGame called by player who is not the host: %lu host is %lu\n",
                          static_cast<unsigned long>(static_cast<uint32_t>(user)),
                          static_cast<unsigned long>(static_cast<uint32_t>(current.HostPlayerID)));
            OutputDebugStringA(line);
        }
        gamehandout::Merge(game, current);
        if (players && count > 0) {
            CQPL_PlayerData& found = client->FindCharacterById(user);
            // Null when the user has no character. The entries then change the game alone, since
            // ApplyEntry tests the pointer before it mirrors anything.
            CQPL_PlayerData* character = found.HasIdentity() ? &found : nullptr;
            // Entries are applied in array order, so when two name the same player the later one
            // is written last.
            for (uint32_t i = 0; i < count; ++i)
                Apply(&players[i], current, character);
        }
    }
    // Takes no arguments: what is published is the current game as changed above, so the merge
    // must be finished first.
    return client->UpdateGame() == 0 ? 1 : 0;
}

// Member is a pointer to a QPL_CLIENT method without parameters whose result is 0 on success. A
// method with arguments needs its own body, as the kick below has.
template <class Member>
int32_t Call(Member member)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    return (client->*member)() == 0 ? 1 : 0;
}

} // namespace

QPL_API int32_t QPLUpdateGameA(const _QPL_GameDataA* data, const _QPL_Player_UpdateDataA* players, uint32_t count)
{
    return UpdateGame(data, players, count);
}
QPL_API int32_t QPLUpdateGameW(const _QPL_GameDataW* data, const _QPL_Player_UpdateDataW* players, uint32_t count)
{
    return UpdateGame(data, players, count);
}
QPL_API int32_t QPLUpdateGameExA(const _QPL_GameDataExA* data, const _QPL_Player_UpdateDataExA* players,
                                 uint32_t count)
{
    return UpdateGame(data, players, count);
}
QPL_API int32_t QPLUpdateGameExW(const _QPL_GameDataExW* data, const _QPL_Player_UpdateDataExW* players,
                                 uint32_t count)
{
    return UpdateGame(data, players, count);
}

QPL_API int32_t QPLStartGame(void) { return Call(&QPL_CLIENT::StartGame); }
QPL_API int32_t QPLCancelGame(void) { return Call(&QPL_CLIENT::CancelGame); }
QPL_API int32_t QPLQuitGame(void) { return Call(&QPL_CLIENT::QuitGame); }
QPL_API int32_t QPLReplaceHost(void) { return Call(&QPL_CLIENT::ReplaceHost); }

// The client's error number as it stands (0: kicked): the game's bridge reads it so. Without a
// client the call fails with -1, never the 0 that would read as success.
QPL_API int32_t QPLKickPlayer(uint32_t playerID, uint32_t action)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return -1;
    // Passed on without the inversion used elsewhere, so here 0 is success and callers must not
    // test it like the other results.
    return client->KickPlayer(playerID, action);
}
