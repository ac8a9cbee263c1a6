// The main window's message handler: Windows mouse, keyboard and window messages become the
// window toolkit's events for the root window.
#include "game/shell/CBasicGameShell.h"

#include <cstdlib>

#include "engine/foundation/CThread.h"
#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/ShellRootWindow.h"
#include "platform/d3d9/D3DXGdi.h"
#include "platform/win32/Windows.h"

namespace {

// Event codes of the toolkit. They travel in the upper 16 bits of the event word, so Word turns
// 0x8004 into 0x80040000.
constexpr uint32_t kMouseMoved = 0x8004;
constexpr uint32_t kWheelTurned = 0x8016;
constexpr uint32_t kCharacter = 0x8022;
constexpr uint32_t kKeyReleased = 0x8032;
constexpr uint32_t kKeyPressed = 0x8033;
// In client pixels and exclusive: a difference of 4 between press and release still counts as
// near, 5 does not.
constexpr int kClickDistance = 5;

uint32_t Word(uint32_t code) { return code << 16; }

uint32_t Position(int16_t x, int16_t y)
{
    // Each coordinate goes through uint16_t first, because a negative x would otherwise spread its
    // sign bits over y. For x = -1 and y = 2 the result is 0x0002FFFF.
    return (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
}

} // namespace

LRESULT CALLBACK ShellWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A nonzero answer ends the handling, while 0 hands the message on to Windows' default
    // procedure. Messages that arrive before the shell exists take the default path too.
    if (CBasicGameShell* shell = GetGameShell()) {
        if (LRESULT answer = shell->HandleMessage(window, message, wParam, lParam)) return answer;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

uint32_t CBasicGameShell::TranslateVirtualKey(WPARAM key)
{
    switch (key) {
    case VK_ESCAPE: return 0x100;
    case VK_BACK: return 0x101;
    case VK_TAB: return 0x102;
    case VK_PAUSE: return 0x104;
    case VK_PRIOR: return 0x105;
    case VK_NEXT: return 0x106;
    case VK_END: return 0x107;
    case VK_HOME: return 0x108;
    case VK_LEFT: return 0x109;
    case VK_UP: return 0x10A;
    case VK_RIGHT: return 0x10B;
    case VK_DOWN: return 0x10C;
    case VK_INSERT: return 0x10D;
    case VK_DELETE: return 0x10E;
    case VK_RETURN: return 0x10F;
    case VK_SPACE: return 0x20;
    case VK_CONTROL: return 0x11C;
    case VK_SHIFT: return 0x11D;
    default: break;
    }
    // The function keys are consecutive on both sides: F5 is 4 past F1 and becomes 0x114.
    if (key >= VK_F1 && key <= VK_F12) return 0x110 + static_cast<uint32_t>(key - VK_F1);
    return 0x1FF;
}

LRESULT CBasicGameShell::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A locked user interface drops mouse and keyboard input (the default handling follows).
    if (m_uiLocked && ((message >= 0x200 && message <= 0x20D) || (message >= 0x100 && message <= 0x109))) return 0;
    // A case that breaks ends in 0 below and so still gets the default handling; a case that
    // returns 1 suppresses it.
    switch (message) {
    case WM_CREATE: OnCreate(window); break;
    case WM_DESTROY: PostQuitMessage(0); break;
    // The game's records still queued would go with the window unread and never freed.
    case WM_NCDESTROY: FreeQueuedGameMessages(window); break;
    case WM_MOVE: UpdateClientRect(); break;
    case WM_SETFOCUS: case WM_KILLFOCUS: break;
    case WM_PAINT: ValidateRect(m_mainWindow, nullptr); break;
    case WM_CLOSE: OnClose(window); break;
    case WM_ACTIVATEAPP: OnActivateApp(static_cast<int>(wParam)); break;
    // Answering 1 keeps the default procedure from putting the window class's cursor back over the
    // one just chosen.
    case WM_SETCURSOR: RefreshCursor(); return 1;
    // Only an answer of exactly 1 from the root window suppresses the default handling of a key
    // press. A key release gets the default handling whatever the answer.
    case WM_KEYDOWN: return OnKey(kKeyPressed, wParam) == 1 ? 1 : 0;
    case WM_KEYUP: OnKey(kKeyReleased, wParam); break;
    case WM_CHAR: OnChar(wParam); return 1;
    case WM_SYSKEYUP:
        if (wParam == VK_RETURN) DebugMessage("Alt-Enter received.");
        break;
    case WM_MOUSEMOVE: OnMouseMove(wParam, lParam); return 1;
    case WM_LBUTTONDOWN: OnMouseButtonDown(0x8012, window, wParam, lParam); break;
    case WM_RBUTTONDOWN: OnMouseButtonDown(0x8014, window, wParam, lParam); break;
    case WM_MBUTTONDOWN: OnMouseButtonDown(0x801D, window, wParam, lParam); break;
    case WM_LBUTTONUP: OnMouseButtonUp(0x800E, 0x8006, wParam, lParam); break;
    case WM_RBUTTONUP: OnMouseButtonUp(0x8010, 0x800A, wParam, lParam); break;
    case WM_MBUTTONUP: OnMouseButtonUp(0x801B, 0x8017, wParam, lParam); break;
    case WM_LBUTTONDBLCLK: OnMouseDoubleClick(0x8008, wParam, lParam); break;
    case WM_RBUTTONDBLCLK: OnMouseDoubleClick(0x800C, wParam, lParam); break;
    case WM_MBUTTONDBLCLK: OnMouseDoubleClick(0x8019, wParam, lParam); break;
    case WM_MOUSEWHEEL: OnMouseWheel(wParam, lParam); return 1;
    case WM_SYSCOMMAND: break;
    default: break;
    }
    // The game's own window messages reach the root window this way.
    if (!m_quitting && message >= 0x400 && message <= 0x7FFF) {
        // Once m_quitting is set these messages no longer reach the root window, whose game may
        // already be taken down.
        return RouteRootWindowMessage(message, wParam, lParam);
    }
    return 0;
}

void CBasicGameShell::OnCreate(HWND window)
{
    // The handle is stored here because WM_CREATE arrives before the window creation call has
    // returned it. The device context is kept until OnClose releases it.
    m_mainWindow = window;
    m_createWindow = window;
    m_deviceContext = GetDC(window);
}

void CBasicGameShell::OnClose(HWND window)
{
    DebugMessage("WM_CLOSE message received.");
    // Set before the teardown starts, so that messages arriving during it are not routed to the
    // root window.
    m_quitting = 1;
    if (m_deviceContext) {
        ReleaseDC(window, m_deviceContext);
        m_deviceContext = nullptr;
    }
    // The order matters: threads stop before the game's data goes, the game ends before the
    // graphics it draws with, and the window is destroyed last. DestroyWindow sends WM_DESTROY and
    // WM_NCDESTROY back into HandleMessage before it returns.
    StopAllThreads();
    SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX);
    if (m_hooks.gameUninitialize) m_hooks.gameUninitialize(*this);
    if (m_hooks.shutdownGraphics) m_hooks.shutdownGraphics(*this);
    InvalidateRect(nullptr, nullptr, TRUE);
    DestroyWindow(window);
}

