// Steps through a list of strings (wrapping) or a numeric range (clamped), showing the choice in
// a label between two arrow buttons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/MWin.h"

class PushButton;
class StaticText;

namespace SpinnerMsg {
constexpr uint32_t TextClicked = 0x8048, DoubleClicked = 0x8049, IndexChanged = 0x8050;
}   // namespace SpinnerMsg

class CSpinner : public MWin {
public:
    explicit CSpinner(MWin* parent);
    ~CSpinner() override;

    // The parts a layout gives it: the forward button (id 0), the back button (id 1) and the label.
    void SetForwardButton(PushButton* button) { m_forward = button; }
    void SetBackButton(PushButton* button) { m_back = button; }
    void SetTextWindow(StaticText* text) { m_textWindow = text; }
    StaticText* GetTextWindow() const { return m_textWindow; }

    int32_t AddString(const char* text, int32_t unique);
    void AddStrings(const std::vector<std::string>& strings, int32_t unique);
    int32_t HasString(const char* text) const;
    void ClearStrings();
    int32_t SetIndex(int32_t index);
    void StepForward();
    void StepBack();

    void SetNumeric(int32_t minimum, int32_t maximum, int32_t value, int32_t step);
    void SetSignedDisplay(int32_t on) { m_signed = on; }
    int32_t GetIndex() const { return m_index; }
    int32_t GetCount() const { return m_count; }
    int32_t GetValue() const { return m_value; }
    int32_t IsNumeric() const { return m_numeric; }

    virtual int32_t HandleEvent(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);

private:
    void ShowCurrent();
    void NotifyIndex(WPARAM index, LPARAM second);

    PushButton* m_forward = nullptr;   // child windows
    PushButton* m_back = nullptr;
    StaticText* m_textWindow = nullptr;
    int32_t m_index = 0;
    int32_t m_count = 0;
    std::vector<std::string> m_strings;
    int32_t m_numeric = 0;
    int32_t m_signed = 0;
    int32_t m_minimum = 0, m_maximum = 1, m_value = 0, m_step = 1;
};

// The spinner's message function: hands every event to the spinner's HandleEvent.
int32_t SpinnerCallback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
