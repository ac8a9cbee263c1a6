// Memory pools with guard bytes and leak reports, and memory buffers.
#include "engine/foundation/MemBuffer.h"
#include "engine/foundation/MemManager.h"
#include "tests/engine/foundation/FoundationTestLog.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstring>
#include <memory>
#include <string>

using bxtest::CountOf;
using bxtest::LogCapture;

namespace {

// Blocks a pool is destroyed with are left to the operating system on purpose: the leak
// checker is told so while a test makes them.
struct IntendedLeaks {
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker ignores blocks allocated between these two calls, so the object must be
    // alive during the allocation, not during the pool's destruction.
    IntendedLeaks() { __lsan_disable(); }
    ~IntendedLeaks() { __lsan_enable(); }
#else
    IntendedLeaks() {}
    ~IntendedLeaks() {}
#endif
};

// The message ends in the pool's name, so it fits pools named "Test" alone.
const char* kNotFound = "MemMan: Unable to find pointer in GetBlockInfo.  Memory system: Test";

TEST(MemManager, AllocateFillsFreeReleasesAndNullsThePointer)
{
    LogCapture log;
    MemManager pool("Test");
    unsigned char* p = nullptr;
    ASSERT_EQ(pool.AllocateAs(&p, 10, "a.cpp", 5), S_OK);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], 0xCC);
    EXPECT_TRUE(pool.ValidPointer(p));
    // ValidPointer accepts just the start of a block, while GetBlockInfo finds the block from any
    // address inside it, here its last byte.
    EXPECT_FALSE(pool.ValidPointer(p + 1));
    EXPECT_EQ(pool.GetBlockInfo(p + 9)->user, p);
    EXPECT_TRUE(pool.CheckMemoryIntegrity());
    pool.FreeAs(&p);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(pool.GetLiveBlockCount(), 0u);
    // A block allocated and freed correctly leaves no line in the log.
    EXPECT_EQ(log.Read(), "");
}

TEST(MemManager, NamesAreCutTo29CharactersAndRegistered)
{
    // Other pools may already exist in the process, so the counts are compared with this starting
    // value.
    const unsigned before = CountMemManagers();
    {
        MemManager pool("A-name-that-is-much-longer-than-thirty-characters");
        EXPECT_EQ(std::string(pool.GetName()), "A-name-that-is-much-longer-th");
        EXPECT_EQ(CountMemManagers(), before + 1);
        MemManager unnamed;
        EXPECT_STREQ(unnamed.GetName(), "Unknown");
    }
    EXPECT_EQ(CountMemManagers(), before);
}

TEST(MemManager, FreeRequiresTheExactPointer)
{
    LogCapture log;
    MemManager pool("Test");
    unsigned char* p = nullptr;
    pool.AllocateAs(&p, 16);
    void* inner = p + 4;
    pool.Free(&inner);              // an inner pointer frees nothing
    EXPECT_EQ(inner, p + 4);
    EXPECT_EQ(pool.GetLiveBlockCount(), 1u);
    EXPECT_EQ(CountOf(log.Read(), "does not start a block"), 1u);
    void* none = nullptr;
    pool.Free(&none);               // null: logged, nothing changes
    // One message so far, from the null pointer: the inner pointer was found in a block and got a
    // different message.
    EXPECT_EQ(CountOf(log.Read(), kNotFound), 1u);
    int local = 0;
    void* foreign = &local;
    pool.Free(&foreign);
    EXPECT_EQ(foreign, &local);
    EXPECT_EQ(CountOf(log.Read(), kNotFound), 2u);
    pool.FreeAs(&p);
    EXPECT_EQ(pool.GetLiveBlockCount(), 0u);
}

TEST(MemManager, ZeroSizeBlockIsLoggedAndFreedByItsExactPointer)
{
    LogCapture log;
    MemManager pool("Test");
    void* p = nullptr;
    // A request for no bytes succeeds and yields a real block, which has to be freed like any
    // other.
    ASSERT_EQ(pool.Allocate(&p, 0), S_OK);
    EXPECT_NE(log.Read().find("DebugMessage:  Trying to allocate memory of size 0\n"), std::string::npos);
    EXPECT_EQ(pool.GetBlockInfo(p), nullptr);   // its user range is empty
    pool.Free(&p);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(pool.GetLiveBlockCount(), 0u);
}

