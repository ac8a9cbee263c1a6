// An options row with a spinner of item texts (resolutions, multisampling); the value is the
// selected item.
#pragma once

#include <string>
#include <vector>

#include "game/screens/COptionsEntryWnd.h"

class COptionsSpinnerEntryWnd : public COptionsEntryWnd {
public:
    enum Control : int32_t { kBullet, kLabel, kDescription, kSpinner, kControlCount };

    COptionsSpinnerEntryWnd(MWin* list, int32_t optionId);
    ~COptionsSpinnerEntryWnd() override;

    void SetDescription(const char* text) override { SetControlText(kDescription, text); }
    // The item texts, the given one selected (without telling the owner).
    void SetItems(const std::vector<std::string>& items, int32_t selection);
    const std::vector<std::string>& GetItems() const { return m_items; }
    // Selects an item; the owner is told only when the selection changed. An index outside the
    // items is refused.
    bool SetSelection(int32_t index);

    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

private:
    std::vector<std::string> m_items;
};
