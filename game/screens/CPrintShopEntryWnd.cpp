// CPrintShopEntryWnd.
#include "game/screens/CPrintShopEntryWnd.h"

#include "engine/ui/WindowLayoutLoader.h"
#include "game/screens/CPrintShopTemplate.h"

// Builds a list row from its layout, takes the size of the layout's back object, and shows a
// template's picture and texts while holding one reference to that template until it is replaced
// or the row is destroyed.
CPrintShopEntryWnd::CPrintShopEntryWnd(MWin* list) : CCustomListBoxEntry(list)
{
    SetName("PrintShopEntryWnd");
    SetLayoutName(kLayout);
    SetUsesLayout(1);
    SetControlName("Printshop_Entry_Picture", kPicture);
    SetControlName("Printshop_Entry_Title", kTitle);
    SetControlName("Printshop_Entry_Details_Title", kDetails);
    SetControlName("Printshop_Entry_Back", kBack);
    LoadWindowLayout(GetLayoutName().c_str(), this);
    CreateControls();
    if (MWin* back = GetControl(kBack)) {
        SetSize(back->GetWidth(), back->GetHeight());
        back->SetPosition(0, 0);
    }
}

CPrintShopEntryWnd::~CPrintShopEntryWnd()
{
    if (m_template) m_template->Release();
}

void CPrintShopEntryWnd::SetContent(const char* image, const char* title, const char* description,
                                    CPrintShopTemplate* item)
{
    SetControlImage(kPicture, image && *image ? image : nullptr, 0);
    SetControlText(kTitle, title ? title : "");
    SetControlText(kDetails, description ? description : "");
    // The new template gains its reference before the old one loses its own, so setting the same
    // template again cannot drop its last reference in between.
    if (item) item->AddRef();
    if (m_template) m_template->Release();
    m_template = item;
}

CPrintShopTemplate* CPrintShopEntryWnd::GetTemplate() const
{
    if (m_template) m_template->AddRef();
    return m_template;
}
