// FacebookPopupWnd: title and Cancel from the table "FacebookPopupWnd".
#include "game/online/FacebookPopupWnd.h"

#include "engine/foundation/StringTableManager.h"
#include "game/shell/GameStrings.h"

namespace {

// Shows a notice with a title and one button, and leads back to the window it stands in front of.
// Show sets the normal title, ShowTimeout replaces it in place, and the button goes through
// CloseAndReturn. Without string tables the keys themselves appear as text.
const char* Text(const char* key)
{
    StringTableManager* tables = GetStringTables();
    return tables ? tables->GetString("FacebookPopupWnd", key) : key;
}

} // namespace

FacebookPopupWnd::FacebookPopupWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("FacebookPopupWnd");
    SetLayoutName("screens\\FacebookPopupWnd.kvpack");
    SetControlName("Facebook_Popup_Title", kTitle);
    SetControlName("Facebook_Popup_Button", kButton);
    SetUsesLayout(1);
}

void FacebookPopupWnd::OnFirstShow()
{
    classEditFieldWin::OnFirstShow();
    SetControlText(kButton, Text("Cancel"));
}

void FacebookPopupWnd::Show()
{
    // A visible notice is left as it is, so a time-out title is not reset.
    if (!(GetFlags() & MWinFlag::Hidden))
        return;
    SetControlText(kTitle, Text("Title"));
    classEditFieldWin::Show();
    SetControlText(kButton, Text("Cancel"));
}

void FacebookPopupWnd::ShowTimeout() { SetControlText(kTitle, Text("Timeout")); }

void FacebookPopupWnd::CloseAndReturn()
{
    Hide(1);
    if (classEditFieldWin* window = m_returnWindow) {
        // Forgotten before it is shown, so a second close does not show it again.
        m_returnWindow = nullptr;
        window->Show();
    }
}

int32_t FacebookPopupWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    // The low 16 bits carry the control's id.
    if (MWinMsg::CodeOf(codeWord) == MWinMsg::ButtonClicked && (codeWord & 0xFFFF) == kButton) {
        CloseAndReturn();
        return 1;
    }
    return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
}
