// The lobby's two local game-message records: a count of available games (query the lobby
// server's game table again) and a game list carried as the lobby server's table reply.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CMultiplayerEngine;
class CJoinGameDataHelper;

namespace LobbyRecords {

// The lobby window answers through these while it exists (it fills them when made and clears
// them when it goes), so the shell's dispatcher needs no lobby to link.
struct GameListReceiver {
    bool (*isShown)() = nullptr;
    void (*takeRows)(std::vector<std::unique_ptr<CJoinGameDataHelper>> rows) = nullptr;
};
inline GameListReceiver gameListReceiver;

// Asks the engine's lobby server for the game table once when any game is announced (one query
// brings every row; a count past one asks nothing more).
bool QueryGameTable(CMultiplayerEngine* engine, uint32_t announcedGames);

// Reads a table reply (as the lobby server sends it) through the engine's row reader and hands
// the rows to the shown lobby. False, with nothing changed, for a broken reply, no engine or no
// shown lobby.
bool DeliverGameList(CMultiplayerEngine* engine, const std::vector<uint8_t>& reply);

} // namespace LobbyRecords
