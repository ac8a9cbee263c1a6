// The turn clock in the process manager, driven by synthetic time: real-time weeks with their
// fraction, long frames, early week ends, and turn-based weeks that move only on request.
#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/CProcessManager.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/shell/CTurnIncrementProcess.h"

namespace {

struct Turn {
    int32_t tick;
    int32_t week;
    float fraction;
};

class TurnClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeWorld();
        CreateGame();
        world = GetWorld();
        world->SetCurrentWeek(1);
        GetGame()->SetGameState(0);
        GetGame()->ClearTurnSuspension();   // as a campaign's start does
        clock = InstallTurnIncrementProcess(GetGame(), &manager);
        ASSERT_NE(clock, nullptr);
        // What the dispatcher does with each record: the tick and the week move on.
        clock->SetTurnSender([this](int32_t tick, int32_t week, float fraction) {
            turns.push_back({tick, week, fraction});
            GetGame()->SetGameState(tick);
            world->SetCurrentWeek(static_cast<uint32_t>(week));
        });
    }
    void TearDown() override { ReleaseTurnIncrementProcess(&manager); }
    void Run(int frames, unsigned long ms)
    {
        for (int i = 0; i < frames; ++i) manager.UpdateProcesses(ms);
    }

    CProcessManager manager;
    CTurnIncrementProcess* clock = nullptr;
    classWorld* world = nullptr;
    std::vector<Turn> turns;
};

TEST_F(TurnClock, InstalledInactiveWithTheGameDefaults)
{
    EXPECT_EQ(GetTurnIncrementProcess(), clock);
    EXPECT_EQ(InstallTurnIncrementProcess(GetGame(), &manager), clock);
    EXPECT_EQ(clock->GetType(), 4);
    EXPECT_FALSE(clock->IsActive());
    EXPECT_EQ(clock->GetTickInterval(), 250);
    EXPECT_EQ(clock->GetWeekLength(), 60000);
    Run(100, 250);
    EXPECT_TRUE(turns.empty());
}

TEST_F(TurnClock, RealTimeWeekRunsOutAndCarriesTheOvershoot)
{
    clock->SetActive(true);
    Run(239, 250);
    ASSERT_EQ(turns.size(), 239u);
    EXPECT_EQ(turns[0].tick, 1);
    EXPECT_NEAR(turns[0].fraction, 1.0f / 240.0f, 1e-5);
    EXPECT_NEAR(turns[1].fraction - turns[0].fraction, 1.0f / 240.0f, 1e-5);
    EXPECT_EQ(turns.back().week, 1);
    Run(1, 250);
    EXPECT_EQ(turns.back().week, 2);
    EXPECT_EQ(turns.back().fraction, 0.0f);
    EXPECT_EQ(turns.back().tick, 240);
    EXPECT_EQ(clock->GetWeekTimeLeft(), 60000);
}

TEST_F(TurnClock, ALongFrameSendsOneRecordAndTheNextComesSooner)
{
    clock->SetActive(true);
    Run(1, 600);
    EXPECT_EQ(turns.size(), 1u);
    EXPECT_EQ(clock->GetTickCountdown(), -100);
    Run(1, 1);
    EXPECT_EQ(turns.size(), 2u);
}

TEST_F(TurnClock, EarlyWeekEndNeedsMoreThanATenthLeft)
{
    clock->SetActive(true);
    Run(120, 250);                 // half the week gone
    clock->RequestWeekEnd();
    Run(1, 250);
    EXPECT_EQ(turns.back().week, 2);
    EXPECT_FALSE(clock->IsWeekEndRequested());

    Run(228, 250);                 // 95% of week 2 gone
    ASSERT_EQ(turns.back().week, 2);
    clock->RequestWeekEnd();
    Run(1, 250);
    EXPECT_EQ(turns.back().week, 2);
    EXPECT_TRUE(clock->IsWeekEndRequested());
    Run(11, 250);
    EXPECT_EQ(turns.back().week, 3);
    EXPECT_FALSE(clock->IsWeekEndRequested());
}

