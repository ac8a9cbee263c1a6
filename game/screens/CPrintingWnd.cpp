// CPrintingWnd.
#include "game/screens/CPrintingWnd.h"

#include "engine/foundation/StringTableManager.h"
#include "game/shell/GameStrings.h"

namespace {
// Keeps the printing notice ready and claims the clicks made on it. The constructor loads the
// layout, Initialize binds and fills the title, and g_printing remembers the first notice made
// until that one is destroyed.
CPrintingWnd* g_printing = nullptr;
}

CPrintingWnd::CPrintingWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("PrintingWnd");
    SetLayoutName(kLayout);
    SetUsesLayout(1);
    LoadLayout();
    if (!g_printing) g_printing = this;
}

CPrintingWnd::~CPrintingWnd()
{
    if (g_printing == this) g_printing = nullptr;
}

CPrintingWnd* FindPrintingWnd() { return g_printing; }

void CPrintingWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    // Still without a layout the notice stays uninitialised, so a later call can try again.
    if (!HasRecords()) return;
    SetControlName("Printing_Title", kTitle);
    CreateControls();
    StringTableManager* tables = GetStringTables();
    const char* text = tables ? tables->GetString("PrintShopWnd", "NowPrinting", true) : nullptr;
    SetControlText(kTitle, text ? text : "");
    classEditFieldWin::Initialize();
}

int32_t CPrintingWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM, LPARAM)
{
    // A non-zero result claims the mouse event.
    return MWinMsg::IsMouseCode(MWinMsg::CodeOf(codeWord)) || MWinMsg::CodeOf(codeWord) == MWinMsg::ButtonClicked;
}
