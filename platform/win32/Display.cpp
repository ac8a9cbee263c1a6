// Top-level windows on SDL2: their SDL windows, the translation of SDL events into the
// messages Windows sends, and message boxes on the screen.
#include <SDL.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/Debug.h"
#include "platform/win32/DisplayInput.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Time.h"
#include "platform/win32/SdlLibrary.h"
#include "platform/win32/UserState.h"

namespace bx::win32 {

namespace {

// Links the layer's Window objects to SDL windows in both directions. AttachDisplay creates the
// SDL window, files its handle under SDL's window id and has SyncDisplay push title, style, place
// and visibility to it; DetachDisplay undoes this. The other way, PumpDisplayEvents polls SDL and
// TranslateEvent finds the handle by that id and posts the matching messages, after updating the
// stored rectangle or key state. The window map, live count and click memory have no lock and
// belong to the main thread. A Window's rectangle, style and text are copied under UserLock, and
// SDL is called after its release.
constexpr DWORD kDoubleClickMs = 500;
constexpr int kDoubleClickBox = 4;   // the box around the first click, in pixels

// Attempt and outcome are kept apart so that a failed start is remembered: with tried set and
// video false, EnsureDisplayVideo gives up at once.
struct DisplayState {
    bool tried = false;          // SDL video initialisation was attempted
    std::atomic<bool> video{false};   // and succeeded (read by message boxes of any thread)
    // Events carry SDL's window id, not the handle. Once DetachDisplay has erased an entry, a late
    // event for that window no longer leads to its handle.
    std::unordered_map<Uint32, HWND> bySdlId;
    int liveWindows = 0;
};

// Main thread only (every SDL video call happens there).
DisplayState& Display()
{
    // Never freed, so code that runs during static destruction at exit can still use it.
    static auto* state = new DisplayState();
    return *state;
}

// Holds one press only, and PostButton overwrites it on the next, so a press of another button or
// in another window in between breaks a double click.
struct ClickMemory {
    HWND window = nullptr;
    UINT button = 0;             // WM_xBUTTONDOWN of the last press
    DWORD time = 0;
    int x = 0, y = 0;
    bool wasDouble = false;      // the last press was a double click: the next starts afresh
};
ClickMemory g_click;

} // namespace

// The first call does the work; later calls return its stored outcome, even a failure.
// SdlAvailable has to be asked before the first SDL function is called.
bool EnsureDisplayVideo()
{
    DisplayState& display = Display();
    if (display.tried) return display.video;
    display.tried = true;
    if (!SdlAvailable()) return false;
    // Closing the last window is the program's business (it gets WM_CLOSE), not a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SDL turns the screen saver off by default when video starts. Like the hint above, this has
    // to be set before the initialisation to take effect.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    display.video = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    // The GL library stays loaded for the run (SDL would unload it with the last GL window):
    // the next window needs it again, and the driver's own allocations stay attributable.
    if (display.video) SDL_GL_LoadLibrary(nullptr);
    return display.video;
}

namespace {

// The window starts hidden, whatever the style says, and SyncDisplay shows it once title and
// geometry are in place. A style with WS_CAPTION but no WS_THICKFRAME gives a bordered window of
// fixed size.
Uint32 WindowFlagsFor(DWORD style)
{
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (!(style & WS_CAPTION)) flags |= SDL_WINDOW_BORDERLESS;
    if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    return flags;
}

// Null for an id that is not in the map, such as the 0 that SDL gives when no window is concerned.
HWND WindowOfSdlId(Uint32 id)
{
    auto found = Display().bySdlId.find(id);
    return found == Display().bySdlId.end() ? nullptr : found->second;
}

// Windows sends double click messages only to classes with CS_DBLCLKS; others get a second plain
// press. A handle without an object counts as no.
bool ClassWantsDoubleClicks(HWND window)
{
    std::lock_guard<std::mutex> lock(UserLock());
    auto object = FindWindowObject(window);
    return object && (object->windowClass->info.style & CS_DBLCLKS);
}

// Records a change that has already happened on the screen. It does not call SyncDisplay, so the
// change is not sent back to SDL. For example {100,100,740,580} moved to (50,60) becomes
// {50,60,690,540}, and a new size of 800 by 600 then gives {50,60,850,660}.
void SetWindowRectFromDisplay(HWND window, int x, int y, int width, int height, bool move, bool size)
{
    std::lock_guard<std::mutex> lock(UserLock());
    auto object = FindWindowObject(window);
    if (!object) return;
    const LONG w = object->rect.right - object->rect.left;
    const LONG h = object->rect.bottom - object->rect.top;
    if (move) object->rect = RECT{x, y, x + w, y + h};
    if (size) object->rect = RECT{object->rect.left, object->rect.top, object->rect.left + width, object->rect.top + height};
}

// Buttons and modifiers are those SDL reports at the moment of the call, not values stored in the
// event being translated.
WPARAM MouseKeyState()
{
    WPARAM state = 0;
    const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    if (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) state |= MK_LBUTTON;
    if (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) state |= MK_RBUTTON;
    if (buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) state |= MK_MBUTTON;
    const SDL_Keymod mods = SDL_GetModState();
    if (mods & KMOD_SHIFT) state |= MK_SHIFT;
    if (mods & KMOD_CTRL) state |= MK_CONTROL;
    return state;
}

// Packs two signed 16-bit halves, x low and y high, so points left of or above the origin survive:
// (-5, 10) gives 0x000AFFFB. WM_SIZE uses it for width and height too.
LPARAM PointParam(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(x)), static_cast<WORD>(static_cast<int16_t>(y)));
}

