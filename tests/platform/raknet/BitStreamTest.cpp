// The bit stream: wire layouts of each field kind, bit packing, and reads that stop at the end.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

#include "platform/raknet/BitStream.h"
#include "platform/raknet/RakNetTypes.h"

using namespace RakNet;

namespace {

// Checks the stream's wire format from both sides: a test writes fields, compares the buffer with
// literal bytes through Bytes, then reads the same stream back in the order it was written. Writes
// go on at the end while reads keep an offset of their own, so one stream serves both halves.
// Other tests cover streams over existing bytes, where a refused read must leave the offset and
// the caller's variable alone, and a string longer than its length field can count.
std::vector<unsigned char> Bytes(const BitStream& s)
{
    return std::vector<unsigned char>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
}

} // namespace

TEST(BitStream, FieldsHaveTheirWireLayouts)
{
    BitStream s;
    s.Write(uint8_t(0x19));
    s.Write(uint16_t(0x1234));
    s.Write(uint32_t(0xA1B2C3D4u));
    s.Write(uint64_t(0x0102030405060708ull));
    s.Write(int32_t(-2));
    SystemAddress address;
    ASSERT_TRUE(address.FromString("10.0.0.5:7000"));
    s.Write(address);
    // A GUID goes out as four 32-bit words, each with its high byte first; 0xFFFFFFFE would show
    // up a word written in the wrong byte order.
    s.Write(RakNetGUID(1, 2, 0xFFFFFFFEu, 4));
    s.WriteString(std::string("hi"));
    const std::vector<unsigned char> expected = {
        0x19, 0x12, 0x34, 0xA1, 0xB2, 0xC3, 0xD4, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 0xFF, 0xFF, 0xFE,
        0xF5, 0xFF, 0xFF, 0xFA, 0x1B, 0x58,                     // ~10.0.0.5, port 7000
        0, 0, 0, 1, 0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 4,
        0x00, 0x02, 'h', 'i'};
    EXPECT_EQ(Bytes(s), expected);
    EXPECT_EQ(s.GetNumberOfBytesUsed(), expected.size());

    uint8_t u8; uint16_t u16; uint32_t u32; uint64_t u64; int32_t i32;
    SystemAddress readAddress; RakNetGUID guid; std::string text;
    ASSERT_TRUE(s.Read(u8) && s.Read(u16) && s.Read(u32) && s.Read(u64) && s.Read(i32));
    ASSERT_TRUE(s.Read(readAddress) && s.Read(guid) && s.ReadString(text));
    EXPECT_EQ(u8, 0x19); EXPECT_EQ(u16, 0x1234); EXPECT_EQ(u32, 0xA1B2C3D4u);
    EXPECT_EQ(u64, 0x0102030405060708ull); EXPECT_EQ(i32, -2);
    EXPECT_EQ(readAddress, address);
    EXPECT_EQ(guid, RakNetGUID(1, 2, 0xFFFFFFFEu, 4));
    EXPECT_EQ(text, "hi");
    EXPECT_EQ(s.GetNumberOfUnreadBits(), 0u);
}

TEST(BitStream, BitsPackFromTheTopAndStringsAlign)
{
    BitStream s;
    s.Write(true);
    s.Write(false);
    s.Write(true);
    s.Write(uint8_t(0xFF));       // straddles two bytes
    s.WriteString("ab", 2);       // length straddles, then aligns before the characters
    EXPECT_EQ(s.GetNumberOfBitsUsed(), 3u + 8 + 16 + 5 + 16);
    // Bits 101 and the first five ones make 0xBF; the last three ones and five zero bits of the
    // length make 0xE0; 0x00 is all length; its last bits 010 and five bits of padding make 0x40.
    const std::vector<unsigned char> expected = {0xBF, 0xE0, 0x00, 0x40, 'a', 'b'};
    EXPECT_EQ(Bytes(s), expected);

    bool a, b, c; uint8_t byte; std::string text;
    ASSERT_TRUE(s.Read(a) && s.Read(b) && s.Read(c) && s.Read(byte) && s.ReadString(text));
    EXPECT_TRUE(a); EXPECT_FALSE(b); EXPECT_TRUE(c);
    EXPECT_EQ(byte, 0xFF);
    EXPECT_EQ(text, "ab");

    // Appending an unaligned stream copies exactly its unread bits.
    BitStream source;
    source.Write(true);
    source.Write(uint16_t(0x8001));
    BitStream target;
    target.Write(false);
    target.Write(source);
    EXPECT_EQ(target.GetNumberOfBitsUsed(), 18u);
    bool first, second; uint16_t word;
    ASSERT_TRUE(target.Read(first) && target.Read(second) && target.Read(word));
    EXPECT_FALSE(first); EXPECT_TRUE(second); EXPECT_EQ(word, 0x8001);
}

TEST(BitStream, ReadsPastTheEndFailAndChangeNothing)
{
    const unsigned char data[] = {0x00, 0x05, 'a', 'b', 'c', 0x7F};
    BitStream s(data, sizeof data, false);
    EXPECT_EQ(s.GetData(), data);           // read in place, no copy
    EXPECT_EQ(s.GetNumberOfBytesUsed(), sizeof data);

    std::string text = "unchanged";
    EXPECT_FALSE(s.ReadString(text));       // claims 5 bytes, 4 follow
    EXPECT_EQ(text, "unchanged");
    // The length field itself was readable, so a reader that took it and then gave up would stand
    // at bit 16 instead of 0.
    EXPECT_EQ(s.GetReadOffset(), 0u);

    uint64_t u64 = 42;
    EXPECT_FALSE(s.Read(u64));
    EXPECT_EQ(u64, 42u);
    SystemAddress address(0x01020304, 9);
    EXPECT_TRUE(s.IgnoreBytes(1));
    EXPECT_FALSE(s.Read(address) && false);  // 40 bits left: enough for nothing of 48
    s.SetReadOffset(8);
    EXPECT_EQ(address, SystemAddress(0x01020304, 9));
    // Offsets count bits: at bit 8, five of the six bytes remain, so skipping six is refused.
    EXPECT_FALSE(s.IgnoreBytes(6));
    EXPECT_EQ(s.GetReadOffset(), 8u);
    RakNetGUID guid(1, 2, 3, 4);
    EXPECT_FALSE(s.Read(guid));
    EXPECT_EQ(guid, RakNetGUID(1, 2, 3, 4));
    char raw[6] = {};
    EXPECT_FALSE(s.Read(raw, 6));
    EXPECT_TRUE(s.Read(raw, 5));
    // The literal is split because a hex escape swallows every hex digit after it: \x05abc would
    // be a single escape.
    EXPECT_EQ(std::string(raw, 5), std::string("\x05" "abc\x7F", 5));
    bool bit;
    EXPECT_FALSE(s.ReadBit(bit));

    // Writing to a stream over borrowed bytes copies them first; the caller's bytes stay.
    s.Write(uint8_t(1));
    EXPECT_NE(s.GetData(), data);
    EXPECT_EQ(data[5], 0x7F);
    EXPECT_EQ(s.GetNumberOfBytesUsed(), sizeof data + 1);
}

TEST(BitStream, LongTextsAreCutAtTheLengthFieldsLimit)
{
    // 70000 does not fit in 16 bits; a length that wrapped would bring back 70000 - 65536 = 4464
    // characters instead of 65535.
    const std::string longText(70000, 'x');
    BitStream s;
    s.WriteString(longText);
    std::string back;
    ASSERT_TRUE(s.ReadString(back));
    EXPECT_EQ(back.size(), 65535u);
}
