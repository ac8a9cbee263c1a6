// An issue row of the issue platform editor: icon, name, opinion label, a slider 0-100 and the
// stance (-50 to 50, the slider less 50). A change that costs more issue points than are left
// is refused and the slider goes back.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/CCustomListBoxEntry.h"

class CNewIssueListEntry : public CCustomListBoxEntry {
public:
    enum Control : int32_t { kImage, kOpinion, kName, kValue, kSlider, kControlCount };
    static const char* const kControlNames[kControlCount];
    static constexpr uint32_t kChanged = 0x8301;
    static constexpr int32_t kMaxStance = 50;

    CNewIssueListEntry(MWin* list, MWin* editor);

    // The issue (looked up by label; an unknown one empties icon, name and label) and the
    // stance, held within -50..50.
    void SetIssue(const char* label, int32_t stance);
    const std::string& GetLabel() const { return m_label; }
    int32_t GetStance() const { return m_stance; }
    // The opinion key of table "NewCandidateWnd" for a stance.
    static const char* OpinionKey(int32_t stance);

    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

private:
    void ShowStance();

    MWin* m_editor;
    std::string m_label;
    int32_t m_stance = 0;
};
