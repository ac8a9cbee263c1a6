// Readers of the saved-game replies, apart from the exchange so that they can be tested and
// fuzzed on their own. A reply that is not XML reads as "no ResponseCode".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/core/SavedGameDataRecord.h"
#include "client/core/ServiceReplies.h"

// Saved games taken from one listing; the client's list holds at most kMaxListedSavedGames.
constexpr size_t kMaxSavedGamesPerPage = 1000;
constexpr size_t kMaxListedSavedGames = 10000;

struct SavedGameListReply {
    ReplyHeader header;
    bool hasResponse = false;          // "QPLGetSavedGameListResponse" is there
    bool hasTotal = false;
    uint32_t total = 0;                // TotalSavedGamesAvailable
    std::vector<SavedGameDataRecord> savedGames;
};
void ReadSavedGameListReply(const std::u16string& reply, SavedGameListReply& out);

struct SavedGameReply {
    ReplyHeader header;
    bool hasResponse = false;          // the element named by the reply name is there
    bool hasSavedGame = false;         // and a "SavedGame" below it
    std::u16string gameToken;          // a non-empty "GameToken" anywhere
};
// Fills record (when given) from the "SavedGame" below the response element.
void ReadSavedGameReply(const std::u16string& reply, const char* responseName, SavedGameReply& out,
                        SavedGameDataRecord* record);
// Loads into character what the saved game's "Player" entries of its id carry, and nothing more:
// the fields a reply leaves out keep the character's values. False when the reply names no such
// player.
bool ReadSavedGamePlayer(const std::u16string& reply, const char* responseName, int32_t gameID,
                         CQPL_PlayerData& character);
