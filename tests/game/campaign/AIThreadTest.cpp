// The computer opponent's thread and its hand-over: start, pause, stop (bounded) and the
// main-thread processes it waits for, with the test's thread as the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/foundation/CProcessManager.h"
#include "game/campaign/AIGameActions.h"
#include "game/campaign/AIOpponent.h"
#include "game/campaign/CAIThread.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Synch.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/game/campaign/CampaignStandIns.h"

namespace {

// The longest wait the tests let a hand-over have: only a stop or the main thread ends one.
constexpr uint32_t kNoHandOverTimeout = 600000;

// A main-thread process that runs its work once, inside the manager's walk, as a restore does.
class OnceProcess : public CProcess {
public:
    explicit OnceProcess(std::function<void()> work) : CProcess(0), m_work(std::move(work)) {}
    void OnUpdate(unsigned long) override
    {
        if (m_work) m_work();
        m_work = nullptr;
        Kill();
    }

private:
    std::function<void()> m_work;
};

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
        CAIThread::SetHandOverTimeout(kNoHandOverTimeout);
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
    // Runs the main thread's processes until the condition holds (a hang is the test run's
    // time-out, never a clock of its own).
    template <class F>
    bool PumpUntil(F done)
    {
        for (;;) {
            manager.UpdateProcesses(10);
            if (done()) return true;
            std::this_thread::yield();
        }
    }
    // Waits until the thread has handed its first piece of work to the idle main thread.
    void WaitForHandOver()
    {
        while (manager.GetProcessCount() == 0) std::this_thread::yield();
    }
    // True once the thread ended; a stop that is not seen hangs here.
    static bool Ended(CThread* thread) { return WaitForSingleObject(thread->GetHandle(), INFINITE) == WAIT_OBJECT_0; }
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
    // Stop while it runs: it ends within the grace period. A few passes only: once the thread
    // has asked for the week's end it hands nothing more until the next week, which never comes
    // here, so waiting for a further hand-over could wait for ever.
    for (int i = 0; i < 3; ++i) manager.UpdateProcesses(10);
    thread->StopThread();
    EXPECT_TRUE(Ended(thread));
    delete thread;
}

// The opponent plays a week only once the player has ended it: until then it holds before its
// first decision with nothing handed over, whatever the main thread does meanwhile; a week
// already ended lets it go, and a stop ends the hold.
TEST_F(AIThreadFixture, TheOpponentHoldsUntilThePlayerEndsTheWeek)
{
    const int32_t before = Funds();
    auto* thread = new CAIThread(player);
    thread->Resume();
    ASSERT_TRUE(PumpUntil([&] { return Funds() >= before + 1000 && thread->IsHoldingForPlayer(); }));
    for (int i = 0; i < 20; ++i) {
        manager.UpdateProcesses(10);
        std::this_thread::yield();
        EXPECT_EQ(manager.GetProcessCount(), 0u) << "a decision was handed over before the player's end of the week";
    }
    thread->LetPlay(world->GetCurrentWeek() - 1);
    EXPECT_TRUE(thread->IsHoldingForPlayer()) << "an earlier week let it play";
    thread->LetPlay(world->GetCurrentWeek());
    WaitForHandOver();
    EXPECT_FALSE(thread->IsHoldingForPlayer());
    thread->StopThread();
    EXPECT_TRUE(Ended(thread));
    delete thread;

    auto* held = new CAIThread(player);
    held->Resume();
    ASSERT_TRUE(PumpUntil([&] { return held->IsHoldingForPlayer(); }));
    held->StopThread();
    EXPECT_TRUE(Ended(held));
    delete held;
}

