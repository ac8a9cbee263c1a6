// Exports that make the user a player of a game: create, join (also by quick match, the
// service's quick-start queue and rematches), the game servers of the title, and the match the
// program reports ready.
#include "client/api/Norvask.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "client/core/ExportConventions.h"
#include "client/api/GameHandOut.h"
#include "client/api/LobbyRandom.h"
#include "client/core/CQPL_GameData.h"
#include "client/core/CQPL_PlayerData.h"
#include "client/core/QPL_CLIENT.h"
#include "client/multiplayer/OverlayStatusWindows.h"

namespace {

// Each operation has one template or function body that its A, W, ExA and ExW exports share, with
// the structure type deduced from the caller's pointer. A body fetches the client, brings the
// caller's structure or text into the client's own types, calls one request on the client and
// turns its error number round: 0 from the client becomes 1 for the caller, another number becomes
// 0. The user's character supplies values the caller left out, and it is read under the players
// lock, which is given up before the request starts. Quick match and the server list also hand
// allocated memory to the caller through an out pointer.
constexpr uint32_t kOpenGamesStatus = 1;

// What the caller set wins; the user's character only fills gaps. A HostTeamID of 7 stays 7, while
// 0 takes the character's TeamID if that is not 0 itself.
template <class S>
int32_t CreateGame(const S* in)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    CQPL_GameData record;
    gamehandout::Merge(in, record);
    {
        // The lookup returns a reference into the client's data, so the lock must last as long as
        // the character is read. The inner block ends before the create request, so this function
        // does not hold the lock across it.
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        const CQPL_PlayerData& character = client->FindCharacterById(client->GetPlayerID());
        // The lookup returns a reference even when there is no such character, and HasIdentity
        // tells a real one from that. Without one the record goes out with just the caller's
        // values.
        if (character.HasIdentity()) {
            if (record.HostTeamID == 0 && character.TeamID != 0)
                record.HostTeamID = character.TeamID;
            if (record.HostEntityID == 0 && character.EntityID != 0)
                record.HostEntityID = character.EntityID;
            if (record.HostPlayerID == 0 && character.PlayerID != 0)
                record.HostPlayerID = character.PlayerID;
            if (record.HostPlayerName.empty())
                record.HostPlayerName = character.PlayerName;
        }
    }
    return client->CreateGame(record) == 0 ? 1 : 0;
}

// Shared end of the plain and the structure forms. A championID of 0 is what the plain exports
// pass, as they have no parameter for it.
int32_t Join(uint32_t gameID, const std::u16string& password, uint32_t teamID, uint32_t entityID, uint32_t championID)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    return client->JoinGame(gameID, password, teamID, entityID, championID) == 0 ? 1 : 0;
}

template <class P>
int32_t JoinWith(const P* params)
{
    JoinGameParams read;
    // Null parameters make the reader return false, so the call ends with 0 before anything is
    // asked of the client.
    if (!GetQPLClient() || !ReadJoinGameParams(params, read))
        return 0;
    return Join(read.GameID, read.Password, read.TeamID, read.EntityID, read.ChampionID);
}

// A listed game that is neither full nor private, the list visited in random order.
template <class S>
int32_t QuickMatch(S** out, uint32_t join, uint32_t teamID, uint32_t entityID)
{
    if (!out)
        return 0;
    // The structure is allocated before the search, and its pointer is stored in *out before the
    // null test, so a failed allocation leaves the caller with null rather than an old pointer.
    S* data = gamehandout::NewGame<S>();
    *out = data;
    if (!data)
        return 0;
    // Every failure after the allocation goes through here: the structure is freed and the
    // caller's pointer cleared, so that nobody uses or frees it a second time.
    const auto fail = [&] {
        gamehandout::Free(data);
        *out = nullptr;
        return 0;
    };
    QPL_CLIENT* client = GetQPLClient();
    // The request must come before the copy below, so that the list searched is the one this
    // request left behind.
    if (!client || client->GetAvailableGames(kOpenGamesStatus) != 0)
        return fail();
    // A copy of the list, kept unchanged to the end of the function, because chosen points into it
    // while the structure is filled and the game joined.
    const std::vector<CQPL_GameData> games = client->CopyGameList();
    const CQPL_GameData* chosen = nullptr;
    // Positions index the copied list and so must stay below its size. An empty list leaves chosen
    // null and the call fails.
    for (uint32_t position : ShuffledPositions(static_cast<uint32_t>(games.size()))) {
        const CQPL_GameData& game = games[position];
        // With MaxPlayers 4, a game of 3 players qualifies and one of 4 does not. The first match
        // in the shuffled order ends the search.
        if (game.CurrentPlayers < game.MaxPlayers && game.IsPrivateGame == 0) {
            chosen = &game;
            break;
        }
    }
    if (!chosen)
        return fail();
    // Filled before the join, so the caller gets the game as it was listed, its player count taken
    // before the user entered.
    gamehandout::Fill(*chosen, data);
    // With join 0 the game is only reported. The empty password suits a game that was chosen for
    // not being private. If the join fails no other game is tried, and the caller gets neither
    // structure nor success.
    if (join && client->JoinGame(static_cast<uint32_t>(chosen->GameID), u"", teamID, entityID, 0) != 0)
        return fail();
    return 1;
}

