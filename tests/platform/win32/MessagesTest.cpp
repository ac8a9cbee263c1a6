// Window classes, windows and per-thread message queues without a display: Windows' ordering
// rules, filters, the quit message, cross-thread posts and sends, and destroyed windows.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/UserState.h"
#include "platform/win32/Windows.h"

namespace {

// Drives the message functions from the test thread and from helper threads, with a window
// procedure that logs what reaches it. Tests number their messages through wParam or lParam, then
// compare the log or the order of retrieval with the expected one. The single-threaded tests share
// one thread and thus one queue, so they drain it before they start. The threaded tests use a pump
// thread whose log is read only after it has been joined.
constexpr UINT kTest = WM_USER + 1;

// One logged call; the thread id is taken inside the procedure, so a test can prove which thread
// ran it.
struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD thread;
};

// It points at a vector owned by the test, so it must go back to null before that vector dies;
// null turns logging off.
thread_local std::vector<Seen>* t_seen = nullptr;   // what the recording procedure logged on this thread
std::atomic<DWORD> g_lastProcThread{0};
thread_local void* t_createParam = nullptr;   // lpCreateParams of the last WM_CREATE on this thread

// Returns twice wParam for kTest, so 21 gives 42 and a sender can tell a handled message from a
// default 0. Other messages go on to the default procedure after logging.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (t_seen) t_seen->push_back({window, message, wParam, lParam, GetCurrentThreadId()});
    g_lastProcThread = GetCurrentThreadId();
    if (message == WM_CREATE) t_createParam = reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams;
    if (message == kTest) return static_cast<LRESULT>(wParam * 2);
    // User data of 7 is the tests' switch for a window that ends its thread's message loop; other
    // windows are destroyed without a quit message.
    if (message == WM_DESTROY && lParam == 0 && GetWindowLongPtrA(window, GWLP_USERDATA) == 7) PostQuitMessage(3);
    return DefWindowProcA(window, message, wParam, lParam);
}

// Tests share class names, so an existing class counts as success. The first registration wins:
// extra has no effect on a later call with the same name.
void RegisterOnce(const char* name, int extra = 0)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = RecordingProc;
    wc.cbWndExtra = extra;
    wc.lpszClassName = name;
    if (!RegisterClassExA(&wc)) {
        ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    }
}

// The 16 extra bytes leave room for two 8-byte values, at offsets 0 and 8.
HWND MakeWindow(HWND parent = nullptr)
{
    RegisterOnce("BxTestWindow", 16);
    return CreateWindowExA(0, "BxTestWindow", "test", WS_POPUP, 10, 20, 300, 200, parent, nullptr, nullptr, nullptr);
}

// Empties this thread's queue, including a pending quit, so that nothing left by one test is read
// by the next.
void DrainQueue()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
}

// Removes what passes the filter and returns the message numbers in the order they came out.
std::vector<UINT> TakeAll(HWND filter = nullptr)
{
    std::vector<UINT> order;
    MSG msg;
    while (PeekMessageA(&msg, filter, 0, 0, PM_REMOVE)) order.push_back(msg.message);
    return order;
}

// Looks into the queue's own state, because no message function tells how many sends are waiting
// for another thread. The lock is held until the size has been read; a thread without a queue
// counts as 0.
size_t PendingSends(DWORD thread)
{
    std::lock_guard<std::mutex> lock(bx::win32::UserLock());
    auto queue = bx::win32::FindQueue(thread);
    return queue ? queue->sent.size() : 0;
}

