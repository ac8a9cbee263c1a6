// Internal to this layer: the window table, the class table and the per-thread message
// queues, all changed only under UserLock(). Window procedures are never called with it held.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/WinUser.h"

namespace bx::win32 {

struct WindowClass {
    std::string name;           // as registered
    ATOM atom = 0;
    WNDCLASSEXA info{};         // name pointers are replaced by those of this object
    std::string menuName;
    int windows = 0;            // live windows of the class
};

struct Window {
    HWND handle = nullptr;
    DWORD ownerThread = 0;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;
    LONG_PTR id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR userData = 0;
    std::vector<unsigned char> extra;   // cbWndExtra bytes
    std::string text;
    RECT rect{};
    bool destroying = false;            // WM_DESTROY sent; the handle still answers until removed
};

// A message sent from one thread to a window of another, waiting to be handled.
struct SentMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
    DWORD senderThread = 0;
};

struct ThreadQueue {
    DWORD thread = 0;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;   // to this thread's windows, oldest first
    bool quitPosted = false;
    int quitCode = 0;
    bool ended = false;                              // the thread has ended
    std::condition_variable changed;                 // anything above changed
};

std::mutex& UserLock();

// UserLock held for all of these.
std::shared_ptr<Window> FindWindowObject(HWND window);    // null (ERROR_INVALID_WINDOW_HANDLE) if gone
std::shared_ptr<ThreadQueue> FindQueue(DWORD thread);
// Whether window is a child (at any depth) of parent.
bool IsDescendant(HWND parent, HWND window);     // null when the thread has no queue
// The calling thread's queue, created at the first call; the queue ends with the thread.
std::shared_ptr<ThreadQueue> CurrentQueue();

// Hands every message sent to the calling thread to its window procedure (takes and gives
// back the lock around each call).
void DeliverSentMessages(std::unique_lock<std::mutex>& lock, const std::shared_ptr<ThreadQueue>& queue);

// Called when a thread with a queue ends: its windows go (without messages: the thread that
// would handle them is gone) and the senders waiting on it are released with result 0.
void ForgetThreadWindows(DWORD thread);

} // namespace bx::win32
