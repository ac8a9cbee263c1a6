// The main screen's issue rows.
#include "game/screens/CStateIssueListEntry.h"

#include "engine/ui/WindowLayoutLoader.h"
#include "game/screens/IssueRowTexts.h"

// Builds one list row from a layout file and lets its owner fill in an issue, four values with
// pictures, tooltips and a trend picture. The constructor loads, binds and sizes the row, so the
// setters can write straight to controls by index. The names below follow the order of Control,
// not of the columns: column 0 goes through ColumnControl to index 1, State_Issue_Collom_2, and
// column 3 to index 4, State_Issue_Collom_1.
const char* const CStateIssueListEntry::kControlNames[kControlCount] = {
    "State_Issue_Title",     "State_Issue_Collom_2", "State_Issue_Collom_4",
    "State_Issue_Collom_3",  "State_Issue_Collom_1", "State_Issue_Trend_Icon",
};

CStateIssueListEntry::CStateIssueListEntry(MWin* owner) : CCustomListBoxEntry(owner)
{
    SetName("StateIssueListEntry");
    SetLayoutName("screens/StateContextEntryWnd.kvpack");
    SetUsesLayout(1);
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    LoadWindowLayout(GetLayoutName().c_str(), this);
    CreateControls();
    // The size comes from the layout just loaded; without a matching record the row keeps the size
    // it had.
    if (const UiObjectRecordList* records = GetLayoutRecords())
        for (const UiObjectRecord& record : *records)
            if (record.objId == "State_Context_List_Entry") SetSize(record.width, record.height);
}

void CStateIssueListEntry::SetIssue(const char* key, const char* displayText)
{
    m_issue = key ? key : "";
    SetControlText(kTitle, displayText ? displayText : "");
}

void CStateIssueListEntry::SetColumn(int32_t column, int32_t value, const char* picture)
{
    if (column < 0 || column >= 4) return;
    m_values[column] = value;
    SetControlImage(ColumnControl(column), picture ? picture : "", 0);
}

void CStateIssueListEntry::SetVoterToolTip(const std::string& issueText, int32_t product, int16_t position,
                                           int16_t importance, int32_t, int32_t party)
{
    // Party 2 gives index 3, kColumn3; a party outside 0 to 2 falls back to kColumn1, the control
    // that column 3 uses.
    const int32_t control = party >= 0 && party <= 2 ? ColumnControl(party) : kColumn1;
    SetControlToolTip(control, IssueRows::VoterToolTip(issueText, product, position, importance, party).c_str());
}

void CStateIssueListEntry::SetCandidateToolTip(const std::string& issueText, int32_t value, int32_t, int32_t party)
{
    if (party != -1) {
        SetControlToolTip(kColumn1, "");
        return;
    }
    SetControlToolTip(kColumn1, IssueRows::CandidateToolTip(issueText, value, true, 0).c_str());
}

void CStateIssueListEntry::SetTrend(float value) { SetControlImage(kTrend, IssueRows::TrendImagePath(value), 0); }

int32_t CStateIssueListEntry::HandleEvent(MWin*, uint32_t, WPARAM, LPARAM) { return 0; }
