// A core statistic row of the new-candidate page (0 stamina, 1 money, 2 fund-raising): icon,
// title, the cost of a level, a slider and two arrows 0-10 and the value. A level costs two
// points; the page decides whether a change stands.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/CCustomListBoxEntry.h"

class CNewCoreCandidateStatEntry : public CCustomListBoxEntry {
public:
    enum Control : int32_t { kIcon, kTitle, kCost, kSlider, kUp, kDown, kValue, kControlCount };
    static const char* const kControlNames[kControlCount];
    // The change report to the page: this code in the high word, the core index in the low.
    static constexpr uint32_t kChanged = 1544;
    static constexpr int32_t kCoreCount = 3;
    // The statistic's name (its text keys and its icon).
    static const char* CoreName(int32_t core);
    static const char* CoreIcon(int32_t core);

    CNewCoreCandidateStatEntry(MWin* list, MWin* page, int32_t core);

    // Shown value; a value outside 0-10 is ignored (false).
    bool SetValue(int32_t value);
    // The previous value shown again (the page refused the change).
    void Undo() { SetValue(m_previous); }
    int32_t GetValue() const { return m_value; }
    int32_t GetPrevious() const { return m_previous; }
    int32_t GetCore() const { return m_core; }
    const std::string& GetDisplayName() const { return m_display; }
    const std::string& GetDescription() const { return m_description; }

    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

private:
    void Notify();
    void Change(int32_t value);

    MWin* m_page;
    int32_t m_core;
    int32_t m_value = 0;
    int32_t m_previous = 0;
    std::string m_display, m_description;
};
