// Keyboard and mouse state, cursors and icons, coordinates, monitors and the window placement
// calls of the display.
#include "platform/win32/DisplayInput.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/Errors.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/SdlLibrary.h"
#include "platform/win32/Threads.h"

// A cursor: an SDL cursor; a system cursor or a file of the installation.
struct HCURSOR__ {
    // Null until ApplyCursor first shows this cursor; after that it is reused, so the image is
    // read once.
    SDL_Cursor* cursor = nullptr;
    // Also the stand-by shape when file is set but cannot be loaded.
    SDL_SystemCursor system = SDL_SYSTEM_CURSOR_ARROW;
    std::string file;             // empty for a system cursor
};
// An icon: the image file, read when a window of its class is shown.
struct HICON__ {
    std::string file;
};

namespace bx::win32 {

namespace {

constexpr int kFallbackWidth = 1024;    // the one monitor without a display
constexpr int kFallbackHeight = 768;

// Not recursive: ApplyCursor takes it too, so callers release it before calling that.
std::mutex g_inputLock;                  // guards everything below
std::array<uint8_t, 256> g_keys{};       // 0x80 down, 0x01 toggled
HWND g_capture = nullptr;
HCURSOR g_cursor = nullptr;              // the Windows cursor (null: hidden)
// Starts at 0, which is visible; a negative count hides the cursor.
int g_showCount = 0;                     // ShowCursor's display counter
bool g_deviceCursorShown = false;
UINT g_errorMode = 0;
// Every cursor and icon loaded, kept for the run (Windows frees shared resources with the process).
std::vector<HCURSOR>& g_cursors = *new std::vector<HCURSOR>();
std::vector<HICON>& g_icons = *new std::vector<HICON>();

// SdlAvailable comes first so that SDL_WasInit is not called without the library.
bool VideoUp() { return SdlAvailable() && SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Applies the cursor rule to SDL: the device's cursor wins while it is shown; else the Windows
// cursor shows when there is one and the counter allows it. Main thread only.
void ApplyCursor()
{
    if (!VideoUp() || !IsDisplayThread()) return;
    HCURSOR cursor;
    bool deviceShown, show;
    {
        std::lock_guard<std::mutex> lock(g_inputLock);
        cursor = g_cursor;
        deviceShown = g_deviceCursorShown;
        show = cursor != nullptr && g_showCount >= 0;
    }
    if (deviceShown) return;   // the device has set its own cursor and shown it
    if (show) {
        // The SDL cursor is made on first use. A file that cannot be found or read leaves image
        // null, and the system shape below takes its place.
        if (!cursor->cursor) {
            if (!cursor->file.empty()) {
                std::string path;
                SDL_Surface* image = nullptr;
                if (bx::path::ResolveExisting(cursor->file.c_str(), path)) image = SDL_LoadBMP(path.c_str());
                if (image) {
                    // The hot spot is the image's top left corner. SDL copies the pixels, so the
                    // surface can be freed straight away.
                    cursor->cursor = SDL_CreateColorCursor(image, 0, 0);
                    SDL_FreeSurface(image);
                }
            }
            if (!cursor->cursor) cursor->cursor = SDL_CreateSystemCursor(cursor->system);
        }
        if (cursor->cursor) SDL_SetCursor(cursor->cursor);
    }
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

struct MonitorRecord {
    RECT bounds;
    RECT work;
};

// Asks SDL afresh on each call and never returns an empty list, so callers may use front()
// unchecked. Only the main thread may start video; another thread that finds it down gets the
// fallback monitor.
std::vector<MonitorRecord> Monitors()
{
    std::vector<MonitorRecord> monitors;
    if (IsDisplayThread()) EnsureDisplayVideo();
    if (VideoUp()) {
        const int count = SDL_GetNumVideoDisplays();
        for (int i = 0; i < count; ++i) {
            SDL_Rect bounds{}, usable{};
            if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
            // Without a usable area the whole monitor counts as work area.
            if (SDL_GetDisplayUsableBounds(i, &usable) != 0) usable = bounds;
            monitors.push_back(MonitorRecord{RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h},
                                             RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h}});
        }
    }
    if (monitors.empty()) {
        const RECT all{0, 0, kFallbackWidth, kFallbackHeight};
        monitors.push_back(MonitorRecord{all, all});
    }
    return monitors;
}

// The handle is the list position plus one, not a pointer, so that the first monitor's handle is
// not null. GetMonitorInfoA subtracts the one again.
HMONITOR MonitorHandle(size_t index) { return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(index + 1)); }

// Squared distance from a point to a rectangle, 0 inside. Right and bottom edges are exclusive,
// hence the + 1: with right at 1920, x = 1919 gives 0, x = 1920 gives 1 and x = 1930 gives 11 * 11
// = 121.
long Distance(const RECT& r, POINT p)
{
    const long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
    const long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

const HWND kDesktop = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10));

