// The tutorial rows' shared part.
#include "game/screens/CTutorialEntryWnd.h"

#include "engine/ui/WindowLayoutLoader.h"
#include "game/screens/CLoadingWnd.h"
#include "game/screens/CTutorialEntry.h"

// Gives both kinds of tutorial row their entry, layout and tint. A derived constructor calls Build
// once; SetEntry then stores the entry and shows the row, whose OnShow reads m_entry.
CTutorialEntryWnd::CTutorialEntryWnd(MWin* list) : CCustomListBoxEntry(list) {}

CTutorialEntryWnd::~CTutorialEntryWnd()
{
    if (m_entry) m_entry->Release();
}

void CTutorialEntryWnd::SetEntry(CTutorialEntry* entry)
{
    // Taking the new reference first keeps the entry alive when the same one is set again.
    if (entry) entry->AddRef();
    if (m_entry) m_entry->Release();
    m_entry = entry;
    SetEntryId(entry ? entry->GetNumber() : -1);
    // A visible row is hidden first so that Show starts afresh with the new entry.
    if (!IsHiddenInTree()) Hide(0);
    Show();
}

uint32_t CTutorialEntryWnd::TintColor(const CTutorialEntry* entry)
{
    if (!entry) return 0xFFFFFFFFu;
    const float* tint = entry->GetTint();
    // Packed as opaque ARGB: component bytes 255, 128 and 0 give 0xFFFF8000.
    return 0xFF000000u | (ColorComponentByte(tint[0]) << 16) | (ColorComponentByte(tint[1]) << 8) |
           ColorComponentByte(tint[2]);
}

void CTutorialEntryWnd::Build(const char* const* names, int32_t count, int32_t sizeControl)
{
    for (int32_t i = 0; i < count; ++i) SetControlName(names[i], i);
    SetUsesLayout(1);
    LoadWindowLayout(GetLayoutName().c_str(), this);
    CreateControls();
    // Without the sizing control the row keeps its size.
    if (MWin* sizing = GetControl(sizeControl)) SetSize(sizing->GetWidth(), sizing->GetHeight());
}

void CTutorialEntryWnd::TintBack(int32_t backControl)
{
    if (MWin* back = GetControl(backControl)) {
        back->SetColorEnabled(1);
        back->SetColorARGB(TintColor(m_entry));
    }
}
