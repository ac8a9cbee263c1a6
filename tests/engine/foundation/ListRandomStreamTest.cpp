// The intrusive list, the Mersenne Twister and the little-endian stream functions.
#include "engine/foundation/MersenneTwister.h"
#include "engine/foundation/SBLinkedList.h"
#include "engine/foundation/StreamFunctions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

// Three foundation parts are tested here against small helpers. Item counts its own destruction,
// which shows whether a chain is deleted through the base class. ReferenceMt is a second
// implementation of the generator, run in step with MersenneTwister so that a difference shows at
// the exact draw. The stream tests write and read values through string streams, and Unseekable
// repeats the length checks on a stream that cannot tell how much data it has left.
struct Item : SBLinkedList {
    explicit Item(int* deleted = nullptr) : deleted_(deleted) {}
    ~Item() override { if (deleted_) ++*deleted_; }
    int* deleted_;
};

TEST(SBLinkedList, AppendPrependRemoveCount)
{
    Item a, b, c;
    SBLinkedList* head = nullptr;
    EXPECT_EQ(CountLinkedChain(head), 0u);
    // The list grows from b to b, c and then a, b, c; the two repeated insertions after that must
    // neither move an item nor count it twice.
    b.PrependTo(&head);
    EXPECT_EQ(head, &b);
    c.AppendTo(&head);
    a.PrependTo(&head);
    a.AppendTo(&head);     // already in the list: unchanged
    c.PrependTo(&head);
    EXPECT_EQ(CountLinkedChain(head), 3u);
    EXPECT_EQ(head, &a);
    EXPECT_EQ(a.GetNext(), &b);
    EXPECT_EQ(b.GetNext(), &c);
    a.RemoveFrom(&head);   // removing the head makes its successor the head
    EXPECT_EQ(head, &b);
    EXPECT_EQ(a.GetNext(), nullptr);
    a.RemoveFrom(&head);   // absent: nothing
    c.RemoveFrom(&head);
    EXPECT_EQ(b.GetNext(), nullptr);
    EXPECT_EQ(CountLinkedChain(head), 1u);
}

TEST(SBLinkedList, ChainsAreDeletedThroughTheVirtualDestructor)
{
    int deleted = 0;
    SBLinkedList* head = nullptr;
    for (int i = 0; i < 3; ++i) (new Item(&deleted))->AppendTo(&head);
    DeleteLinkedChain(head);
    EXPECT_EQ(deleted, 3);
    // The first chain's items are gone, so the second must start from an empty head. The counter
    // runs on, from 3 to 5.
    head = nullptr;
    for (int i = 0; i < 2; ++i) (new Item(&deleted))->AppendTo(&head);
    DetachAndDeleteLinkedChain(head);
    EXPECT_EQ(deleted, 5);
}

// The 1998 reference generator written independently (two regeneration loops), for comparison.
class ReferenceMt {
public:
    explicit ReferenceMt(uint32_t seed)
    {
        mt_[0] = seed;
        // Each word is 69069 times the one before, modulo 2^32: seed 1 gives 1, 69069, 475559465.
        for (int i = 1; i < 624; ++i) mt_[i] = 69069u * mt_[i - 1];
    }
    uint32_t Next()
    {
        static const uint32_t mag01[2] = {0, 0x9908B0DFu};
        // The index starts at 624, so the first draw already regenerates the table.
        if (i_ >= 624) {
            int kk = 0;
            uint32_t y;
            // Up to kk = 226 the word 397 places ahead is inside the table and still old. From 227
            // on that place wraps round to kk - 227, which this pass has already renewed, so the
            // order of the two loops matters.
            for (; kk < 624 - 397; ++kk) {
                y = (mt_[kk] & 0x80000000u) | (mt_[kk + 1] & 0x7FFFFFFFu);
                mt_[kk] = mt_[kk + 397] ^ (y >> 1) ^ mag01[y & 1];
            }
            for (; kk < 623; ++kk) {
                y = (mt_[kk] & 0x80000000u) | (mt_[kk + 1] & 0x7FFFFFFFu);
                mt_[kk] = mt_[kk - 227] ^ (y >> 1) ^ mag01[y & 1];
            }
            // The last word has no successor and pairs with word 0, which is new by now.
            y = (mt_[623] & 0x80000000u) | (mt_[0] & 0x7FFFFFFFu);
            mt_[623] = mt_[396] ^ (y >> 1) ^ mag01[y & 1];
            i_ = 0;
        }
        uint32_t y = mt_[i_++];
        // These steps scramble the returned copy only; the table keeps the raw word.
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        return y;
    }
private:
    uint32_t mt_[624];
    int i_ = 624;
};

TEST(MersenneTwister, UnseededBehavesAsSeed4357)
{
    MersenneTwister fresh;
    EXPECT_EQ(fresh.GetSeed(), 1ul);
    EXPECT_EQ(fresh.RandomBelow(0), 0ul);   // consumes nothing
    // The remainder changes nothing here, as 3510405877 is below the limit, so this checks the
    // first raw output and proves that RandomBelow(0) drew nothing.
    EXPECT_EQ(fresh.RandomBelow(0xFFFFFFFFul), 3510405877ul % 0xFFFFFFFFul);
    EXPECT_EQ(fresh.NextUInt32(), 4290933890u);
    EXPECT_EQ(fresh.NextUInt32(), 2191955339u);
}