void CBasicGameShell::OnActivateApp(int active)
{
    m_appActive = active;
    UpdateClientRect();
    if (m_hooks.onActivateApp) m_hooks.onActivateApp(*this, active);
}

void CBasicGameShell::UpdateClientRect()
{
    if (!m_mainWindow) return;
    RECT client{};
    GetClientRect(m_mainWindow, &client);
    // Both corners are converted because m_clientRect holds screen coordinates. A 1024 by 768
    // client area at screen position (100, 50) gives 100, 50, 1124, 818.
    POINT topLeft{client.left, client.top};
    POINT bottomRight{client.right, client.bottom};
    ClientToScreen(m_mainWindow, &topLeft);
    ClientToScreen(m_mainWindow, &bottomRight);
    m_clientRect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

uint32_t CBasicGameShell::KeyModifiers(WPARAM virtualKey) const
{
    uint32_t modifiers = 0;
    // The high bit of the key state means the key is down. The Ctrl key's own event does not carry
    // the Ctrl bit, whereas the Shift key's own event may carry the Shift bit.
    if (virtualKey != VK_CONTROL && (GetKeyState(VK_CONTROL) & 0x8000)) modifiers |= 0x4000;
    if (GetKeyState(VK_SHIFT) & 0x8000) modifiers |= 0x8000;
    return modifiers;
}

LRESULT CBasicGameShell::OnKey(uint32_t eventCode, WPARAM virtualKey)
{
    if (!IsRootWindowReady()) return 0;
    uint32_t code = TranslateVirtualKey(virtualKey);
    // Keys without a toolkit code go through as their virtual key, so the letter A arrives as
    // 0x41.
    if (code == 0x1FF) code = static_cast<uint32_t>(virtualKey & 0xFFFF);
    const uint32_t modifiers = KeyModifiers(virtualKey);
    // The upper half holds both modifier bits, and Ctrl is repeated in the lower half beside the
    // code. Ctrl+A gives 0x40004041, Shift+F1 gives 0x80000110.
    const uint32_t keyWord = (modifiers & 0x4000) | (modifiers << 16) | code;
    return DeliverToRootCallback(Word(eventCode), keyWord, modifiers);
}

LRESULT CBasicGameShell::OnChar(WPARAM character)
{
    if (!IsRootWindowReady()) return 0;
    // There is no virtual key to exclude here, so 0 is passed and a held Ctrl is counted. Only the
    // character's low byte is delivered.
    const uint32_t modifiers = KeyModifiers(0);
    const uint32_t keyWord = (modifiers & 0x4000) | (modifiers << 16) | static_cast<uint32_t>(character & 0xFF);
    return DeliverToRootCallback(Word(kCharacter), keyWord, 0);
}

void CBasicGameShell::UpdateModifiers(WPARAM keyState)
{
    // The low byte keeps Windows' own button and key flags, and the toolkit's bits are added above
    // it. The left button with Ctrl, 0x0009, becomes 0x4009.
    uint16_t modifiers = static_cast<uint16_t>(keyState & 0xFF);
    if (keyState & MK_CONTROL) modifiers |= 0x4000;
    if (keyState & MK_SHIFT) modifiers |= 0x8000;
    m_modifiers = modifiers;
}

void CBasicGameShell::UpdateMousePosition(int16_t x, int16_t y)
{
    m_mouseX = x;
    m_mouseY = y;
    POINT screen{x, y};
    if (m_mainWindow) ClientToScreen(m_mainWindow, &screen);
    const auto sx = static_cast<int16_t>(screen.x), sy = static_cast<int16_t>(screen.y);
    // Compared in screen coordinates, so a window that moves under an unchanged client position
    // counts as movement. RefreshCursor depends on this flag, so the position must be updated
    // before it is called.
    m_mouseMoved = (sx != m_screenX || sy != m_screenY) ? 1 : 0;
    m_screenX = sx;
    m_screenY = sy;
}

LRESULT CBasicGameShell::RouteMouse(uint32_t eventCode, int16_t x, int16_t y)
{
    // The upper half carries the last wheel value, the lower half the modifiers, which the caller
    // must have updated first.
    const uint32_t first = (static_cast<uint32_t>(static_cast<uint16_t>(m_wheelValue)) << 16) | m_modifiers;
    return RouteRootInput(Word(eventCode), first, Position(x, y));
}

LRESULT CBasicGameShell::OnMouseMove(WPARAM keyState, LPARAM position)
{
    UpdateModifiers(keyState);
    // The cast to a signed 16-bit value keeps positions left of or above the client area negative,
    // which occur while the mouse is captured: 0xFFFB becomes -5.
    const auto x = static_cast<int16_t>(LOWORD(position)), y = static_cast<int16_t>(HIWORD(position));
    // Windows also sends move messages when the pointer has stayed in place; these update the
    // modifiers but send no event.
    if (x == m_mouseX && y == m_mouseY) return 0;
    UpdateMousePosition(x, y);
    RefreshCursor();
    return RouteMouse(kMouseMoved, x, y);
}

LRESULT CBasicGameShell::OnMouseWheel(WPARAM wParam, LPARAM lParam)
{
    UpdateModifiers(wParam & 0xFF);
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Unlike the other mouse messages, the wheel message gives its position in screen coordinates.
    if (m_mainWindow) ScreenToClient(m_mainWindow, &point);
    UpdateMousePosition(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y));
    m_wheelKeyState = static_cast<uint32_t>(wParam & 0xFFFF);
    const auto delta = static_cast<int16_t>(HIWORD(wParam));
    int16_t accumulated = m_wheelAccumulation;
    // Small turns add up until a full step is reached: 40, 40 and 40 give one event of 120. A turn
    // the other way drops what was gathered, so 80 followed by -40 leaves -40 and not 40.
    if ((accumulated < 0 && delta > 0) || (accumulated > 0 && delta < 0)) accumulated = delta;   // turned back
    else accumulated = static_cast<int16_t>(accumulated + delta);
    m_wheelAccumulation = accumulated;
    m_wheelValue = accumulated;
    // Less than a full step sends nothing, and the sum stays for the next message.
    if (std::abs(static_cast<int>(accumulated)) < WHEEL_DELTA) return 0;
    const uint32_t first = (static_cast<uint32_t>(static_cast<uint16_t>(accumulated)) << 16) | m_modifiers;
    const LRESULT result = RouteRootInput(Word(kWheelTurned), first, Position(m_mouseX, m_mouseY));
    RefreshCursor();
    // The whole sum was sent, so nothing is carried over: 150 goes out as 150, and the next turn
    // starts from 0.
    m_wheelAccumulation = 0;
    return result;
}

