// The activist cards.
#include "game/screens/CActivistCardEntryWnd.h"

#include "engine/ui/WindowLayoutLoader.h"

// Builds one list card from its layout pack and fills in its picture and count. The constructor
// registers these names under their indices before it loads the layout and creates the controls,
// so their order must match the Control enum; the third name is the control that shows the count.
const char* const CActivistCardEntryWnd::kControlNames[kControlCount] = {
    "Activist_Card_Entry_Back", "Activist_Card_Image", "Activist_Card_Title"};

CActivistCardEntryWnd::CActivistCardEntryWnd(MWin* list) : CCustomListBoxEntry(list)
{
    SetName("ActivistCardEntryWnd");
    SetLayoutName("screens/ActivistCardEntryWnd.kvpack");
    // Without this the pack's records are held but no control is ever made from them.
    SetUsesLayout(1);
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    LoadWindowLayout(GetLayoutName().c_str(), this);
    BuildFromLayout();
}

void CActivistCardEntryWnd::BuildFromLayout()
{
    CreateControls();
    // Without the background control the entry keeps the size it had.
    if (MWin* back = FindDescendant(kControlNames[kBack])) SetSize(back->GetWidth(), back->GetHeight());
}

void CActivistCardEntryWnd::SetCard(int32_t kind, uint32_t count, const char* picture, int32_t iconReference)
{
    m_kind = kind;
    m_count = count;
    // A null picture becomes an empty string, so the stored text can be passed on safely as a C
    // string.
    m_picture = picture ? picture : "";
    m_iconReference = iconReference;
    SetControlImage(kImage, m_picture.c_str(), 0);
    SetControlNumber(kCount, static_cast<int32_t>(count), 0, nullptr);
}
