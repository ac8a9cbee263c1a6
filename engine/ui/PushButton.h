// The clickable control: buttons, check boxes and the arrows of scroll bars and spinners. Turns
// presses into clicks for its screen, shows the hover, pressed, checked and disabled looks.
#pragma once

#include <cstdint>

#include "engine/ui/MWin.h"

// Notifications to the message target, with the button's id in the low word.
namespace PushButtonMsg {
constexpr uint32_t Clicked = 0x8020, RightClicked = 0x8021, DoubleClicked = 0x8054;
constexpr uint32_t ControlFocusGained = 0x8038, ControlFocusLost = 0x8039;
// Look changes, sent only after SetOption with a non-zero value.
constexpr uint32_t Pressed = 0x8570, Released = 0x8571, Normal = 0x8572, Hovered = 0x8573;
}   // namespace PushButtonMsg

class PushButton : public MWin {
public:
    // Flags of the flag word that only a button gives meaning to.
    static constexpr uint32_t kShownPressed = 0x40000;
    static constexpr uint32_t kHeld = 0x80000;        // pressed on it; holds the focus lock
    static constexpr uint32_t kActivated = 0x2000000; // set by every press, never cleared here

    PushButton(MWin* parent, uint16_t id);
    ~PushButton() override;

    int32_t IsDown() const;
    int32_t IsChecked() const;
    void SetOption(int32_t value) { m_option = value; }
    int32_t GetOption() const { return m_option; }
    // The caption's rectangle: moved by the shadow and, along an axis that is not centred, by
    // the text offset.
    RECT GetScreenRect() override;

    static int32_t Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
    int32_t HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second);

protected:
    void FillNode() override;

private:
    void Notify(uint32_t code);
    void NotifyLook(uint32_t code);

    MWin* m_previousLock = nullptr;   // not owned: given the lock back on release
    int32_t m_option = 0;
};
