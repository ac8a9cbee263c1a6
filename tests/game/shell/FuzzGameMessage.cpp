// Fuzz target: the game-message record reader. Whatever it accepts must write back and read
// again to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/shell/GameMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameMessage message;
    if (!ReadGameMessage(data, size, message)) return 0;
    const std::vector<uint8_t> bytes = WriteGameMessage(message);
    if (bytes.empty()) std::abort();
    GameMessage again;
    if (!ReadGameMessage(bytes.data(), bytes.size(), again)) std::abort();
    if (WriteGameMessage(again) != bytes) std::abort();
    return 0;
}
