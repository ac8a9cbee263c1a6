// Fuzz target: received messages 135 and 136. What a reader accepts writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/online/BridgeMessages.h"

// Feeds the same input to both readers and aborts when an accepted message, written again with the
// time taken from the input, differs from the bytes it came from.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace BridgeMessages;
    uint64_t time = 0;
    for (size_t i = 1; i < 9 && i < size; ++i) time = (time << 8) | data[i];
    GameData game;
    if (ReadGameData(data, size, game)) {
        const std::vector<uint8_t> bytes = WriteGameData(time, game);
        // Bytes after the message are tolerated, so the result may be shorter than the input;
        // testing the size first keeps std::equal inside data.
        if (bytes.size() > size || !std::equal(bytes.begin(), bytes.end(), data)) std::abort();
    }
    PlayerData player;
    if (ReadPlayerData(data, size, player)) {
        const std::vector<uint8_t> bytes = WritePlayerData(time, player);
        if (bytes.size() > size || !std::equal(bytes.begin(), bytes.end(), data)) std::abort();
    }
    return 0;
}
