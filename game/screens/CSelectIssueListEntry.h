// A stance row of the candidate statistics: as a statistics row, with a bar of 0-100 that
// ignores input.
#pragma once

#include "game/screens/CCandidateStatsEntry.h"

class CSelectIssueListEntry : public CCandidateStatsEntry {
public:
    // Named "SelectIssueListEntry", built from its layout at once.
    explicit CSelectIssueListEntry(MWin* list);
};
