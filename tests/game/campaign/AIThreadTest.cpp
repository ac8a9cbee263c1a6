// The computer opponent's thread and its hand-over: start, pause, stop (bounded) and the
// main-thread processes it waits for, with the test's thread as the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/foundation/CProcessManager.h"
#include "game/campaign/AIOpponent.h"
#include "game/campaign/CAIThread.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Synch.h"
#include "tests/game/campaign/CampaignStandIns.h"

namespace {

using Clock = std::chrono::steady_clock;

class AIThreadFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeWorld();
        CreateGame();
        world = GetWorld();
        world->ResetCampaign();
        map = new TestStateMap();
        map->AddIssue(new TestIssue("TAXES", false, 5, 2));
        for (int i = 0; i < 3; ++i) map->AddState(new TestState(("T" + std::to_string(i)).c_str(), 1000, 40, 40, 20, 4 + i));
        world->SetStateMap(map);
        world->SetLastWeek(41);
        world->SetCurrentWeek(1);
        world->SetSetupValue(0, 99);      // seed
        world->SetSetupValue(16, 5);      // difficulty
        def.SetKey("Computer");
        def.SetPoliticalParty(1);
        def.SetStamina(20);
        player = world->CreatePlayer(1, &def, nullptr, nullptr, nullptr, 1);
        player->SetParty(1);
        player->GetCandidate()->SetCurrentState(0);
        SetHandOverProcessManager(&manager);
        CAIThread::SetStartDelay(0);
        CAIThread::SetHandOverTimeout(5000);
    }
    void TearDown() override
    {
        manager.RemoveAll(true);
        SetHandOverProcessManager(nullptr);
        world->ResetCampaign();
        world->SetStateMap(nullptr);
        world->SetCurrentWeek(1);
        for (size_t off = 0; off < classWorld::kWorldSetupSize; off += 4) world->SetSetupValue(off, 0);
        CAIThread::SetStartDelay(1000);
        CAIThread::SetHandOverTimeout(10000);
    }
    // Runs the main thread's processes until the condition holds (at most 10 s).
    template <class F>
    bool PumpUntil(F done)
    {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end) {
            manager.UpdateProcesses(10);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    int32_t Funds()
    {
        WorldReadLock lock;
        return player->GetFunds();
    }

    classWorld* world = nullptr;
    TestStateMap* map = nullptr;
    classCandidateFromFile def;
    classPlayer* player = nullptr;
    CProcessManager manager;
};

TEST_F(AIThreadFixture, StartPauseResumeAndStop)
{
    const int32_t before = Funds();
    auto* thread = new CAIThread(player);
    EXPECT_EQ(thread->GetSide(), 1);
    EXPECT_TRUE(thread->Resume());
    // The start bonus (5 x 200) is handed to the main thread, then the cycles run.
    ASSERT_TRUE(PumpUntil([&] { return Funds() >= before + 1000; }));
    // Pause: the thread answers from its wait (the main thread keeps pumping meanwhile).
    std::atomic<int> paused{-1};
    std::thread pauser([&] { paused = thread->Pause(); });
    ASSERT_TRUE(PumpUntil([&] { return paused.load() != -1; }));
    pauser.join();
    EXPECT_EQ(paused.load(), 1);
    EXPECT_TRUE(thread->IsSuspended());
    manager.UpdateProcesses(10);
    const int32_t frozen = Funds();
    for (int i = 0; i < 20; ++i) manager.UpdateProcesses(10);
    EXPECT_EQ(Funds(), frozen);
    EXPECT_TRUE(thread->Resume());
    // Stop while it runs: it ends within the grace period.
    PumpUntil([&] { return manager.GetProcessCount() > 0; });
    thread->StopThread();
    EXPECT_FALSE(thread->IsRunning(classGame::kAIStopGraceMs));
    delete thread;
}

