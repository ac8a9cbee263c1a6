// Per-thread message queues: posting, sending across threads, retrieval in Windows' order
// (sent, posted first in first out, then WM_QUIT), translation and dispatch.
#include <chrono>
#include <unordered_map>

#include "platform/win32/Errors.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Time.h"
#include "platform/win32/UserState.h"

namespace bx::win32 {

namespace {

constexpr size_t kPostedLimit = 10000;   // Windows' default per-queue quota
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

// Lives as long as the process: thread-exit hooks may still run while statics are destroyed.
std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>& Queues()
{
    static auto* queues = new std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>();
    return *queues;
}

void EndQueue(DWORD thread)
{
    std::lock_guard<std::mutex> lock(UserLock());
    auto found = Queues().find(thread);
    if (found == Queues().end()) return;
    auto queue = found->second;
    Queues().erase(found);
    queue->ended = true;
    // Senders waiting on this thread get 0, as Windows gives when the receiver ends.
    for (auto& sent : queue->sent) {
        sent->done = true;
        if (auto sender = FindQueue(sent->senderThread)) sender->changed.notify_all();
    }
    queue->sent.clear();
    queue->changed.notify_all();
}

// Ends the thread's queue and windows when the thread ends.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder()
    {
        if (!queue) return;
        ForgetThreadWindows(queue->thread);
        EndQueue(queue->thread);
    }
};

thread_local QueueHolder t_queue;

bool FilterMatches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (msg.message == WM_QUIT) return true;
    if (window == kThreadMessagesOnly) {
        if (msg.hwnd != nullptr) return false;
    } else if (window != nullptr && msg.hwnd != window && !IsDescendant(window, msg.hwnd)) {
        return false;
    }
    if (filterMin == 0 && filterMax == 0) return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

// Looks for a message for the caller (UserLock held; it is given up while sent messages run).
// Returns false when there is none; *invalidFilter when the window filter names no window.
bool Retrieve(std::unique_lock<std::mutex>& lock, const std::shared_ptr<ThreadQueue>& queue, MSG* out,
              HWND window, UINT filterMin, UINT filterMax, bool remove)
{
    DeliverSentMessages(lock, queue);
    for (auto it = queue->posted.begin(); it != queue->posted.end(); ++it) {
        if (!FilterMatches(*it, window, filterMin, filterMax)) continue;
        *out = *it;
        if (remove) queue->posted.erase(it);
        return true;
    }
    if (queue->quitPosted) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(static_cast<intptr_t>(queue->quitCode)), 0, GetTickCount(), {0, 0}};
        if (remove) queue->quitPosted = false;
        return true;
    }
    return false;
}

bool FilterWindowValid(HWND window)
{
    if (window == nullptr || window == kThreadMessagesOnly) return true;
    return FindWindowObject(window) != nullptr;
}

BOOL PostTo(const std::shared_ptr<ThreadQueue>& queue, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (queue->posted.size() >= kPostedLimit) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    queue->posted.push_back(MSG{window, message, wParam, lParam, GetTickCount(), {0, 0}});
    queue->changed.notify_all();
    return TRUE;
}

// Waits until the queue changes; a thread with display windows also wakes every few
// milliseconds to turn new SDL events into messages.
void WaitForChange(std::unique_lock<std::mutex>& lock, const std::shared_ptr<ThreadQueue>& queue)
{
    if (!DisplayActiveOnThisThread()) {
        queue->changed.wait(lock);
        return;
    }
    queue->changed.wait_for(lock, std::chrono::milliseconds(5));
    lock.unlock();
    PumpDisplayEvents();
    lock.lock();
}

} // namespace

std::mutex& UserLock()
{
    static auto* lock = new std::mutex();
    return *lock;
}

std::shared_ptr<ThreadQueue> FindQueue(DWORD thread)
{
    auto found = Queues().find(thread);
    return found == Queues().end() ? nullptr : found->second;
}

std::shared_ptr<ThreadQueue> CurrentQueue()
{
    if (!t_queue.queue) {
        auto queue = std::make_shared<ThreadQueue>();
        queue->thread = GetCurrentThreadId();
        Queues()[queue->thread] = queue;
        t_queue.queue = queue;
    }
    return t_queue.queue;
}

void DeliverSentMessages(std::unique_lock<std::mutex>& lock, const std::shared_ptr<ThreadQueue>& queue)
{
    while (!queue->sent.empty()) {
        auto sent = queue->sent.front();
        queue->sent.pop_front();
        auto window = FindWindowObject(sent->window);
        WNDPROC procedure = window ? window->procedure : nullptr;
        LRESULT result = 0;
        if (procedure) {
            lock.unlock();
            result = procedure(sent->window, sent->message, sent->wParam, sent->lParam);
            lock.lock();
        }
        sent->result = result;
        sent->done = true;
        if (auto sender = FindQueue(sent->senderThread)) sender->changed.notify_all();
    }
}

} // namespace bx::win32

