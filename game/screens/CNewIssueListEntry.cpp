// The issue platform editor's rows.
#include "game/screens/CNewIssueListEntry.h"

#include <cstdlib>

#include "engine/ui/CCustomListBox.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CandidateSetupLink.h"

namespace {
constexpr uint32_t kEntryFlag = 0x80;
constexpr uint32_t kClicked = 0x8036;

int32_t PointsLeft()
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    return candidate ? candidate->GetIssuePointsLeft() : 0;
}
}   // namespace

const char* const CNewIssueListEntry::kControlNames[kControlCount] = {
    "New_Issue_Image", "New_Issue_Discription_Title", "New_Issue_Name_Title", "New_Issue_Value",
    "New_Issue_Status_Back"};

// Zero is the only neutral stance and the bands mirror each other: the favor tests exclude their
// limit and the oppose tests include it, so 20 and -20 are both Low, and 21 and -21 both Mid. The
// tests rely on their order.
const char* CNewIssueListEntry::OpinionKey(int32_t stance)
{
    if (stance > 40) return "HighFavor";
    if (stance > 20) return "MidFavor";
    if (stance > 0) return "LowFavor";
    if (stance == 0) return "NoFormalOpinion";
    if (stance >= -20) return "LowOppose";
    if (stance >= -40) return "MidOppose";
    return "HighOppose";
}

CNewIssueListEntry::CNewIssueListEntry(MWin* list, MWin* editor) : CCustomListBoxEntry(list), m_editor(editor)
{
    SetName("NewIssueListEntry");
    SetLayoutName("screens\\NewIssueListEntry.kvpack");
    SetUsesLayout(1);
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    LoadWindowLayout(GetLayoutName().c_str(), this);
    CreateControls();
    ClearFlags(kEntryFlag);
    if (MWin* back = FindDescendant("New_Issue_Entry_Back")) SetSize(back->GetWidth(), back->GetHeight());
    // Slider positions are the stance plus 50, so -50 sits at 0, no opinion at 50 and 50 at 100.
    SetControlRange(kSlider, 2 * kMaxStance, 2 * kMaxStance);
}

// The label and the held stance are kept even when the issue isn't found, so GetLabel and
// GetStance still answer for such a row. A null label becomes empty and is never looked up.
void CNewIssueListEntry::SetIssue(const char* label, int32_t stance)
{
    m_label = label ? label : "";
    classWorld* world = GetWorld();
    CIssue* issue = world && !m_label.empty() ? world->FindIssue(m_label.c_str()) : nullptr;
    m_stance = stance < -kMaxStance ? -kMaxStance : stance > kMaxStance ? kMaxStance : stance;
    if (issue) {
        if (issue->GetIcon()[0]) SetControlImage(kImage, issue->GetIcon(), 0);
        SetControlText(kName, issue->GetDisplay());
        SetToolTipText(issue->GetDescription());
        SetControlToolTip(kName, issue->GetDescription());
        SetControlText(kOpinion, candidatesetup::Text("NewCandidateWnd", OpinionKey(m_stance)));
    } else {
        SetControlVisible(kImage, 1, 0);
        SetControlText(kName, "");
        SetToolTipText("");
        SetControlText(kOpinion, "");
    }
    ShowStance();
}

// Shows whatever m_stance holds, so it serves both outcomes of a slider move: after an accepted
// one it shows the new stance, after a refused one it puts the slider back.
void CNewIssueListEntry::ShowStance()
{
    SetControlNumber(kValue, m_stance, 1, nullptr);
    if (GetControlPosition(kSlider) != m_stance + kMaxStance) SetControlPosition(kSlider, m_stance + kMaxStance);
}

int32_t CNewIssueListEntry::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    const auto index = static_cast<int32_t>(codeWord & 0xFFFF);
    if (code == kChanged && index == kSlider) {
        int32_t stance = GetControlPosition(kSlider) - kMaxStance;
        // Held in range before the cost is worked out, so the comparison below uses a stance the
        // row can really take.
        stance = stance < -kMaxStance ? -kMaxStance : stance > kMaxStance ? kMaxStance : stance;
        // Moving toward no opinion always stands; away from it only as far as the points go.
        if (std::abs(stance) - std::abs(m_stance) > PointsLeft()) {
            // The points left already allow for the stored stance, so only the growth in size
            // counts. From 10 to 30 needs 20 points and is refused with 15 left, the slider going
            // back to 60; from 10 to -10 needs none.
            ShowStance();
        } else {
            m_stance = stance;
            ShowStance();
            SetControlText(kOpinion, candidatesetup::Text("NewCandidateWnd", OpinionKey(m_stance)));
        }
        // Sent last because the editor answers by reading GetStance from its rows. It also goes
        // out after a refusal, when the stance is simply stored again unchanged.
        if (m_editor) MWin::SendMessage(m_editor, MWinMsg::Word(kChanged, GetId()), 0, reinterpret_cast<LPARAM>(this));
        return 1;
    }
    if (code == kClicked && index != kSlider) {
        if (CCustomListBox* list = GetOwner()) list->SelectEntry(this, 1);
        return 1;
    }
    return CCustomListBoxEntry::HandleEvent(sender, codeWord, first, second);
}
