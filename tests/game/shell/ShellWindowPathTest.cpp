// The whole input path on the offscreen driver: SDL events pushed into the main window become
// Windows messages in the Windows layer, toolkit events in the shell's handler, and reach the
// window under the mouse through the router; keys reach the root window's callback; the shell
// is the toolkit's host.
#include <gtest/gtest.h>
#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/CKeyMapManager.h"
#include "engine/ui/MWin.h"
#include "engine/ui/classEFFrame.h"
#include "game/shell/CBXShell.h"
#include "game/shell/CBXShellWindowHost.h"
#include "platform/d3d9/D3DXGdi.h"
#include "platform/win32/Windows.h"
#include "tests/game/shell/ShellStandIns.h"
#include "tests/game/shell/ShellWindowForget.h"

namespace {

std::vector<uint32_t> g_button;   // codes the button received
std::vector<uint32_t> g_keys;     // key numbers the root callback received

int32_t ButtonCallback(MWin*, uint32_t word, WPARAM, LPARAM)
{
    g_button.push_back(MWinMsg::CodeOf(word));
    return 1;
}

int32_t RootCallback(MWin*, uint32_t word, WPARAM first, LPARAM)
{
    if (MWinMsg::CodeOf(word) == MWinMsg::KeyDown) g_keys.push_back(static_cast<uint32_t>(first & 0xFFFF));
    return 0;
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

TEST(ShellWindowPath, SdlEventsReachTheWindowUnderTheMouseAndKeysTheRootCallback)
{
    const std::filesystem::path install = shellstandins::Home() / "install";
    std::filesystem::create_directories(install);
    std::filesystem::current_path(install);
    auto* shell = new CBXShell();
    SetGameShell(shell);

    StartWindowToolkit();
    StartWindowToolkit();   // once
    MWin* root = MWin::GetRootWindow();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(MWin::GetWindowHost(), nullptr);
    ASSERT_NE(GetKeyMapManager(), nullptr);
    root->SetSize(200, 100);
    root->SetCallback(RootCallback);
    auto* button = new MWin(root);
    button->SetPosition(20, 30);
    button->SetSize(40, 20);
    button->SetCallback(ButtonCallback);

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = ShellWindowProc;
    wc.lpszClassName = "BxShellWindowPath";
    ASSERT_TRUE(RegisterClassExA(&wc));
    HWND window = CreateWindowExA(0, "BxShellWindowPath", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SDL_Window* sdl = bx::win32::GetDisplayWindow(window);
    ASSERT_NE(sdl, nullptr);

    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(sdl);
    event.motion.x = 30;
    event.motion.y = 40;
    SDL_PushEvent(&event);
    event = SDL_Event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = SDL_GetWindowID(sdl);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = 32;
    event.button.y = 41;
    SDL_PushEvent(&event);
    event.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&event);
    event = SDL_Event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(sdl);
    event.key.keysym.sym = SDLK_ESCAPE;
    event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&event);
    Pump();

    // The host answers with what the shell saw last.
    EXPECT_EQ(MWin::GetWindowHost()->GetMousePosition().x, 32);
    EXPECT_EQ(MWin::GetWindowHost()->GetMousePosition().y, 41);
    EXPECT_EQ(MWin::GetHoverWindow(), button);
    std::vector<uint32_t> codes = g_button;
    // Moves and the tool-tip queries that follow them aside: enter, press, click, release.
    codes.erase(std::remove_if(codes.begin(), codes.end(),
                               [](uint32_t c) { return c == MWinMsg::MouseMove || c == MWinMsg::ToolTipQuery; }),
                codes.end());
    EXPECT_EQ(codes, (std::vector<uint32_t>{MWinMsg::Enter, MWinMsg::LeftDown, MWinMsg::LeftClick, MWinMsg::LeftUp}));
    EXPECT_EQ(g_keys, std::vector<uint32_t>{MWinKey::Escape});

    // Hiding every game window leaves the root; the end of the toolkit takes every window.
    HideAllGameWindows();
    EXPECT_TRUE(button->IsHiddenInTree());
    ShellTestAccess::Forget(*shell);
    DestroyWindow(window);
    StopWindowToolkit();
    EXPECT_EQ(MWin::GetRootWindow(), nullptr);
    EXPECT_EQ(MWin::GetWindowHost(), nullptr);
    EXPECT_EQ(GetKeyMapManager(), nullptr);
    SetGameShell(nullptr);
    delete shell;
}

// The splash frame lies under every screen: the root's first child at the shell's size, shown
// and never under the mouse; hiding the game's windows keeps it; it is made once.
TEST(ShellWindowPath, TheSplashFrameLiesUnderEveryScreenAndIsMadeOnce)
{
    const std::filesystem::path install = shellstandins::Home() / "install";
    std::filesystem::create_directories(install);
    std::filesystem::current_path(install);
    auto* shell = new CBXShell();
    SetGameShell(shell);

    ASSERT_EQ(shell->CreateRootWindow(), 0);
    MWin* root = MWin::GetRootWindow();
    ASSERT_NE(root, nullptr);
    auto* screen = new MWin(root);
    screen->SetPosition(20, 30);
    screen->SetSize(40, 20);
    ASSERT_EQ(root->GetChildCount(), 2u);
    auto* splash = dynamic_cast<classEFFrame*>(root->GetChild(0));
    ASSERT_NE(splash, nullptr);
    EXPECT_STREQ(splash->GetName(), "SplashScreen");
    EXPECT_EQ(splash->GetX(), 0);
    EXPECT_EQ(splash->GetY(), 0);
    EXPECT_EQ(splash->GetWidth(), shell->GetClientWidth());
    EXPECT_EQ(splash->GetHeight(), shell->GetClientHeight());
    EXPECT_EQ(splash->GetFrameAlpha(), 255);
    EXPECT_NE(splash->GetPainter(), nullptr);
    EXPECT_NE(splash->GetPictureName().find("SplashScreen.png"), std::string::npos) << splash->GetPictureName();
    EXPECT_FALSE(splash->IsHiddenInTree());
    // The mouse finds the screen over it, and the root where no screen lies.
    EXPECT_EQ(root->FindWindowAt(POINT{30, 40}), screen);
    EXPECT_EQ(root->FindWindowAt(POINT{5, 5}), root);

    HideAllGameWindows();
    EXPECT_TRUE(screen->IsHiddenInTree());
    EXPECT_FALSE(splash->IsHiddenInTree());
    EXPECT_EQ(shell->CreateRootWindow(), E_FAIL);
    EXPECT_EQ(root->GetChildCount(), 2u);
    StopWindowToolkit();
    EXPECT_EQ(MWin::GetRootWindow(), nullptr);
    SetGameShell(nullptr);
    delete shell;
}

} // namespace
