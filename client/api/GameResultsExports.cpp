// Posting a finished game: each player's results written into the current game and the active
// character, then the whole game sent as completed or incomplete.
#include "client/api/Norvask.h"

#include <optional>

#include "client/api/EndGameResults.h"
#include "client/core/ExportConventions.h"
#include "client/core/QPL_CLIENT.h"

namespace {

// Results go out in two steps. RecordEndGameResults first stores the winner, the game's data text
// and the player entries through the client, and PostGameResults then sends them, told only
// whether the game was completed. That order must stay, because the second call is given none of
// the results itself. The exports differ just in structure type, text width and the completed
// flag, and return 1 when the client reports 0.
template <class E, class Char>
int32_t Post(int completed, const E* players, uint32_t count, const Char* gameData, uint32_t winningTeamID)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    std::optional<int32_t> winner;
    // A winner exists only for a completed game with a team ID above 0. Team 3 in a completed game
    // gives 3; a completed game with 0, or an incomplete one, leaves the optional empty, which
    // keeps "no winner" apart from a team numbered 0.
    if (completed && winningTeamID > 0)
        winner = static_cast<int32_t>(winningTeamID);
    RecordEndGameResults(*client, winner, TextArg(gameData), players, count);
    return client->PostGameResults(completed) == 0 ? 1 : 0;
}

} // namespace

// A winningTeamID of 0 posts the game as completed without naming a winner.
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
// The incomplete forms have no winner parameter; the 0 they pass leaves the winner unset.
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
