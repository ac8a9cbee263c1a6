// Two arrow buttons and a slider between them, laid out by the bar's shape: arrows step the
// slider, the wheel and the arrow keys reach it, and its value changes go to the bar's owner
// under the bar's id.
#pragma once

#include <cstdint>

#include "engine/ui/MWin.h"

class PushButton;
class Slider;

class ScrollBar : public MWin {
public:
    static constexpr uint32_t kHorizontal = 0x40000;
    static constexpr uint32_t kVertical = 0x80000;

    ScrollBar(MWin* parent, uint16_t id);
    ~ScrollBar() override;

    void SetRange(int32_t range, int32_t notchCount);
    void SetValue(int32_t value);
    // Takes effect at the next size change.
    void SetButtonSize(int16_t pixels) { m_buttonSize = pixels; }
    int16_t GetButtonSize() const { return m_buttonSize; }

    PushButton* GetFirstButton() const { return m_first; }
    PushButton* GetSecondButton() const { return m_second; }
    Slider* GetSlider() const { return m_slider; }

    void SetSize(int16_t width, int16_t height) override;
    void SetDisabled(int32_t disabled, int32_t dim) override;
    void SetColorEnabled(int32_t on) override;

    static int32_t Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
    int32_t HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second);

private:
    PushButton* m_first = nullptr;    // child windows, deleted with the bar's children
    PushButton* m_second = nullptr;
    Slider* m_slider = nullptr;
    int16_t m_buttonSize = 10;
};
