// A row of the tutorial browser: it holds its entry and fills itself from it when shown.
#pragma once

#include <cstdint>

#include "engine/ui/CCustomListBoxEntry.h"

class CTutorialEntry;

class CTutorialEntryWnd : public CCustomListBoxEntry {
public:
    explicit CTutorialEntryWnd(MWin* list);
    ~CTutorialEntryWnd() override;

    // Holds the entry (releasing the one before), makes the entry's number the row value and
    // fills and shows the row.
    void SetEntry(CTutorialEntry* entry);
    CTutorialEntry* GetEntry() const { return m_entry; }

    // The row's back object takes the entry's tint as its colour.
    static uint32_t TintColor(const CTutorialEntry* entry);

protected:
    // Loads the row layout with the control names, and takes the size of the sizing control.
    void Build(const char* const* names, int32_t count, int32_t sizeControl);
    void TintBack(int32_t backControl);

    CTutorialEntry* m_entry = nullptr;   // one reference
};
