// The stance rows of the candidate statistics.
#include "game/screens/CSelectIssueListEntry.h"

#include "engine/ui/Slider.h"

CSelectIssueListEntry::CSelectIssueListEntry(MWin* list)
    : CCandidateStatsEntry(list, "SelectIssueListEntry", "screens\\SelectIssueListEntry.kvpack", 100)
{
    if (MWin* bar = GetControl(kBar)) bar->SetFlags(Slider::kInputIgnored);
}
