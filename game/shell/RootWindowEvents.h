// The root window's event callback: the game's global input rules (the interface lock, game
// messages, screenshots, hot keys, key maps, tool tips, the keyboard focus) and the map's and
// screens' own window messages (a state or an icon selected, a TV appearance opened).
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/WinTypes.h"

class MWin;

// What the rules need of the application shell; the shell installs its answers.
class IRootWindowShell {
public:
    virtual ~IRootWindowShell() = default;
    virtual bool IsUserInterfaceLocked() = 0;
    // MK_CONTROL / MK_SHIFT bits of the keys held.
    virtual uint16_t GetModifierWord() = 0;
    virtual void ToggleFrameRateDisplay() = 0;
    // The user folder, the title and the screenshot format preference (0 jpg, 1 bmp, 2 tga,
    // 3 png, 4 dib).
    virtual std::string GetUserFolder() = 0;
    virtual std::string GetTitle() = 0;
    virtual int32_t GetScreenShotFormat() = 0;
    // Saves the next frame into the file in the image file format; false without a draw manager.
    virtual bool TakeScreenShot(const std::string& path, int32_t imageFileFormat) = 0;
    // The mouse cursor's picture from now on.
    virtual void SetCursorImage(const char* name) = 0;
    // The map's selected icon (-1: none), and the map's selection of a state (with its sound);
    // nothing without a map.
    virtual int32_t GetSelectedMapIcon() { return -1; }
    virtual void SelectMapState(int32_t /*state*/) {}
};

// Not owned; null before the shell installs it (the rules that need it then do nothing).
void SetRootWindowShell(IRootWindowShell* shell);
IRootWindowShell* GetRootWindowShell();

// The window messages of the map and the screens.
constexpr uint32_t kStateSelectedMessage = 1526;   // wParam: the state
constexpr uint32_t kIconSelectedMessage = 1527;    // wParam: the icon id
constexpr uint32_t kTokenDroppedMessage = 1533;    // wParam: the icon id (the map's record is read)
constexpr uint32_t kOpenTVShowMessage = 1534;      // wParam: the player, lParam: the forum slot

// The process-wide render switch flipped by Control with W, read by the frame drawing.
int32_t GetRenderSwitch();

// The screenshot's file: "<user folder>\ScreenShots\<title>_<seconds>.<ext>"; the extension is
// empty for an unknown format.
std::string ScreenShotPath(const std::string& userFolder, const std::string& title, int64_t seconds, int32_t format);
// Makes the folder and asks the shell for the next frame; false when nothing is saved.
bool TakeGameScreenShot();

// 1 when the event was consumed. The event word's high 16 bits are the code.
int32_t RootWindowEvent(MWin* window, uint32_t eventWord, WPARAM first, LPARAM second);
int32_t GameEventHandler(MWin* window, uint32_t eventWord, WPARAM first, LPARAM second);
