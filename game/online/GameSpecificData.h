// The "GameSpecificData" document an online game carries in its service record (the host's world
// setup, version and candidate), the world setup read back from it, and the lobby rows made from
// the listed games.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/api/Norvask.h"

class CJoinGameDataHelper;

// What the document needs of the running game; the bridge answers it from the world and content.
struct GameSpecificDataContext {
    std::string version;       // the game's version text
    std::string dataVersion;   // the loaded data files' checksum text
    // Whether a candidate id names a candidate of this machine's candidate list.
    std::function<bool(const std::string& candidateId)> isKnownCandidate;
    // The world's party name of a party id (empty when there is none).
    std::function<std::string(int32_t party)> partyName;
    // On an online guest the second side's block names the local player and the other party.
    bool onlineGuest = false;
    std::string playerName;
};

namespace GameSpecificData {

// A peer's document is refused past this size (a real one is well under 2 KB).
constexpr size_t kMaxDocumentBytes = 64 * 1024;

// The document for a world-setup block (WorldSetupLayout::kSize bytes). When the host's party
// text is empty and its candidate is known, the block's party text becomes the world's party name
// first (the caller's block changes). Empty when the block has the wrong size.
std::string Write(std::vector<uint8_t>& worldSetup, const GameSpecificDataContext& context);

// Clears the world-setup block (resized to its size) and fills it from a document. An empty,
// oversized or unparsable document leaves it cleared; a host candidate unknown here leaves the
// first side's block cleared. "Version" and "DataVersion" are not read.
void Read(const char* document, std::vector<uint8_t>& worldSetup, const GameSpecificDataContext& context);

// One lobby row per listed game that has room and has not started, in the list's order. A row
// never carries the game's password: the service checks a private game's password at the join.
void ParseGameList(const _QPL_GameDataExA* games, uint32_t count,
                   std::vector<std::unique_ptr<CJoinGameDataHelper>>& rows);

} // namespace GameSpecificData