// One damaged guard byte and the messages expected for it. With 12 user bytes at offsets 0 to 11,
// the cases cover both ends of the guards at -8 to -1 and 12 to 19.
struct GuardCase {
    const char* name;
    long offset;              // relative to the user pointer of a 12-byte block
    const char* freeLine;
    const char* checkLine;
};

class MemManagerGuards : public ::testing::TestWithParam<GuardCase> {};

TEST_P(MemManagerGuards, DamagedGuardKeepsTheBlockAndFailsTheCheck)
{
    const GuardCase& c = GetParam();
    LogCapture log;
    {
        MemManager pool("Test");
        unsigned char* p = nullptr;
        {
            IntendedLeaks leaks;   // the pool's record of the kept block outlives it
            pool.AllocateAs(&p, 12);
        }
        p[c.offset] = 0x00;
        // A successful free would set p to null, so the address is kept for the comparison.
        unsigned char* keep = p;
        pool.FreeAs(&p);
        EXPECT_EQ(p, keep) << "a damaged block must stay live";
        EXPECT_EQ(pool.GetLiveBlockCount(), 1u);
        EXPECT_FALSE(pool.CheckMemoryIntegrity());
        // Read once after both the free and the check, so the two expected lines may come from
        // either call.
        const std::string text = log.Read();
        EXPECT_NE(text.find(c.freeLine), std::string::npos) << text;
        EXPECT_NE(text.find(c.checkLine), std::string::npos) << text;
        EXPECT_NE(text.find("Memory integrity lost on memory system Test"), std::string::npos);
        p[c.offset] = 0xCC;   // repaired, so the destructor's report stays about the leak only
    }
    // The pool is destroyed at the end of the inner block, and its report on the kept block is in
    // the log only after that.
    EXPECT_NE(log.Read().find("Not all memory has been freed from memory system Test."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, MemManagerGuards,
    ::testing::Values(GuardCase{"FirstBefore", -8, "Memory underflow detected in memory system Test", "Memory underflow: "},
                      GuardCase{"LastBefore", -1, "Memory underflow detected in memory system Test", "Memory underflow: "},
                      GuardCase{"FirstAfter", 12, "Memory overflow detected in memory system Test", "Memory overflow: "},
                      GuardCase{"LastAfter", 19, "Memory overflow detected in memory system Test", "Memory overflow: "}),
    [](const ::testing::TestParamInfo<GuardCase>& i) { return std::string(i.param.name); });

TEST(MemManager, GuardBytesAreListedInHex)
{
    LogCapture log;
    MemManager pool("Test");
    unsigned char* p = nullptr;
    pool.AllocateAs(&p, 4);
    // The front guard runs from p[-8] to p[-1], so p[-3] is its sixth byte. It is listed as "5",
    // without a leading zero.
    p[-3] = 0x05;
    EXPECT_FALSE(pool.CheckMemoryIntegrity());
    EXPECT_NE(log.Read().find("DebugMessage:  cc cc cc cc cc 5 cc cc \n"), std::string::npos) << log.Read();
    // Freeing checks the guards and would keep a damaged block, so the byte is restored first.
    p[-3] = 0xCC;
    pool.FreeAs(&p);
}

TEST(MemManager, LeakReportListsBlocksWithLinesAndTheTotal)
{
    LogCapture log;
    {
        MemManager pool("Test");
        // Declared before the allocations so that it covers all three.
        IntendedLeaks leaks;
        void* a = nullptr;
        void* b = nullptr;
        void* c = nullptr;
        pool.Allocate(&a, 10, "one.cpp", 11);
        pool.Allocate(&b, 20, "two.cpp", 22);
        pool.Allocate(&c, 5);   // no line: counted in the total only
    }
    const std::string text = log.Read();
    EXPECT_NE(text.find("Unallocated Mem: 20 bytes of memory from line 22 of two.cpp\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Unallocated Mem: 10 bytes of memory from line 11 of one.cpp\n"), std::string::npos);
    // The block without a line gets no entry of its own but is part of the total: 10 + 20 + 5 =
    // 35.
    EXPECT_EQ(CountOf(text, "Unallocated Mem"), 2u);
    EXPECT_NE(text.find("DebugMessage:     35 bytes of memory still allocated.\n"), std::string::npos);
}

TEST(MemManager, ResizeKeepsLeadingBytesAndZeroFillsTheTail)
{
    MemManager pool("Test");
    unsigned char* p = nullptr;
    void* v = nullptr;
    ASSERT_EQ(pool.Resize(&v, 4), S_OK);   // null: a zero-filled allocation
    p = static_cast<unsigned char*>(v);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i], 0);
    std::memcpy(p, "abcd", 4);
    ASSERT_EQ(pool.Resize(&v, 8), S_OK);
    // Resize may move the block, so p is taken again from v before it is used.
    p = static_cast<unsigned char*>(v);
    EXPECT_EQ(std::memcmp(p, "abcd\0\0\0\0", 8), 0);
    ASSERT_EQ(pool.Resize(&v, 2), S_OK);
    EXPECT_EQ(std::memcmp(v, "ab", 2), 0);
    // Three resizes leave one live block, so the earlier ones were released.
    EXPECT_EQ(pool.GetLiveBlockCount(), 1u);
    void* inner = static_cast<unsigned char*>(v) + 1;
    // An inner pointer is refused; v remains valid and is freed below.
    EXPECT_EQ(pool.Resize(&inner, 8), E_FAIL);
    pool.Free(&v);
}