TEST_F(TurnClock, TurnBasedWeeksMoveOnlyOnRequest)
{
    clock->SetTurnBased(1);
    clock->SetActive(true);
    Run(2000, 250);
    EXPECT_EQ(turns.size(), 2000u);
    EXPECT_EQ(turns.back().week, 1);
    EXPECT_EQ(turns.back().fraction, 2000.0f);    // the tick as a float
    clock->RequestWeekEnd();
    Run(1, 250);
    EXPECT_EQ(turns.back().week, 2);
    EXPECT_FALSE(clock->IsWeekEndRequested());
    Run(1, 100);                                  // not yet a tick
    EXPECT_EQ(turns.size(), 2001u);
    // Asked for between two ticks, the week ends at the next update, with the next tick; the
    // tick after it comes a whole interval later.
    clock->RequestWeekEnd();
    Run(1, 1);
    ASSERT_EQ(turns.size(), 2002u);
    EXPECT_EQ(turns.back().week, 3);
    EXPECT_EQ(turns.back().tick, turns[2000].tick + 1);
    Run(1, 249);
    EXPECT_EQ(turns.size(), 2002u);
    Run(1, 1);
    EXPECT_EQ(turns.size(), 2003u);
    EXPECT_EQ(turns.back().week, 3);
}

// A tick sent but not yet applied (the record still queued) holds an early end of the week until
// the tick's time: at once it would go out with that tick's number a second time.
TEST_F(TurnClock, TurnBasedWeekEndWaitsForTheTickOnItsWay)
{
    clock->SetTurnBased(1);
    clock->SetActive(true);
    clock->SetTurnSender([this](int32_t tick, int32_t week, float fraction) { turns.push_back({tick, week, fraction}); });
    Run(1, 250);
    ASSERT_EQ(turns.size(), 1u);
    clock->RequestWeekEnd();
    Run(1, 1);
    EXPECT_EQ(turns.size(), 1u);
    GetGame()->SetGameState(turns.back().tick);   // the record lands
    Run(1, 1);
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns.back().tick, turns.front().tick + 1);
    EXPECT_EQ(turns.back().week, 2);
}

// While the turn suspension is set (a campaign being set up, a game handed over to the computer)
// nothing is sent, and the week's time and a week-end request wait for the clock to go on.
TEST_F(TurnClock, TheTurnSuspensionHoldsTheClock)
{
    for (const bool turnBased : {false, true}) {
        SCOPED_TRACE(turnBased);
        turns.clear();
        clock->SetTurnBased(turnBased ? 1 : 0);
        clock->SetActive(true);
        Run(120, 250);
        ASSERT_EQ(turns.size(), 120u);
        const int32_t weekLeft = clock->GetWeekTimeLeft();
        GetGame()->BlockRequests();
        clock->RequestWeekEnd();
        Run(1000, 250);
        EXPECT_EQ(turns.size(), 120u);
        EXPECT_EQ(clock->GetWeekTimeLeft(), weekLeft);
        EXPECT_TRUE(clock->IsWeekEndRequested());
        GetGame()->ClearTurnSuspension();
        const int32_t week = static_cast<int32_t>(world->GetCurrentWeek());
        Run(1, 250);
        ASSERT_EQ(turns.size(), 121u);
        EXPECT_EQ(turns.back().tick, turns[119].tick + 1);
        EXPECT_EQ(turns.back().week, week + 1);
        clock->SetActive(false);
    }
}

TEST_F(TurnClock, WithoutAControllerTheClockEndsItself)
{
    CTurnIncrementProcess* orphan = new CTurnIncrementProcess();
    SmartPtr<CProcess> handle(orphan);
    orphan->SetActive(true);
    manager.Attach(handle);
    manager.UpdateProcesses(250);
    EXPECT_TRUE(orphan->IsDead());
    manager.UpdateProcesses(250);
    EXPECT_EQ(manager.GetProcessCount(), 1u);     // only the installed clock stays
}

}  // namespace