TEST_F(AIThreadFixture, StopWhileWaitingForAnIdleMainThread)
{
    auto* thread = new CAIThread(player);
    thread->Resume();
    // The main thread never runs the hand-over, whose own time-out is out of reach: only the
    // stop event, which the thread waits on too, can end the thread.
    WaitForHandOver();
    ASSERT_EQ(manager.GetProcessCount(), 1u);
    thread->StopThread();
    EXPECT_TRUE(Ended(thread));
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
    WaitForHandOver();
    ASSERT_EQ(manager.GetProcessCount(), 1u);
    ProcessList waiting;
    manager.FindProcessesOfType(AIExecuteFuncProcess::kProcessType, waiting, false, 0);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_TRUE(thread->Pause());
    EXPECT_TRUE(thread->IsSuspended());
    // The waiting work still runs on the main thread (it was not given up meanwhile); the
    // paused thread hands over nothing more.
    for (int i = 0; i < 20; ++i) manager.UpdateProcesses(10);
    EXPECT_TRUE(static_cast<AIExecuteFuncProcess*>(waiting.front().Get())->HasRun());
    EXPECT_EQ(manager.GetProcessCount(), 0u);
    // Resumed, it takes the answer and goes on: the start bonus arrives.
    EXPECT_TRUE(thread->Resume());
    EXPECT_TRUE(PumpUntil([&] { return Funds() >= before + 1000; }));
    thread->StopThread();
    EXPECT_TRUE(Ended(thread));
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

// A waiter that gave up returns, and its generator goes with its thread's stack, while the main
// thread may already be running the work: the process draws from a copy of its own, which the
// waiter takes back once the work ran, so the decisions stay those of one generator.
TEST_F(AIThreadFixture, HandOverDrawsFromItsOwnGenerator)
{
    auto gone = std::make_unique<AIRandom>(77);
    SmartPtr<CProcess> handle(new AIExecuteFuncProcess(AIExecuteFuncProcess::kChooseTarget, player, 0, gone.get()));
    gone.reset();   // a use after free under the address sanitizer when the process kept the pointer
    manager.Attach(handle);
    manager.UpdateProcesses(10);
    auto* p = static_cast<AIExecuteFuncProcess*>(handle.Get());
    ASSERT_TRUE(p->HasRun());
    AIRandom same(77);
    EXPECT_EQ(p->GetResult(), CAIThread::ChooseTargetState(player, &same));

    // Through the opponent's actions, from a thread of its own: its generator moves on as if the
    // main thread had drawn from it.
    AIRandom random(78), expected(78);
    AIGameActions actions(player, random, nullptr, nullptr, nullptr);
    std::atomic<int32_t> decision{AIExecuteFuncProcess::kNoDecision - 1};
    std::thread opponent([&] { decision = actions.RunOnMainThread(AIExecuteFuncProcess::kChooseTarget); });
    PumpUntil([&] { return decision != AIExecuteFuncProcess::kNoDecision - 1; });
    opponent.join();
    EXPECT_EQ(decision.load(), CAIThread::ChooseTargetState(player, &expected));
    EXPECT_EQ(random.Next(), expected.Next());
}

// The game's frame runs the opponent's hand-overs that follow one another right after its process
// update, up to one that posts a record: the next frame's pump applies that record before the
// opponent's next question, as when each hand-over waited for a frame of its own.
TEST_F(AIThreadFixture, HandOversThatFollowOneAnotherRunInOneFrame)
{
    EnableHandOverChains(true);
    SetHandOverChainLimits(kNoHandOverTimeout, kNoHandOverTimeout);   // a late thread still chains
    int frame = 0;
    std::vector<std::pair<char, int>> ran;   // main thread only
    struct Step {
        char name;
        bool chains;
    };
    const std::vector<Step> steps = {{'a', true}, {'b', true}, {'c', false}, {'d', true}, {'e', true}};
    std::atomic<bool> done{false};
    std::thread opponent([&] {
        for (const Step& step : steps) {
            auto* process = new AIExecuteFuncProcess([&, step]() -> int32_t {
                ran.emplace_back(step.name, frame);
                return 1;
            });
            process->SetChains(step.chains);
            SmartPtr<CProcess> handle(process);
            if (!RunHandOver(handle, nullptr, kNoHandOverTimeout)) break;
        }
        HandOverWaiterIdle();   // the chain after 'e' ends here, not after the limits
        done = true;
    });
    while (!done || manager.GetProcessCount() > 0) {
        ++frame;
        manager.UpdateProcesses(10);
        RunHandOverChain();
        std::this_thread::yield();
    }
    opponent.join();
    EnableHandOverChains(false);
    SetHandOverChainLimits(20, 50);
    const std::vector<std::pair<char, int>> frames = ran;
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[1].second, frames[0].second) << "b waited for a frame of its own";
    EXPECT_EQ(frames[2].second, frames[0].second) << "c waited for a frame of its own";
    EXPECT_GT(frames[3].second, frames[2].second) << "d ran before the frame after c's record";
    EXPECT_EQ(frames[4].second, frames[3].second);
}

// The player's end of the week, applied at the top of a frame, lets the held opponent go: its
// first questions run in that frame's chain, not in the next frame's process update.
TEST_F(AIThreadFixture, TheOpponentLetPlayAsksInTheSameFrame)
{
    EnableHandOverChains(true);
    auto* thread = new CAIThread(player);
    thread->Resume();
    ASSERT_TRUE(PumpUntil([&] {
        RunHandOverChain();
        return thread->IsHoldingForPlayer();
    }));
    SetHandOverChainLimits(kNoHandOverTimeout, kNoHandOverTimeout);   // a late thread still chains
    const int32_t before = Funds();
    thread->LetPlay(world->GetCurrentWeek());
    RunHandOverChain();
    // Its target decision, then the next cycle's bonus, both in this one frame.
    EXPECT_GT(Funds(), before) << "the opponent's first question waited for the next frame";
    thread->StopThread();
    EXPECT_TRUE(Ended(thread));
    delete thread;
    EnableHandOverChains(false);
    SetHandOverChainLimits(20, 50);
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

TEST_F(AIThreadFixture, ThreadWaitingForTheProcessListAnswersPauseAndStopFromInsideAWalk)
{
    // A saved game is restored by a main-thread process: it stops the opponent from inside the
    // manager's walk, which holds the process list the opponent's next hand-over needs. The
    // opponent answers from its wait for the list, or it runs on over the campaign being
    // replaced. The pause comes first: the thread answers it only where it waits for the list
    // (its first hand-over), which places the stop there.
    bxtest::LogCapture log;
    classGame* game = GetGame();
    CAIThread* thread = nullptr;
    bool paused = false;
    manager.Attach(SmartPtr<CProcess>(new OnceProcess([&] {
        game->SetCampaignRunning(1);
        thread = game->GetAIThread();
        if (!thread) return;
        paused = thread->Pause() != 0;
        EXPECT_EQ(manager.GetProcessCount(), 1u);   // this process alone: nothing handed over yet
        game->SetCampaignRunning(0);
    })));
    manager.UpdateProcesses(10);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(paused);
    EXPECT_EQ(game->GetAIThread(), nullptr);
    EXPECT_EQ(game->GetAbandonedThreadCount(), 0u);
    EXPECT_EQ(log.Read().find("did not stop"), std::string::npos) << log.Read();
}

}  // namespace
