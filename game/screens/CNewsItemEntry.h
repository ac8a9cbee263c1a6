// One row of the news window: the item's title and subtitle, its list picture (the scenario's logo
// for the race's standing) and a strip in its owner's party colour.
#pragma once

#include <cstdint>

#include "engine/ui/CCustomListBoxEntry.h"

class CNewsItem;

class CNewsItemEntry : public CCustomListBoxEntry {
public:
    enum Control : int32_t { kBack, kTitleBack, kTitle, kSubtitle, kPicture, kTint, kControlCount };
    static const char* const kControlNames[kControlCount];
    static const char* LayoutName();

    // Loads its layout at once and binds its controls.
    explicit CNewsItemEntry(MWin* list);

    // The item (not owned: the archive keeps it) and the row colour (ARGB).
    void Fill(const CNewsItem* item, uint32_t colour);
    const CNewsItem* GetItem() const { return m_item; }
    uint32_t GetColour() const { return m_colour; }

private:
    const CNewsItem* m_item = nullptr;
    uint32_t m_colour = 0xFFFFFFFFu;
};