// The shared pointer keeps the object alive after the lock is released, but its fields still need
// UserLock, which callers take again.
std::shared_ptr<Window> Find(HWND handle)
{
    std::lock_guard<std::mutex> lock(UserLock());
    return FindWindowObject(handle);
}

} // namespace

// Goes by the character the key produces first and by its position only if that finds nothing; 0
// means no match. For example SDLK_c gives 'A' + 2, which is 'C'.
int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode)
{
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
    // SDL numbers the keypad 1 to 9 and then 0, so 0 cannot join this range and has its own case
    // below.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    // Both sides give the general code, as in Windows' key messages; PostKey notes the left and
    // right Shift separately.
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: break;
    }
    // A layout whose key gives another character: fall back to the key's place on a US board.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
    return 0;
}

// The toggle bit flips only on a real press, not on auto-repeat: from 0 a press gives 0x81, a
// repeat leaves 0x81, the release gives 0x01, and the next press and release give 0x80 and 0.
// Codes outside 1 to 255 are ignored.
void NoteKeyState(int virtualKey, bool down)
{
    if (virtualKey <= 0 || virtualKey > 255) return;
    std::lock_guard<std::mutex> lock(g_inputLock);
    uint8_t& state = g_keys[static_cast<size_t>(virtualKey)];
    if (down && !(state & 0x80)) state ^= 0x01;
    state = static_cast<uint8_t>((state & 0x01) | (down ? 0x80 : 0));
}

// Reads the file again for each window. If it is missing or not a bitmap, the window keeps the
// icon it has.
void ApplyWindowIcon(const std::shared_ptr<Window>& window)
{
    HICON icon = window->windowClass->info.hIcon;
    if (!icon || !window->display) return;
    std::string path;
    if (!bx::path::ResolveExisting(icon->file.c_str(), path)) return;
    if (SDL_Surface* image = SDL_LoadBMP(path.c_str())) {
        SDL_SetWindowIcon(window->display, image);
        SDL_FreeSurface(image);
    }
}

void SetDeviceCursorShown(bool shown)
{
    {
        std::lock_guard<std::mutex> lock(g_inputLock);
        g_deviceCursorShown = shown;
    }
    // Only hiding needs work here: the Windows cursor must take over again. While the device's
    // cursor is shown, ApplyCursor would return without effect.
    if (!shown) ApplyCursor();
}

} // namespace bx::win32

using namespace bx::win32;

// Bit 15 says held, bit 0 toggled: a stored 0x81 returns 0x8001, which is negative as a SHORT, so
// callers may test for less than zero.
SHORT GetKeyState(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey > 255) return 0;
    std::lock_guard<std::mutex> lock(g_inputLock);
    const uint8_t state = g_keys[static_cast<size_t>(virtualKey)];
    return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

// Reads the same table as GetKeyState, not the keyboard itself, so it changes only when
// NoteKeyState is called. The toggle bit is masked off.
SHORT GetAsyncKeyState(int virtualKey)
{
    return static_cast<SHORT>(GetKeyState(virtualKey) & 0x8000);
}

// Screen coordinates. Without video it still succeeds, with (0, 0).
BOOL GetCursorPos(LPPOINT point)
{
    if (!point) return FALSE;
    int x = 0, y = 0;
    if (VideoUp()) SDL_GetGlobalMouseState(&x, &y);
    *point = POINT{x, y};
    return TRUE;
}

// SDL's capture keeps mouse events coming while the pointer is outside the window. Null ends it,
// which is how ReleaseCapture works.
HWND SetCapture(HWND window)
{
    HWND previous;
    {
        std::lock_guard<std::mutex> lock(g_inputLock);
        previous = g_capture;
        g_capture = window;
    }
    if (VideoUp() && IsDisplayThread()) SDL_CaptureMouse(window ? SDL_TRUE : SDL_FALSE);
    return previous;
}

BOOL ReleaseCapture()
{
    SetCapture(nullptr);
    return TRUE;
}

HWND GetCapture()
{
    std::lock_guard<std::mutex> lock(g_inputLock);
    return g_capture;
}

BOOL ClipCursor(const RECT*)
{
    // The pointer is never confined: a window manager may refuse it, and nothing here needs it.
    return TRUE;
}

