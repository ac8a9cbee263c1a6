// The tutorial heading rows.
#include "game/screens/CTutorialEntryWndHeader.h"

#include "game/screens/CTutorialEntry.h"
#include "game/screens/ScreenConventions.h"

// Builds heading rows from two controls, named in the order of the Control enum because Build uses
// the array index as control number.
const char* const CTutorialEntryWndHeader::kControlNames[kControlCount] = {"Totorial_Entry_Title",
                                                                            "Totorial_Entry_Back"};

CTutorialEntryWndHeader::CTutorialEntryWndHeader(MWin* list) : CTutorialEntryWnd(list)
{
    SetName("TutorialEntryWndHeader");
    SetLayoutName("screens/TutorialHedderEntryWnd.kvpack");
    // Build reads the layout name, so it must be set before; the back control gives the row its
    // size.
    Build(kControlNames, kControlCount, kBack);
}

void CTutorialEntryWndHeader::OnShow()
{
    SetControlText(kTitle, m_entry ? m_entry->GetTitle().c_str() : ScreenText("Common", "HiddenDataString"));
    TintBack(kBack);
}