// Polls until at least count sends are waiting. There is no time limit, so a send that never
// arrives hangs the test.
void WaitForPendingSends(DWORD thread, size_t count)
{
    while (PendingSends(thread) < count) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The quit is not queued among the posts: it comes out only when no posted message is left, even
// one posted after it.
TEST(Messages, PostedMessagesComeFirstInFirstOutAndQuitAfterThem)
{
    DrainQueue();
    ASSERT_TRUE(PostMessageA(nullptr, kTest + 1, 1, 0));
    ASSERT_TRUE(PostMessageA(nullptr, kTest + 2, 2, 0));
    PostQuitMessage(5);
    ASSERT_TRUE(PostMessageA(nullptr, kTest + 3, 3, 0));   // posted after the quit, still comes before it

    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, kTest + 1u);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));   // no-remove leaves it in place
    EXPECT_EQ(msg.message, kTest + 1u);

    std::vector<UINT> order;
    BOOL got;
    // GetMessageA returns 0 for WM_QUIT but still fills msg, which is why the quit and its exit
    // code can be checked after the loop.
    while ((got = GetMessageA(&msg, nullptr, 0, 0)) != 0) {
        ASSERT_EQ(got, 1);
        order.push_back(msg.message);
    }
    EXPECT_EQ(order, (std::vector<UINT>{kTest + 1, kTest + 2, kTest + 3}));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));   // the quit was taken once
}

// The five posts are numbered 1 to 5 in wParam, so each check can name the very message that a
// filter picked.
TEST(Messages, FiltersSelectByWindowAndRangeAndQuitPassesEveryFilter)
{
    DrainQueue();
    HWND a = MakeWindow();
    HWND b = MakeWindow();
    HWND child = MakeWindow(a);
    ASSERT_TRUE(a && b && child);
    PostMessageA(b, kTest, 1, 0);
    PostMessageA(nullptr, kTest, 2, 0);
    PostMessageA(child, kTest, 3, 0);
    PostMessageA(a, WM_USER + 50, 4, 0);
    PostMessageA(a, kTest, 5, 0);

    MSG msg;
    // A window filter takes that window's and its children's messages, oldest first.
    ASSERT_TRUE(PeekMessageA(&msg, a, 0, 0, PM_REMOVE));
    // Messages 1 and 2 are older but belong to b and to the thread; 3 is the child's, and a's own
    // 4 and 5 came later.
    EXPECT_EQ(msg.wParam, 3u);
    // A range filter skips what lies outside it.
    ASSERT_TRUE(PeekMessageA(&msg, a, WM_USER + 40, WM_USER + 60, PM_REMOVE));
    // Message 4 is the only one numbered WM_USER + 50; kTest is WM_USER + 1 and lies below the
    // range.
    EXPECT_EQ(msg.wParam, 4u);
    // (HWND)-1 takes only thread messages.
    ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    // Messages 1 and 5 are still queued, but both belong to windows.
    EXPECT_FALSE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    // A filter naming no window fails; GetMessageA says -1.
    EXPECT_FALSE(PeekMessageA(&msg, reinterpret_cast<HWND>(0x4), 0, 0, PM_REMOVE));
    // The value -1 is nonzero, so a loop that tests only for zero would take this failure for a
    // message.
    EXPECT_EQ(GetMessageA(&msg, reinterpret_cast<HWND>(0x4), 0, 0), -1);

    PostQuitMessage(0);
    ASSERT_TRUE(PeekMessageA(&msg, b, WM_USER + 40, WM_USER + 60, PM_REMOVE));   // quit passes the filters...
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    // These are messages 1 and 5, which the range kept out of the previous call.
    EXPECT_EQ(TakeAll(), (std::vector<UINT>{kTest, kTest}));                     // ...only after nothing matching is posted
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST(Messages, WindowProcedureReceivesCreationPostsSendsAndDispatches)
{
    DrainQueue();
    std::vector<Seen> seen;
    t_seen = &seen;
    RegisterOnce("BxTestWindow", 16);
    int createParam = 0;
    HWND window = CreateWindowExA(0, "bxtestwindow", "caption", WS_POPUP | WS_VISIBLE, 1, 2, 300, 200, nullptr, nullptr,
                                  nullptr, &createParam);   // class names match without regard to case
    ASSERT_NE(window, nullptr);
    // Both arrive before CreateWindowExA returns, and WS_VISIBLE adds no further message here.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(t_createParam, &createParam);

    // A send runs the procedure directly and hands back its result, here 21 * 2.
    EXPECT_EQ(SendMessageA(window, kTest, 21, 0), 42);
    ASSERT_TRUE(PostMessageA(window, kTest, 5, 77));
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.hwnd, window);
    // Dispatching passes on the procedure's result as well: 5 * 2.
    EXPECT_EQ(DispatchMessageA(&msg), 10);
    EXPECT_EQ(seen.back().lParam, 77);

    // Window data: user data, extra bytes, the procedure itself.
    EXPECT_EQ(SetWindowLongPtrA(window, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 1234);
    // Offset 8 is the last that fits: 8 bytes from there end exactly at 16.
    SetWindowLongPtrA(window, 8, static_cast<LONG_PTR>(-99));
    EXPECT_EQ(GetWindowLongPtrA(window, 8), -99);
    // Reading 8 bytes from offset 12 would end at 20, so the call gives 0 instead of part of a
    // value.
    EXPECT_EQ(GetWindowLongPtrA(window, 12), 0);   // past the 16 extra bytes
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&RecordingProc));
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    // A plain popup has no frame, so the client area is as large as the window asked for.
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);

    // Key-down becomes a character that is read next.
    PostMessageA(window, kTest, 0, 0);
    MSG key{window, WM_KEYDOWN, 'Q', 0, 0, {0, 0}};
    EXPECT_TRUE(TranslateMessage(&key));
    // The character overtakes the kTest message that was posted before the key was translated.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
    // The key code is the capital letter; without Shift it gives the small one.
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('q'));

    // Logging stops before the window is destroyed and before seen goes out of scope.
    t_seen = nullptr;
    DrainQueue();
    DestroyWindow(window);
}