// As in Windows, name is either a string or a small number in the pointer's place; values up to
// 0xFFFF are numbers. From 32512 on they are system shapes, and lower ones name a bitmap: 101
// gives Resources\Cursor101.bmp.
HCURSOR LoadCursorA(HINSTANCE, LPCSTR name)
{
    const uintptr_t number = reinterpret_cast<uintptr_t>(name);
    auto* cursor = new HCURSOR__();
    // A named file is not looked for here; if it is missing, ApplyCursor shows the arrow instead.
    if (number > 0xFFFF) {
        cursor->file = name;
    } else if (number >= 32512) {
        switch (number) {
        case 32513: cursor->system = SDL_SYSTEM_CURSOR_IBEAM; break;
        case 32514: cursor->system = SDL_SYSTEM_CURSOR_WAIT; break;
        case 32515: cursor->system = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
        case 32649: cursor->system = SDL_SYSTEM_CURSOR_HAND; break;
        default: cursor->system = SDL_SYSTEM_CURSOR_ARROW; break;
        }
    } else {
        cursor->file = "Resources\\Cursor" + std::to_string(number) + ".bmp";
        if (!bx_exists(cursor->file.c_str())) {
            // Not yet in g_cursors, so nothing else refers to it.
            delete cursor;
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
    }
    std::lock_guard<std::mutex> lock(g_inputLock);
    g_cursors.push_back(cursor);
    return cursor;
}

// Unlike a named cursor, an icon's file must exist for both kinds of name. The number test comes
// before the string is built, so a null name is treated as number 0 and never read as text.
HICON LoadIconA(HINSTANCE, LPCSTR name)
{
    const uintptr_t number = reinterpret_cast<uintptr_t>(name);
    std::string file = number > 0xFFFF ? std::string(name) : "Resources\\Icon" + std::to_string(number) + ".bmp";
    if (!bx_exists(file.c_str())) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    auto* icon = new HICON__{file};
    std::lock_guard<std::mutex> lock(g_inputLock);
    g_icons.push_back(icon);
    return icon;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous;
    {
        std::lock_guard<std::mutex> lock(g_inputLock);
        previous = g_cursor;
        g_cursor = cursor;
    }
    ApplyCursor();
    return previous;
}

HCURSOR GetCursor()
{
    std::lock_guard<std::mutex> lock(g_inputLock);
    return g_cursor;
}

// Calls are counted, not switched: two hides take the count from 0 to -2, and the cursor returns
// only after two shows.
int ShowCursor(BOOL show)
{
    int count;
    {
        std::lock_guard<std::mutex> lock(g_inputLock);
        g_showCount += show ? 1 : -1;
        count = g_showCount;
    }
    ApplyCursor();
    return count;
}

// A window's rectangle is its client area here, without frame or title bar, so its top left corner
// is the whole offset.
BOOL ClientToScreen(HWND handle, LPPOINT point)
{
    auto window = Find(handle);
    if (!window || !point) return FALSE;
    std::lock_guard<std::mutex> lock(UserLock());
    point->x += window->rect.left;
    point->y += window->rect.top;
    return TRUE;
}

BOOL ScreenToClient(HWND handle, LPPOINT point)
{
    auto window = Find(handle);
    if (!window || !point) return FALSE;
    std::lock_guard<std::mutex> lock(UserLock());
    point->x -= window->rect.left;
    point->y -= window->rect.top;
    return TRUE;
}

// Leaves the rectangle as it is: with no frame counted, the window size and the client size are
// the same.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD, BOOL, DWORD)
{
    return rect ? TRUE : FALSE;
}

// Changes the stored fields under the lock, then brings the SDL window into line after releasing
// it, as AttachDisplay and SyncDisplay lock it themselves.
BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    auto window = Find(handle);
    if (!window) return FALSE;
    {
        std::lock_guard<std::mutex> lock(UserLock());
        RECT rect = window->rect;
        if (!(flags & SWP_NOMOVE)) rect = RECT{x, y, x + (rect.right - rect.left), y + (rect.bottom - rect.top)};
        // Works from the corner set by the move above. {0,0,640,480} with (100, 50) and 800 by 600
        // becomes {100,50,740,530} and then {100,50,900,650}. Negative sizes count as 0.
        if (!(flags & SWP_NOSIZE)) rect.right = rect.left + std::max(width, 0), rect.bottom = rect.top + std::max(height, 0);
        window->rect = rect;
        // Only the topmost state is kept; other values of insertAfter change nothing.
        if (!(flags & SWP_NOZORDER)) {
            if (insertAfter == HWND_TOPMOST) window->exStyle |= WS_EX_TOPMOST;
            else if (insertAfter == HWND_NOTOPMOST) window->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
        }
        if (flags & SWP_SHOWWINDOW) window->style |= WS_VISIBLE;
    }
    // WS_VISIBLE must be set by now, as attaching ends in a SyncDisplay that shows the window by
    // that bit.
    if (flags & SWP_SHOWWINDOW) AttachDisplay(window);
    SyncDisplay(window);
    return TRUE;
}

