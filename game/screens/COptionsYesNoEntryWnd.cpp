// COptionsYesNoEntryWnd: the yes/no row. Both boxes start clear; the first answer ticks one.
#include "game/screens/COptionsYesNoEntryWnd.h"

namespace {
// The order must follow the Control enum, because Build takes the names by position: kYesBox is 5,
// and entry 5 is "Options_YesNo_Yes_Checkbox".
const char* const kNames[] = {"Options_YesNo_Bullet_Title", "Options_YesNo_Title",        "Options_YesNo_Value",
                              "Options_YesNo_Yes_Title",    "Options_YesNo_No_Title",     "Options_YesNo_Yes_Checkbox",
                              "Options_YesNo_No_Checkbox"};
}

COptionsYesNoEntryWnd::COptionsYesNoEntryWnd(MWin* list, int32_t optionId) : COptionsEntryWnd(list, kYesNo, optionId)
{
    Build("screens/OptionsYesNoEntry.kvpack", "Options_YesNo_Entry_Back", kNames, kControlCount);
    SetName("OptionsYesNoEntryWnd");
    SetControlChecked(kYesBox, 0);
    SetControlChecked(kNoBox, 0);
}

COptionsYesNoEntryWnd::~COptionsYesNoEntryWnd() = default;

void COptionsYesNoEntryWnd::SetAnswerTexts(const char* yes, const char* no)
{
    SetControlText(kYesTitle, yes);
    SetControlText(kNoTitle, no);
}

void COptionsYesNoEntryWnd::SetValue(int32_t value, bool notify)
{
    // Reduced to 0 or 1 so that 1 - m_value gives the other box: a value of 5 becomes 1, which
    // ticks Yes and clears No.
    m_value = value != 0 ? 1 : 0;
    SetControlChecked(kYesBox, m_value);
    SetControlChecked(kNoBox, 1 - m_value);
    if (notify) NotifyOwner();
}

int32_t COptionsYesNoEntryWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM, LPARAM)
{
    // Only clicks count as handled; a click on any control other than the two boxes returns 1 as
    // well but leaves the value alone.
    if (MWinMsg::CodeOf(codeWord) != MWinMsg::ButtonClicked) return 0;
    const uint32_t index = codeWord & 0xFFFF;
    if (index == kYesBox) {
        // A click on the box that is already ticked sets it again, so a row cannot go back to
        // having no answer, and the owner is told once more.
        SetValue(1, true);
    } else if (index == kNoBox) {
        SetValue(0, true);
    }
    return 1;
}
