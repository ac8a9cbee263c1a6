// The new-candidate page's trait rows.
#include "game/screens/CNewCandidateStatEntry.h"

#include "engine/ui/CCustomListBox.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CCandidateSetupWnd.h"

namespace {
// Cleared from the row once its controls exist.
constexpr uint32_t kEntryFlag = 0x80;
constexpr uint32_t kButtonPressed = 0x8020;
constexpr uint32_t kClicked = 0x8036;
constexpr int32_t kMaximum = 10;

int32_t PointsLeft()
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    return candidate ? candidate->GetTraitPointsLeft() : 0;
}
}   // namespace

// The place of a name is its control's index: the constructor gives control i the name at place i,
// and the row's events carry that index in their low word. The order must therefore follow the
// Control enum.
const char* const CNewCandidateStatEntry::kControlNames[kControlCount] = {
    "New_Stat_Name_Image", "New_Stat_Name_Title", "New_Stat_Slider", "New_Stat_Slider_Up", "New_Stat_Slider_Down",
    "New_Stat_Value"};

// Names go in before CreateControls, and the slider's range is set after it, when the slider
// exists. The row takes its size from the layout's back panel and keeps the size it had if there
// is none.
CNewCandidateStatEntry::CNewCandidateStatEntry(MWin* list, MWin* page) : CCustomListBoxEntry(list), m_page(page)
{
    SetName("NewCandidateStatEntry");
    SetLayoutName("screens\\NewCandidateStatEntry.kvpack");
    SetUsesLayout(1);
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    LoadWindowLayout(GetLayoutName().c_str(), this);
    CreateControls();
    ClearFlags(kEntryFlag);
    if (MWin* back = FindDescendant("New_Stat_Entry_Back")) SetSize(back->GetWidth(), back->GetHeight());
    SetControlRange(kSlider, kMaximum, kMaximum);
}

// A label the world does not know still becomes the row's label, with an empty title and
// description. The value is clamped here, where SetValue would refuse it: 14 becomes 10 and -3
// becomes 0.
void CNewCandidateStatEntry::SetTrait(const char* label, int32_t value)
{
    m_label = label ? label : "";
    classWorld* world = GetWorld();
    CIssue* trait = world && !m_label.empty() ? world->FindIssue(m_label.c_str()) : nullptr;
    m_title = trait ? trait->GetDisplay() : "";
    m_description = trait ? trait->GetDescription() : "";
    if (trait && trait->GetIcon()[0])
        SetControlImage(kImage, trait->GetIcon(), 0);
    else
        SetControlVisible(kImage, 1, 0);
    SetControlText(kName, m_title.c_str());
    SetToolTipText(m_description.c_str());
    SetControlToolTip(kName, m_description.c_str());
    m_value = value < 0 ? 0 : value > kMaximum ? kMaximum : value;
    Show();
}

bool CNewCandidateStatEntry::SetValue(int32_t value)
{
    if (value < 0 || value > kMaximum) return false;
    m_value = value;
    Show();
    return true;
}

void CNewCandidateStatEntry::Show()
{
    // After a drag the slider already stands at the value, so only a step, a refusal or a new
    // trait moves it.
    if (GetControlPosition(kSlider) != m_value) SetControlPosition(kSlider, m_value);
    SetControlNumber(kValue, m_value, 1, nullptr);
}

// Call this after m_value has changed: the page answers by reading the values back from its rows.
void CNewCandidateStatEntry::Notify()
{
    if (m_page) MWin::SendMessage(m_page, MWinMsg::Word(kChanged, GetId()), 0, reinterpret_cast<LPARAM>(this));
}

int32_t CNewCandidateStatEntry::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    const auto index = static_cast<int32_t>(codeWord & 0xFFFF);
    if (code == kButtonPressed && (index == kUp || index == kDown)) {
        if (index == kUp && PointsLeft() > 0 && m_value < kMaximum) {
            SetValue(m_value + 1);
            Notify();
        } else if (index == kDown && m_value > 0) {
            SetValue(m_value - 1);
            Notify();
        }
        return 1;
    }
    if (code == kChanged && index == kSlider) {
        // With value 4 and 2 points left, a drag to 6 is kept (a rise of 2), while a drag to 7 (a
        // rise of 3) puts the slider back at 4.
        const int32_t position = GetControlPosition(kSlider);
        // A rise beyond the points left snaps back without a word.
        if (position - m_value > PointsLeft() || !SetValue(position)) {
            Show();
            return 1;
        }
        Notify();
        return 1;
    }
    if (code == kClicked && index != kSlider) {
        if (CCustomListBox* list = GetOwner()) list->SelectEntry(this, 1);
        return 1;
    }
    return CCustomListBoxEntry::HandleEvent(sender, codeWord, first, second);
}
