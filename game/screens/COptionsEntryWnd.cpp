// COptionsEntryWnd: the common part of the options rows.
#include "game/screens/COptionsEntryWnd.h"

#include "engine/ui/WindowLayoutLoader.h"

namespace {
// Rows are drawn by their list, not as its children.
constexpr uint32_t kEntryFlag = 0x80;
}   // namespace

COptionsEntryWnd::COptionsEntryWnd(MWin* list, int32_t kind, int32_t optionId)
    : CCustomListBoxEntry(list), m_kind(kind), m_optionId(optionId)
{
    SetName("OptionsEntryWnd");
}

COptionsEntryWnd::~COptionsEntryWnd() = default;

void COptionsEntryWnd::Build(const char* layout, const char* backObject, const char* const* names, int32_t count)
{
    SetLayoutName(layout);
    // Names are bound by index before the layout is loaded, so names[i] must belong to the row's
    // control i.
    for (int32_t i = 0; i < count; ++i) SetControlName(names[i], i);
    LoadWindowLayout(GetLayoutName().c_str(), this);
    SetUsesLayout(1);
    CreateControls();
    ClearFlags(kEntryFlag);
    // The row takes its back object's size; the options screen uses that height to decide which
    // column still has room.
    if (MWin* back = FindDescendant(backObject)) SetSize(back->GetWidth(), back->GetHeight());
}

void COptionsEntryWnd::SetBullet(const char* text) { SetControlText(0, text); }
void COptionsEntryWnd::SetLabel(const char* text) { SetControlText(1, text); }
void COptionsEntryWnd::SetDescription(const char*) {}

void COptionsEntryWnd::NotifyOwner()
{
    // A row without a message target tells nobody. The options screen sets itself as target only
    // after a row is placed, so values set while building are not reported.
    if (MWin* owner = GetMessageTarget())
        MWin::SendMessage(owner, MWinMsg::Word(kChangedCode, GetId()), static_cast<WPARAM>(m_optionId),
                          static_cast<LPARAM>(m_kind));
}

int32_t COptionsEntryWnd::HandleEvent(MWin*, uint32_t, WPARAM, LPARAM) { return 0; }
