// The statistics of the candidate set-up's current candidate: name, home state, party colour,
// the three core statistics and the candidate's stances, switched between the characteristics
// view (core statistics and traits) and the issues view.
#pragma once

#include <cstdint>

#include "engine/ui/classEditFieldWin.h"

class CCustomListBox;

class CCandidateStatsWnd : public classEditFieldWin {
public:
    enum Control : int32_t { kName, kNameBack, kState, kCharacteristics, kIssues, kList, kControlCount };
    static const char* const kControlNames[kControlCount];
    // The list's filter groups.
    static constexpr int32_t kCharacteristicsGroup = 1, kIssuesGroup = 2;
    // Stances this close to 0 are no stance.
    static constexpr float kNoStance = 0.0001f;

    // The one list: a second call re-parents it to the new sheet at (0, 0).
    static CCandidateStatsWnd* Create(MWin* sheet);
    ~CCandidateStatsWnd() override;

    void LoadLayout() override;
    void Initialize() override;
    void OnShow() override { Refresh(); }
    void OnFirstShow() override { m_firstShowPending = 0; }
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Rebuilds the rows from the set-up's current candidate.
    void Refresh();
    // 0 characteristics, 1 issues.
    void ShowView(int32_t view);
    int32_t GetView() const { return m_view; }
    CCustomListBox* GetList() const { return m_list; }

private:
    explicit CCandidateStatsWnd(MWin* sheet);

    CCustomListBox* m_list = nullptr;
    int32_t m_view = 0;
};

CCandidateStatsWnd* FindCandidateStatsWnd();
