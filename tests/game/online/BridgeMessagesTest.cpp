// Messages 135 and 136: byte layout worked out by hand, round trips, and broken messages.
#include <gtest/gtest.h>

#include "game/online/BridgeMessages.h"

namespace {

using namespace BridgeMessages;

// Pins the byte layout of two message kinds from both sides. The player-data bytes are compared
// with a list made by hand and then read back; the game-data message makes a round trip, and
// damaged copies of it must then be refused with the output record left alone. Both kinds share a
// ten-byte header: marker, eight bytes of time, id.
TEST(BridgeMessages, PlayerDataBytesAreBigEndianWithEachTextCountedTwice)
{
    PlayerData record;
    record.texts[0] = "Gus";
    record.numbers[1] = 0x01020304;
    record.flags[1] = 1;
    record.side = 1;
    const std::vector<uint8_t> bytes = WritePlayerData(0x1122334455667788ull, record);
    const std::vector<uint8_t> expected = {
        25, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 136,   // marker, time, id
        0, 0, 0, 3, 0, 0, 0, 3, 'G', 'u', 's',                    // name
        0, 0, 0, 0, 0, 0, 0, 0,                                   // address
        0, 0, 0, 0, 0, 0, 0, 0,                                   // third text
        0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0,           // numbers 0-3
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                       // numbers 4-6
        0, 1,                                                     // flags
        0, 0, 0, 1};                                              // side
    EXPECT_EQ(bytes, expected);
    PlayerData read;
    ASSERT_TRUE(ReadPlayerData(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read, record);
}

TEST(BridgeMessages, GameDataRoundTripsAndBrokenMessagesAreDropped)
{
    GameData record;
    // Text lengths run 0, 7, 14 up to 63, so an empty text is covered too, and each text has its
    // own letter, which would show two texts swapped.
    for (int i = 0; i < 10; ++i) record.texts[i] = std::string(static_cast<size_t>(i) * 7, static_cast<char>('a' + i));
    for (int i = 0; i < 9; ++i) record.numbers[i] = 0xFFFFFF00u + static_cast<uint32_t>(i);
    record.flags[0] = 1;
    record.flags[2] = 1;
    const std::vector<uint8_t> bytes = WriteGameData(42, record);
    GameData read;
    ASSERT_TRUE(ReadGameData(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read, record);

    GameData untouched;
    untouched.texts[0] = "kept";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> wrongId = bytes;
    wrongId[9] = 136;
    std::vector<uint8_t> countsDisagree = bytes;
    // The header fills bytes 0 to 9, so the empty texts[0] has its counts at 10 to 13 and 14 to
    // 17. Index 17 is the low byte of the second, giving 0 against 9.
    countsDisagree[13 + 4] = 9;   // text 1's second count
    std::vector<uint8_t> pastTheEnd = bytes;
    pastTheEnd[10] = 0x7F;        // text 0 claims about 2 GB
    const Case cases[] = {
        {"empty", {}},
        {"truncated by one", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)},
        {"header only", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10)},
        {"wrong id", wrongId},
        {"counts disagree", countsDisagree},
        {"count past the end", pastTheEnd},
    };
    for (const Case& c : cases) {
        // Start from a filled record: a reader that cleared or half wrote its output before
        // refusing would fail the comparison.
        GameData out = untouched;
        EXPECT_FALSE(ReadGameData(c.bytes.data(), c.bytes.size(), out)) << c.name;
        EXPECT_EQ(out, untouched) << c.name;
    }
    PlayerData player;
    EXPECT_FALSE(ReadPlayerData(bytes.data(), bytes.size(), player));   // a 135 is no 136
    EXPECT_FALSE(ReadPlayerData(nullptr, 50, player));
}

} // namespace
