// Fuzz target: a peer's game-specific data document through the world-setup reader and the lobby
// row maker. Whatever the text, the block keeps its size and every row text stays terminated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "game/campaign/GameSetupData.h"
#include "game/online/GameSpecificData.h"

namespace {

bool Terminated(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string document(reinterpret_cast<const char*>(data), size);
    GameSpecificDataContext context;
    context.isKnownCandidate = [](const std::string& id) { return !id.empty() && id[0] == 'W'; };
    context.partyName = [](int32_t) { return std::string("Whig"); };
    context.onlineGuest = true;
    context.playerName = "Gus";
    std::vector<uint8_t> block;
    GameSpecificData::Read(document.c_str(), block, context);
    if (block.size() != WorldSetupLayout::kSize) std::abort();
    const CandidateSetupBlock host = ReadCandidateSetupBlock(block.data(), 0);
    if (host.candidateName.size() >= CandidateSetupBlock::kNameSize) std::abort();

    _QPL_GameDataExA game{};
    game.Size = sizeof game;
    game.GameData = const_cast<char*>(document.c_str());
    game.MaxPlayers = 2;
    std::vector<std::unique_ptr<CJoinGameDataHelper>> rows;
    GameSpecificData::ParseGameList(&game, 1, rows);
    if (rows.size() != 1) std::abort();
    const JoinGameData& row = rows[0]->GetData();
    for (const char* field : {row.candidateName, row.scenarioImage, row.party, row.version, row.dataVersion})
        if (!Terminated(field, 260)) std::abort();

    // What the host would publish from the block it read must read back the same.
    std::vector<uint8_t> copy = block;
    const std::string again = GameSpecificData::Write(copy, context);
    std::vector<uint8_t> reread;
    GameSpecificData::Read(again.c_str(), reread, context);
    if (std::memcmp(reread.data() + 4, block.data() + 4, 12) != 0) std::abort();
    return 0;
}
