// Tick counters, the scoped timer and the stopwatch, on a clock the test drives.
#include "engine/foundation/CTimeBlock.h"
#include "engine/foundation/PerfClock.h"
#include "engine/foundation/Stopwatch.h"
#include "engine/foundation/TickCounter.h"
#include "tests/engine/foundation/FoundationTestLog.h"

#include <gtest/gtest.h>

namespace {

// Runs the tick counters, the scoped timer and the stopwatch on a clock that moves only when a
// test moves it, so results can be compared exactly. The fixture resets these three globals and
// installs kDrivenClock, whose callbacks read them, then removes it after each test. A test
// initializes a counter, usually sets a rate, advances g_now or g_ticks, and checks what the
// update made of it. At 3000000 counts per second, one millisecond is 3000 counts. The last test
// uses the default clock instead.
int64_t g_now = 0;
int64_t g_frequency = 3000000;
DWORD g_ticks = 1000;

const PerfClockSource kDrivenClock{
    [](int64_t* now) { *now = g_now; return true; },
    [](int64_t* f) { *f = g_frequency; return true; },
    []() { return g_ticks; },
};

class DrivenClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 1000000;
        g_frequency = 3000000;
        g_ticks = 1000;
        SetPerfClockSource(&kDrivenClock);
    }
    void TearDown() override { SetPerfClockSource(nullptr); }
};

TEST_F(DrivenClock, WithoutARateEveryUpdateTicksOnce)
{
    TickCounter counter(0);
    counter.InitializeTiming();
    for (int i = 1; i <= 3; ++i) {
        // The clock stands still here, yet each call adds a tick, because no rate has been set.
        counter.UpdateAll();
        EXPECT_EQ(counter.GetPendingCount(), static_cast<DWORD>(i));
    }
}

TEST_F(DrivenClock, EachWholeIntervalPostsItsOwnTick)
{
    TickCounter counter(0);
    counter.InitializeTiming();
    EXPECT_EQ(counter.SetTickRate(30), S_OK);
    // 3000000 counts per second / 30 ticks = 100000 counts.
    EXPECT_EQ(counter.GetInterval(), 100000);
    EXPECT_FALSE(counter.IsTickPending());
    g_now += 250000;   // the next tick was due at InitializeTiming
    counter.UpdateAll();
    // Ticks were due at 0, 100000 and 200000 after the start, which makes 3; the next is due at
    // 300000, 50000 from now.
    EXPECT_EQ(counter.GetPendingCount(), 3u);
    EXPECT_EQ(counter.GetNextTick(), g_now + 50000);
    counter.ClearTick();
    counter.UpdateAll();
    EXPECT_FALSE(counter.IsTickPending());
    counter.ResetTick();   // the next tick a whole interval from now
    g_now += 250000;
    counter.UpdateAll();
    // After ResetTick the first tick is due at 100000, so 250000 counts cover only two.
    EXPECT_EQ(counter.GetPendingCount(), 2u);
}

TEST_F(DrivenClock, RateZeroIsRefused)
{
    bxtest::LogCapture log;
    TickCounter counter(0);
    counter.InitializeTiming();
    counter.SetTickRate(60);
    EXPECT_EQ(counter.SetTickRate(0), E_INVALIDARG);
    // The refused call leaves the earlier rate and its interval, 3000000 / 60 = 50000, in force.
    EXPECT_EQ(counter.GetTickRate(), 60u);
    EXPECT_EQ(counter.GetInterval(), 50000);
    EXPECT_NE(log.Read().find("refused a rate of 0"), std::string::npos);
}

TEST_F(DrivenClock, SecondsPerTickStoresRateZero)
{
    TickCounter counter(0);
    counter.InitializeTiming();
    counter.SetSecondsPerTick(0.5f);
    EXPECT_EQ(counter.GetTickRate(), 0u);
    // 0.5 s * 3000000 = 1500000; the interval is stored although the rate reads 0.
    EXPECT_EQ(counter.GetInterval(), 1500000);
    counter.SetSecondsPerTick(-1.0f);   // nonsense gives no interval rather than a huge one
    EXPECT_EQ(counter.GetInterval(), 0);
}

TEST_F(DrivenClock, EventModeSetsOnceAndClears)
{
    TickCounter counter(1);
    EXPECT_FALSE(counter.IsCountingMode());
    counter.InitializeTiming();
    counter.SetTickRate(30);
    counter.ResetTick();
    g_now += 1000000;
    counter.UpdateAll();
    EXPECT_TRUE(counter.IsTickPending());
    // Ten intervals have passed, but in event mode they collapse into one signal and nothing is
    // counted.
    EXPECT_EQ(counter.GetPendingCount(), 0u);
    counter.ClearTick();
    EXPECT_FALSE(counter.IsTickPending());
    counter.SetUseEvent(0);
    EXPECT_TRUE(counter.IsCountingMode());
}