// A double click arrives as down, up, double, up: the double message replaces the second press,
// and the release after it is an ordinary one. Buttons other than left, right and middle are
// dropped.
void PostButton(HWND window, Uint8 button, bool down, int x, int y)
{
    UINT downMessage = 0, upMessage = 0, doubleMessage = 0;
    switch (button) {
    case SDL_BUTTON_LEFT: downMessage = WM_LBUTTONDOWN; upMessage = WM_LBUTTONUP; doubleMessage = WM_LBUTTONDBLCLK; break;
    case SDL_BUTTON_RIGHT: downMessage = WM_RBUTTONDOWN; upMessage = WM_RBUTTONUP; doubleMessage = WM_RBUTTONDBLCLK; break;
    case SDL_BUTTON_MIDDLE: downMessage = WM_MBUTTONDOWN; upMessage = WM_MBUTTONUP; doubleMessage = WM_MBUTTONDBLCLK; break;
    default: return;
    }
    const WPARAM keys = MouseKeyState();
    if (!down) {
        PostMessageA(window, upMessage, keys, PointParam(x, y));
        return;
    }
    const DWORD now = GetTickCount();
    UINT message = downMessage;
    // The time difference is unsigned, so it stays right when the tick count wraps: from
    // 0xFFFFFF00 to 0x64 is 356 ms. Distances are doubled to compare with the whole box: 2 pixels
    // off gives 4 and passes, 3 gives 6 and fails.
    if (ClassWantsDoubleClicks(window) && !g_click.wasDouble && g_click.window == window && g_click.button == downMessage &&
        now - g_click.time <= kDoubleClickMs && std::abs(x - g_click.x) * 2 <= kDoubleClickBox &&
        std::abs(y - g_click.y) * 2 <= kDoubleClickBox) {
        message = doubleMessage;
    }
    // Stored after the comparison, as it replaces the press compared with. On a quick third press
    // wasDouble is set, so it goes out as a plain press; a fourth can be double again.
    g_click = ClickMemory{window, downMessage, now, x, y, message == doubleMessage};
    PostMessageA(window, message, keys, PointParam(x, y));
}

// Key messages from the display carry this lParam bit (one of Windows' reserved bits):
// their characters come as text input, so TranslateMessage adds none but the control keys.
constexpr LPARAM kFromDisplayBit = LPARAM{1} << 25;

// Updates the key table before posting, so GetKeyState already knows the key when the message is
// handled. A key without a virtual key code posts nothing here; its character can still come as
// text input.
void PostKey(HWND window, const SDL_KeyboardEvent& key)
{
    const int vk = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
    if (vk == 0) return;
    const bool down = key.type == SDL_KEYDOWN;
    // Has to be read before NoteKeyState overwrites it, or the repeat bit below would be set on a
    // first press too.
    const bool wasDown = (GetKeyState(vk) & 0x8000) != 0;
    NoteKeyState(vk, down);
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) NoteKeyState(vk, down);
    // Each Shift key on its own too (VK_LSHIFT, VK_RSHIFT): GetAsyncKeyState tells them apart.
    if (key.keysym.sym == SDLK_LSHIFT) NoteKeyState(0xA0, down);
    if (key.keysym.sym == SDLK_RSHIFT) NoteKeyState(0xA1, down);
    const bool alt = (SDL_GetModState() & KMOD_ALT) != 0 && vk != VK_MENU;
    // Repeat count 1 in the low word, the low byte of SDL's scancode in bits 16 to 23, bit 29 for
    // Alt, bit 30 for a key that was down, bit 31 for a release. For the A key (SDL scancode 4) a
    // first press gives 0x02040001, a repeat 0x42040001 and the release 0xC2040001.
    LPARAM lParam = 1 | (static_cast<LPARAM>(key.keysym.scancode & 0xFF) << 16) | kFromDisplayBit;
    if (wasDown) lParam |= LPARAM{1} << 30;
    if (!down) lParam |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
    if (alt) lParam |= LPARAM{1} << 29;
    const UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    PostMessageA(window, message, static_cast<WPARAM>(vk), lParam);
}

