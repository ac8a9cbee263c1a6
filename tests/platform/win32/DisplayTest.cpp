// The display half of the Windows layer on SDL's offscreen driver: SDL events become the
// messages Windows sends, double clicks follow the class style, the Windows cursor and the
// device cursor share SDL's one cursor, monitors and message boxes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/win32/Windows.h"

namespace {

// Hand-made SDL events go into SDL's queue and the tests check which window messages come out.
// RecordingProc appends what it receives to g_seen; Drain empties that list, pumps SDL, dispatches
// until the queue is dry and returns a copy. SetUp gives each test a fresh visible popup window
// with its SDL window, and TearDown destroys it. The list is shared by both window classes, so a
// test with a second window sees the messages of both in one sequence. The cursor, monitor and
// message box tests call the functions directly.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Global because a window procedure is a plain function with no way to reach the fixture object.
std::vector<Seen> g_seen;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The tests compare whole message lists, so repaint and cursor traffic would break them at
    // unpredictable places. Both messages still reach DefWindowProcA.
    if (message != WM_SETCURSOR && message != WM_PAINT) g_seen.push_back({message, wParam, lParam});
    // DefWindowProcA answers WM_CLOSE by destroying the window, which would leave window_ stale
    // for the rest of the test and for TearDown.
    if (message == WM_CLOSE) return 0;   // the test decides when the window goes
    return DefWindowProcA(window, message, wParam, lParam);
}

class DisplayTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Window classes last for the whole process while SetUp runs once per test, and
        // registering a name twice fails. The flag is set only after both registrations have
        // succeeded.
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof(wc);
            wc.style = CS_DBLCLKS | CS_OWNDC;
            wc.lpfnWndProc = RecordingProc;
            wc.lpszClassName = "BxDisplayDbl";
            ASSERT_TRUE(RegisterClassExA(&wc));
            // Same procedure, other style and name: a difference in double clicks between the two
            // classes can only come from the style.
            wc.style = 0;
            wc.lpszClassName = "BxDisplayPlain";
            ASSERT_TRUE(RegisterClassExA(&wc));
            registered = true;
        }
        window_ = CreateWindowExA(0, "BxDisplayDbl", "display", WS_POPUP | WS_VISIBLE, 40, 30, 320, 240, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        sdl_ = bx::win32::GetDisplayWindow(window_);
        ASSERT_NE(sdl_, nullptr) << SDL_GetError();
        // Handles what creating the window left in the queue, so the first Drain of a test reports
        // only the test's own events.
        Drain();
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, possibly before there was a
        // window.
        if (window_) DestroyWindow(window_);
        Drain();
    }

    // Handles everything queued (display events included) and answers what the window saw.
    std::vector<Seen> Drain()
    {
        // Clearing comes first, so messages sent directly to the procedure since the last call,
        // for instance by MoveWindow, are dropped and not reported.
        g_seen.clear();
        SDL_PumpEvents();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // PeekMessageA hands out WM_QUIT like any other message. It belongs to no window, so
            // it is skipped and the loop goes on until the queue is empty.
            if (msg.message == WM_QUIT) continue;
            // For control keys this posts a WM_CHAR, which a later turn of the same loop picks up.
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        return g_seen;
    }

    void PushButton(HWND window, Uint8 button, bool down, int x, int y)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        // The SDL window ID is what routes the event, so the window must be a top-level one with
        // an SDL window. The coordinates are relative to that window.
        event.button.windowID = SDL_GetWindowID(bx::win32::GetDisplayWindow(window));
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }

    // Drops the parameters so that order and number of messages can be checked in one comparison.
    static std::vector<UINT> Messages(const std::vector<Seen>& seen)
    {
        std::vector<UINT> out;
        for (const auto& s : seen) out.push_back(s.message);
        return out;
    }

    HWND window_ = nullptr;
    SDL_Window* sdl_ = nullptr;
};

TEST_F(DisplayTest, TopLevelWindowsOnlyGetAnSdlWindowTheyFollow)
{
    HWND child = CreateWindowExA(0, "BxDisplayPlain", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window_, nullptr, nullptr,
                                 nullptr);
    // A child is drawn inside its parent's SDL window and has none of its own.
    EXPECT_EQ(bx::win32::GetDisplayWindow(child), nullptr);
    DestroyWindow(child);

    SetWindowTextA(window_, "renamed");
    EXPECT_STREQ(SDL_GetWindowTitle(sdl_), "renamed");
    MoveWindow(window_, 50, 60, 400, 300, TRUE);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_, &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl_) & SDL_WINDOW_BORDERLESS);   // WS_POPUP: no caption
    ShowWindow(window_, SW_HIDE);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl_) & SDL_WINDOW_HIDDEN);

    POINT point{5, 7};
    // The client area starts at the position given to MoveWindow: 50 + 5 = 55 and 60 + 7 = 67.
    // This holds although the window is hidden by now.
    ASSERT_TRUE(ClientToScreen(window_, &point));
    EXPECT_EQ(point.x, 55);
    EXPECT_EQ(point.y, 67);
    ASSERT_TRUE(ScreenToClient(window_, &point));
    EXPECT_EQ(point.x, 5);
    RECT rect{10, 10, 110, 60};
    ASSERT_TRUE(AdjustWindowRectEx(&rect, WS_CAPTION, FALSE, 0));
    EXPECT_EQ(rect.right - rect.left, 100);   // the frame is the window manager's
}

