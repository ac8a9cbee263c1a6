// One row of the exit poll's issue list: the issue's name, its share among all voters and how the
// two sides' parties split on it (the first side's party first).
#pragma once

#include <cstdint>

#include "engine/ui/CCustomListBoxEntry.h"
#include "game/campaign/classWorld.h"

class CExitPollEntryWnd : public CCustomListBoxEntry {
public:
    enum Control : int32_t { kBack, kIssue, kAll, kFirstSide, kSecondSide, kControlCount };
    static const char* const kControlNames[kControlCount];
    static const char* LayoutName();

    // Loads its layout at once and binds its controls; the row takes the size of its background.
    explicit CExitPollEntryWnd(MWin* list);

    // The record's issue and shares, the given party's first (0 or 1; anything else counts as 0).
    // A record whose issue the campaign does not know leaves the row empty.
    void Fill(const classWorld::IssueSummary& record, int32_t firstParty);
};