// The order is that of the hash map, so callers cannot rely on it.
std::vector<HWND> TopLevelDisplayWindows()
{
    std::vector<HWND> windows;
    for (const auto& [id, window] : Display().bySdlId) windows.push_back(window);
    return windows;
}

// Holds a quit request made before SDL video is up, when there is no event queue to push it to.
// PumpDisplayEvents picks it up.
std::atomic<bool> g_quitRequested{false};

// Runs on the main thread inside the polling loop. Events for an SDL id without a handle are
// dropped, except key events, which have a fallback.
void TranslateEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        for (HWND window : TopLevelDisplayWindows()) PostMessageA(window, WM_CLOSE, 0, 0);
        return;
    case SDL_WINDOWEVENT: {
        HWND window = WindowOfSdlId(event.window.windowID);
        if (!window) return;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: PostMessageA(window, WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_MOVED:
            // The rectangle is updated before the message is posted, so a handler that asks for
            // the window's place gets the new one.
            SetWindowRectFromDisplay(window, event.window.data1, event.window.data2, 0, 0, true, false);
            PostMessageA(window, WM_MOVE, 0, PointParam(event.window.data1, event.window.data2));
            break;
        // SDL sends this event for size changes made by the program as well as by the user. The
        // wParam of 0 in WM_SIZE means an ordinary, restored window.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            SetWindowRectFromDisplay(window, 0, 0, event.window.data1, event.window.data2, false, true);
            PostMessageA(window, WM_SIZE, 0, PointParam(event.window.data1, event.window.data2));
            break;
        case SDL_WINDOWEVENT_EXPOSED: PostMessageA(window, WM_PAINT, 0, 0); break;
        // On gaining focus the program is activated before the window gets the keyboard; on losing
        // it the two messages go in the reverse order.
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            PostMessageA(window, WM_ACTIVATEAPP, TRUE, 0);
            PostMessageA(window, WM_SETFOCUS, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            PostMessageA(window, WM_KILLFOCUS, 0, 0);
            PostMessageA(window, WM_ACTIVATEAPP, FALSE, 0);
            break;
        case SDL_WINDOWEVENT_ENTER: PostMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), 0); break;
        default: break;
        }
        return;
    }
    case SDL_MOUSEMOTION: {
        HWND window = WindowOfSdlId(event.motion.windowID);
        if (!window) return;
        // Gives the window its chance to set the cursor before it sees the move. The low word 1 is
        // the hit test code for the client area, the high word the mouse message that caused it.
        PostMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(1, WM_MOUSEMOVE));
        PostMessageA(window, WM_MOUSEMOVE, MouseKeyState(), PointParam(event.motion.x, event.motion.y));
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        HWND window = WindowOfSdlId(event.button.windowID);
        if (window) PostButton(window, event.button.button, event.type == SDL_MOUSEBUTTONDOWN, event.button.x, event.button.y);
        return;
    }
    case SDL_MOUSEWHEEL: {
        HWND window = WindowOfSdlId(event.wheel.windowID);
        // A purely horizontal scroll has y equal to 0 and posts nothing.
        if (!window || event.wheel.y == 0) return;
        int notches = event.wheel.y;
        // With a flipped (natural) scroll direction SDL reports the opposite sign; negating it
        // restores the usual one.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        POINT point{};
        // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages, so the point
        // comes from GetCursorPos.
        GetCursorPos(&point);
        // The signed distance sits in the high word: two notches towards the user are -2 * 120 =
        // -240, stored as 0xFF10.
        const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(MouseKeyState()), static_cast<WORD>(static_cast<int16_t>(notches * WHEEL_DELTA)));
        PostMessageA(window, WM_MOUSEWHEEL, wParam, PointParam(point.x, point.y));
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        HWND window = WindowOfSdlId(event.key.windowID);
        // A key event that names no known window goes to one of the open windows rather than being
        // lost. With several open, which one depends on the map's order.
        if (!window) {
            auto windows = TopLevelDisplayWindows();
            if (windows.empty()) return;
            window = windows.front();
        }
        PostKey(window, event.key);
        return;
    }
    case SDL_TEXTINPUT: {
        HWND window = WindowOfSdlId(event.text.windowID);
        if (!window) return;
        // SDL's text is UTF-8 and each byte becomes a WM_CHAR of its own, so an e with an acute
        // accent arrives as 0xC3 and then 0xA9. The unsigned cast keeps bytes from 0x80 up from
        // being sign-extended in wParam.
        for (const char* c = event.text.text; *c; ++c) PostMessageA(window, WM_CHAR, static_cast<unsigned char>(*c), 1);
        return;
    }
    default: return;
    }
}

