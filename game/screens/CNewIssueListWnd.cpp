// The issue platform editor. The candidate may come from a file edited by hand: stances of any
// size, or not numbers at all, are brought into range before they are shown or counted.
#include "game/screens/CNewIssueListWnd.h"

#include <cmath>

#include "engine/ui/CCustomListBox.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CNewIssueListEntry.h"
#include "game/screens/CandidateSetupLink.h"

namespace {

constexpr const char* kTable = "NewIssueListWnd";
constexpr uint32_t kButtonPressed = 0x8020;
constexpr uint32_t kListFlag = 4;

// Set by the constructor and cleared by the destructor, so it is null whenever no editor exists.
CNewIssueListWnd* g_editor = nullptr;

bool IsPlatformIssue(const CIssue* issue) { return issue && !issue->IsTrait(); }

}   // namespace

const char* const CNewIssueListWnd::kControlNames[kControlCount] = {
    "Platform_Title", "Platform_Title_Back", "Platform_Points_Title", "Platform_Bullit_Back_Title",
    "Platform_List_Back", "Platform_Points_Value", "Platform_Points_Back_Reset_Button", "New_Stats_Points_Title"};

CNewIssueListWnd* FindNewIssueListWnd() { return g_editor; }

// An existing editor leaves its old parent before the new sheet adopts it, so two sheets never
// hold it at once. With a null sheet it keeps its parent and is only moved to (0, 0).
CNewIssueListWnd* CNewIssueListWnd::Create(MWin* sheet)
{
    if (!g_editor) return new CNewIssueListWnd(sheet);
    if (sheet && g_editor->GetParent() != sheet) {
        if (MWin* old = g_editor->GetParent()) old->RemoveChild(g_editor);
        sheet->AdoptChild(g_editor, 0);
    }
    g_editor->SetPosition(0, 0);
    return g_editor;
}

CNewIssueListWnd::CNewIssueListWnd(MWin* sheet) : classEditFieldWin(sheet)
{
    SetName("NewIssueListWnd");
    SetLayoutName(kLayout);
    SetUsesLayout(1);
    g_editor = this;
}

CNewIssueListWnd::~CNewIssueListWnd()
{
    if (g_editor == this) g_editor = nullptr;
}

void CNewIssueListWnd::LoadLayout()
{
    AcquireLayoutRecords("screens\\NewIssueListEntry.kvpack");
    classEditFieldWin::LoadLayout();
}

// Refresh builds rows from the entry layout, so the editor isn't ready until those records are
// present and not empty, whatever the state of its own layout.
int32_t CNewIssueListWnd::IsReady()
{
    UiObjectRecordListPtr rows = AcquireLayoutRecords("screens\\NewIssueListEntry.kvpack");
    if (!rows || rows->empty()) return 0;
    return classEditFieldWin::IsReady();
}

// Without records it returns before anything is created, so a later call can try again. Until then
// m_list is null, which Refresh and StoreStances both check for.
void CNewIssueListWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    if (!HasRecords()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    if (MWin* back = FindDescendant("Platform_Diologue_Back")) SetSize(back->GetWidth(), back->GetHeight());
    static const std::pair<int32_t, const char*> texts[] = {
        {kTitle, "ScreenTitle"}, {kDescription, "ScreenDescription"}, {kBullet, "Label"},
        {kPointsTitle, "PointsLabel"}, {kReset, "ResetBtn"}};
    for (const auto& [index, key] : texts) SetControlText(index, candidatesetup::Text(kTable, key));
    m_list = dynamic_cast<CCustomListBox*>(GetControl(kList));
    if (m_list) m_list->SetStyle(m_list->GetStyle() & ~kListFlag);
    classEditFieldWin::Initialize();
}