LRESULT CBasicGameShell::OnMouseButtonDown(uint32_t pressCode, HWND window, WPARAM keyState, LPARAM position)
{
    // With the capture held, the release reaches this window even when the pointer has left it.
    if (!m_mouseCaptured) {
        SetCapture(window);
        m_mouseCaptured = 1;
    }
    UpdateModifiers(keyState);
    const auto x = static_cast<int16_t>(LOWORD(position)), y = static_cast<int16_t>(HIWORD(position));
    UpdateMousePosition(x, y);
    // Kept for OnMouseButtonUp, which measures the distance from here to decide whether a click
    // took place.
    m_pressX = x;
    m_pressY = y;
    const LRESULT result = RouteMouse(pressCode, x, y);
    // A move event at the same place follows, so the root window looks at the pointer again after
    // the press has changed things. The returned answer is that of the press.
    RouteMouse(kMouseMoved, x, y);
    m_buttonDown = 1;
    return result;
}

LRESULT CBasicGameShell::OnMouseButtonUp(uint32_t releaseCode, uint32_t clickCode, WPARAM keyState, LPARAM position)
{
    if (m_mouseCaptured) {
        ReleaseCapture();
        m_mouseCaptured = 0;
    }
    UpdateModifiers(keyState);
    const auto x = static_cast<int16_t>(LOWORD(position)), y = static_cast<int16_t>(HIWORD(position));
    UpdateMousePosition(x, y);
    // Near the press on either axis is a click (not both axes: as the game has always done).
    if (std::abs(x - m_pressX) < kClickDistance || std::abs(y - m_pressY) < kClickDistance) RouteMouse(clickCode, x, y);
    // The release comes after any click event, so the root window sees click, release and move in
    // this order.
    const LRESULT result = RouteMouse(releaseCode, x, y);
    RouteMouse(kMouseMoved, x, y);
    m_buttonDown = 0;
    return result;
}