// No update region is kept; WM_PAINT is posted when SDL reports a window exposed.
BOOL ValidateRect(HWND, const RECT*) { return TRUE; }
BOOL InvalidateRect(HWND, const RECT*, BOOL) { return TRUE; }

// Null when no SDL window of this process has the keyboard, and also on other threads, where SDL
// is not asked.
HWND GetActiveWindow()
{
    if (!VideoUp() || !IsDisplayThread()) return nullptr;
    SDL_Window* focus = SDL_GetKeyboardFocus();
    if (!focus) return nullptr;
    return reinterpret_cast<HWND>(SDL_GetWindowData(focus, "bx.hwnd"));
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetFocus(HWND window)
{
    // Read before the raise, which may change the focus.
    HWND previous = GetActiveWindow();
    if (window) {
        if (SDL_Window* sdl = GetDisplayWindow(window)) SDL_RaiseWindow(sdl);
    }
    return previous;
}

HWND GetFocus() { return GetActiveWindow(); }

HWND GetDesktopWindow() { return kDesktop; }

int GetSystemMetrics(int index)
{
    const auto monitors = Monitors();
    switch (index) {
    case SM_CXSCREEN: return monitors.front().bounds.right - monitors.front().bounds.left;
    case SM_CYSCREEN: return monitors.front().bounds.bottom - monitors.front().bounds.top;
    case SM_CMONITORS: return static_cast<int>(monitors.size());
    default: return 0;
    }
}

// The rectangle passed points into a local list, so the callback must copy it if it is needed
// later. A false return stops the loop.
BOOL EnumDisplayMonitors(HDC, LPCRECT, MONITORENUMPROC callback, LPARAM data)
{
    if (!callback) return FALSE;
    auto monitors = Monitors();
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (!callback(MonitorHandle(i), nullptr, &monitors[i].bounds, data)) break;
    }
    return TRUE;
}

// The flags matter only for a point outside the monitors. At equal distance the earlier monitor
// wins, as only a smaller distance replaces the best.
HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    const auto monitors = Monitors();
    size_t nearest = 0;
    long best = -1;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const long d = Distance(monitors[i].bounds, point);
        if (d == 0) return MonitorHandle(i);
        if (best < 0 || d < best) best = d, nearest = i;
    }
    if (flags == MONITOR_DEFAULTTONEAREST) return MonitorHandle(nearest);
    if (flags == MONITOR_DEFAULTTOPRIMARY) return MonitorHandle(0);
    return nullptr;
}

// Decided by the window's centre: {1800,0,2200,400} has its centre at (2000, 200), so beside a
// 1920 wide first monitor it belongs to the second.
HMONITOR MonitorFromWindow(HWND handle, DWORD flags)
{
    auto window = Find(handle);
    if (!window) return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
    POINT centre;
    {
        std::lock_guard<std::mutex> lock(UserLock());
        centre = POINT{(window->rect.left + window->rect.right) / 2, (window->rect.top + window->rect.bottom) / 2};
    }
    return MonitorFromPoint(centre, flags);
}

BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info)
{
    const uintptr_t index = reinterpret_cast<uintptr_t>(monitor);
    const auto monitors = Monitors();
    // The caller must fill in cbSize beforehand. The list is built afresh, so a handle from before
    // a monitor was unplugged may now be out of range.
    if (!info || index == 0 || index > monitors.size() || info->cbSize < sizeof(MONITORINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->rcMonitor = monitors[index - 1].bounds;
    info->rcWork = monitors[index - 1].work;
    info->dwFlags = index == 1 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

// The mode is only stored and handed back.
UINT SetErrorMode(UINT mode)
{
    std::lock_guard<std::mutex> lock(g_inputLock);
    const UINT previous = g_errorMode;
    g_errorMode = mode;
    return previous;
}

UINT GetErrorMode()
{
    std::lock_guard<std::mutex> lock(g_inputLock);
    return g_errorMode;
}

BOOL SetPriorityClass(HANDLE, DWORD priority)
{
    // Only the normal class is asked for; raising a priority needs rights a game does not have.
    return priority == NORMAL_PRIORITY_CLASS ? TRUE : FALSE;
}
