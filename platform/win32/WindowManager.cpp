// Window classes and window objects: registration, creation and destruction with their
// messages, window data (GetWindowLongPtrA and friends) and the default window procedure.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>

#include "platform/win32/Errors.h"
#include "platform/win32/Threads.h"
#include "platform/win32/UserState.h"

namespace bx::win32 {

namespace {

#ifndef ERROR_INVALID_INDEX
// Reported by the window-long functions for an index that is neither one of the handled negative
// values nor inside the window's extra bytes.
constexpr DWORD kErrorInvalidIndex = 1413;
#else
constexpr DWORD kErrorInvalidIndex = ERROR_INVALID_INDEX;
#endif

constexpr int kDefaultWidth = 640;    // CW_USEDEFAULT sizes
constexpr int kDefaultHeight = 480;

// The state shared by all threads; hold UserLock() for each access. A class sits in both class
// maps, which must change together. Objects are held by shared_ptr, so code that found a window or
// class can go on using it after the lock is released, even if another thread removes it from the
// tables meanwhile.
struct Tables {
    std::unordered_map<std::string, std::shared_ptr<WindowClass>> classes;   // by lower-case name
    std::unordered_map<ATOM, std::shared_ptr<WindowClass>> classesByAtom;
    std::unordered_map<HWND, std::shared_ptr<Window>> windows;
    // Numbers from here up still fit in 16 bits, which is how IsAtom tells an atom from a name
    // pointer. Unregistering a class does not give its number back.
    ATOM nextAtom = 0xC000;
    // A handle is a plain number and is not an address: a stale one fails the lookup in windows
    // and is never dereferenced.
    uintptr_t nextHandle = 0x100010;   // far from the device layer's own window handles
};

// The tables are created at the first call, which C++ makes thread-safe, and are never deleted, so
// code that runs during process exit can still reach them. The content has no protection of its
// own: callers hold UserLock().
Tables& State()
{
    static auto* tables = new Tables();
    return *tables;
}

// The text must not be null. The lambda takes unsigned char because tolower is undefined for
// negative values, which a plain char above 0x7F would give.
std::string Lower(const char* text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Null also answers true, so a caller that must tell "no name" from an atom tests for null first.
bool IsAtom(LPCSTR name) { return reinterpret_cast<uintptr_t>(name) <= 0xFFFF; }

// Needs UserLock() held. It sets no error, because the callers report a missing class with
// different codes: CreateWindowExA as ERROR_CANNOT_FIND_WND_CLASS, UnregisterClassA as
// ERROR_CLASS_DOES_NOT_EXIST.
std::shared_ptr<WindowClass> FindClass(LPCSTR name)
{
    if (!name) return nullptr;
    if (IsAtom(name)) {
        auto found = State().classesByAtom.find(static_cast<ATOM>(reinterpret_cast<uintptr_t>(name)));
        return found == State().classesByAtom.end() ? nullptr : found->second;
    }
    auto found = State().classes.find(Lower(name));
    return found == State().classes.end() ? nullptr : found->second;
}

// Needs UserLock() held and must run once per window: the class's window count drops
// unconditionally, and UnregisterClassA relies on that count. It sends no messages; Destroy does
// that before it comes here.
void RemoveWindow(const std::shared_ptr<Window>& window)
{
    State().windows.erase(window->handle);
    --window->windowClass->windows;
    // Messages still posted to it go with it.
    if (auto queue = FindQueue(window->ownerThread)) {
        auto& posted = queue->posted;
        // remove_if keeps the order of the remaining messages, so the queue stays first in, first
        // out.
        posted.erase(std::remove_if(posted.begin(), posted.end(), [&](const MSG& m) { return m.hwnd == window->handle; }),
                     posted.end());
    }
}

// Direct children only, in no particular order, with UserLock() held. The result is a copy of the
// handles, so the caller may remove windows from the table while it walks the list.
std::vector<HWND> ChildrenOf(HWND parent)
{
    std::vector<HWND> children;
    for (const auto& [handle, window] : State().windows) {
        if (window->parent == parent) children.push_back(handle);
    }
    return children;
}

// Call it without UserLock(): the procedure may call back into functions here that take the lock,
// and a std::mutex cannot be locked twice by one thread. The procedure is read at each call, so
// one replaced during WM_DESTROY receives WM_NCDESTROY through its replacement.
LRESULT CallProcedure(const std::shared_ptr<Window>& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return window->procedure ? window->procedure(window->handle, message, wParam, lParam) : 0;
}

// Sends WM_DESTROY, destroys the children, sends WM_NCDESTROY and removes the window.
void Destroy(const std::shared_ptr<Window>& window)
{
    // The window and its children are still in the table here, so the handler can use their
    // handles.
    CallProcedure(window, WM_DESTROY, 0, 0);
    std::vector<std::shared_ptr<Window>> children;
    {
        std::lock_guard<std::mutex> lock(UserLock());
        for (HWND child : ChildrenOf(window->handle)) {
            auto object = State().windows[child];
            if (object->destroying) continue;
            // Marked under the lock, so a DestroyWindow call on this child from some handler
            // returns at once instead of destroying it a second time.
            object->destroying = true;
            if (object->ownerThread == window->ownerThread) children.push_back(object);
            else RemoveWindow(object);   // another thread's child cannot run its messages here
        }
    }
    // The lock is released before the recursion, since each child runs its own procedure. For A
    // with child B and grandchild C the order is WM_DESTROY to A, B, C, then WM_NCDESTROY to C, B,
    // A.
    for (const auto& child : children) Destroy(child);
    CallProcedure(window, WM_NCDESTROY, 0, 0);
    DetachDisplay(window);
    std::lock_guard<std::mutex> lock(UserLock());
    // Comes last, so the handle stays valid throughout WM_NCDESTROY, and messages that the
    // handlers posted to the dying window are dropped with it.
    RemoveWindow(window);
}

// Both public registration calls end here. The class keeps its own copies of the strings, so the
// caller's buffers need not outlive the call.
ATOM Register(const WNDCLASSEXA& info)
{
    // IsAtom is tested before the first character is read, so a small number passed as a name is
    // refused without being dereferenced.
    if (!info.lpszClassName || !info.lpfnWndProc || info.cbWndExtra < 0 || info.cbClsExtra < 0 ||
        IsAtom(info.lpszClassName) || info.lpszClassName[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(UserLock());
    const std::string key = Lower(info.lpszClassName);
    if (State().classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto windowClass = std::make_shared<WindowClass>();
    windowClass->name = info.lpszClassName;
    windowClass->info = info;
    if (info.lpszMenuName && !IsAtom(info.lpszMenuName)) windowClass->menuName = info.lpszMenuName;
    // The copied structure still holds the caller's pointers; here they are turned to the class's
    // own strings. name and menuName must not change afterwards, or these pointers and the copies
    // given out by GetClassInfoExA would dangle.
    windowClass->info.lpszClassName = windowClass->name.c_str();
    // A null or numeric menu name is kept as it is, since IsAtom is true for both; a text name
    // points to the stored copy.
    windowClass->info.lpszMenuName = IsAtom(info.lpszMenuName) ? info.lpszMenuName : windowClass->menuName.c_str();
    windowClass->atom = State().nextAtom++;
    State().classes[key] = windowClass;
    State().classesByAtom[windowClass->atom] = windowClass;
    return windowClass->atom;
}

} // namespace

// Needs UserLock() held. The returned pointer keeps the object alive after the lock is released,
// but does not promise that the window is still in the table by then.
std::shared_ptr<Window> FindWindowObject(HWND window)
{
    auto found = State().windows.find(window);
    if (found == State().windows.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return found->second;
}

// Needs UserLock() held. The walk starts at the window's parent, so a window is not its own
// descendant: with C inside B inside A, (A, C) is true after two steps and (A, A) is false. The
// depth limit ends the walk should the parent links ever form a loop.
bool IsDescendant(HWND parent, HWND window)
{
    for (int depth = 0; window && depth < 1000; ++depth) {
        auto found = State().windows.find(window);
        if (found == State().windows.end()) return false;
        window = found->second->parent;
        if (window == parent) return true;
    }
    return false;
}

// Drops the windows of a thread without sending them any message. They are collected first because
// RemoveWindow erases from the map being walked, which would invalidate the loop's iterator.
void ForgetThreadWindows(DWORD thread)
{
    std::lock_guard<std::mutex> lock(UserLock());
    std::vector<std::shared_ptr<Window>> owned;
    for (const auto& [handle, window] : State().windows) {
        if (window->ownerThread == thread) owned.push_back(window);
    }
    for (const auto& window : owned) RemoveWindow(window);
}

} // namespace bx::win32

using namespace bx::win32;

// Widens the older structure to WNDCLASSEXA so that Register handles one form; hIconSm, which the
// older one lacks, stays null.
ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    if (!windowClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXA info{};
    info.cbSize = sizeof(info);
    info.style = windowClass->style;
    info.lpfnWndProc = windowClass->lpfnWndProc;
    info.cbClsExtra = windowClass->cbClsExtra;
    info.cbWndExtra = windowClass->cbWndExtra;
    info.hInstance = windowClass->hInstance;
    info.hIcon = windowClass->hIcon;
    info.hCursor = windowClass->hCursor;
    info.hbrBackground = windowClass->hbrBackground;
    info.lpszMenuName = windowClass->lpszMenuName;
    info.lpszClassName = windowClass->lpszClassName;
    return Register(info);
}

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass)
{
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Register(*windowClass);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    std::lock_guard<std::mutex> lock(UserLock());
    // The instance is not compared: classes are found by name or atom alone. This local pointer
    // keeps the class alive while it is erased from both maps.
    auto windowClass = FindClass(className);
    if (!windowClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (windowClass->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    State().classes.erase(Lower(windowClass->name.c_str()));
    State().classesByAtom.erase(windowClass->atom);
    return TRUE;
}

BOOL GetClassInfoExA(HINSTANCE, LPCSTR className, WNDCLASSEXA* windowClass)
{
    std::lock_guard<std::mutex> lock(UserLock());
    auto found = FindClass(className);
    if (!found || !windowClass) {
        // A missing class is reported ahead of a null output pointer.
        SetLastError(found ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *windowClass = found->info;
    return TRUE;
}

// Builds the window and enters it in the table under the lock, then releases the lock before
// sending the creation messages, because the window procedure may call any function here.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    auto window = std::make_shared<Window>();
    {
        std::lock_guard<std::mutex> lock(UserLock());
        auto windowClass = FindClass(className);
        if (!windowClass) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (parent && !FindWindowObject(parent)) return nullptr;
        window->ownerThread = CurrentQueue()->thread;
        window->windowClass = windowClass;
        // Each window has its own copy of the procedure, so replacing it through GWLP_WNDPROC
        // changes this window and not the others of its class.
        window->procedure = windowClass->info.lpfnWndProc;
        window->instance = instance;
        window->parent = parent;
        window->id = reinterpret_cast<LONG_PTR>(menu);
        window->style = style;
        window->exStyle = exStyle;
        window->extra.assign(static_cast<size_t>(windowClass->info.cbWndExtra), 0);
        window->text = windowName ? windowName : "";
        // The default is looked for in x and in width only, and then y or height is replaced as
        // well, whatever the caller gave.
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) {
            width = kDefaultWidth;
            height = kDefaultHeight;
        }
        // A negative size becomes 0, so right is not less than left through it: x 10, y 20, width
        // 300, height -5 gives {10, 20, 310, 20}.
        window->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
        window->handle = reinterpret_cast<HWND>(State().nextHandle);
        State().nextHandle += 4;
        // Entered before the first message, so that the handler of WM_NCCREATE can already use the
        // handle, for example to store its object with GWLP_USERDATA.
        State().windows[window->handle] = window;
        ++windowClass->windows;
    }
    // Filled in member order, which puts height before width and y before x. It lives on this
    // stack frame, so a procedure must not keep the pointer after the message; lpCreateParams
    // carries the caller's param.
    CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                         className, exStyle};
    const LPARAM createParam = reinterpret_cast<LPARAM>(&create);
    HWND handle = window->handle;
    if (!SendMessageA(handle, WM_NCCREATE, 0, createParam)) {
        // Refused before it existed: only WM_NCDESTROY follows.
        if (IsWindow(handle)) {
            CallWindowProcA(window->procedure, handle, WM_NCDESTROY, 0, 0);
            std::lock_guard<std::mutex> lock(UserLock());
            // Looked up again because the WM_NCDESTROY handler ran without the lock and may have
            // removed the window; a second removal would lower the class's window count twice.
            if (FindWindowObject(handle)) RemoveWindow(window);
        }
        return nullptr;
    }
    if (SendMessageA(handle, WM_CREATE, 0, createParam) == -1) {
        // Unlike a refusal of WM_NCCREATE, this takes the full path, with WM_DESTROY before
        // WM_NCDESTROY.
        DestroyWindow(handle);
        return nullptr;
    }
    // The handler of WM_CREATE may have destroyed its own window and still returned something
    // other than -1.
    if (!IsWindow(handle)) return nullptr;
    if (style & WS_VISIBLE) AttachDisplay(window);
    return handle;
}

HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                   HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

// Checks the owner and sets the destroying mark in one locked step, then runs Destroy without the
// lock because that calls window procedures.
BOOL DestroyWindow(HWND handle)
{
    std::shared_ptr<Window> window;
    {
        std::lock_guard<std::mutex> lock(UserLock());
        window = FindWindowObject(handle);
        if (!window) return FALSE;
        if (window->ownerThread != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (window->destroying) return TRUE;   // already on its way (destroyed from its own WM_DESTROY)
        window->destroying = true;
    }
    Destroy(window);
    return TRUE;
}

// Takes the lock itself, so it must not be called with UserLock() held. Unlike FindWindowObject it
// leaves the last error alone.
BOOL IsWindow(HWND handle)
{
    if (!handle) return FALSE;
    std::lock_guard<std::mutex> lock(UserLock());
    return State().windows.count(handle) ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND window)
{
    std::lock_guard<std::mutex> lock(UserLock());
    return IsDescendant(parent, window) ? TRUE : FALSE;
}

// Null means either a window without a parent or an unknown handle; the second also sets
// ERROR_INVALID_WINDOW_HANDLE.
HWND GetParent(HWND handle)
{
    std::lock_guard<std::mutex> lock(UserLock());
    auto window = FindWindowObject(handle);
    return window ? window->parent : nullptr;
}

DWORD GetWindowThreadProcessId(HWND handle, LPDWORD processId)
{
    std::lock_guard<std::mutex> lock(UserLock());
    auto window = FindWindowObject(handle);
    if (!window) return 0;
    if (processId) *processId = GetCurrentProcessId();
    return window->ownerThread;
}

// Apart from SW_HIDE the commands are treated alike: they set WS_VISIBLE. FALSE is the normal
// answer when a hidden window is shown, not a sign of failure. The display calls follow after the
// lock is released.
BOOL ShowWindow(HWND handle, int command)
{
    std::shared_ptr<Window> window;
    BOOL wasVisible;
    {
        std::lock_guard<std::mutex> lock(UserLock());
        window = FindWindowObject(handle);
        if (!window) return FALSE;
        wasVisible = (window->style & WS_VISIBLE) ? TRUE : FALSE;
        if (command == SW_HIDE) window->style &= ~static_cast<DWORD>(WS_VISIBLE);
        else window->style |= WS_VISIBLE;
    }
    if (command != SW_HIDE) AttachDisplay(window);
    SyncDisplay(window);
    return wasVisible;
}

BOOL IsWindowVisible(HWND handle)
{
    std::lock_guard<std::mutex> lock(UserLock());
    auto window = FindWindowObject(handle);
    // Looks at the window's own style bit; a hidden parent makes no difference.
    return window && (window->style & WS_VISIBLE) ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND handle)
{
    return IsWindow(handle);
}

BOOL SetWindowTextA(HWND handle, LPCSTR text)
{
    std::shared_ptr<Window> window;
    {
        std::lock_guard<std::mutex> lock(UserLock());
        window = FindWindowObject(handle);
        if (!window) return FALSE;
        window->text = text ? text : "";
    }
    SyncDisplay(window);
    return TRUE;
}

// size includes the terminator: "Hello" with size 4 stores "Hel" and returns 3. A result of 0 can
// mean an empty title as well as a failure.
int GetWindowTextA(HWND handle, LPSTR buffer, int size)
{
    std::lock_guard<std::mutex> lock(UserLock());
    auto window = FindWindowObject(handle);
    if (!window || !buffer || size <= 0) return 0;
    const size_t count = std::min(window->text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, window->text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

BOOL GetWindowRect(HWND handle, LPRECT rect)
{
    // The desktop is answered from the screen metrics, before the lock is taken, so neither
    // GetDesktopWindow nor GetSystemMetrics runs under it.
    if (handle == GetDesktopWindow() && rect) {
        *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return TRUE;
    }
    std::lock_guard<std::mutex> lock(UserLock());
    auto window = FindWindowObject(handle);
    if (!window || !rect) return FALSE;
    *rect = window->rect;
    return TRUE;
}

BOOL GetClientRect(HWND handle, LPRECT rect)
{
    if (handle == GetDesktopWindow() && rect) {
        *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return TRUE;
    }
    std::lock_guard<std::mutex> lock(UserLock());
    auto window = FindWindowObject(handle);
    if (!window || !rect) return FALSE;
    *rect = RECT{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
    return TRUE;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL)
{
    std::shared_ptr<Window> window;
    {
        std::lock_guard<std::mutex> lock(UserLock());
        window = FindWindowObject(handle);
        if (!window) return FALSE;
        window->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    }
    SyncDisplay(window);
    return TRUE;
}

LONG_PTR GetWindowLongPtrA(HWND handle, int index)
{
    std::lock_guard<std::mutex> lock(UserLock());
    auto window = FindWindowObject(handle);
    if (!window) return 0;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(window->parent);
    case GWLP_ID: return window->id;
    // The cast through LONG extends the sign: a style with WS_POPUP (0x80000000) comes back as a
    // negative number, so mask it before comparing it as 64 bits.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(window->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(window->exStyle));
    case GWLP_USERDATA: return window->userData;
    default: break;
    }
    // All 8 bytes must lie inside the extra bytes: with 16 of them, index 8 is the last that fits.
    // The negative test is needed because the unsigned sum wraps: -4 + 8 would give 4 and pass.
    // Since 0 can also be a stored value, the last error tells the two apart.
    if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > window->extra.size()) {
        SetLastError(kErrorInvalidIndex);
        return 0;
    }
    LONG_PTR value = 0;
    // Copied bytewise because the index need not be a multiple of 8.
    std::memcpy(&value, window->extra.data() + index, sizeof(value));
    return value;
}

// Takes UserLock() itself, so the caller must not hold it. GWLP_HWNDPARENT has no case here and
// ends as an invalid index.
static LONG_PTR SetWindowLongPtrLocked(HWND handle, int index, LONG_PTR value)
{
    std::lock_guard<std::mutex> lock(UserLock());
    auto window = FindWindowObject(handle);
    if (!window) return 0;
    LONG_PTR previous = 0;
    switch (index) {
    case GWLP_WNDPROC:
        // A null procedure is refused and the old one stays in place.
        if (!value) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        previous = reinterpret_cast<LONG_PTR>(window->procedure);
        window->procedure = reinterpret_cast<WNDPROC>(value);
        return previous;
    case GWLP_HINSTANCE:
        previous = reinterpret_cast<LONG_PTR>(window->instance);
        window->instance = reinterpret_cast<HINSTANCE>(value);
        return previous;
    case GWLP_ID:
        previous = window->id;
        window->id = value;
        return previous;
    case GWL_STYLE:
        previous = static_cast<LONG>(window->style);
        window->style = static_cast<DWORD>(value);
        return previous;
    case GWL_EXSTYLE:
        previous = static_cast<LONG>(window->exStyle);
        window->exStyle = static_cast<DWORD>(value);
        return previous;
    case GWLP_USERDATA:
        previous = window->userData;
        window->userData = value;
        return previous;
    default: break;
    }
    if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > window->extra.size()) {
        SetLastError(kErrorInvalidIndex);
        return 0;
    }
    std::memcpy(&previous, window->extra.data() + index, sizeof(previous));
    std::memcpy(window->extra.data() + index, &value, sizeof(value));
    return previous;
}

LONG_PTR SetWindowLongPtrA(HWND handle, int index, LONG_PTR value)
{
    const LONG_PTR previous = SetWindowLongPtrLocked(handle, index, value);
    // A style change may alter what the display shows, so the display is synchronised after the
    // lock is released. The window is looked up again since it may have been destroyed in between.
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        std::shared_ptr<Window> window;
        {
            std::lock_guard<std::mutex> lock(UserLock());
            window = FindWindowObject(handle);
        }
        if (window) SyncDisplay(window);
    }
    return previous;
}

LONG GetWindowLongA(HWND handle, int index)
{
    // Extra bytes are read here as 4 bytes, not through GetWindowLongPtrA, which needs 8: a class
    // with cbWndExtra 4 can use index 0 here but not there. Negative indexes go to that function
    // and keep the low 32 bits, too few for a pointer.
    if (index >= 0) {
        std::lock_guard<std::mutex> lock(UserLock());
        auto window = FindWindowObject(handle);
        if (!window) return 0;
        if (static_cast<size_t>(index) + sizeof(LONG) > window->extra.size()) {
            SetLastError(kErrorInvalidIndex);
            return 0;
        }
        LONG value = 0;
        std::memcpy(&value, window->extra.data() + index, sizeof(value));
        return value;
    }
    return static_cast<LONG>(GetWindowLongPtrA(handle, index));
}

LONG SetWindowLongA(HWND handle, int index, LONG value)
{
    // Writes 4 bytes, so neighbouring LONG values in the extra bytes stay untouched. With a
    // negative index the value is sign-extended to 64 bits on its way to SetWindowLongPtrA.
    if (index >= 0) {
        std::lock_guard<std::mutex> lock(UserLock());
        auto window = FindWindowObject(handle);
        if (!window) return 0;
        if (static_cast<size_t>(index) + sizeof(LONG) > window->extra.size()) {
            SetLastError(kErrorInvalidIndex);
            return 0;
        }
        LONG previous = 0;
        std::memcpy(&previous, window->extra.data() + index, sizeof(previous));
        std::memcpy(window->extra.data() + index, &value, sizeof(value));
        return previous;
    }
    return static_cast<LONG>(SetWindowLongPtrA(handle, index, value));
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    // Zero would make CreateWindowExA refuse the window, so a procedure that passes this message
    // on here accepts it.
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are ignored: 0xF063 counts as SC_CLOSE (0xF060).
        // WM_CLOSE goes through the window's own procedure, which can handle it and keep the
        // window open.
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    default: return 0;
    }
}

// Calls the given procedure, not the window's current one, so a replacement can pass messages on
// to the procedure that SetWindowLongPtrA returned. A null procedure answers 0.
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}