bool EnvironmentAsksForStderrBoxes()
{
    const char* mode = std::getenv("BX_MESSAGEBOX");
    return mode && std::strcmp(mode, "stderr") == 0;
}

} // namespace

// On Linux the main thread's id equals the process id, so no id has to be saved at startup.
bool IsDisplayThread()
{
    return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

// The thread test comes first because liveWindows is a plain int: on other threads the && stops
// before reading it.
bool DisplayActiveOnThisThread()
{
    return IsDisplayThread() && Display().video && Display().liveWindows > 0;
}

// Returns quietly, leaving window->display null, for child windows, windows of another thread,
// windows being destroyed or when SDL fails. A second call for an attached window does nothing.
void AttachDisplay(const std::shared_ptr<Window>& window)
{
    if (!IsDisplayThread() || window->display || window->destroying) return;
    if (window->parent || (window->style & WS_CHILD) || window->ownerThread != GetCurrentThreadId()) return;
    if (!EnsureDisplayVideo()) return;
    RECT rect;
    DWORD style;
    std::string text;
    {
        std::lock_guard<std::mutex> lock(UserLock());
        rect = window->rect;
        style = window->style;
        text = window->text;
    }
    // These attributes have to be set before SDL_CreateWindow, which picks the window's pixel
    // format by them. They ask for an OpenGL 3.3 core context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // An empty or inverted rectangle still gives a window of at least 1 by 1.
    const int width = std::max<LONG>(rect.right - rect.left, 1);
    const int height = std::max<LONG>(rect.bottom - rect.top, 1);
    SDL_Window* sdl = SDL_CreateWindow(text.c_str(), rect.left, rect.top, width, height, WindowFlagsFor(style));
    if (!sdl) return;
    {
        std::lock_guard<std::mutex> lock(UserLock());
        window->display = sdl;
    }
    // GetActiveWindow reads the handle back under this same name, so the two strings must match.
    SDL_SetWindowData(sdl, "bx.hwnd", window->handle);
    Display().bySdlId[SDL_GetWindowID(sdl)] = window->handle;
    ++Display().liveWindows;
    ApplyWindowIcon(window);
    // Comes last since it needs window->display to be set; it also shows the window if the style
    // has WS_VISIBLE.
    SyncDisplay(window);
}

// Makes the SDL window match the stored Window, so callers change the fields first and then call
// this. Without an SDL window, or on another thread, it does nothing.
void SyncDisplay(const std::shared_ptr<Window>& window)
{
    if (!IsDisplayThread()) return;
    SDL_Window* sdl;
    RECT rect;
    DWORD style, exStyle;
    std::string text;
    {
        std::lock_guard<std::mutex> lock(UserLock());
        sdl = window->display;
        rect = window->rect;
        style = window->style;
        exStyle = window->exStyle;
        text = window->text;
    }
    if (!sdl) return;
    SDL_SetWindowTitle(sdl, text.c_str());
    SDL_SetWindowBordered(sdl, (style & WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(sdl, (style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(sdl, (exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GetWindowSize(sdl, &w, &h);
    const int width = std::max<LONG>(rect.right - rect.left, 1);
    const int height = std::max<LONG>(rect.bottom - rect.top, 1);
    // Size, position and visibility are compared with SDL's first, so a call with nothing changed
    // does not disturb the window manager.
    if (w != width || h != height) SDL_SetWindowSize(sdl, width, height);
    if (x != rect.left || y != rect.top) SDL_SetWindowPosition(sdl, rect.left, rect.top);
    const bool shown = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) != 0;
    if ((style & WS_VISIBLE) && !shown) SDL_ShowWindow(sdl);
    if (!(style & WS_VISIBLE) && shown) SDL_HideWindow(sdl);
}

// The pointer is cleared under the lock first, so GetDisplayWindow cannot hand out a window that
// is about to go. The map entry is erased before SDL_DestroyWindow because the id can only be
// asked of a live window.
void DetachDisplay(const std::shared_ptr<Window>& window)
{
    SDL_Window* sdl;
    {
        std::lock_guard<std::mutex> lock(UserLock());
        sdl = window->display;
        window->display = nullptr;
    }
    if (!sdl || !IsDisplayThread()) return;
    Display().bySdlId.erase(SDL_GetWindowID(sdl));
    --Display().liveWindows;
    // Otherwise a later window that got the same handle could turn its first press into a double
    // click.
    if (g_click.window == window->handle) g_click = ClickMemory{};
    SDL_DestroyWindow(sdl);
}

// Returns false when no box was shown, and then leaves *answer untouched, so the caller can fall
// back to another way of reporting.
bool ShowDisplayMessageBox(HWND owner, const char* text, const char* caption, UINT type, int* answer)
{
    if (EnvironmentAsksForStderrBoxes() || !HasVisibleDisplay() || !SdlAvailable()) return false;
    struct Button { int id; const char* label; };
    // Indexed by the low bits of the type, so the order must follow MB_OK (0) to MB_RETRYCANCEL
    // (5).
    static const std::vector<Button> sets[] = {
        {{IDOK, "OK"}},
        {{IDOK, "OK"}, {IDCANCEL, "Cancel"}},
        {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}},
        {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}},
        {{IDYES, "Yes"}, {IDNO, "No"}},
        {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}},
    };
    UINT set = type & MB_TYPEMASK;
    if (set > 5) set = 0;
    const auto& buttons = sets[set];
    // MB_YESNO with MB_DEFBUTTON2 is 0x104: set 4, index 1, so Return answers No. An index beyond
    // the set, such as button 2 of a lone OK, falls back to the first button.
    size_t defaultIndex = (type >> 8) & 0x3;
    if (defaultIndex >= buttons.size()) defaultIndex = 0;
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = 0;
        if (i == defaultIndex) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // Escape answers Cancel, or the only button. Yes/No and Abort/Retry/Ignore give it no
        // button.
        if (buttons[i].id == IDCANCEL || (buttons.size() == 1)) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back(SDL_MessageBoxButtonData{flags, buttons[i].id, buttons[i].label});
    }
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    const UINT icon = type & MB_ICONMASK;
    if (icon == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
    else if (icon == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
    SDL_Window* parent = nullptr;
    // Off the main thread the box gets no parent, as SDL windows are only used there.
    if (owner && IsDisplayThread()) {
        std::lock_guard<std::mutex> lock(UserLock());
        if (auto object = FindWindowObject(owner)) parent = object->display;
    }
    const SDL_MessageBoxData box{flags, parent, caption, text, static_cast<int>(data.size()), data.data(), nullptr};
    // Stays negative when the box is closed without a button; the default button's id is then the
    // answer.
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return false;
    *answer = chosen < 0 ? buttons[defaultIndex].id : chosen;
    return true;
}

// With video up, SDL's driver decides. Before that the environment is the only evidence: a driver
// without a screen rules a display out, otherwise a non-empty X11 or Wayland display name is
// needed.
bool HasVisibleDisplay()
{
    if (Display().video) {
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    }
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Creates the SDL window on first demand. The lock is released before AttachDisplay, which takes
// the same non-recursive mutex itself, and the result is null if attaching failed.
SDL_Window* GetDisplayWindow(HWND handle)
{
    std::shared_ptr<Window> window;
    {
        std::lock_guard<std::mutex> lock(UserLock());
        window = FindWindowObject(handle);
        if (!window) return nullptr;
        if (window->display) return window->display;
    }
    AttachDisplay(window);
    std::lock_guard<std::mutex> lock(UserLock());
    return window->display;
}

void PumpDisplayEvents()
{
    if (!IsDisplayThread() || !Display().video) return;
    // The exchange clears the flag as it reads it, so one request closes the windows once.
    if (g_quitRequested.exchange(false)) {
        for (HWND window : TopLevelDisplayWindows()) PostMessageA(window, WM_CLOSE, 0, 0);
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) TranslateEvent(event);
}

// With video up the request travels through SDL's queue and reaches TranslateEvent as SDL_QUIT;
// both routes end in WM_CLOSE for the top-level windows.
void RequestDisplayQuit()
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    if (Display().video) SDL_PushEvent(&quit);
    else g_quitRequested.store(true);
}

} // namespace bx::win32