// Posts to three windows, closes the parent, and checks that only the third window's message and
// the quit survive.
TEST(Messages, DestroyedWindowsLoseTheirMessagesAndHandles)
{
    DrainQueue();
    std::vector<Seen> seen;
    t_seen = &seen;
    HWND parent = MakeWindow();
    HWND child = MakeWindow(parent);
    HWND other = MakeWindow();
    PostMessageA(parent, kTest, 1, 0);
    PostMessageA(other, kTest, 2, 0);
    PostMessageA(child, kTest, 3, 0);
    // Forgets the creation messages, so the log starts with WM_CLOSE.
    seen.clear();
    SetWindowLongPtrA(parent, GWLP_USERDATA, 7);   // its WM_DESTROY posts the quit message

    // Closing through the default procedure destroys the window, then its child.
    EXPECT_EQ(SendMessageA(parent, WM_CLOSE, 0, 0), 0);
    std::vector<std::pair<HWND, UINT>> order;
    for (const auto& s : seen) order.push_back({s.window, s.message});
    // WM_DESTROY goes from parent to child, WM_NCDESTROY from child to parent, so the parent's
    // handle outlasts its child.
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{parent, WM_CLOSE}, {parent, WM_DESTROY}, {child, WM_DESTROY},
                                                          {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}}));
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_TRUE(IsWindow(other));

    // Only the other window's message is left, then the quit.
    MSG msg;
    // Messages 1 and 3 went with their windows, which leaves number 2.
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.hwnd, other);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);

    // Clears the error first, so that an older one cannot satisfy the check below.
    SetLastError(0);
    EXPECT_FALSE(PostMessageA(parent, kTest, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(SendMessageA(parent, kTest, 1, 0), 0);
    EXPECT_FALSE(DestroyWindow(parent));
    HWND next = MakeWindow();
    EXPECT_NE(next, parent);   // handles are not reused
    EXPECT_NE(next, child);
    t_seen = nullptr;
    DestroyWindow(next);
    DestroyWindow(other);
}

// Class names are compared without regard to case, and a class can be removed only once its last
// window is gone.
TEST(Messages, ClassesAreUniqueAndStayWhileTheyHaveWindows)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "BxClassRules";
    ATOM atom = RegisterClassA(&wc);
    ASSERT_NE(atom, 0);
    wc.lpszClassName = "BXCLASSRULES";
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    WNDCLASSEXA bad{};
    // A size that does not match the structure is refused even though the other fields are usable.
    bad.cbSize = sizeof(bad) - 1;
    bad.lpfnWndProc = RecordingProc;
    bad.lpszClassName = "BxBadSize";
    EXPECT_EQ(RegisterClassExA(&bad), 0);

    EXPECT_EQ(CreateWindowExA(0, "BxNoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    // The atom from registration stands in for the name when a window is created.
    HWND window = CreateWindowExA(0, MAKEINTATOM(atom), "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(UnregisterClassA("BxClassRules", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(window);
    // Succeeds now that the window is destroyed, and with another spelling of the name.
    EXPECT_TRUE(UnregisterClassA("bxclassrules", nullptr));
    DrainQueue();
}

// A thread that owns a window and pumps its queue until WM_QUIT.
struct PumpThread {
    // Other threads read the window and the thread id while the pump runs, so both are atomic.
    std::atomic<HWND> window{nullptr};
    std::atomic<DWORD> tid{0};
    std::vector<Seen> seen;   // read after join
    // Signalled once the window exists, and with it the queue that posts need.
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = CreateEventA(nullptr, TRUE, TRUE, nullptr);   // reset it to hold the pump before its loop
    std::thread thread;

    // Returns only when window and tid are set, so a caller can post at once.
    void Start()
    {
        thread = std::thread([this] {
            t_seen = &seen;
            tid = GetCurrentThreadId();
            window = MakeWindow();
            SetEvent(ready);
            WaitForSingleObject(go, INFINITE);
            MSG msg;
            while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
            // Runs on the owning thread while logging is still on, so the log also ends with the
            // destruction messages.
            DestroyWindow(window);
            t_seen = nullptr;
        });
        WaitForSingleObject(ready, INFINITE);
    }
    // The quit is posted behind the messages already waiting, so the pump handles those first.
    // After the join, seen can be read without a lock. Call it once for each Start.
    void Stop()
    {
        PostThreadMessageA(tid, WM_QUIT, 0, 0);
        thread.join();
        CloseHandle(ready);
        CloseHandle(go);
    }
};

// Messages of different senders may mix, but those of one sender must stay in order. wParam
// carries the sender and lParam its running number.
TEST(MessagesThreads, PostsFromManyThreadsKeepEachSendersOrderInTheOwnersQueue)
{
    DrainQueue();
    PumpThread pump;
    pump.Start();
    // The total of 2000 stays below the queue's limit of 10000, so no post fails even if the pump
    // falls behind.
    constexpr int kSenders = 4, kEach = 500;
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([&, s] {
            for (int i = 0; i < kEach; ++i) ASSERT_TRUE(PostMessageA(pump.window, kTest, static_cast<WPARAM>(s), i));
        });
    }
    for (auto& t : senders) t.join();
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));   // nothing landed in this thread's queue
    pump.Stop();

    // Holds the number expected next from each sender; a lost, doubled or swapped message breaks
    // the sequence.
    std::vector<LPARAM> next(kSenders, 0);
    int count = 0;
    for (const auto& s : pump.seen) {
        if (s.message != kTest) continue;
        ++count;
        EXPECT_EQ(s.thread, pump.tid.load());
        EXPECT_EQ(s.lParam, next[s.wParam]++);
    }
    EXPECT_EQ(count, kSenders * kEach);
}

