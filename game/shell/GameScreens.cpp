// The screens the shell made at start, and the marks the flow keeps about them.
#include "game/shell/GameScreens.h"

#include <atomic>

#include "engine/ui/MWin.h"

namespace {

MWin* g_screens[static_cast<int32_t>(GameScreen::Count)] = {};
MWin* g_optionsReturn = nullptr;
// Atomic because the maker of the print shop sets it while the thread that loses the device may be
// reading it.
std::atomic<DeviceLostNotice> g_deviceLostNotice{nullptr};

} // namespace

MWin* GetGameScreen(GameScreen screen)
{
    const auto index = static_cast<int32_t>(screen);
    // Count is refused along with negative values, so a bad index answers null and does not read
    // past the array.
    return index >= 0 && index < static_cast<int32_t>(GameScreen::Count) ? g_screens[index] : nullptr;
}

void SetGameScreen(GameScreen screen, MWin* window)
{
    const auto index = static_cast<int32_t>(screen);
    if (index >= 0 && index < static_cast<int32_t>(GameScreen::Count)) g_screens[index] = window;
}

void ForgetGameScreens()
{
    // Only the pointers are dropped and no window is deleted here. The device-lost notice is not
    // touched, since it has its own setter.
    for (MWin*& screen : g_screens) screen = nullptr;
    g_optionsReturn = nullptr;
}

void HideGameSetupScreens()
{
    for (GameScreen screen : {GameScreen::GameSetup, GameScreen::MainMenu, GameScreen::Options})
        if (MWin* window = GetGameScreen(screen)) window->Hide(1);
}

void SetOptionsReturnWindow(MWin* window) { g_optionsReturn = window; }
MWin* GetOptionsReturnWindow() { return g_optionsReturn; }

void SetDeviceLostNotice(DeviceLostNotice notice) { g_deviceLostNotice.store(notice); }
DeviceLostNotice GetDeviceLostNotice() { return g_deviceLostNotice.load(); }