// Windows sends the double-click message in place of the second press, so no press event goes out
// here and the press position stays that of the first press. The release that follows is still
// measured against it.
LRESULT CBasicGameShell::OnMouseDoubleClick(uint32_t doubleClickCode, WPARAM keyState, LPARAM position)
{
    UpdateModifiers(keyState);
    const auto x = static_cast<int16_t>(LOWORD(position)), y = static_cast<int16_t>(HIWORD(position));
    UpdateMousePosition(x, y);
    const LRESULT result = RouteMouse(doubleClickCode, x, y);
    RouteMouse(kMouseMoved, x, y);
    return result;
}

void CBasicGameShell::RefreshCursor()
{
    // Nothing is done until UpdateMousePosition has noted a movement, which keeps repeated
    // WM_SETCURSOR messages cheap. The flag starts as 1, so the first call always goes through.
    if (!m_mouseMoved) return;
    if (m_drawOwnCursor) {
        // The system's pointer is hidden so that it does not show together with the one the draw
        // manager provides.
        SetCursor(nullptr);
        m_currentCursor = nullptr;
        if (CDrawManager* drawManager = GetDrawManager()) drawManager->UpdateHardwareCursor();
    } else {
        SetCursor(m_currentCursor);
        ShowCursor(TRUE);
    }
    m_mouseMoved = 0;
}
