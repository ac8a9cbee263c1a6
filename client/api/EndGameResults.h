// What a finished game is posted with, written into the client before the request goes out:
// the winning team, the game's data text and each player's end-game entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "client/api/Norvask.h"

class QPL_CLIENT;

// Under the players' lock: the current game takes the winning team when one is given and the
// data text when it is not empty; each entry goes to the game's player of exactly its name and
// to the user's character when that has the name. Entries in the other three forms are read as
// the 16-bit extended form, as far as their Size (or their last field) reaches, so that the
// fields an entry lacks keep their values.
void RecordEndGameResults(QPL_CLIENT& client, std::optional<int32_t> winningTeamID, const std::u16string& gameData,
                          const _QPL_Player_EndGameDataA* entries, uint32_t count);
void RecordEndGameResults(QPL_CLIENT& client, std::optional<int32_t> winningTeamID, const std::u16string& gameData,
                          const _QPL_Player_EndGameDataW* entries, uint32_t count);
void RecordEndGameResults(QPL_CLIENT& client, std::optional<int32_t> winningTeamID, const std::u16string& gameData,
                          const _QPL_Player_EndGameDataExA* entries, uint32_t count);
void RecordEndGameResults(QPL_CLIENT& client, std::optional<int32_t> winningTeamID, const std::u16string& gameData,
                          const _QPL_Player_EndGameDataExW* entries, uint32_t count);
