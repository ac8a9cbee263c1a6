// Tests of processes, the process manager and composite processes.
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/CCompositeProcess.h"
#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/CWaitProcess.h"

namespace {

// Records its updates; optional action run inside OnUpdate.
class ProbeProcess : public CProcess {
public:
    // The counter is optional and not owned, so it has to outlive the process. It is atomic
    // because a process may be released on another thread than the one reading the count.
    explicit ProbeProcess(int type = 5, std::atomic<int>* deaths = nullptr) : CProcess(type), m_deaths(deaths) {}
    ~ProbeProcess() override
    {
        // Counting in the destructor lets a test see the release without touching the object
        // afterwards.
        if (m_deaths) ++*m_deaths;
    }
    void OnInitialize() override { ++initializations; }
    void OnUpdate(unsigned long ms) override
    {
        CProcess::OnUpdate(ms);
        ++updates;
        lastMs = ms;
        // Runs last, so the counters are already up to date when the action kills the process,
        // removes it or changes the manager's list.
        if (action) action();
    }
    int initializations = 0;
    int updates = 0;
    unsigned long lastMs = 0;
    std::function<void()> action;

private:
    std::atomic<int>* m_deaths;
};

// Returns an owning handle together with a typed pointer to the same object. The pointer gives
// access to the probe's counters but does not keep it alive, so it may be followed only while some
// handle does.
template <class T, class... Args>
std::pair<SmartPtr<CProcess>, T*> Make(Args&&... args)
{
    T* raw = new T(std::forward<Args>(args)...);
    return {SmartPtr<CProcess>(raw), raw};
}

TEST(Process, WaitProcessDiesThenHandsOverToItsSuccessor)
{
    CProcessManager manager;
    auto [wait, waitRaw] = Make<CWaitProcess>(100u);
    auto [next, nextRaw] = Make<ProbeProcess>();
    wait->SetNext(next);
    // Linking a process as successor already marks it as attached, before a manager has seen it.
    EXPECT_TRUE(next->IsAttached());
    manager.Attach(wait);
    manager.UpdateProcesses(40);
    manager.UpdateProcesses(40);
    EXPECT_FALSE(wait->IsDead());
    // 40 + 40 + 20 reaches the 100 ms. The wait dies in this update but stays listed until the
    // next one, so the successor has not run yet.
    manager.UpdateProcesses(20);
    EXPECT_TRUE(wait->IsDead());
    EXPECT_EQ(waitRaw->GetElapsed(), 100u);
    EXPECT_EQ(nextRaw->updates, 0);
    manager.UpdateProcesses(16);   // removes the dead wait; its successor runs in the same call
    EXPECT_FALSE(wait->IsAttached());
    EXPECT_FALSE(wait->GetNext());
    // The successor takes over in the call that removes the wait and gets that call's full 16 ms.
    EXPECT_EQ(nextRaw->updates, 1);
    EXPECT_EQ(nextRaw->initializations, 1);
    EXPECT_EQ(nextRaw->lastMs, 16u);
    EXPECT_EQ(manager.GetProcessCount(), 1u);
}

TEST(Process, TimeScalePauseAndActivity)
{
    CProcessManager manager;
    auto [p, raw] = Make<ProbeProcess>();
    manager.Attach(p);
    manager.SetTimeScale(0.5f);
    manager.UpdateProcesses(33);
    // 33 * 0.5 is 16.5, and the fraction is cut off.
    EXPECT_EQ(raw->lastMs, 16u);
    // The return value is the new state: true for paused, then false once it is toggled back.
    EXPECT_TRUE(p->TogglePause());
    manager.UpdateProcesses(10);
    EXPECT_EQ(raw->updates, 1);
    EXPECT_FALSE(p->TogglePause());
    p->SetActive(false);
    manager.UpdateProcesses(10);
    EXPECT_EQ(raw->updates, 1);
    // An inactive process is passed over by updates but keeps its place in the list.
    EXPECT_EQ(manager.GetProcessCount(), 1u);
}

TEST(Process, AppendNextHangsAtTheEndOfTheChain)
{
    auto first = SmartPtr<CProcess>(new ProbeProcess(1));
    auto second = SmartPtr<CProcess>(new ProbeProcess(2));
    auto third = SmartPtr<CProcess>(new ProbeProcess(3));
    auto fourth = SmartPtr<CProcess>(new ProbeProcess(4));
    first->SetNext(second);
    second->SetNext(third);
    // The call goes to the head of the chain 1, 2, 3 and has to walk to its end; hooking in
    // directly behind the first would cut off the second and third.
    first->AppendNext(fourth);
    EXPECT_EQ(third->GetNext().Get(), fourth.Get());
    EXPECT_TRUE(fourth->IsAttached());
}

TEST(Process, RemovalByKindAndByHandle)
{
    CProcessManager manager;
    auto a = SmartPtr<CProcess>(new ProbeProcess(7));
    auto b = SmartPtr<CProcess>(new ProbeProcess(3));
    auto c = SmartPtr<CProcess>(new ProbeProcess(7));
    auto successor = SmartPtr<CProcess>(new ProbeProcess(9));
    a->SetNext(successor);
    // The braces make copies of the handles that are gone after the loop, so they do not disturb
    // the reference count checked below.
    for (auto& p : {a, b, c}) manager.Attach(p);
    manager.RemoveProcessesOfType(7);
    EXPECT_EQ(manager.GetProcessCount(), 1u);
    // Removal by type detaches without killing, and unlike a process that dies, a removed one does
    // not bring in its successor.
    EXPECT_FALSE(a->IsDead());
    EXPECT_FALSE(a->IsAttached());
    ProcessList found;
    manager.FindProcessesOfType(9, found, true, 0);
    EXPECT_TRUE(found.empty());   // the successor was not attached

    manager.Attach(b);            // listed twice: Remove takes both
    manager.Remove(b);
    EXPECT_FALSE(manager.HasProcesses());
    EXPECT_EQ(b.GetRefCount(), 1);   // the manager let go; this handle keeps it alive
    manager.Remove(b);               // not listed: only the flag changes
}

TEST(Process, RemoveAllKillsOnlyWhenAsked)
{
    for (bool kill : {true, false}) {
        CProcessManager manager;
        // These handles keep the processes alive after the manager has let go, so that their flags
        // can still be read.
        std::vector<SmartPtr<CProcess>> held;
        for (int i = 0; i < 3; ++i) {
            held.emplace_back(new ProbeProcess(i));
            manager.Attach(held.back());
        }
        manager.RemoveAll(kill);
        EXPECT_FALSE(manager.HasProcesses());
        for (auto& p : held) {
            // Being killed depends on the argument, while being detached happens in both cases.
            EXPECT_EQ(p->IsDead(), kill);
            EXPECT_FALSE(p->IsAttached());
        }
    }
}

TEST(Process, FindProcessesOfTypeShallowAndDeep)
{
    CProcessManager manager;
    auto top = SmartPtr<CProcess>(new ProbeProcess(5));
    auto other = SmartPtr<CProcess>(new ProbeProcess(6));
    auto chained = SmartPtr<CProcess>(new ProbeProcess(5));
    other->SetNext(chained);
    auto composite = SmartPtr<CProcess>(new CCompositeProcess(9));
    auto inner = SmartPtr<CProcess>(new ProbeProcess(5));
    static_cast<CCompositeProcess*>(composite.Get())->Attach(inner);
    // It carries the type number that the search below is told means composite, but it is not one.
    // The search must not rely on the number alone when it looks for children.
    auto fakeComposite = SmartPtr<CProcess>(new ProbeProcess(9));   // type 9 without children
    for (auto& p : {top, other, composite, fakeComposite}) manager.Attach(p);

    ProcessList shallow;
    // Finds the listed process only; the one chained behind "other" and the one inside the
    // composite need the deep search.
    manager.FindProcessesOfType(5, shallow, false, 9);
    ASSERT_EQ(shallow.size(), 1u);
    EXPECT_EQ(shallow.front().Get(), top.Get());

    ProcessList deep;
    manager.FindProcessesOfType(5, deep, true, 9);
    std::vector<CProcess*> got;
    for (auto& p : deep) got.push_back(p.Get());
    // The order counts: results follow the manager's list, with a successor or child reported at
    // the place of the entry it hangs on.
    EXPECT_EQ(got, (std::vector<CProcess*>{top.Get(), chained.Get(), inner.Get()}));
}

TEST(Process, RemovedWhileHeldStaysAlive)
{
    std::atomic<int> deaths{0};
    CProcessManager manager;
    auto p = SmartPtr<CProcess>(new ProbeProcess(1, &deaths));
    manager.Attach(p);
    // Killing only marks the process; the manager drops it in the update that follows.
    p->Kill();
    manager.UpdateProcesses(1);
    EXPECT_EQ(deaths.load(), 0);
    EXPECT_FALSE(p->IsAttached());
    p.Reset();
    EXPECT_EQ(deaths.load(), 1);
}

TEST(Process, UpdatesMayRemoveAndAttachDuringTheWalk)
{
    std::atomic<int> deaths{0};
    CProcessManager manager;
    auto [killer, killerRaw] = Make<ProbeProcess>(1, &deaths);
    auto [victim, victimRaw] = Make<ProbeProcess>(2, &deaths);
    auto [spawned, spawnedRaw] = Make<ProbeProcess>(3, &deaths);
    // The action runs in the middle of the manager's walk and changes the list under it. The
    // lambda holds its own handle on the spawned process, and the names it captures by reference
    // must live until the update is over.
    killerRaw->action = [&, spawned = spawned]() {
        manager.RemoveProcessesOfType(2);   // the next entry of the walk goes
        manager.Attach(spawned);            // appended: updated in this same walk
        manager.RemoveAll(false);           // everything, the updating process included
        manager.Attach(spawned);
        // Has to stay the last statement, because clearing the function destroys the captures the
        // lambda is working with.
        killerRaw->action = nullptr;
    };
    manager.Attach(killer);
    manager.Attach(victim);
    // With the test's own handles gone, the manager alone owns these two. The killer must still
    // survive until its update returns, although it removes itself from the list.
    victim.Reset();
    killer.Reset();
    manager.UpdateProcesses(5);
    EXPECT_EQ(victimRaw == nullptr, false);
    EXPECT_EQ(deaths.load(), 2);          // killer and victim were released after the walk
    // It was attached twice and removed once in between, yet it runs a single time and is listed
    // once.
    EXPECT_EQ(spawnedRaw->updates, 1);
    EXPECT_EQ(manager.GetProcessCount(), 1u);
}

TEST(CompositeProcess, LifeOfAComposite)
{
    {   // no child: kills itself at its first update, after its initialise step
        CProcessManager manager;
        auto composite = SmartPtr<CProcess>(new CCompositeProcess(9));
        manager.Attach(composite);
        manager.UpdateProcesses(10);
        EXPECT_TRUE(composite->IsDead());
    }
    {   // children that have all finished leave in one update, and the composite with them
        CCompositeProcess composite(9);
        auto a = SmartPtr<CProcess>(new CWaitProcess(5));
        auto b = SmartPtr<CProcess>(new CWaitProcess(5));
        composite.Attach(a);
        composite.Attach(b);
        // Both waits need 5 ms and get 10, so they die here. They remain listed until the next
        // update, which is why the composite is still alive.
        composite.OnUpdate(10);
        EXPECT_FALSE(composite.IsDead());
        EXPECT_TRUE(a->IsDead() && b->IsDead());
        composite.OnUpdate(10);
        EXPECT_TRUE(composite.IsDead());
    }
    {   // a child's successor takes its place inside the composite
        CCompositeProcess composite(9);
        auto a = SmartPtr<CProcess>(new CWaitProcess(5));
        auto [next, nextRaw] = Make<ProbeProcess>();
        a->SetNext(next);
        composite.Attach(a);
        composite.OnUpdate(10);
        composite.OnUpdate(10);
        // The second update removes the finished wait and runs its successor at once, so the
        // composite does not become empty in between.
        EXPECT_EQ(nextRaw->updates, 1);
        EXPECT_FALSE(composite.IsDead());
    }
}

TEST(CompositeProcess, KillKillsChildrenAndDestructionOnlyReleases)
{
    auto a = SmartPtr<CProcess>(new ProbeProcess());
    auto b = SmartPtr<CProcess>(new ProbeProcess());
    {
        CCompositeProcess composite(9);
        composite.Attach(a);
        // Killing the composite reaches its children and also empties its list.
        composite.Kill();
        EXPECT_TRUE(composite.IsDead());
        EXPECT_FALSE(composite.HasProcesses());
    }
    EXPECT_TRUE(a->IsDead());
    {
        CCompositeProcess composite(9);
        composite.Attach(b);
    }
    // Going out of scope merely detaches the child and gives up the reference; only an explicit
    // kill marks children as dead.
    EXPECT_FALSE(b->IsDead());
    EXPECT_FALSE(b->IsAttached());
    EXPECT_EQ(b.GetRefCount(), 1);
}

TEST(ProcessThreads, ProcessesAttachedFromOtherThreadsAllRun)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    // The counters are declared before the manager and so are destroyed after it, as processes
    // still listed would count their deaths into them.
    std::atomic<int> deaths{0};
    std::atomic<int> updated{0};
    CProcessManager manager;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&]() {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i) {
                auto* probe = new ProbeProcess(1, &deaths);
                // The action is set before attaching, because from then on the updating thread may
                // run it. It captures the plain pointer: a handle would make the process own
                // itself, and its death would never be counted.
                probe->action = [probe, &updated]() {
                    ++updated;
                    probe->Kill();
                };
                manager.Attach(SmartPtr<CProcess>(probe));
            }
        });
    }
    go = true;
    // Waits for the releases rather than the updates, so it ends when the manager has let go of
    // the 800 processes. A lost process would show as a hang, not as a failed check.
    while (deaths.load() < kThreads * kPerThread) {
        manager.UpdateProcesses(1);
        std::this_thread::yield();
    }
    for (auto& t : threads) t.join();
    manager.UpdateProcesses(1);
    // 4 * 200 = 800 shows that no process was skipped or updated twice after killing itself.
    EXPECT_EQ(updated.load(), kThreads * kPerThread);
    EXPECT_FALSE(manager.HasProcesses());
}

} // namespace
