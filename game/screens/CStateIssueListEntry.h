// One row of the main screen's selected-state issue list: the issue, how the voters of the
// three parties feel about it (smileys), where the viewing candidate stands, and its trend.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/CCustomListBoxEntry.h"

class CStateIssueListEntry : public CCustomListBoxEntry {
public:
    enum Control : int32_t { kTitle, kColumn2, kColumn4, kColumn3, kColumn1, kTrend, kControlCount };
    static const char* const kControlNames[kControlCount];

    // Named "StateIssueListEntry"; its layout is loaded and bound at once and the row takes the
    // size of the layout object "State_Context_List_Entry".
    explicit CStateIssueListEntry(MWin* owner);

    void SetIssue(const char* key, const char* displayText);
    // Column 0..2: party 0..2's voters; 3: the viewing candidate. Others are ignored.
    void SetColumn(int32_t column, int32_t value, const char* picture);
    void SetVoterToolTip(const std::string& issueText, int32_t product, int16_t position, int16_t importance,
                         int32_t bucket, int32_t party);
    // Party -1: the candidate sentence (own form) on the candidate column; others clear it.
    void SetCandidateToolTip(const std::string& issueText, int32_t value, int32_t bucket, int32_t party);
    void SetTrend(float value);
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    const std::string& GetIssueKey() const { return m_issue; }
    int32_t GetColumnValue(int32_t column) const { return column >= 0 && column < 4 ? m_values[column] : 0; }
    // The control index that shows the column.
    static int32_t ColumnControl(int32_t column) { return column + 1; }

private:
    std::string m_issue;
    int32_t m_values[4] = {0, 0, 0, 0};
};
