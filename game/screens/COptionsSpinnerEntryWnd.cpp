// COptionsSpinnerEntryWnd: the spinner row.
#include "game/screens/COptionsSpinnerEntryWnd.h"

#include "engine/ui/CSpinner.h"

namespace {
// Holds a list of texts and the index of the chosen one as the row's value. The spinner reports a
// turn to HandleEvent, which takes over its index and tells the owner; SetSelection goes the other
// way, from code to the spinner.
const char* const kNames[] = {"Options_Spinner_Bullet_Title", "Options_Spinner_Title",
                              "Options_Spinner_Discription_Title", "Options_Spinner_Spinner"};
}

COptionsSpinnerEntryWnd::COptionsSpinnerEntryWnd(MWin* list, int32_t optionId)
    : COptionsEntryWnd(list, COptionsEntryWnd::kSpinner, optionId)
{
    Build("screens/OptionsSpinnerEntry.kvpack", "Options_Spinner_Back", kNames, kControlCount);
    SetName("OptionsSpinnerEntryWnd");
}

COptionsSpinnerEntryWnd::~COptionsSpinnerEntryWnd() = default;

void COptionsSpinnerEntryWnd::SetItems(const std::vector<std::string>& items, int32_t selection)
{
    m_items = items;
    // A selection outside the list falls back to the first item; an empty list has the value 0.
    if (selection < 0 || selection >= static_cast<int32_t>(items.size())) selection = 0;
    m_value = items.empty() ? 0 : selection;
    SetSpinnerItems(kSpinner, items, m_value, 1);
}

bool COptionsSpinnerEntryWnd::SetSelection(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(m_items.size())) return false;
    const bool changed = index != m_value;
    m_value = index;
    // The value is stored first, and the spinner is set only if it does not already stand there.
    if (GetSpinnerValue(kSpinner) != index) SetSpinnerValue(kSpinner, index);
    if (changed) NotifyOwner();
    return true;
}

int32_t COptionsSpinnerEntryWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM, LPARAM)
{
    if (MWinMsg::CodeOf(codeWord) != SpinnerMsg::IndexChanged || (codeWord & 0xFFFF) != kSpinner) return 0;
    const int32_t index = GetSpinnerValue(kSpinner);
    // An index outside the items leaves the old value in place.
    if (index >= 0 && index < static_cast<int32_t>(m_items.size())) m_value = index;
    NotifyOwner();
    return 1;
}
