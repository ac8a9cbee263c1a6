// A row of the candidate statistics: icon, title, a bar 0-10 and the value; read-only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/CCustomListBoxEntry.h"

class CCandidateStatsEntry : public CCustomListBoxEntry {
public:
    enum Control : int32_t { kImage, kTitle, kBar, kValue, kControlCount };
    static const char* const kControlNames[kControlCount];

    // Named "CandidateStatsEntry", built from its layout at once.
    explicit CCandidateStatsEntry(MWin* list);

    // Icon (empty: none), title, tool tip and description, and the value as bar and number.
    void Set(const char* icon, const char* title, const char* description, int32_t value);
    // An empty row (an issue that cannot be found).
    void SetEmpty();
    // The bar and the number hidden (the "no stance" row).
    void HideValue();
    const std::string& GetKeyText() const { return m_key; }
    void SetKeyText(const char* key) { m_key = key ? key : ""; }
    const std::string& GetDescription() const { return m_description; }
    int32_t GetValue() const { return m_value; }
    // A click selects the row in its list.
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

protected:
    CCandidateStatsEntry(MWin* list, const char* name, const char* layout, int32_t barMaximum);
    // Where the bar stands for a value: the value itself on a characteristic's 0-10 bar.
    virtual int32_t BarPosition(int32_t value) const { return value; }

private:
    void Build(const char* name, const char* layout, int32_t barMaximum);

    std::string m_key;
    std::string m_description;
    int32_t m_value = 0;
};
