// The spinner: its strings or numbers, the steps, and its events.
#include "engine/ui/CSpinner.h"

#include <algorithm>
#include <cstdio>

#include "engine/ui/PushButton.h"
#include "engine/ui/StaticText.h"

int32_t SpinnerCallback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    return window ? static_cast<CSpinner*>(window)->HandleEvent(window, codeWord, first, second) : 0;
}

CSpinner::CSpinner(MWin* parent) : MWin(parent)
{
    m_name = "Spinner";
    m_callback = SpinnerCallback;
    m_acceptsWheel = 1;
}

CSpinner::~CSpinner() = default;

void CSpinner::NotifyIndex(WPARAM index, LPARAM second)
{
    NotifyParent(this, MWinMsg::Word(SpinnerMsg::IndexChanged, m_id), index, second);
}

void CSpinner::ShowCurrent()
{
    if (!m_textWindow) return;
    if (m_numeric) {
        // Large enough for any int32_t: the longest, -2147483648, needs 11 characters and the
        // ending zero.
        char text[24];
        std::snprintf(text, sizeof text, m_signed ? "%+d" : "%d", m_value);
        m_textWindow->SetTextString(text);
    } else if (m_index >= 0 && m_index < m_count) {
        m_textWindow->SetTextString(m_strings[static_cast<size_t>(m_index)]);
    }
}

int32_t CSpinner::AddString(const char* text, int32_t unique)
{
    if (!text || (unique && HasString(text))) return 0;
    m_strings.emplace_back(text);
    m_count = static_cast<int32_t>(m_strings.size());
    // The first string appears at once, but unlike SetIndex this does not notify the parent.
    if (m_count == 1 && m_textWindow) m_textWindow->SetTextString(m_strings.front());
    return 1;
}

// With unique set, empty strings and repeats are left out one by one. Otherwise the strings are
// taken as they are: added behind existing ones they leave the index alone and nobody is told,
// while filling an empty spinner selects the first and notifies the parent.
void CSpinner::AddStrings(const std::vector<std::string>& strings, int32_t unique)
{
    if (unique) {
        for (const std::string& s : strings)
            if (!s.empty()) AddString(s.c_str(), 1);
        return;
    }
    if (!m_strings.empty()) {
        m_strings.insert(m_strings.end(), strings.begin(), strings.end());
        m_count = static_cast<int32_t>(m_strings.size());
        return;
    }
    m_strings = strings;
    m_count = static_cast<int32_t>(m_strings.size());
    if (m_count > 0) SetIndex(0);
}

int32_t CSpinner::HasString(const char* text) const
{
    return text && std::find(m_strings.begin(), m_strings.end(), text) != m_strings.end() ? 1 : 0;
}

// Also leaves the numeric mode and puts its range back to 0 to 1; the step and the signed display
// are kept.
void CSpinner::ClearStrings()
{
    m_strings.clear();
    m_count = m_index = 0;
    m_numeric = 0;
    m_minimum = m_value = 0;
    m_maximum = 1;
    if (m_textWindow) m_textWindow->SetText(nullptr);
}

int32_t CSpinner::SetIndex(int32_t index)
{
    if (m_numeric || index < 0 || index >= m_count) return 0;
    m_index = index;
    ShowCurrent();
    // The 1 marks a choice set by call; the steps send 0, so the parent can tell them apart. It is
    // sent even if the index is unchanged.
    NotifyIndex(static_cast<WPARAM>(index), 1);
    return 1;
}

void CSpinner::SetNumeric(int32_t minimum, int32_t maximum, int32_t value, int32_t step)
{
    m_numeric = 1;
    m_minimum = minimum;
    // A maximum below the minimum is raised to it, because clamp needs ordered limits: 5 and 2
    // become the range 5 to 5.
    m_maximum = std::max(minimum, maximum);
    m_value = std::clamp(value, m_minimum, m_maximum);
    m_step = step;
    ShowCurrent();
}

void CSpinner::StepForward()
{
    if (m_numeric) {
        if (m_value < m_maximum) {
            // Added in 64 bits so that a value near the int32_t limit cannot overflow before it is
            // cut to the maximum. With value 8, step 5 and maximum 10 the sum 13 becomes 10.
            m_value = static_cast<int32_t>(std::min<int64_t>(int64_t(m_value) + m_step, m_maximum));
            ShowCurrent();
        }
    } else if (m_count > 0) {
        // Wraps round: with 3 strings, index 2 is followed by 0.
        m_index = (m_index + 1) % m_count;
        ShowCurrent();
    }
    // Sent even when the value was already at its limit. It carries the index, which numeric steps
    // do not move, so the number itself has to be read with GetValue.
    NotifyIndex(static_cast<WPARAM>(m_index), 0);
}

void CSpinner::StepBack()
{
    if (m_numeric) {
        if (m_value > m_minimum) {
            m_value = static_cast<int32_t>(std::max<int64_t>(int64_t(m_value) - m_step, m_minimum));
            ShowCurrent();
        }
    } else if (m_count > 0) {   // without strings there is nothing to step back to
        m_index = m_index == 0 ? m_count - 1 : m_index - 1;
        ShowCurrent();
    }
    NotifyIndex(static_cast<WPARAM>(m_index), 0);
}

int32_t CSpinner::HandleEvent(MWin*, uint32_t codeWord, WPARAM first, LPARAM second)
{
    using namespace MWinMsg;
    const uint32_t code = CodeOf(codeWord);
    if (m_disabled) return 1;
    switch (code) {
    case LeftDoubleClick:
        NotifyParent(this, Word(SpinnerMsg::DoubleClicked, m_id), first, second);
        return 1;
    case Wheel:
        // The cast to a signed 16-bit number keeps the wheel's direction; 0xFF88 is -120 and steps
        // back.
        if (static_cast<int16_t>((first >> 16) & 0xFFFF) / 120 > 0)
            StepForward();
        else
            StepBack();
        return 1;
    case ButtonClicked:
        // The low word is the sending button's id. Clicks with an id other than 0 or 1 are taken
        // without a step.
        if ((codeWord & 0xFFFF) == 0)
            StepForward();
        else if ((codeWord & 0xFFFF) == 1)
            StepBack();
        return 1;
    case StaticTextMsg::Clicked:
        NotifyParent(this, Word(SpinnerMsg::TextClicked, m_id), first, second);
        return 1;
    default: return 0;
    }
}