// The order is entity, then team, the reverse of Join. Both are uint32_t, so the compiler will not
// notice a swap.
int32_t QuickStart(uint32_t entityID, uint32_t teamID, uint32_t matchType, uint32_t championID)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    return client->StartQuickStart(entityID, teamID, matchType, championID) == 0 ? 1 : 0;
}

template <class P>
int32_t QuickStartWith(const P* options)
{
    QuickStartOptions read;
    // Null options are accepted here, unlike in JoinWith: the defaults of QuickStartOptions then
    // stand, which is why the reader's result is not looked at.
    if (options)
        ReadQuickStartOptions(options, read);
    return QuickStart(read.EntityID, read.TeamID, read.MatchTypeID, read.ChampionID);
}

// The champion comes as a pointer so that "not given" differs from 0: null takes the champion of
// the user's character, while a pointer to 0 sends 0.
int32_t JoinRematch(uint32_t gameID, const std::u16string& password, const uint32_t* playerIDs, uint32_t count,
                    uint32_t teamID, uint32_t entityID, const uint32_t* championID)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    // Without an array the count is dropped, so the client is never told of IDs that are not
    // there.
    if (!playerIDs)
        count = 0;
    uint32_t champion = 0;
    if (championID) {
        champion = *championID;
    } else {
        // Only the number is taken out under the lock; the join request below runs after it is
        // released.
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        champion = static_cast<uint32_t>(client->FindCharacterById(client->GetPlayerID()).ChampionID);
    }
    // The client's method wants the player IDs before the game ID, another order than this
    // function's own.
    return client->JoinRematch(playerIDs, gameID, password, count, teamID, entityID, champion) == 0 ? 1 : 0;
}

template <class P>
int32_t JoinRematchWith(const P* params, const uint32_t* playerIDs, uint32_t count)
{
    JoinGameParams read;
    if (!GetQPLClient() || !ReadJoinGameParams(params, read))
        return 0;
    // The structure's ChampionID is passed by address, so it is used even when it is 0 and the
    // character is not consulted.
    return JoinRematch(read.GameID, read.Password, playerIDs, count, read.TeamID, read.EntityID, &read.ChampionID);
}

template <class S>
int32_t ServerList(S** array, uint32_t* count, uint32_t defaultPort)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !array || !count)
        return 0;
    std::vector<std::u16string> addresses;
    std::vector<uint32_t> ports;
    if (client->GetServerList(addresses, ports, defaultPort) != 0)
        return 0;
    // Addresses and ports are parallel lists, paired by index; the shorter one decides. Three
    // addresses with two ports give two entries.
    const size_t n = std::min(addresses.size(), ports.size());
    // An empty list counts as success without an array: 1 is returned, and *array and *count keep
    // what the caller put there.
    if (n == 0)
        return 1;
    auto* data = static_cast<S*>(AllocateArray(n, sizeof(S)));
    if (!data)
        return 0;
    for (size_t i = 0; i < n; ++i) {
        // Size goes in first because FillServerData measures the structure before it writes
        // Address and Port, and skips a field that does not fit.
        data[i].Size = sizeof(S);
        FillServerData(addresses[i], ports[i], &data[i]);
    }
    *array = data;
    *count = static_cast<uint32_t>(n);
    return 1;
}

} // namespace

QPL_API int32_t QPLCreateGameA(const _QPL_GameDataA* data) { return CreateGame(data); }
QPL_API int32_t QPLCreateGameW(const _QPL_GameDataW* data) { return CreateGame(data); }
QPL_API int32_t QPLCreateGameExA(const _QPL_GameDataExA* data) { return CreateGame(data); }
QPL_API int32_t QPLCreateGameExW(const _QPL_GameDataExW* data) { return CreateGame(data); }

