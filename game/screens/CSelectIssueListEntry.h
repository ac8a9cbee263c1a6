// A stance row of the candidate statistics: as a statistics row, with a bar of 0-100 that
// ignores input and fills from its middle toward the stance, left for opposed, right for in
// favour, so that the bar shows the stance's sign and size.
#pragma once

#include "game/screens/CCandidateStatsEntry.h"

class CSelectIssueListEntry : public CCandidateStatsEntry {
public:
    // A stance at or beyond this fills its half of the bar.
    static constexpr int32_t kFullStance = 10;

    // Named "SelectIssueListEntry", built from its layout at once.
    explicit CSelectIssueListEntry(MWin* list);

protected:
    int32_t BarPosition(int32_t stance) const override;
};