TEST_F(AIThreadFixture, StopWhileWaitingForAnIdleMainThread)
{
    auto* thread = new CAIThread(player);
    thread->Resume();
    // The main thread never runs the hand-over: the thread waits on it with its stop event.
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (manager.GetProcessCount() == 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(manager.GetProcessCount(), 1u);
    const auto stopAt = Clock::now();
    thread->StopThread();
    EXPECT_FALSE(thread->IsRunning(classGame::kAIStopGraceMs));
    EXPECT_LT(Clock::now() - stopAt, std::chrono::milliseconds(classGame::kAIStopGraceMs));
    delete thread;
    // The cancelled hand-over runs nothing when the main thread gets to it.
    const int32_t funds = Funds();
    manager.UpdateProcesses(10);
    EXPECT_EQ(Funds(), funds);
}

TEST_F(AIThreadFixture, PauseIsAnsweredWhileAHandOverWaitsForTheMainThread)
{
    // The main screen pauses the thread when it shows, on the main thread, which then runs no
    // hand-over until the pause is answered.
    const int32_t before = Funds();
    auto* thread = new CAIThread(player);
    thread->Resume();
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (manager.GetProcessCount() == 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(manager.GetProcessCount(), 1u);
    ProcessList waiting;
    manager.FindProcessesOfType(AIExecuteFuncProcess::kProcessType, waiting, false, 0);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_TRUE(thread->Pause());
    EXPECT_TRUE(thread->IsSuspended());
    // The waiting work still runs on the main thread (it was not given up meanwhile); the
    // paused thread hands over nothing more.
    for (int i = 0; i < 20; ++i) {
        manager.UpdateProcesses(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(static_cast<AIExecuteFuncProcess*>(waiting.front().Get())->HasRun());
    EXPECT_EQ(manager.GetProcessCount(), 0u);
    // Resumed, it takes the answer and goes on: the start bonus arrives.
    EXPECT_TRUE(thread->Resume());
    EXPECT_TRUE(PumpUntil([&] { return Funds() >= before + 1000; }));
    thread->StopThread();
    EXPECT_FALSE(thread->IsRunning(classGame::kAIStopGraceMs));
    delete thread;
}

TEST_F(AIThreadFixture, HandOverTimesOutAsNoDecision)
{
    SmartPtr<CProcess> handle(new AIExecuteFuncProcess(AIExecuteFuncProcess::kChooseTarget, player, 0));
    EXPECT_FALSE(RunHandOver(handle, nullptr, 20));
    auto* p = static_cast<AIExecuteFuncProcess*>(handle.Get());
    manager.UpdateProcesses(10);
    EXPECT_FALSE(p->HasRun());
    EXPECT_EQ(p->GetResult(), AIExecuteFuncProcess::kNoDecision);
    // Without a manager nothing can be handed over.
    SetHandOverProcessManager(nullptr);
    SmartPtr<CProcess> other(new AIExecuteFuncProcess(AIExecuteFuncProcess::kChooseTarget, player, 0));
    EXPECT_FALSE(RunHandOver(other, nullptr, 20));
}

TEST_F(AIThreadFixture, ProcessSignalsOnRunKillAndDestruction)
{
    struct Case {
        int32_t action;
        bool run;
        bool kill;
        int32_t expectResult;    // -2: any state index
    };
    for (const Case& c : {Case{3, true, false, -2}, Case{4, true, false, -2}, Case{7, true, false, -1},
                          Case{3, false, true, -1}}) {
        SmartPtr<CProcess> handle(new AIExecuteFuncProcess(c.action, player, 0));
        auto* p = static_cast<AIExecuteFuncProcess*>(handle.Get());
        EXPECT_EQ(WaitForSingleObject(p->GetEvent(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
        manager.Attach(handle);
        if (c.kill) manager.RemoveAll(true);
        if (c.run) manager.UpdateProcesses(10);
        EXPECT_EQ(WaitForSingleObject(p->GetEvent(), 0), static_cast<DWORD>(WAIT_OBJECT_0)) << c.action;
        if (c.expectResult == -2) {
            EXPECT_GE(p->GetResult(), 0);
            EXPECT_LT(p->GetResult(), 3);
        } else {
            EXPECT_EQ(p->GetResult(), c.expectResult) << c.action;
        }
        EXPECT_TRUE(p->IsDead());
    }
    // The destructor signals a waiter that still holds the event open elsewhere.
    auto* bare = new AIExecuteFuncProcess(3, player, 0);
    HANDLE copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), bare->GetEvent(), GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS));
    delete bare;
    EXPECT_EQ(WaitForSingleObject(copy, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(copy);
}

TEST_F(AIThreadFixture, CampaignRunningStartsAndStopsTheThread)
{
    classGame* game = GetGame();
    game->SetCampaignRunning(1);
    CAIThread* thread = game->GetAIThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->GetSide(), 1);
    PumpUntil([&] { return Funds() > 0; });
    game->SetCampaignRunning(0);
    EXPECT_EQ(game->GetAIThread(), nullptr);
    EXPECT_EQ(game->GetAbandonedThreadCount(), 0u);
}

}  // namespace