TEST_F(DrivenClock, UpdateAllWalksTheChain)
{
    TickCounter first(0), second(0);
    first.InitializeTiming();
    second.InitializeTiming();
    second.SetTickRate(10);   // interval 300000
    second.ResetTick();
    SBLinkedList* head = nullptr;
    first.AppendTo(&head);
    second.AppendTo(&head);
    g_now += 600001;
    // Called on the first counter only, yet the second is updated through the chain: its ticks
    // were due at 300000 and 600000. The first has no rate and ticks once.
    first.UpdateAll();
    EXPECT_EQ(first.GetPendingCount(), 1u);
    EXPECT_EQ(second.GetPendingCount(), 2u);
    // Both are unlinked before they go out of scope, so the list never points at a destroyed
    // counter.
    second.RemoveFrom(&head);
    first.RemoveFrom(&head);
}

TEST_F(DrivenClock, CountdownMeasuresTheRate)
{
    TickCounter counter(0);
    counter.InitializeTiming();
    EXPECT_EQ(counter.QuerySystemTick(), 0ul);
    counter.StartTickRateSetCountdown();
    g_ticks += 500;
    counter.CheckTickCountdown(0);              // records the start: 500 ms after InitializeTiming
    // The rate comes from (9500 - 500) / 150 = 60 and is set on the 150th call, so 149 calls still
    // leave 30.
    for (int i = 0; i < 149; ++i) counter.CheckTickCountdown(500 + 150 * 60);
    EXPECT_EQ(counter.GetTickRate(), 30u);      // not yet
    counter.CheckTickCountdown(500 + 150 * 60);
    EXPECT_EQ(counter.GetTickRate(), 60u);
    EXPECT_EQ(counter.GetInterval(), 50000);
    counter.StartTickRateSetCountdown();
    counter.CheckTickCountdown(0);
    // (600 - 500) / 150 gives 0 in whole numbers, which the lower bound lifts to 30.
    for (int i = 0; i < 150; ++i) counter.CheckTickCountdown(600);
    EXPECT_EQ(counter.GetTickRate(), 30u);      // raised to at least 30
    counter.StartTickRateSetCountdown();
    counter.CancelTickRateSetCountdown();
    counter.CheckTickCountdown(99999);
    EXPECT_EQ(counter.GetTickRate(), 30u);
}

struct UnitCase {
    double seconds;
    const char* text;
};

TEST_F(DrivenClock, TimeBlockFormatsWithTheRightUnit)
{
    CTimeBlock block("Load");
    // In these cases the unit is the largest that keeps the number at 1 or more: 0.25 s prints as
    // 250.00ms.
    const UnitCase cases[] = {{0.0005, "Load 500.00us\n"}, {2.5, "Load 2.50s\n"}, {0.0000002, "Load 200.00ns\n"},
                              {0.25, "Load 250.00ms\n"}};
    for (const UnitCase& c : cases) {
        EXPECT_TRUE(block.FormatResult(c.seconds));
        EXPECT_EQ(block.GetText(), c.text);
    }
    g_now += 30000;   // 10 ms
    block.Report();
    EXPECT_EQ(block.GetText(), "Load 10.00ms\n");
}

TEST_F(DrivenClock, StopwatchLaps)
{
    Stopwatch watch;
    g_now += 4500;
    EXPECT_DOUBLE_EQ(watch.Lap(), 0.0015);
    // 4500 / 3000000 = 1.5 ms, cut to 1. Each Lap starts the next one, so the second measures 0.
    EXPECT_EQ(watch.GetLastMilliseconds(), 1u);
    EXPECT_DOUBLE_EQ(watch.Lap(), 0.0);
    EXPECT_EQ(watch.GetLastMilliseconds(), 0u);
}

TEST(RealClock, StopwatchAdvances)
{
    Stopwatch watch;
    // volatile keeps the compiler from dropping the loop.
    volatile int sink = 0;
    for (int i = 0; i < 1000; ++i) sink = sink + i;
    EXPECT_GE(watch.Lap(), 0.0);
    TickCounter counter(0);
    counter.InitializeTiming();
    EXPECT_GT(TickCounter::GetFrequency(), 0);
}

} // namespace
