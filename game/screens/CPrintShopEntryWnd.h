// One row of the print shop's template list: the template's list picture, display name and
// description. The row holds a reference to its template; its entry id is the template's index
// in the template list.
#pragma once

#include <cstdint>

#include "engine/ui/CCustomListBoxEntry.h"

class CPrintShopTemplate;

class CPrintShopEntryWnd : public CCustomListBoxEntry {
public:
    enum { kPicture, kTitle, kDetails, kBack, kControlCount };
    static constexpr const char* kLayout = "PrintShopWndEntry.kvpack";

    // Named "PrintShopEntryWnd"; its layout is loaded at once and the row takes the size of its
    // "Printshop_Entry_Back" object.
    explicit CPrintShopEntryWnd(MWin* list);
    ~CPrintShopEntryWnd() override;

    // Fills the row and holds the template (the old one is released).
    void SetContent(const char* image, const char* title, const char* description, CPrintShopTemplate* item);
    // The template with an added reference (the caller releases it), or null.
    CPrintShopTemplate* GetTemplate() const;

private:
    CPrintShopTemplate* m_template = nullptr;
};
