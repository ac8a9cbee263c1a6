// A row of the exit poll.
#include "game/screens/CExitPollEntryWnd.h"

#include <cmath>
#include <string>

#include "game/content/CIssue.h"

namespace {

// A share as a whole percentage, truncated ("-" for a value that is no number).
std::string Percent(float value)
{
    // The cast in the return below is undefined for NaN and infinity, so they must be caught here.
    if (!std::isfinite(value)) return "-";
    // Truncation drops the fraction toward zero: 49.6 becomes "49%" and 50.4 becomes "50%", so the
    // two sides of a row need not add up to 100.
    return std::to_string(static_cast<long long>(std::trunc(value))) + "%";
}

}  // namespace

const char* const CExitPollEntryWnd::kControlNames[kControlCount] = {
    "IussuListEntryWnd", "IssueTile", "AllTitle", "WinnerTitle", "LoserTitle",
};

const char* CExitPollEntryWnd::LayoutName()
{
    static const std::string name = "screens\\ExitPollEntryWnd.kvpack";
    return name.c_str();
}

CExitPollEntryWnd::CExitPollEntryWnd(MWin* list) : CCustomListBoxEntry(list)
{
    SetName("ExitPollEntryWnd");
    SetLayoutName(LayoutName());
    SetUsesLayout(1);
    LoadWindowLayout(GetLayoutName().c_str(), this);
    // Controls are made here only when the layout brought none. The names must be set first,
    // because CreateControls works from them.
    if (GetControlCount() == 0) {
        for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
        CreateControls();
        if (MWin* back = GetControl(kBack)) SetSize(back->GetWidth(), back->GetHeight());
    }
}

void CExitPollEntryWnd::Fill(const classWorld::IssueSummary& record, int32_t firstParty)
{
    const classWorld* world = GetWorld();
    const CIssue* issue = world && !record.issue.empty() ? world->FindIssue(record.issue.c_str()) : nullptr;
    // Leaves before any text is set, so the row is filled completely or not at all.
    if (!issue) return;
    // Clamping to 0 or 1 keeps both first and 1 - first valid party indexes; values[2] is the
    // share among all voters.
    const int32_t first = firstParty == 1 ? 1 : 0;
    SetControlText(kIssue, issue->GetDisplay());
    SetControlText(kAll, Percent(record.values[2]).c_str());
    SetControlText(kFirstSide, Percent(record.values[first]).c_str());
    SetControlText(kSecondSide, Percent(record.values[1 - first]).c_str());
}
