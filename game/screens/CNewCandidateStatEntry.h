// A trait row of the new-candidate page: the trait's icon and name, a slider and two arrows
// 0-10 and the value. Raising the trait spends the candidate's points; the row refuses a rise
// the points left do not cover and tells the page about every change it keeps.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/CCustomListBoxEntry.h"

class CNewCandidateStatEntry : public CCustomListBoxEntry {
public:
    enum Control : int32_t { kImage, kName, kSlider, kUp, kDown, kValue, kControlCount };
    static const char* const kControlNames[kControlCount];
    // The change report to the page: this code in the high word, the row's window id in the low.
    static constexpr uint32_t kChanged = 0x8301;

    // Named "NewCandidateStatEntry", built from its layout at once; reports go to the page.
    CNewCandidateStatEntry(MWin* list, MWin* page);

    // The trait's label (looked up in the world for icon, name and description) and its value,
    // held within 0-10.
    void SetTrait(const char* label, int32_t value);
    // A value outside 0-10 is ignored (false).
    bool SetValue(int32_t value);
    const std::string& GetLabel() const { return m_label; }
    const std::string& GetTitle() const { return m_title; }
    const std::string& GetDescription() const { return m_description; }
    int32_t GetValue() const { return m_value; }

    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

private:
    void Show();
    void Notify();

    MWin* m_page;
    std::string m_label, m_title, m_description;
    int32_t m_value = 0;
};