TEST_F(DisplayTest, MouseMessagesCarryClientCoordinatesAndDoubleClicksNeedTheClassStyle)
{
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(sdl_);
    motion.motion.x = 12;
    motion.motion.y = 34;
    SDL_PushEvent(&motion);
    auto seen = Drain();
    ASSERT_EQ(Messages(seen), (std::vector<UINT>{WM_MOUSEMOVE}));
    EXPECT_EQ(GET_X_LPARAM(seen[0].lParam), 12);
    EXPECT_EQ(GET_Y_LPARAM(seen[0].lParam), 34);

    // Second press within 500 ms and inside the 4-pixel box: a double click; a third starts afresh.
    PushButton(window_, SDL_BUTTON_LEFT, true, 100, 100);
    PushButton(window_, SDL_BUTTON_LEFT, false, 100, 100);
    // Moved by 1 and 2 pixels from the first press, which is still inside the box.
    PushButton(window_, SDL_BUTTON_LEFT, true, 101, 102);
    PushButton(window_, SDL_BUTTON_LEFT, false, 101, 102);
    PushButton(window_, SDL_BUTTON_LEFT, true, 101, 102);
    EXPECT_EQ(Messages(Drain()), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                                    WM_LBUTTONDOWN}));
    // Too far apart, or another button: two presses.
    PushButton(window_, SDL_BUTTON_RIGHT, true, 10, 10);
    // 3 pixels to the side is outside, since a 4-pixel box centred on the first press reaches only
    // 2 each way.
    PushButton(window_, SDL_BUTTON_RIGHT, true, 13, 10);
    // Same spot as the press before, so only the different button keeps this from being a double
    // click.
    PushButton(window_, SDL_BUTTON_MIDDLE, true, 13, 10);
    EXPECT_EQ(Messages(Drain()), (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN}));

    // A class without CS_DBLCLKS never gets one.
    HWND plain = CreateWindowExA(0, "BxDisplayPlain", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(bx::win32::GetDisplayWindow(plain), nullptr);
    // Two presses at one spot without a pause would be a double click in the other class.
    PushButton(plain, SDL_BUTTON_LEFT, true, 5, 5);
    PushButton(plain, SDL_BUTTON_LEFT, true, 5, 5);
    EXPECT_EQ(Messages(Drain()), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
    DestroyWindow(plain);
}

TEST_F(DisplayTest, WheelNotchesAre120InScreenCoordinates)
{
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = SDL_GetWindowID(sdl_);
    wheel.wheel.y = -2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&wheel);
    // SDL_PushEvent copies the event, so the struct can be changed and pushed again.
    wheel.wheel.y = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&wheel);
    auto seen = Drain();
    ASSERT_EQ(Messages(seen), (std::vector<UINT>{WM_MOUSEWHEEL, WM_MOUSEWHEEL}));
    // -2 notches times 120 gives -240. For the flipped wheel the sign is turned round first, so +1
    // becomes -120.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(seen[0].wParam), -240);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(seen[1].wParam), -120);
    POINT cursor{};
    GetCursorPos(&cursor);
    // Unlike the other mouse messages, WM_MOUSEWHEEL carries the screen position, hence the
    // comparison with GetCursorPos.
    EXPECT_EQ(GET_X_LPARAM(seen[0].lParam), cursor.x);
}

TEST_F(DisplayTest, KeysGiveVirtualKeysAndTextGivesOneCharPerUtf8Byte)
{
    auto key = [&](SDL_Keycode code, SDL_Scancode scancode, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = SDL_GetWindowID(sdl_);
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = code;
        event.key.keysym.scancode = scancode;
        SDL_PushEvent(&event);
    };
    key(SDLK_a, SDL_SCANCODE_A, true);          // its character comes as text, not from TranslateMessage
    key(SDLK_a, SDL_SCANCODE_A, false);
    key(SDLK_RETURN, SDL_SCANCODE_RETURN, true);   // control keys do get theirs
    key(SDLK_F5, SDL_SCANCODE_F5, true);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = SDL_GetWindowID(sdl_);
    std::strcpy(text.text.text, "\xC3\xA9");   // é
    SDL_PushEvent(&text);
    auto seen = Drain();
    // In order: A down, A up, Return down with its character, F5 down without one, then the two
    // bytes of the text event.
    ASSERT_EQ(Messages(seen), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_CHAR, WM_KEYDOWN, WM_CHAR, WM_CHAR}));
    EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>('A'));
    // Bit 31 of lParam is set when a key is released.
    EXPECT_EQ(seen[1].lParam & (LPARAM{1} << 31), LPARAM{1} << 31);
    EXPECT_EQ(seen[3].wParam, static_cast<WPARAM>(VK_RETURN));
    EXPECT_EQ(seen[4].wParam, static_cast<WPARAM>(VK_F1 + 4));
    // Bytes must arrive zero-extended; 0xC3 taken as a signed char would become a huge WPARAM.
    EXPECT_EQ(seen[5].wParam, 0xC3u);
    EXPECT_EQ(seen[6].wParam, 0xA9u);
    // The 0x8000 bit means the key is down. F5 was pressed and never released, while A went up
    // again.
    EXPECT_TRUE(GetKeyState(VK_F1 + 4) & 0x8000);   // still held
    EXPECT_FALSE(GetKeyState('A') & 0x8000);
    // Releases F5 and handles the event, so the test does not end with a key held.
    key(SDLK_F5, SDL_SCANCODE_F5, false);
    Drain();
}