// The recount comes last so that it works from the corrected stances, and it runs even when there
// is no world to list the issues.
void CNewIssueListWnd::BringStancesIntoRange(classCandidateFromFile* candidate)
{
    if (!candidate) return;
    classWorld* world = GetWorld();
    for (int32_t i = 0; world && i < world->GetIssueCount(); ++i) {
        const CIssue* issue = world->GetIssueByIndex(i);
        if (!IsPlatformIssue(issue)) continue;
        const float stance = candidate->GetIssueStance(issue->GetName(), -1);
        // This has to come before the clamp: fmin returns the other operand when one is NaN, so a
        // NaN stance would end up as 50 instead of 0.
        float kept = std::isfinite(stance) ? stance : 0.0f;
        kept = std::fmax(-CNewIssueListEntry::kMaxStance, std::fmin(static_cast<float>(CNewIssueListEntry::kMaxStance), kept));
        // A stance already in range is not rewritten. NaN differs from every number, so it always
        // gets here; 80 gets here as 50.
        if (kept != stance) {
            // Starts from the candidate's existing record, if there is one, so that replacing
            // element 0 keeps the rest of it.
            CIssueStanceMap::Record record = candidate->GetDefaultStanceMap()->GetEntries().count(issue->GetName())
                                                 ? candidate->GetDefaultStanceMap()->GetEntries().at(issue->GetName())
                                                 : CIssueStanceMap::MakeRecord(0.0f);
            record[0] = kept;
            candidate->SetIssueStance(issue->GetName(), record);
        }
    }
    candidate->RecountIssuePoints();
}

void CNewIssueListWnd::ShowPoints()
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    if (candidate)
        SetControlNumber(kPointsValue, candidate->GetIssuePointsLeft(), 1, nullptr);
    else
        SetControlText(kPointsValue, "");
}

// Stances are corrected before the points are shown and the rows built. The list is emptied before
// the candidate and world are checked, so without them no old rows stay behind.
void CNewIssueListWnd::Refresh()
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    BringStancesIntoRange(candidate);
    ShowPoints();
    if (!m_list) return;
    m_list->Clear();
    classWorld* world = GetWorld();
    if (!candidate || !world) return;
    for (int32_t i = 0; i < world->GetIssueCount(); ++i) {
        const CIssue* issue = world->GetIssueByIndex(i);
        if (!IsPlatformIssue(issue)) continue;
        auto* row = new CNewIssueListEntry(m_list, this);
        // Rows hold whole stances, cut toward zero: 12.7 becomes 12 and -12.7 becomes -12. The
        // conversion needs a finite number, which BringStancesIntoRange has seen to.
        row->SetIssue(issue->GetName(), static_cast<int32_t>(std::trunc(candidate->GetIssueStance(issue->GetName(), -1))));
        m_list->AddEntry(row, 0, 0);
    }
    m_list->Relayout();
}

// Writes every labelled row, not just the one that moved, so a fraction cut off in Refresh is lost
// from the candidate at the first change. The recount gives the rows' next cost check an
// up-to-date figure.
void CNewIssueListWnd::StoreStances()
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    if (!candidate || !m_list) return;
    for (CCustomListBoxEntry* entry : m_list->GetEntries())
        if (auto* row = dynamic_cast<CNewIssueListEntry*>(entry); row && !row->GetLabel().empty())
            candidate->SetIssueStance(row->GetLabel().c_str(), CIssueStanceMap::MakeRecord(static_cast<float>(row->GetStance())));
    candidate->RecountIssuePoints();
}

int32_t CNewIssueListWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM, LPARAM)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    const auto index = static_cast<int32_t>(codeWord & 0xFFFF);
    // Storing comes first because ShowPoints reads the total that StoreStances recounts.
    if (code == CNewIssueListEntry::kChanged) {
        StoreStances();
        ShowPoints();
        return 0;
    }
    if (code == kButtonPressed && index == kReset) {
        // The rows keep their own copies of the stances, so Refresh has to rebuild them after the
        // clearing; otherwise the next change would store the old ones again.
        if (classCandidateFromFile* candidate = GetSetupCurrentCandidate()) candidate->ClearIssueStances();
        Refresh();
        return 1;
    }
    return code == 0x8004 || code == 0x8006 || code == 0x800A || code == kButtonPressed;
}