TEST(MessagesThreads, SendWaitsForTheOwnerAndComesBeforeItsPostedMessages)
{
    PumpThread pump;
    // Must come before Start, or the pump could already be taking messages when they are posted.
    ResetEvent(pump.go);
    pump.Start();
    PostMessageA(pump.window, kTest + 10, 0, 0);
    PostMessageA(pump.window, kTest + 11, 0, 0);
    LRESULT result = 0;
    std::thread sender([&] { result = SendMessageA(pump.window, kTest, 50, 0); });
    // Holds the pump until the send is waiting too; otherwise the posted messages could be handled
    // before it arrives.
    WaitForPendingSends(pump.tid, 1);
    SetEvent(pump.go);
    sender.join();
    EXPECT_EQ(result, 100);
    pump.Stop();
    std::vector<UINT> order;
    for (const auto& s : pump.seen) {
        // Drops the creation and destruction messages, whose numbers lie below WM_USER.
        if (s.message >= kTest) order.push_back(s.message);
        if (s.message == kTest) {
            EXPECT_EQ(s.thread, pump.tid.load());
        }
    }
    EXPECT_EQ(order, (std::vector<UINT>{kTest, kTest + 10, kTest + 11}));
}

// Set before the pump thread starts and not changed while it runs, so it needs no lock.
HWND g_peerWindow = nullptr;
// Given 4, it sends 5 to the peer, gets 10 back and returns 11, so the result proves that both
// procedures ran.
LRESULT CALLBACK ForwardingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kTest) return SendMessageA(g_peerWindow, kTest, wParam + 1, 0) + 1;   // sends back into the waiting thread
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(MessagesThreads, TwoThreadsSendingToEachOtherDoNotDeadlock)
{
    DrainQueue();
    g_peerWindow = MakeWindow();   // this thread's window: doubles wParam
    PumpThread pump;
    pump.Start();
    // Swapped in after creation, so the recording procedure sees the window's creation and this
    // one what follows.
    SetWindowLongPtrA(pump.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ForwardingProc));
    // Ours sends to the pump's window, whose procedure sends back to ours while we wait.
    EXPECT_EQ(SendMessageA(pump.window, kTest, 4, 0), (4 + 1) * 2 + 1);
    pump.Stop();
    DestroyWindow(g_peerWindow);
}

