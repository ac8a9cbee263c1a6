// The candidate statistics. Stances come from candidate files that may be edited by hand: any
// size is shown truncated, an unknown label gives an empty row.
#include "game/screens/CCandidateStatsWnd.h"

#include <cmath>

#include "engine/foundation/DebugLog.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CState.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CCandidateStatsEntry.h"
#include "game/screens/CSelectIssueListEntry.h"
#include "game/screens/CandidateSetupLink.h"

namespace {

constexpr const char* kTable = "CandidateStatsWnd";
constexpr uint32_t kButtonPressed = 0x8020;
constexpr uint32_t kListFlag = 4;

// The one statistics window: the constructor sets it, the destructor clears it, and Create reuses
// it while it is set.
CCandidateStatsWnd* g_stats = nullptr;

// The key serves three times in Refresh: as the row's key text, as the title's key in the "Common"
// table and, with "Description" appended, as the key in the "NewCandidateWnd" table. "Stamina"
// thus also needs a text under "StaminaDescription".
struct CoreRow {
    const char* key;
    const char* icon;
    int32_t (*value)(const classCandidateFromFile&);
};

const CoreRow kCoreRows[] = {
    {"Stamina", "gfx\\icons\\Stat_Stamina.png", [](const classCandidateFromFile& c) { return c.GetStamina(); }},
    {"Money", "gfx\\icons\\Stat_Money.png", [](const classCandidateFromFile& c) { return c.GetMoneyRating(); }},
    {"FundRaising", "gfx\\icons\\Stat_FundRaising.png",
     [](const classCandidateFromFile& c) { return c.GetFundRaisingAbility(); }},
};

// Truncated toward zero and held within what a 32-bit number shows.
int32_t WholeStance(float value)
{
    // Converting a float that does not fit an int32_t is undefined in C++, so NaN and infinity
    // become 0 and the limits are tested before the cast. -12.9 gives -12, and 3e9 gives
    // 2147483647.
    if (!std::isfinite(value)) return 0;
    const double whole = std::trunc(static_cast<double>(value));
    if (whole > 2147483647.0) return 2147483647;
    if (whole < -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(whole);
}

}   // namespace

const char* const CCandidateStatsWnd::kControlNames[kControlCount] = {
    "CandidateNameTitle", "Characteristic_Name_Back", "CandidateStateTitle",
    "CharacteristicTitle", "Issues_Filter_Button", "StatListBoxBackground"};

CCandidateStatsWnd* FindCandidateStatsWnd() { return g_stats; }

// Hands back the existing window, moved to the given sheet if it sits elsewhere, or makes the
// first one. A null sheet leaves an existing window under its present parent.
CCandidateStatsWnd* CCandidateStatsWnd::Create(MWin* sheet)
{
    if (!g_stats) return new CCandidateStatsWnd(sheet);
    if (sheet && g_stats->GetParent() != sheet) {
        // Leaves the old parent before the new one adopts it, so that two parents never list the
        // same child.
        if (MWin* old = g_stats->GetParent()) old->RemoveChild(g_stats);
        sheet->AdoptChild(g_stats, 0);
    }
    g_stats->SetPosition(0, 0);
    return g_stats;
}

CCandidateStatsWnd::CCandidateStatsWnd(MWin* sheet) : classEditFieldWin(sheet)
{
    SetName("CandidateStatsWnd");
    SetLayoutName("screens\\CandidateStatsWnd.kvpack");
    SetUsesLayout(1);
    g_stats = this;
}

CCandidateStatsWnd::~CCandidateStatsWnd()
{
    if (g_stats == this) g_stats = nullptr;
}

void CCandidateStatsWnd::LoadLayout()
{
    AcquireLayoutRecords("screens\\CandidateStatsEntry.kvpack");
    AcquireLayoutRecords("screens\\SelectIssueListEntry.kvpack");
    classEditFieldWin::LoadLayout();
}

// A second call does nothing. When the layout gives no records even after loading, it returns
// before any control is created and before the base class's Initialize.
void CCandidateStatsWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    if (!HasRecords()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    if (MWin* back = FindDescendant("Characteristic_Details_Back")) SetSize(back->GetWidth(), back->GetHeight());
    SetControlText(kCharacteristics, candidatesetup::Text(kTable, "CharacteristicsBtn"));
    SetControlText(kIssues, candidatesetup::Text(kTable, "IssuesBtn"));
    // Null when the control is missing or is no list box, which is why the list is tested before
    // each use here and in ShowView and Refresh.
    m_list = dynamic_cast<CCustomListBox*>(GetControl(kList));
    if (m_list) {
        m_list->SetStyle(m_list->GetStyle() & ~kListFlag);
        m_list->SetFilter(kCharacteristicsGroup, 0);
    }
    SetControlChecked(kCharacteristics, 1);
    SetControlChecked(kIssues, 0);
    classEditFieldWin::Initialize();
}

// Any view other than 1 counts as 0, the characteristics. The list filter is the view plus one, so
// view 0 filters on group 1 and view 1 on group 2; the group constants must keep to that
// numbering.
void CCandidateStatsWnd::ShowView(int32_t view)
{
    m_view = view == 1 ? 1 : 0;
    SetControlChecked(kCharacteristics, m_view == 0);
    SetControlChecked(kIssues, m_view == 1);
    if (m_list) {
        m_list->SetFilter(m_view + 1, 0);
        m_list->Relayout();
    }
}

// Rebuilds the heading and all rows from the current candidate. Rows of both groups are added
// whichever view is on, so ShowView can switch by filter alone.
void CCandidateStatsWnd::Refresh()
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    if (!m_list) return;
    // Cleared before the candidate is tested, so that having no candidate leaves an empty list
    // rather than the previous one's rows.
    m_list->Clear();
    if (!candidate) {
        SetControlText(kName, "");
        SetControlText(kState, "");
        return;
    }
    classWorld* world = GetWorld();
    SetControlText(kName, candidate->GetFullName().c_str());
    CState* home = nullptr;
    if (world) {
        // The home state is an index on the world's current map. An index outside that map's
        // states, or having no world, leaves home null and shows the "Unknown" text.
        const int32_t state = candidate->GetHomeState(world->GetMapName().c_str());
        if (state >= 0 && state < world->GetStateCount()) home = world->GetState(state);
    }
    SetControlText(kState, home ? home->GetName() : candidatesetup::Text(kTable, "Unknown"));
    if (MWin* back = GetControl(kNameBack)) {
        back->SetColorEnabled(1);
        const uint32_t tint = candidatesetup::PartyTint(candidate->GetPoliticalParty());
        back->SetColorARGB(tint);
        // The name and home state stand on the party's colour: dark on a light party, white on a dark one.
        SetControlTextColor(kName, candidatesetup::ReadableTextOn(tint));
        SetControlTextColor(kState, candidatesetup::ReadableTextOn(tint));
    }

