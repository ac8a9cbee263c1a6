// Readers of the player and game-list replies, apart from the exchange so that each can be
// tested and fuzzed on its own. They fill fresh records only; the client applies them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "client/core/TitleDataRecord.h"
#include "client/core/CQPL_GameData.h"
#include "client/core/CQPL_PlayerData.h"
#include "client/core/ServiceReplies.h"

// Games taken from one listing; the rest is dropped with a log line.
constexpr size_t kMaxListedGames = 4096;
// Titles taken from one listing.
constexpr size_t kMaxListedTitles = 256;

struct PlayersReply {
    ReplyHeader header;
    // The Player children of Players, in document order: each with a player id, each id once
    // (a repeated id is dropped with a log line), at most records::kMaxGamePlayers.
    std::vector<std::unique_ptr<CQPL_PlayerData>> players;
    // Each player's element, beside it: what it carried, for records that keep what it left out.
    // Valid while the parsed document lives.
    std::vector<pug::xml_node> elements;
    int32_t fallbackID = 0;                 // the first player's id, else the last default one's
    size_t matched = SIZE_MAX;              // index of the requested player id, when read
};
// Reads a parsed GetPlayerInfo reply.
void ReadPlayersReply(pug::xml_node document, int32_t titleID, int32_t requestedID, PlayersReply& out);

struct GameListReply {
    ReplyHeader header;
    bool hasResponse = false;               // the reply element was found
    std::vector<CQPL_GameData> games;       // every Game below it, depth first, document order
    bool hasOwnTitle = false;
    TitleDataRecord ownTitle;               // the last Title whose TitleID is the client's
};
// Reads a parsed GetAvailableGames reply.
void ReadGameListReply(pug::xml_node document, uint32_t titleID, GameListReply& out);