TEST(MessagesThreads, ThreadQueuesAndTheirEnd)
{
    DrainQueue();
    // A thread that never used messages has no queue.
    std::atomic<DWORD> quietTid{0};
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread quiet([&] {
        // Asking for the thread id does not create a queue.
        quietTid = GetCurrentThreadId();
        WaitForSingleObject(release, INFINITE);
    });
    while (!quietTid) std::this_thread::yield();
    EXPECT_FALSE(PostThreadMessageA(quietTid, kTest, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
    SetEvent(release);
    quiet.join();

    // GetMessageA waits for a post from another thread.
    PumpThread pump;
    pump.Start();
    ASSERT_TRUE(PostThreadMessageA(pump.tid, kTest + 20, 9, 0));
    pump.Stop();

    // A send to a thread that ends without handling it returns 0.
    std::atomic<HWND> window{nullptr};
    std::atomic<DWORD> ownerTid{0};
    // The event stays signalled from its first use; without the reset the owner would end before
    // the send arrives.
    ResetEvent(release);
    // Owns a window but never reads messages, so a send to it can only wait.
    std::thread owner([&] {
        ownerTid = GetCurrentThreadId();
        window = MakeWindow();
        WaitForSingleObject(release, INFINITE);
    });
    while (!window) std::this_thread::yield();
    // Starts at -1, so the 0 checked below must come from SendMessageA.
    LRESULT result = -1;
    std::thread sender([&] { result = SendMessageA(window, kTest, 3, 0); });
    // Makes sure the send is waiting before the owner may end; otherwise it could fail simply
    // because the window is already gone.
    WaitForPendingSends(ownerTid, 1);
    SetEvent(release);
    owner.join();
    sender.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(IsWindow(window));   // the thread's windows ended with it
    CloseHandle(release);
}

TEST(Messages, PostedQueueHasWindowsQuota)
{
    DrainQueue();
    // Counts the successful posts: number 10000 is still taken and the next one is refused.
    int posted = 0;
    while (PostMessageA(nullptr, kTest, 0, 0)) ++posted;
    EXPECT_EQ(posted, 10000);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
    // A queue left full would make the posts of later tests on this thread fail.
    DrainQueue();
}

} // namespace