TEST(MersenneTwister, MatchesTheReferenceAcrossRegenerations)
{
    for (uint32_t seed : {1u, 4357u, 12345u, 0xFFFFFFFFu}) {
        MersenneTwister mt;
        mt.Seed(seed);
        ReferenceMt ref(seed);
        // 2000 draws regenerate the table at draws 0, 624, 1248 and 1872, so the wrap-around is
        // covered several times.
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(mt.NextUInt32(), ref.Next()) << "seed " << seed << " draw " << i;
        EXPECT_EQ(mt.GetSeed(), seed);
    }
    MersenneTwister a, b;
    a.Seed(99);
    b.Seed(99);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.RandomBelow(6), b.RandomBelow(6));
    MersenneTwister c;
    c.Seed(4357);
    for (int i = 0; i < 999; ++i) c.NextUInt32();
    EXPECT_EQ(c.NextUInt32(), 1309179303u);   // the 1000th output, worked out independently
}

TEST(MersenneTwister, CosmeticDrawsLeaveTheRulesSequenceAlone)
{
    GlobalMersenneTwister().Seed(777);
    CosmeticMersenneTwister().Seed(1);
    const uint32_t first = GlobalMersenneTwister().NextUInt32();
    // The same seed must give the same first number although 50 cosmetic draws come in between; a
    // shared state would shift it.
    GlobalMersenneTwister().Seed(777);
    for (int i = 0; i < 50; ++i) CosmeticMersenneTwister().RandomBelow(10);
    EXPECT_EQ(GlobalMersenneTwister().NextUInt32(), first);
    EXPECT_NE(&GlobalMersenneTwister(), &CosmeticMersenneTwister());
}

TEST(StreamFunctions, LittleEndianValuesAndTexts)
{
    std::ostringstream out;
    const uint32_t v32 = 0x01020304u;
    const uint16_t v16 = 0xA0B0;
    EXPECT_TRUE(WriteStreamUInt32(out, &v32));
    EXPECT_TRUE(WriteStreamUInt16(out, &v16));
    EXPECT_TRUE(WriteStreamString(out, "abc"));
    EXPECT_TRUE(WriteStreamString(out, ""));
    // The length is given because the text contains zero bytes: 4 + 2 for the numbers, 4 + 3 for
    // "abc" and 4 for the empty text make 17.
    EXPECT_EQ(out.str(), std::string("\x04\x03\x02\x01\xB0\xA0\x03\0\0\0abc\0\0\0\0", 17));

    std::istringstream in(out.str());
    uint32_t r32 = 0;
    uint16_t r16 = 0;
    std::string s = "old";
    EXPECT_TRUE(ReadStreamUInt32(in, &r32));
    EXPECT_TRUE(ReadStreamUInt16(in, &r16));
    EXPECT_TRUE(ReadStreamString(in, s));
    EXPECT_EQ(s, "abc");
    EXPECT_TRUE(ReadStreamString(in, s));
    EXPECT_EQ(s, "");
    EXPECT_EQ(r32, v32);
    EXPECT_EQ(r16, v16);
    EXPECT_FALSE(ReadStreamUInt32(in, &r32));   // at the end
}

TEST(StreamFunctions, TextStopsAtItsFirstZeroByte)
{
    // The length field says 5 and all five bytes are there, but the text ends at the zero after
    // "ab".
    std::istringstream in(std::string("\x05\0\0\0ab\0cd", 9));
    std::string s;
    EXPECT_TRUE(ReadStreamString(in, s));
    EXPECT_EQ(s, "ab");
}

TEST(StreamFunctions, HostileLengthsFailWithoutHugeAllocations)
{
    // The first two announce 4294967295 and 16 bytes with three present; the third breaks off
    // inside the length field. "abc" is a separate literal because its letters would otherwise be
    // read as further hex digits.
    for (const std::string& data : {std::string("\xFF\xFF\xFF\xFF" "abc", 7), std::string("\x10\0\0\0abc", 7),
                                    std::string("\x01\0", 2)}) {
        std::istringstream in(data);
        std::string s = "old";
        EXPECT_FALSE(ReadStreamString(in, s));
        EXPECT_EQ(s, "old");
    }
}

// A stream that cannot seek: lengths are still capped and short data still fails.
class Unseekable : public std::streambuf {
public:
    // The read pointers point into data_, so the stream buffer must own its copy. With no seek
    // functions overridden, std::streambuf reports failure for any seek.
    explicit Unseekable(std::string data) : data_(std::move(data)) { setg(data_.data(), data_.data(), data_.data() + data_.size()); }
private:
    std::string data_;
};

TEST(StreamFunctions, UnseekableStreamsAreBoundedToo)
{
    Unseekable huge(std::string("\xFF\xFF\xFF\xFF" "abc", 7));
    std::istream in1(&huge);
    std::string s;
    EXPECT_FALSE(ReadStreamString(in1, s));
    Unseekable shortData(std::string("\x10\0\0\0abc", 7));
    std::istream in2(&shortData);
    EXPECT_FALSE(ReadStreamString(in2, s));
    Unseekable good(std::string("\x02\0\0\0hi", 6));
    std::istream in3(&good);
    EXPECT_TRUE(ReadStreamString(in3, s));
    EXPECT_EQ(s, "hi");
}

} // namespace
