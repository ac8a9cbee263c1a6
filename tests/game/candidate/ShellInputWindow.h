// The game's main window for the creator's offscreen draw tests: SDL events pushed into it go
// through the Windows layer to the shell's message handler, which hands them to the window tree.
// Mouse moves and left clicks at a control's middle, and keys pressed and let go.
#pragma once

#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdint>

#include "engine/ui/MWin.h"
#include "game/shell/CBasicGameShell.h"
#include "platform/d3d9/D3DXGdi.h"
#include "platform/win32/WinUser.h"
#include "platform/win32/Windows.h"
#include "tests/game/shell/ShellWindowForget.h"

namespace creatortest {

inline void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

class ShellInputWindow {
public:
    // The window over the whole screen, of a class registered once per test program.
    void Open(const char* className, int32_t width, int32_t height)
    {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = ShellWindowProc;
        wc.lpszClassName = className;
        RegisterClassExA(&wc);   // a second test finds the class registered
        m_window = CreateWindowExA(0, className, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        m_sdl = bx::win32::GetDisplayWindow(m_window);
        ASSERT_NE(m_sdl, nullptr);
    }
    // The shell lets go of the window before it goes.
    void Close()
    {
        if (!m_window) return;
        ShellTestAccess::Forget(*GetGameShell());
        DestroyWindow(m_window);
        m_window = nullptr;
        Pump();
    }
    // The mouse as SDL reports it: moved to the point, or its left button pressed or let go there.
    void Mouse(Uint32 type, int32_t x, int32_t y)
    {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = SDL_GetWindowID(m_sdl);
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.windowID = SDL_GetWindowID(m_sdl);
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = x;
            event.button.y = y;
        }
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        Pump();
    }
    // A left click in the middle of the control; then the pointer leaves, so that a later click
    // enters it afresh.
    void Click(MWin* control)
    {
        ASSERT_NE(control, nullptr);
        ASSERT_FALSE(control->IsHiddenInTree()) << control->GetName();
        const RECT r = control->GetScreenRect();
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        Mouse(SDL_MOUSEMOTION, x, y);
        Mouse(SDL_MOUSEBUTTONDOWN, x, y);
        Mouse(SDL_MOUSEBUTTONUP, x, y);
        Mouse(SDL_MOUSEMOTION, 1, 1);
    }
    // The key pressed and let go.
    void Key(SDL_Keycode key, SDL_Scancode scancode)
    {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event event{};
            event.type = type;
            event.key.windowID = SDL_GetWindowID(m_sdl);
            event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.sym = key;
            event.key.keysym.scancode = scancode;
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
            Pump();
        }
    }

private:
    HWND m_window = nullptr;
    SDL_Window* m_sdl = nullptr;
};

}   // namespace creatortest