TEST_F(DisplayTest, CloseButtonAndQuitRequestsBecomeWmClose)
{
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = SDL_GetWindowID(sdl_);
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
    EXPECT_EQ(Messages(Drain()), (std::vector<UINT>{WM_CLOSE}));
    // The window is still there to receive this because RecordingProc swallowed the first
    // WM_CLOSE.
    bx::win32::RequestDisplayQuit();
    EXPECT_EQ(Messages(Drain()), (std::vector<UINT>{WM_CLOSE}));
    // GetMessageA keeps turning display events into messages while it waits.
    SDL_PushEvent(&close);
    MSG msg;
    // 1 stands for an ordinary message; WM_QUIT would give 0. The message is only fetched, never
    // dispatched, so RecordingProc does not see it.
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
}

TEST_F(DisplayTest, HidingTheWindowsCursorLeavesTheDeviceCursorShown)
{
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    SetCursor(arrow);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    // SetCursor returns the cursor that was set before.
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    bx::win32::SetDeviceCursorShown(true);
    SDL_ShowCursor(SDL_ENABLE);   // as the device does when it shows its cursor
    // With the device cursor marked as shown, taking the Windows cursor away must leave SDL's
    // cursor visible.
    SetCursor(nullptr);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    // ShowCursor keeps a counter and returns its new value: from 0 down to -1 here, and back to 0
    // with the TRUE below.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    bx::win32::SetDeviceCursorShown(false);   // the Windows cursor (none) is back
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    SetCursor(arrow);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    // Resource numbers name files of the installation; a missing one is no cursor.
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(9999)), nullptr);
}

TEST_F(DisplayTest, MonitorsAndTheDesktop)
{
    std::vector<RECT> monitors;
    // The lambda has to convert to a plain callback and so cannot capture; the vector travels
    // through the LPARAM. Returning TRUE continues the enumeration.
    EnumDisplayMonitors(nullptr, nullptr, [](HMONITOR, HDC, LPRECT rect, LPARAM data) -> BOOL {
        reinterpret_cast<std::vector<RECT>*>(data)->push_back(*rect);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&monitors));
    ASSERT_FALSE(monitors.empty());
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), static_cast<int>(monitors.size()));
    // A rectangle includes its left and top edge, so this corner lies on the first monitor listed,
    // which the flags below expect to be the primary one.
    HMONITOR primary = MonitorFromPoint(POINT{monitors[0].left, monitors[0].top}, MONITOR_DEFAULTTONULL);
    ASSERT_NE(primary, nullptr);
    // The size field must be filled in before GetMonitorInfoA is called.
    MONITORINFO info{sizeof(info), {}, {}, 0};
    ASSERT_TRUE(GetMonitorInfoA(primary, &info));
    EXPECT_EQ(info.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
    EXPECT_EQ(MonitorFromPoint(POINT{-100000, -100000}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint(POINT{-100000, -100000}, MONITOR_DEFAULTTONEAREST), primary);
    RECT desktop{};
    ASSERT_TRUE(GetClientRect(GetDesktopWindow(), &desktop));
    // A client rectangle starts at 0, so its right edge is the width.
    EXPECT_EQ(desktop.right, info.rcMonitor.right - info.rcMonitor.left);
    EXPECT_EQ(desktop.right, GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(DisplayTest, MessageBoxesGoToStandardErrorWithTheDefaultAnswer)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(window_, "Failed to initialize display", "Ballotrix", MB_ICONEXCLAMATION), IDOK);
    // The second of the buttons Retry and Cancel is the default, so the answer is IDCANCEL.
    EXPECT_EQ(MessageBoxA(nullptr, "Retry?", "Question", MB_RETRYCANCEL | MB_DEFBUTTON2), IDCANCEL);
    // Ends the capture begun above. The checks in between are EXPECTs, so a failure there still
    // gets here.
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("[Ballotrix] Failed to initialize display"), std::string::npos);
}

} // namespace
