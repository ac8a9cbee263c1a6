// One row of the options screen's columns: a list row built from its own layout, with a kind, the
// option it stands for and its value. Rows tell their owner (the options screen) about a change.
#pragma once

#include <cstdint>

#include "engine/ui/CCustomListBoxEntry.h"

class COptionsEntryWnd : public CCustomListBoxEntry {
public:
    enum Kind : int32_t { kSection, kSlider, kSpinner, kYesNo };
    // The change report: this code in the high word, the row's window id in the low word, the
    // option id as first value and the kind as second.
    static constexpr uint32_t kChangedCode = 0x609;

    COptionsEntryWnd(MWin* list, int32_t kind, int32_t optionId);
    ~COptionsEntryWnd() override;

    int32_t GetKind() const { return m_kind; }
    int32_t GetOptionId() const { return m_optionId; }
    int32_t GetValue() const { return m_value; }
    // The bullet letter and the label (controls 0 and 1 of every row with a bullet).
    virtual void SetBullet(const char* text);
    virtual void SetLabel(const char* text);
    virtual void SetDescription(const char* text);

    // The base row reports every event as not handled.
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

protected:
    // Binds the control names, loads the row's layout and takes the size of its back object.
    void Build(const char* layout, const char* backObject, const char* const* names, int32_t count);
    // Tells the owner (the message target) that the value changed.
    void NotifyOwner();

    int32_t m_kind;
    int32_t m_optionId;
    int32_t m_value = 0;
};
