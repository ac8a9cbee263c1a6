// The candidate statistics' rows.
#include "game/screens/CCandidateStatsEntry.h"

#include "engine/ui/CCustomListBox.h"
#include "engine/ui/WindowLayoutLoader.h"

namespace {
constexpr uint32_t kEntryFlag = 0x80;
constexpr uint32_t kClicked = 0x8036;
}   // namespace

const char* const CCandidateStatsEntry::kControlNames[kControlCount] = {
    "Select_Stat_Entry_Image", "Select_Stat_Entry_Title", "Select_Stat_Entry_StatusBar", "Select_Stat_Entry_Value"};

CCandidateStatsEntry::CCandidateStatsEntry(MWin* list) : CCustomListBoxEntry(list)
{
    Build("CandidateStatsEntry", "screens\\CandidateStatsEntry.kvpack", 10);
}

CCandidateStatsEntry::CCandidateStatsEntry(MWin* list, const char* name, const char* layout, int32_t barMaximum)
    : CCustomListBoxEntry(list)
{
    Build(name, layout, barMaximum);
}

// Runs from both constructors, while the object is still being built, so a virtual call made here
// would not reach a derived class's override. BarPosition first comes into play in Set and
// SetEmpty, once construction is over.
void CCandidateStatsEntry::Build(const char* name, const char* layout, int32_t barMaximum)
{
    SetName(name);
    SetLayoutName(layout);
    SetUsesLayout(1);
    // Each name is bound to its index in Control, so kControlNames and the enum must keep the same
    // order, or Set would write the title into another control.
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    LoadWindowLayout(GetLayoutName().c_str(), this);
    CreateControls();
    ClearFlags(kEntryFlag);
    if (MWin* back = FindDescendant("Select_Stat_Entry_Back")) SetSize(back->GetWidth(), back->GetHeight());
    SetControlRange(kBar, barMaximum, 0);
    // The second argument hides a control when it is 1, as HideValue uses it; the 0 here leaves
    // the bar shown.
    SetControlVisible(kBar, 0, 0);
}

void CCandidateStatsEntry::Set(const char* icon, const char* title, const char* description, int32_t value)
{
    if (icon && icon[0])
        SetControlImage(kImage, icon, 0);
    else
        SetControlVisible(kImage, 1, 0);
    SetControlText(kTitle, title ? title : "");
    m_description = description ? description : "";
    SetToolTipText(m_description.c_str());
    SetControlToolTip(kTitle, m_description.c_str());
    m_value = value;
    // The bar goes through the virtual BarPosition while the number shows the value itself. Here 7
    // puts the bar at 7 and prints 7; a subclass with another scale moves only the bar.
    SetControlPosition(kBar, BarPosition(value));
    SetControlNumber(kValue, value, 1, nullptr);
}

void CCandidateStatsEntry::SetEmpty()
{
    SetControlVisible(kImage, 1, 0);
    SetControlText(kTitle, "");
    SetControlText(kValue, "");
    m_description.clear();
    m_value = 0;
    // Zero also goes through BarPosition, since an override need not put it at the left end.
    SetControlPosition(kBar, BarPosition(0));
}

void CCandidateStatsEntry::HideValue()
{
    SetControlVisible(kBar, 1, 0);
    SetControlVisible(kValue, 1, 0);
}

int32_t CCandidateStatsEntry::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    if (MWinMsg::CodeOf(codeWord) == kClicked) {
        if (CCustomListBox* list = GetOwner()) list->SelectEntry(this, 0);
        return 1;
    }
    return CCustomListBoxEntry::HandleEvent(sender, codeWord, first, second);
}
