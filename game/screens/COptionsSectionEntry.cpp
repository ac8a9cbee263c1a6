// COptionsSectionEntry: a heading row.
#include "game/screens/COptionsSectionEntry.h"

namespace {
// Builds a heading row with option id -1, which keeps it out of the options screen's lookup by id
// while it still takes up column height.
const char* const kNames[] = {"Options_Section_Title"};
}

COptionsSectionEntry::COptionsSectionEntry(MWin* list) : COptionsEntryWnd(list, kSection, -1)
{
    Build("screens/OptionsSectionEntry.kvpack", "Options_Section_Back", kNames, kControlCount);
    SetName("OptionsSectionEntry");
}

COptionsSectionEntry::~COptionsSectionEntry() = default;

int32_t COptionsSectionEntry::HandleEvent(MWin*, uint32_t, WPARAM, LPARAM) { return 1; }
