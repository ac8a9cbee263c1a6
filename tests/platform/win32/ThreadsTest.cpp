// Threads, events, mutexes, semaphores, critical sections and waits.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/win32/Windows.h"

namespace {

// The parameter carries a number, not an address, so a thread's exit code can be chosen when it is
// created.
DWORD ReturnParameter(LPVOID parameter)
{
    return static_cast<DWORD>(reinterpret_cast<uintptr_t>(parameter));
}

// A manual-reset event that starts unset, so threads can be held at a known point. Its destructor
// closes the event, so a test must open the gate and wait for its threads before the Gate leaves
// scope.
struct Gate {
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ~Gate() { CloseHandle(go); }
};

// Returns only once the gate is opened. The 7 is an arbitrary exit code for the tests to
// recognise.
DWORD WaitForGate(LPVOID parameter)
{
    WaitForSingleObject(static_cast<Gate*>(parameter)->go, INFINITE);
    return 7;
}

TEST(Threads, ExitCodeIsStillActiveUntilTheProcedureReturns)
{
    Gate gate;
    DWORD id = 0;
    // The closed gate keeps the thread inside its procedure, so the checks before SetEvent do not
    // depend on timing.
    HANDLE thread = CreateThread(nullptr, 0, WaitForGate, &gate, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(GetThreadId(thread), id);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(thread, 20), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(gate.go);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    // An ended thread stays signalled.
    EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(CloseHandle(thread));
    // The first close used the handle up, so the same value must now be refused.
    EXPECT_FALSE(CloseHandle(thread));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Threads, SuspendedThreadStartsOnlyAtResume)
{
    std::atomic<int> entered{0};
    // A lambda without captures converts to a plain function pointer, which is why the counter
    // travels through the parameter.
    auto procedure = [](LPVOID p) -> DWORD {
        static_cast<std::atomic<int>*>(p)->fetch_add(1);
        return 42;
    };
    HANDLE thread = CreateThread(nullptr, 0, procedure, &entered, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    // The wait gives a thread that wrongly started time to show itself in the counter.
    EXPECT_EQ(WaitForSingleObject(thread, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(entered.load(), 0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    // Suspend counts stack before the start: two resumes are needed now.
    EXPECT_EQ(SuspendThread(thread), 1u);
    EXPECT_EQ(ResumeThread(thread), 2u);
    EXPECT_EQ(WaitForSingleObject(thread, 20), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(entered.load(), 1);
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 42u);
    // Resuming an ended thread changes nothing and reports a count of 0, not a failure.
    EXPECT_EQ(ResumeThread(thread), 0u);
    CloseHandle(thread);
}

TEST(Threads, SuspendOfARunningThreadFails)
{
    Gate gate;
    HANDLE thread = CreateThread(nullptr, 0, WaitForGate, &gate, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // Suspension works only before the start. For a running thread the call gives -1, which is
    // 0xFFFFFFFF as a DWORD.
    EXPECT_EQ(SuspendThread(thread), static_cast<DWORD>(-1));
    // The failed suspend must not have raised the count.
    EXPECT_EQ(ResumeThread(thread), 0u);
    SetEvent(gate.go);
    // The gate is a local variable, so the thread has to be finished with it before the test
    // returns.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

TEST(Threads, HandleClosedWhileRunningKeepsTheThreadAlive)
{
    Gate gate;
    HANDLE thread = CreateThread(nullptr, 0, WaitForGate, &gate, 0, nullptr);
    HANDLE second = nullptr;
    // Makes a second handle to the same thread, so the thread can still be waited for after the
    // first is closed.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &second, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    // The thread is held at the gate here; closing one handle must neither end it nor disturb the
    // other handle.
    CloseHandle(thread);
    SetEvent(gate.go);
    EXPECT_EQ(WaitForSingleObject(second, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(second);
}

TEST(Threads, BeginThreadExAndPriorityAndIds)
{
    unsigned id = 0;
    // Returns the pointed-to value plus one, so exit code 10 shows that the parameter arrived. The
    // variable must outlive the thread.
    auto procedure = [](void* p) -> unsigned { return *static_cast<unsigned*>(p) + 1; };
    unsigned value = 9;
    // The handle comes back as an integer with 0 for failure, hence the check against 0 and the
    // cast.
    uintptr_t handle = _beginthreadex(nullptr, 256 * 1024, procedure, &value, 0, &id);
    ASSERT_NE(handle, 0u);
    HANDLE thread = reinterpret_cast<HANDLE>(handle);
    // Nothing holds this thread back, so it may have ended already; setting and reading the
    // priority must work through the handle either way.
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_HIGHEST);
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 10u);
    EXPECT_NE(id, GetCurrentThreadId());
    CloseHandle(thread);
    // The current-thread handle is not one the caller opened, so it is not closed.
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL));
    EXPECT_NE(GetCurrentThreadId(), 0u);
}

TEST(Threads, ExitCodesOfManyThreads)
{
    std::vector<HANDLE> threads;
    for (uintptr_t i = 0; i < 16; ++i)
        threads.push_back(CreateThread(nullptr, 0, ReturnParameter, reinterpret_cast<LPVOID>(i * 3), 0, nullptr));
    // TRUE waits for the whole group, after which the exit codes are final.
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE),
              static_cast<DWORD>(WAIT_OBJECT_0));
    for (size_t i = 0; i < threads.size(); ++i) {
        DWORD code = 0;
        GetExitCodeThread(threads[i], &code);
        // The threads may end in any order. The codes 0, 3, 6 up to 45 are all different, so a
        // code stored for the wrong thread would show.
        EXPECT_EQ(code, i * 3);
        CloseHandle(threads[i]);
    }
}

TEST(Events, ManualResetStaysSetAutoResetLetsOneThrough)
{
    HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Created already set and with automatic reset, so the first wait below passes without a
    // SetEvent.
    HANDLE automatic = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    // The second success shows that a wait does not use up a manual-reset event.
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    EXPECT_EQ(WaitForSingleObject(automatic, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    // The wait before this one took the signal and reset the event.
    EXPECT_EQ(WaitForSingleObject(automatic, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(manual);
    CloseHandle(automatic);
}

TEST(Events, WaitTimesOutAfterRoughlyTheTimeGiven)
{
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD before = GetTickCount();
    EXPECT_EQ(WaitForSingleObject(event, 60), static_cast<DWORD>(WAIT_TIMEOUT));
    // Never early; no upper bound, which would depend on the machine's load.
    EXPECT_GE(GetTickCount() - before, 59u);
    CloseHandle(event);
}

// Shared by a test and its waiting threads. The event must be created before any thread starts,
// and the counters are atomic because several threads raise them at once.
struct AutoResetCounters {
    HANDLE event;
    std::atomic<int> woken{0};
    std::atomic<int> ready{0};
};

// Counts itself as ready just before the wait, so ready means about to block, not blocked. It
// raises woken only when the wait succeeded.
DWORD WaitOnce(LPVOID p)
{
    auto* counters = static_cast<AutoResetCounters*>(p);
    counters->ready.fetch_add(1);
    if (WaitForSingleObject(counters->event, INFINITE) == WAIT_OBJECT_0) counters->woken.fetch_add(1);
    return 0;
}

TEST(Events, AutoResetWakesExactlyOneWaiterPerSet)
{
    AutoResetCounters counters;
    counters.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::vector<HANDLE> threads;
    for (int i = 0; i < 4; ++i) threads.push_back(CreateThread(nullptr, 0, WaitOnce, &counters, 0, nullptr));
    while (counters.ready.load() < 4) Sleep(1);
    Sleep(20);   // let them block; a waiter that comes late still sees one set at a time
    for (int round = 1; round <= 4; ++round) {
        // One set per round, and the next only after a waiter has passed. An auto-reset event
        // holds a single signal, so two sets in a row could merge into one and leave a thread
        // waiting for good.
        SetEvent(counters.event);
        // Exactly one waiter passes per set: wait for it, then check nobody else did.
        while (counters.woken.load() < round) Sleep(1);
        // Gives a second waiter that was wrongly released time to raise the count.
        Sleep(10);
        EXPECT_EQ(counters.woken.load(), round);
    }
    // Four rounds have released four threads, so this returns without another set.
    EXPECT_EQ(WaitForMultipleObjects(4, threads.data(), TRUE, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    for (HANDLE t : threads) CloseHandle(t);
    CloseHandle(counters.event);
}

TEST(Events, ManualResetReleasesEveryWaiter)
{
    AutoResetCounters counters;
    counters.event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::vector<HANDLE> threads;
    for (int i = 0; i < 4; ++i) threads.push_back(CreateThread(nullptr, 0, WaitOnce, &counters, 0, nullptr));
    // There is no need to wait until the threads are ready: the event stays set, so a thread that
    // comes late passes as well.
    SetEvent(counters.event);
    EXPECT_EQ(WaitForMultipleObjects(4, threads.data(), TRUE, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(counters.woken.load(), 4);
    for (HANDLE t : threads) CloseHandle(t);
    CloseHandle(counters.event);
}

TEST(Events, NamedEventsAreSharedAndSayAlreadyExists)
{
    HANDLE first = CreateEventA(nullptr, TRUE, FALSE, "WaitForEvent-2026-01-01");
    // Success has to clear the last error, or a leftover code could be mistaken for an existing
    // name.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // The second create keeps the first one's reset mode and state.
    HANDLE second = CreateEventA(nullptr, FALSE, TRUE, "WaitForEvent-2026-01-01");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_NE(second, nullptr);
    // Two separate handles to one object; each needs a close of its own.
    EXPECT_NE(first, second);
    // The second call asked for an event that starts set, but the existing unset state wins.
    EXPECT_EQ(WaitForSingleObject(second, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(first);
    EXPECT_EQ(WaitForSingleObject(second, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    // Still set after a wait, so the first call's manual reset applies, not the automatic one
    // asked for later.
    EXPECT_EQ(WaitForSingleObject(second, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    HANDLE opened = OpenEventA(EVENT_ALL_ACCESS, FALSE, "WaitForEvent-2026-01-01");
    EXPECT_NE(opened, nullptr);
    // Names are case-sensitive, as Windows' object names are.
    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "waitforevent-2026-01-01"), nullptr);
    // A name taken by another kind of object cannot be used.
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, "WaitForEvent-2026-01-01"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(first);
    CloseHandle(second);
    CloseHandle(opened);
    // Once every handle is closed the name is free again.
    HANDLE again = CreateEventA(nullptr, TRUE, FALSE, "WaitForEvent-2026-01-01");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(again);
}

TEST(Waits, MultipleObjectsAnyReturnsTheLowestSignalledIndex)
{
    HANDLE events[3];
    // The loop variable must be a reference, or the array would stay uninitialised.
    for (auto& e : events) e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 10), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(events[2]);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), static_cast<DWORD>(WAIT_OBJECT_0 + 2));
    SetEvent(events[1]);
    // Events 1 and 2 are both set now, and the lower index is reported.
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), static_cast<DWORD>(WAIT_OBJECT_0 + 1));
    // Waiting for all still fails because event 0 is unset.
    EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(events[0]);
    // When waiting for all, success is reported as the first index and names no single event.
    EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    for (auto& e : events) CloseHandle(e);
}

TEST(Waits, BadHandlesFail)
{
    // A made-up value must give a failure at once, not a timeout or a crash.
    EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(0x12345), 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(nullptr));
}

TEST(Mutexes, RecursiveOwnershipAndRelease)
{
    // TRUE makes the creating thread the owner, so the wait below is its second hold and two
    // releases are due.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));   // again, recursively
    std::atomic<DWORD> otherResult{0};
    // A try from the owning thread would succeed recursively, so exclusion can be seen only from
    // another one. The zero timeout makes a held mutex show as WAIT_TIMEOUT.
    auto tryFromOther = [&] {
        std::thread other([&] { otherResult = WaitForSingleObject(mutex, 0); });
        other.join();
    };
    tryFromOther();
    EXPECT_EQ(otherResult.load(), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(ReleaseMutex(mutex));
    tryFromOther();
    EXPECT_EQ(otherResult.load(), static_cast<DWORD>(WAIT_TIMEOUT));   // still held once
    EXPECT_TRUE(ReleaseMutex(mutex));
    // The hold count is back at zero, so this thread no longer owns what it tries to release.
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    CloseHandle(mutex);
}

TEST(Mutexes, OwnerEndingAbandonsTheMutex)
{
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    // Takes the mutex and ends without releasing it.
    std::thread owner([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0)); });
    owner.join();
    // An abandoned mutex still passes to the waiter, so this thread owns it now and the release
    // below succeeds.
    EXPECT_EQ(WaitForSingleObject(mutex, 1000), static_cast<DWORD>(WAIT_ABANDONED));
    EXPECT_TRUE(ReleaseMutex(mutex));
    // The abandoned state is reported once; after a proper release the mutex behaves normally
    // again.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

TEST(Mutexes, ExcludeEachOtherUnderContention)
{
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    int counter = 0;   // plain: only the mutex protects it
    // Reading, adding and storing are separate steps, so without exclusion two threads could store
    // the same value and the total would fall below 3 * 2000.
    auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            WaitForSingleObject(mutex, INFINITE);
            ++counter;
            ReleaseMutex(mutex);
        }
    };
    std::thread a(work), b(work), c(work);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(counter, 6000);
    CloseHandle(mutex);
}

TEST(Mutexes, NamedMutexSaysAlreadyExistsInTheSameProcess)
{
    HANDLE first = CreateMutexA(nullptr, FALSE, "BallotrixTestSingleInstance");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second = CreateMutexA(nullptr, FALSE, "BallotrixTestSingleInstance");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_NE(second, nullptr);
    // Closing both handles frees the name, so the third create finds nothing and reports success.
    CloseHandle(second);
    CloseHandle(first);
    HANDLE third = CreateMutexA(nullptr, FALSE, "BallotrixTestSingleInstance");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(third);
}

TEST(Semaphores, CountAndMaximum)
{
    // Starts with one free slot out of at most two, so the first wait passes and the second does
    // not.
    HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 2, nullptr);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    LONG previous = -1;
    // Adds two to a count of 0, which reaches the maximum; the old count comes back through the
    // pointer.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
    // A third slot would go over the maximum, so the release is refused.
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
    CloseHandle(semaphore);
}

TEST(CriticalSections, RecursiveAndExclusive)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    // The three nested enters are counted in the section itself, and the owner is kept as a thread
    // id.
    EXPECT_EQ(section.RecursionCount, 3);
    EXPECT_EQ(section.OwningThread, GetCurrentThreadId());
    std::atomic<bool> entered{false};
    // Blocks in the enter call while this thread holds the section, so the flag shows whether it
    // got through.
    std::thread other([&] {
        EnterCriticalSection(&section);
        entered = true;
        LeaveCriticalSection(&section);
    });
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    // Gives the other thread time to get in wrongly before the flag is checked.
    Sleep(20);
    EXPECT_FALSE(entered.load());   // two Leave calls are not enough after three Enter calls
    LeaveCriticalSection(&section);
    // Must come after the third leave, since the other thread cannot finish before it.
    other.join();
    EXPECT_TRUE(entered.load());
    // The section is free again, so the try succeeds and needs a leave to match before the
    // deletion.
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    LeaveCriticalSection(&section);
    DeleteCriticalSection(&section);
}

TEST(Interlocked, ReturnValues)
{
    LONG value = 5;
    // Increment and decrement return the new value, while the exchange calls below return the old
    // one.
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    EXPECT_EQ(InterlockedExchange(&value, 10), 5);
    // Returns the old 10 and leaves 13, which the two compare calls below start from.
    EXPECT_EQ(InterlockedExchangeAdd(&value, 3), 10);
    EXPECT_EQ(InterlockedCompareExchange(&value, 99, 12), 13);   // no match: unchanged
    EXPECT_EQ(value, 13);
    // A result equal to the value compared with means the swap took place.
    EXPECT_EQ(InterlockedCompareExchange(&value, 99, 13), 13);
    EXPECT_EQ(value, 99);
    // An ordinary variable: the total of 4 * 10000 is reached only if each increment is one
    // indivisible step.
    LONG shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) InterlockedIncrement(&shared);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(shared, 40000);
}

} // namespace
