// COptionsSliderEntryWnd: the slider row.
#include "game/screens/COptionsSliderEntryWnd.h"

namespace {
// Keeps a slider, the number beside it and the row's value in step. A drag arrives in HandleEvent,
// which passes the slider's position through SetValue; that checks the range, updates the display
// and tells the owner.
const char* const kNames[] = {"Options_Slider_Bullet_Title", "Options_Slider_Value_Title", "Options_Slider_Value",
                              "Options_Slider_Discription_Title", "Options_Slider_Scroll"};
}

COptionsSliderEntryWnd::COptionsSliderEntryWnd(MWin* list, int32_t optionId) : COptionsEntryWnd(list, kSlider, optionId)
{
    Build("screens/OptionsSliderEntry.kvpack", "Options_Slider_Entry_Back", kNames, kControlCount);
    // The slider rows share the heading's window name.
    SetName("OptionsSectionEntry");
    SetRange(m_maximum, m_notches);
    SetControlNumber(kValueTitle, m_value, 0, nullptr);
}

COptionsSliderEntryWnd::~COptionsSliderEntryWnd() = default;

void COptionsSliderEntryWnd::SetRange(int32_t maximum, int32_t notches)
{
    m_maximum = maximum < 0 ? 0 : maximum;
    m_notches = notches < 1 ? 1 : notches;
    SetControlRange(kScroll, m_maximum, m_notches);
    // A smaller maximum pulls the value down without telling the owner: 80 becomes 10 when the
    // maximum drops to 10.
    if (m_value > m_maximum) m_value = m_maximum;
    SetControlPosition(kScroll, m_value);
}

bool COptionsSliderEntryWnd::SetValue(int32_t value, bool notify)
{
    if (value < 0 || value > m_maximum) return false;
    m_value = value;
    SetControlNumber(kValueTitle, value, 0, nullptr);
    // After a drag the slider already stands at the value and is not moved again.
    if (GetControlPosition(kScroll) != value) SetControlPosition(kScroll, value);
    if (notify) NotifyOwner();
    return true;
}

int32_t COptionsSliderEntryWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM, LPARAM)
{
    if (MWinMsg::CodeOf(codeWord) != kScrollChanged || (codeWord & 0xFFFF) != kScroll) return 0;
    // A refused position puts the slider back to the last accepted value.
    if (!SetValue(GetControlPosition(kScroll), true)) SetControlPosition(kScroll, m_value);
    return 1;
}