TEST(MemManager, DuplicateCopiesAndGivesAnEmptyBlockForUnknownPointers)
{
    LogCapture log;
    MemManager pool("Test");
    void* a = nullptr;
    pool.Allocate(&a, 3);
    std::memcpy(a, "xyz", 3);
    void* copy = nullptr;
    ASSERT_EQ(pool.Duplicate(&a, &copy), S_OK);
    EXPECT_EQ(std::memcmp(copy, "xyz", 3), 0);
    EXPECT_EQ(pool.GetBlockInfo(copy)->size, 3u);
    int local = 0;
    void* foreign = &local;
    void* empty = nullptr;
    // An unknown pointer still gives S_OK and a new block, which the caller must free as well.
    ASSERT_EQ(pool.Duplicate(&foreign, &empty), S_OK);
    EXPECT_TRUE(pool.ValidPointer(empty));
    pool.Free(&a);
    pool.Free(&copy);
    pool.Free(&empty);
    EXPECT_EQ(pool.GetLiveBlockCount(), 0u);
}

TEST(MemManager, OversizedRequestsAreRefusedWithError1201)
{
    LogCapture log;
    MemManager pool("Test");
    void* p = nullptr;
    // One byte above the limit is refused before p is touched, so p stays null.
    EXPECT_EQ(pool.Allocate(&p, MemManager::kMaxAllocation + 1), E_FAIL);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(pool.GetLastError(), kMemErrorAllocation);
    EXPECT_EQ(pool.Allocate(nullptr, 4), E_FAIL);
}

// ---- MemBuffer ----

TEST(MemBuffer, GrowsByInitialSizeThenStep)
{
    MemManager pool("Test");
    MemBuffer buffer(16, 16, &pool);
    EXPECT_EQ(buffer.GetCapacity(), 16u);
    char bytes[40] = {};
    // AddBytes returns the offset at which the new bytes begin: 0, then 40, then 41.
    EXPECT_EQ(buffer.AddBytes(bytes, 40), 0u);
    // Capacity grows in steps of 16 until the 40 bytes fit: 16, 32, 48.
    EXPECT_EQ(buffer.GetCapacity(), 48u);
    EXPECT_EQ(buffer.AddBytes(bytes, 1), 40u);
    EXPECT_EQ(buffer.AddBytes(bytes, 0), 41u);
    EXPECT_EQ(buffer.AddBytes(nullptr, 3), 41u);   // reserved, not copied
    void* data = nullptr;
    uint32_t size = 0;
    buffer.GetData(&data, &size);
    // The size is what was added, 40 + 1 + 0 + 3, and not the capacity.
    EXPECT_EQ(size, 44u);
    EXPECT_EQ(data, buffer.GetDataPointer());
}

TEST(MemBuffer, StringsRoundTripInLengthPrefixedForm)
{
    MemBuffer buffer(4, 4, nullptr);   // private "MemBufferInternal" pool
    EXPECT_STREQ(buffer.GetPool()->GetName(), "MemBufferInternal");
    ASSERT_TRUE(buffer.AddString("abc"));
    ASSERT_TRUE(buffer.AddString(""));
    // A length of four bytes, lowest first, then the characters without a closing zero; the empty
    // string is just its length.
    const unsigned char expected[] = {3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0};
    ASSERT_EQ(buffer.GetCursor(), sizeof expected);
    EXPECT_EQ(std::memcmp(buffer.GetDataPointer(), expected, sizeof expected), 0);

    MemBuffer reader(1, 1, nullptr);
    reader.AttachForReading(expected, sizeof expected);
    std::string s = "old";
    EXPECT_TRUE(reader.GetString(s));
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(reader.GetCursor(), 7u);
    EXPECT_TRUE(reader.GetString(s));
    EXPECT_EQ(s, "");
}

