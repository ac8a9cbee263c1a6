// The tutorial entry rows.
#include "game/screens/CTutorialEntryWndRegular.h"

#include "game/screens/CTutorialEntry.h"
#include "game/screens/ScreenConventions.h"

// Builds the rows of ordinary entries, with picture, title and back, named in the order of the
// Control enum because Build numbers them by array index.
const char* const CTutorialEntryWndRegular::kControlNames[kControlCount] = {
    "Totorial_Entry_Image", "Totorial_Entry_Title", "Totorial_Entry_Back"};

CTutorialEntryWndRegular::CTutorialEntryWndRegular(MWin* list) : CTutorialEntryWnd(list)
{
    SetName("TutorialEntryWnd");
    SetLayoutName("screens/TutorialEntryWnd.kvpack");
    Build(kControlNames, kControlCount, kBack);
}

void CTutorialEntryWndRegular::OnShow()
{
    // A row without an entry shows the default picture and a placeholder title, and TintBack
    // colours it white.
    SetControlImage(kImage, m_entry ? m_entry->GetThumbnail().c_str() : CTutorialEntry::kDefaultPicture, 0);
    SetControlText(kTitle, m_entry ? m_entry->GetTitle().c_str() : ScreenText("Common", "HiddenDataString"));
    TintBack(kBack);
}
