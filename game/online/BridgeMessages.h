// The two game messages with which the peers of an online game copy the game record (135) and
// their player records (136) to each other: byte layouts, writer and bounded readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace BridgeMessages {

constexpr uint8_t kTimestampId = 25;
constexpr uint8_t kGameDataId = 135;
constexpr uint8_t kPlayerDataId = 136;
// A text longer than this is refused (a real record's longest text, the game document, is
// well under it).
constexpr uint32_t kMaxText = 64 * 1024;

struct GameData {
    std::string texts[10];
    uint32_t numbers[9] = {};
    uint8_t flags[3] = {};   // Ranked, IsPrivateGame, InProgress
    bool operator==(const GameData&) const = default;
};

struct PlayerData {
    std::string texts[3];    // name, address, third text
    uint32_t numbers[7] = {};   // the record's fourth to tenth fields; [1] is the player id
    uint8_t flags[2] = {};
    int32_t side = 0;
    bool operator==(const PlayerData&) const = default;
};

// Time-stamp marker, 64-bit time, identifier, then the record; integers big-endian; each text as
// its byte count twice, then the bytes.
std::vector<uint8_t> WriteGameData(uint64_t time, const GameData& record);
std::vector<uint8_t> WritePlayerData(uint64_t time, const PlayerData& record);

// False (with a log line) for a wrong identifier, a truncated message, a text count past the
// end or past kMaxText, or two counts that disagree; the record is then unchanged.
bool ReadGameData(const uint8_t* bytes, size_t length, GameData& record);
bool ReadPlayerData(const uint8_t* bytes, size_t length, PlayerData& record);

} // namespace BridgeMessages