using namespace bx::win32;

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(UserLock());
    if (window == nullptr) return PostTo(CurrentQueue(), nullptr, message, wParam, lParam);
    auto object = FindWindowObject(window);
    if (!object) return FALSE;
    auto queue = FindQueue(object->ownerThread);
    if (!queue) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return PostTo(queue, window, message, wParam, lParam);
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(UserLock());
    auto queue = FindQueue(threadId);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return PostTo(queue, nullptr, message, wParam, lParam);
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::unique_lock<std::mutex> lock(UserLock());
    auto object = FindWindowObject(window);
    if (!object) return 0;
    auto self = CurrentQueue();
    if (object->ownerThread == self->thread) {
        WNDPROC procedure = object->procedure;
        lock.unlock();
        return procedure ? procedure(window, message, wParam, lParam) : 0;
    }
    auto owner = FindQueue(object->ownerThread);
    if (!owner || owner->ended) return 0;
    auto sent = std::make_shared<SentMessage>(SentMessage{window, message, wParam, lParam});
    sent->senderThread = self->thread;
    owner->sent.push_back(sent);
    owner->changed.notify_all();
    // While waiting, handle what others send to us, so two threads sending to each other
    // never wait on each other.
    while (!sent->done) {
        DeliverSentMessages(lock, self);
        if (sent->done) break;
        self->changed.wait(lock);
    }
    return sent->result;
}

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PumpDisplayEvents();
    std::unique_lock<std::mutex> lock(UserLock());
    auto queue = CurrentQueue();
    if (!FilterWindowValid(window)) return FALSE;
    return Retrieve(lock, queue, msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    PumpDisplayEvents();
    std::unique_lock<std::mutex> lock(UserLock());
    auto queue = CurrentQueue();
    for (;;) {
        if (!FilterWindowValid(window)) return -1;
        if (Retrieve(lock, queue, msg, window, filterMin, filterMax, true)) return msg->message == WM_QUIT ? 0 : 1;
        WaitForChange(lock, queue);
    }
}

BOOL WaitMessage()
{
    std::unique_lock<std::mutex> lock(UserLock());
    auto queue = CurrentQueue();
    for (;;) {
        DeliverSentMessages(lock, queue);
        if (!queue->posted.empty() || queue->quitPosted) return TRUE;
        WaitForChange(lock, queue);
    }
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg) return FALSE;
    const UINT message = msg->message;
    if (message != WM_KEYDOWN && message != WM_KEYUP && message != WM_SYSKEYDOWN && message != WM_SYSKEYUP) return FALSE;
    if (message == WM_KEYUP || message == WM_SYSKEYUP) return TRUE;
    // Without a keyboard layout, keys give their unshifted US characters; the display layer
    // delivers typed text as WM_CHAR itself.
    // Key messages from the display carry bit 25 of lParam: their text comes as WM_CHAR from
    // the display's text input, so only the control keys give characters here.
    const WPARAM key = msg->wParam;
    const bool fromDisplay = (msg->lParam & (LPARAM{1} << 25)) != 0;
    int character = -1;
    if (fromDisplay) {
        if (message == WM_KEYDOWN && (key == VK_RETURN || key == VK_BACK || key == VK_TAB || key == VK_ESCAPE)) character = static_cast<int>(key);
    } else if (key >= 'A' && key <= 'Z') character = static_cast<int>(key - 'A' + 'a');
    else if (key >= '0' && key <= '9') character = static_cast<int>(key);
    else if (key == VK_SPACE || key == VK_RETURN || key == VK_BACK || key == VK_TAB || key == VK_ESCAPE) character = static_cast<int>(key);
    if (character < 0) return TRUE;
    std::lock_guard<std::mutex> lock(UserLock());
    auto queue = CurrentQueue();
    // The character is the next message the thread reads.
    queue->posted.push_front(MSG{msg->hwnd, message == WM_KEYDOWN ? static_cast<UINT>(WM_CHAR) : static_cast<UINT>(WM_SYSCHAR),
                                 static_cast<WPARAM>(character), msg->lParam, GetTickCount(), msg->pt});
    queue->changed.notify_all();
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg || !msg->hwnd) return 0;
    std::unique_lock<std::mutex> lock(UserLock());
    auto object = FindWindowObject(msg->hwnd);
    if (!object) return 0;
    if (object->ownerThread != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    WNDPROC procedure = object->procedure;
    lock.unlock();
    return procedure ? procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

void PostQuitMessage(int exitCode)
{
    std::lock_guard<std::mutex> lock(UserLock());
    auto queue = CurrentQueue();
    queue->quitPosted = true;
    queue->quitCode = exitCode;
    queue->changed.notify_all();
}