    for (const CoreRow& core : kCoreRows) {
        auto* row = new CCandidateStatsEntry(m_list);
        row->SetKeyText(core.key);
        const std::string descriptionKey = std::string(core.key) + "Description";
        row->Set(core.icon, candidatesetup::Text("Common", core.key),
                 candidatesetup::Text("NewCandidateWnd", descriptionKey.c_str()), core.value(*candidate));
        m_list->AddEntry(row, kCharacteristicsGroup, 0);
    }
    bool anyIssue = false;
    for (const auto& [label, record] : candidate->GetStanceTable()) {
        const float stance = record[0];
        // The size of the stance counts, not its sign, so strong opposition is listed like strong
        // support. The test is negated because every comparison with NaN is false. An infinite
        // stance passes it and is shown as 0 by WholeStance.
        if (!(std::fabs(stance) >= kNoStance)) continue;   // NaN is no stance either
        CIssue* issue = world ? world->FindIssue(label.c_str()) : nullptr;
        // An unknown label is not a trait, so its empty row goes to the issues group, and without
        // a world every label is unknown.
        const bool trait = issue && issue->IsTrait();
        // Both kinds are handled through the base pointer; Set still uses the BarPosition of the
        // row's real class.
        CCandidateStatsEntry* row = trait ? new CCandidateStatsEntry(m_list) : new CSelectIssueListEntry(m_list);
        row->SetKeyText(label.c_str());
        if (issue) {
            row->Set(issue->GetIcon(), issue->GetDisplay(), issue->GetDescription(), WholeStance(stance));
        } else {
            row->SetEmpty();
            EchoDebugMessage("Can't find issue with label %s", label.c_str());
        }
        // Empty rows for unknown labels count too, so they keep the "NoStance" row away; traits do
        // not, as they stand in the other group.
        if (!trait) anyIssue = true;
        m_list->AddEntry(row, trait ? kCharacteristicsGroup : kIssuesGroup, 0);
    }
    if (!anyIssue) {
        auto* row = new CSelectIssueListEntry(m_list);
        row->SetKeyText("NoStance");
        row->Set(nullptr, candidatesetup::Text("CandidateDetailsWnd", "NoStance"), "", 0);
        // Comes after Set, which would otherwise leave a bar and a 0 beside the "NoStance" text.
        row->HideValue();
        m_list->AddEntry(row, kIssuesGroup, 0);
    }
    // The filter follows m_view, so the chosen view survives a change of candidate.
    m_list->SetFilter(m_view + 1, 0);
    m_list->Relayout();
}

// The notification code is taken from codeWord by CodeOf and the control's index from its low 16
// bits. Codes outside 0x8004 to 0x8020 return 0 as not handled; those inside return 1 even when
// nothing is done.
int32_t CCandidateStatsWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM, LPARAM)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    const auto index = static_cast<int32_t>(codeWord & 0xFFFF);
    if (code < 0x8004 || code > 0x8020) return 0;
    if (code == kButtonPressed) {
        // Compared with the current view first, so pressing the active button does not lay the
        // list out again.
        if (index == kCharacteristics && m_view != 0) ShowView(0);
        if (index == kIssues && m_view != 1) ShowView(1);
        // A press on the button already on keeps it on.
        SetControlChecked(kCharacteristics, m_view == 0);
        SetControlChecked(kIssues, m_view == 1);
    }
    return 1;
}