TEST(MemBuffer, ReadPastTheEndFailsOnceLoudlyThenQuietly)
{
    LogCapture log;
    const unsigned char data[6] = {1, 2, 3, 4, 5, 6};
    MemBuffer reader(1, 1, nullptr);
    reader.AttachForReading(data, sizeof data);
    unsigned char out[4];
    ASSERT_NE(reader.GetBytes(out, 4), nullptr);
    // Filling with 0x55 makes it visible that the failed read clears the output.
    std::memset(out, 0x55, sizeof out);
    // Only two of the six bytes are left, so a read of four fails as a whole.
    EXPECT_EQ(reader.GetBytes(out, 4), nullptr);
    EXPECT_EQ(std::memcmp(out, "\0\0\0\0", 4), 0);
    EXPECT_EQ(reader.GetLastError(), kMemErrorOverrun);
    // Two bytes remain unread, yet even a single one is refused: once overrun, the buffer stays in
    // error and does not log again.
    EXPECT_EQ(reader.GetBytes(out, 1), nullptr);
    EXPECT_EQ(CountOf(log.Read(), "DebugMessage:  Overran end of MemBuffer.\n"), 1u);
}

TEST(MemBuffer, HostileStringLengthsFailWithoutAllocating)
{
    LogCapture log;
    // Lengths far beyond the data, up to 0xFFFFFFFF.
    for (uint32_t length : {5u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        // The length is laid out lowest byte first with four characters behind it, so 5 is the
        // smallest length that is too long.
        unsigned char data[8] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                                 static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24),
                                 'a', 'b', 'c', 'd'};
        MemBuffer reader(1, 1, nullptr);
        reader.AttachForReading(data, sizeof data);
        std::string s = "old";
        EXPECT_FALSE(reader.GetString(s)) << length;
        // A failed read empties the string here, whereas ReadStreamString leaves the old text in
        // place.
        EXPECT_EQ(s, "");
        EXPECT_EQ(reader.GetLastError(), kMemErrorOverrun);
    }
}

TEST(MemBuffer, LongValidStringReadsWholeWithTheWarning)
{
    LogCapture log;
    MemBuffer buffer(16, 256, nullptr);
    const std::string text(2000, 'x');
    buffer.AddString(text);
    // Writing left the cursor at the end, so it must go back before the string can be read.
    buffer.Rewind();
    std::string s;
    EXPECT_TRUE(buffer.GetString(s));
    EXPECT_EQ(s, text);
    EXPECT_NE(log.Read().find("Requested size: 2000   If this is happening"), std::string::npos);
}

TEST(MemBuffer, WritingToAttachedDataCopiesItFirst)
{
    const unsigned char data[4] = {9, 9, 9, 9};
    MemBuffer buffer(4, 4, nullptr);
    buffer.AttachForReading(data, sizeof data);
    buffer.SetCursor(2);
    buffer.AddBytes("\x01\x02", 2);
    // The buffer's own copy becomes 9, 9, 1, 2 while the attached array keeps its four nines.
    EXPECT_EQ(data[2], 9) << "the caller's bytes must stay untouched";
    EXPECT_EQ(buffer.GetDataPointer()[0], 9);
    EXPECT_EQ(buffer.GetDataPointer()[2], 1);
}

TEST(MemBuffer, DetachHandsTheBlockOver)
{
    // The pool stands outside the inner block because it must outlive the buffer and still own the
    // detached block.
    MemManager pool("Test");
    void* block = nullptr;
    {
        MemBuffer buffer(8, 8, &pool);
        buffer.AddBytes("1234", 4);
        // The address is fetched before Detach, after which the buffer has no block left to give.
        buffer.GetData(&block, nullptr);
        buffer.Detach();
        EXPECT_EQ(buffer.GetCapacity(), 0u);
    }
    EXPECT_TRUE(pool.ValidPointer(block));
    // After Detach the buffer's destructor leaves the block alone, so freeing it falls to the
    // caller.
    pool.Free(&block);
}

} // namespace
