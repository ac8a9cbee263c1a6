// The new-candidate page's core statistic rows.
#include "game/screens/CNewCoreCandidateStatEntry.h"

#include <string>

#include "engine/ui/CCustomListBox.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CandidateSetupLink.h"

namespace {
constexpr uint32_t kEntryFlag = 0x80;
constexpr uint32_t kButtonPressed = 0x8020;
constexpr uint32_t kClicked = 0x8036;
constexpr int32_t kMaximum = 10;
// The slider check multiplies by this, while the up arrow tests for more than one point left, so a
// new cost has to be changed in both places.
constexpr int32_t kLevelCost = 2;

const char* const kNames[] = {"Stamina", "Money", "FundRaising"};
const char* const kIcons[] = {"gfx\\icons\\Stat_Stamina.png", "gfx\\icons\\Stat_Money.png",
                              "gfx\\icons\\Stat_FundRaising.png"};

// Asked afresh for each change, since the page may have stored another row's value in between.
// Without a candidate the answer is 0, which blocks raises but still lets a value go down.
int32_t PointsLeft()
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    return candidate ? candidate->GetTraitPointsLeft() : 0;
}
}   // namespace

// The order follows the Control enum, because the constructor registers name i under index i.
const char* const CNewCoreCandidateStatEntry::kControlNames[kControlCount] = {
    "New_Core_Stat_Icon_1",   "New_Core_Stat_Title_1", "New_Core_Stat_Cost_Title_1", "New_Core_Stat_Status_1",
    "New_Core_Up_Button_1",   "New_Core_Down_Button_1", "New_Core_Stat_Value"};

// An index out of range gives an empty name, on which the constructor skips the icon.
const char* CNewCoreCandidateStatEntry::CoreName(int32_t core)
{
    return core >= 0 && core < kCoreCount ? kNames[core] : "";
}

const char* CNewCoreCandidateStatEntry::CoreIcon(int32_t core)
{
    return core >= 0 && core < kCoreCount ? kIcons[core] : "";
}

CNewCoreCandidateStatEntry::CNewCoreCandidateStatEntry(MWin* list, MWin* page, int32_t core)
    : CCustomListBoxEntry(list), m_page(page), m_core(core)
{
    SetName("NewCoreCandidateStatEntry");
    SetLayoutName("screens\\NewCoreCandidateStatEntry.kvpack");
    SetUsesLayout(1);
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    LoadWindowLayout(GetLayoutName().c_str(), this);
    CreateControls();
    ClearFlags(kEntryFlag);
    if (MWin* back = FindDescendant("New_Core_Stat_Container_1")) SetSize(back->GetWidth(), back->GetHeight());
    SetControlRange(kSlider, kMaximum, kMaximum);
    const std::string name = CoreName(core);
    m_display = candidatesetup::Text("Common", name.c_str());
    m_description = candidatesetup::Text("NewCandidateWnd", (name + "Description").c_str());
    if (!name.empty()) SetControlImage(kIcon, CoreIcon(core), 0);
    SetControlText(kTitle, candidatesetup::Text("NewCandidateWnd", (name + "Label").c_str()));
    SetControlText(kCost, candidatesetup::Text("NewCandidateWnd", "CoreStatsCost"));
    SetToolTipText(m_description.c_str());
}

// Both the value and the previous value are set, so a value shown from outside leaves nothing to
// undo.
bool CNewCoreCandidateStatEntry::SetValue(int32_t value)
{
    if (value < 0 || value > kMaximum) return false;
    m_value = value;
    m_previous = value;
    if (GetControlPosition(kSlider) != value) SetControlPosition(kSlider, value);
    SetControlNumber(kValue, value, 1, nullptr);
    return true;
}

// SetValue overwrites m_previous, so the old value is kept aside and put back before the report;
// the page can then call Undo while handling it. Going from 5 to 6, SetValue leaves both at 6,
// m_previous returns to 5, and Undo shows 5 again.
void CNewCoreCandidateStatEntry::Change(int32_t value)
{
    const int32_t previous = m_value;
    if (!SetValue(value)) {
        SetControlPosition(kSlider, m_value);
        return;
    }
    m_previous = previous;
    Notify();
}

// The row itself travels in the last argument. A page that is null or not a classEditFieldWin gets
// no report, and the change then stands.
void CNewCoreCandidateStatEntry::Notify()
{
    // Straight to the page: the low word is the core index, not a window id the window layer
    // could take for one of the page's controls.
    if (auto* page = dynamic_cast<classEditFieldWin*>(m_page))
        page->HandleEvent(this, MWinMsg::Word(kChanged, static_cast<uint32_t>(m_core)), 0, reinterpret_cast<LPARAM>(this));
}

int32_t CNewCoreCandidateStatEntry::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    const auto index = static_cast<int32_t>(codeWord & 0xFFFF);
    // A press that changes nothing, at either end or without points, still counts as handled and
    // sends no report.
    if (code == kButtonPressed && (index == kUp || index == kDown)) {
        // A level costs two points: one point left buys nothing.
        if (index == kUp && PointsLeft() > 1 && m_value < kMaximum) Change(m_value + 1);
        else if (index == kDown && m_value > 0) Change(m_value - 1);
        return 1;
    }
    if (code == 0x8301 && index == kSlider) {
        const int32_t position = GetControlPosition(kSlider);
        // Only the difference is charged. With 5 points left at value 5, a drag to 8 costs 6 and
        // is refused, while 7 costs 4 and passes. A refused drag returns to the old value rather
        // than stopping at the highest affordable level.
        if ((position - m_value) * kLevelCost > PointsLeft()) {
            SetControlPosition(kSlider, m_value);
            return 1;
        }
        Change(position);
        return 1;
    }
    if (code == kClicked && index != kSlider) {
        if (CCustomListBox* list = GetOwner()) list->SelectEntry(this, 1);
        return 1;
    }
    return CCustomListBoxEntry::HandleEvent(sender, codeWord, first, second);
}