// The plain forms have no champion parameter and pass 0; the Ex forms take it from the structure.
QPL_API int32_t QPLJoinGameA(uint32_t gameID, const char* password, uint32_t teamID, uint32_t entityID)
{
    return Join(gameID, TextArg(password), teamID, entityID, 0);
}
QPL_API int32_t QPLJoinGameW(uint32_t gameID, const char16_t* password, uint32_t teamID, uint32_t entityID)
{
    return Join(gameID, TextArg(password), teamID, entityID, 0);
}
QPL_API int32_t QPLJoinGameExA(const _QPL_JoinGameParamsExA* params) { return JoinWith(params); }
QPL_API int32_t QPLJoinGameExW(const _QPL_JoinGameParamsExW* params) { return JoinWith(params); }

QPL_API int32_t QPLQuickMatchA(_QPL_GameDataA** data, uint32_t join, uint32_t teamID, uint32_t entityID)
{
    return QuickMatch(data, join, teamID, entityID);
}
QPL_API int32_t QPLQuickMatchW(_QPL_GameDataW** data, uint32_t join, uint32_t teamID, uint32_t entityID)
{
    return QuickMatch(data, join, teamID, entityID);
}
QPL_API int32_t QPLQuickMatchExA(_QPL_GameDataExA** data, uint32_t join, uint32_t teamID, uint32_t entityID)
{
    return QuickMatch(data, join, teamID, entityID);
}
QPL_API int32_t QPLQuickMatchExW(_QPL_GameDataExW** data, uint32_t join, uint32_t teamID, uint32_t entityID)
{
    return QuickMatch(data, join, teamID, entityID);
}

// Match type and champion are sent as 0 here; the Ex forms can name them.
QPL_API int32_t QPLQuickStartGame(uint32_t entityID, uint32_t teamID) { return QuickStart(entityID, teamID, 0, 0); }
QPL_API int32_t QPLQuickStartGameExA(const _QPL_QuickStartOptionsExA* options) { return QuickStartWith(options); }
QPL_API int32_t QPLQuickStartGameExW(const _QPL_QuickStartOptionsExW* options) { return QuickStartWith(options); }

QPL_API int32_t QPLExitQuickStartQueue(void)
{
    // The window is closed before the client is looked up, so it goes away even when the call then
    // returns 0.
    ShowMatchmakingWindow(false);
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    return client->RemoveFromQuickGameQueue() == 0 ? 1 : 0;
}

QPL_API int32_t QPLOnMatchReady(void)
{
    // As on leaving the queue, the window closes whether or not the client accepts the report.
    ShowMatchmakingWindow(false);
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    return client->OnMatchReady() == 0 ? 1 : 0;
}

QPL_API int32_t QPLRequestRematch(const uint32_t* playerIDs, uint32_t count)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    // A null array is sent with count 0, whatever count the caller gave.
    return client->RequestRematch(playerIDs, playerIDs ? count : 0) == 0 ? 1 : 0;
}

QPL_API int32_t QPLJoinRematchA(uint32_t gameID, const char* password, const uint32_t* playerIDs, uint32_t count,
                                uint32_t teamID, uint32_t entityID)
{
    // The null at the end makes JoinRematch take the champion from the user's character.
    return JoinRematch(gameID, TextArg(password), playerIDs, count, teamID, entityID, nullptr);
}
QPL_API int32_t QPLJoinRematchW(uint32_t gameID, const char16_t* password, const uint32_t* playerIDs, uint32_t count,
                                uint32_t teamID, uint32_t entityID)
{
    return JoinRematch(gameID, TextArg(password), playerIDs, count, teamID, entityID, nullptr);
}
QPL_API int32_t QPLJoinRematchGameA(uint32_t gameID, const char* password, uint32_t teamID, uint32_t entityID)
{
    // This form names no players: the null list goes with a count of 0.
    return JoinRematch(gameID, TextArg(password), nullptr, 0, teamID, entityID, nullptr);
}
QPL_API int32_t QPLJoinRematchGameW(uint32_t gameID, const char16_t* password, uint32_t teamID, uint32_t entityID)
{
    return JoinRematch(gameID, TextArg(password), nullptr, 0, teamID, entityID, nullptr);
}
QPL_API int32_t QPLJoinRematchExA(const _QPL_JoinGameParamsExA* params, const uint32_t* playerIDs, uint32_t count)
{
    return JoinRematchWith(params, playerIDs, count);
}
QPL_API int32_t QPLJoinRematchExW(const _QPL_JoinGameParamsExW* params, const uint32_t* playerIDs, uint32_t count)
{
    return JoinRematchWith(params, playerIDs, count);
}

QPL_API int32_t QPLRequestServerListExA(_QPL_Server_DataExA** array, uint32_t* count, uint32_t defaultPort)
{
    return ServerList(array, count, defaultPort);
}
QPL_API int32_t QPLRequestServerListExW(_QPL_Server_DataExW** array, uint32_t* count, uint32_t defaultPort)
{
    return ServerList(array, count, defaultPort);
}
