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

struct SDL_Window;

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
    SDL_Window* display = nullptr;      // the main thread's top-level windows once shown (Display.cpp)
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

// The display side of a window (Display.cpp); called without UserLock.
// Gives a shown top-level window of the main thread its SDL window (no effect otherwise).
void AttachDisplay(const std::shared_ptr<Window>& window);
// Copies the window's rectangle, style, caption and visibility to its SDL window, if any.
void SyncDisplay(const std::shared_ptr<Window>& window);
// Destroys the SDL window of a window that goes.
void DetachDisplay(const std::shared_ptr<Window>& window);
// Starts SDL's video (main thread only, once); whether it is up.
bool EnsureDisplayVideo();
// Whether the calling thread is the one that may own SDL windows (the process's main thread).
bool IsDisplayThread();
// Whether the calling thread has display windows whose events must be pumped while it waits.
bool DisplayActiveOnThisThread();
// Shows a box through SDL when there is a screen and BX_MESSAGEBOX is not "stderr"; false
// when it did not (the caller writes to standard error instead).
bool ShowDisplayMessageBox(HWND owner, const char* text, const char* caption, UINT type, int* answer);

} // namespace bx::win32
