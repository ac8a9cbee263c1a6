// The issue platform editor: the set-up's current candidate's stance on every campaign issue
// that is not a trait, -50 to 50, within 100 issue points (the sum of the stances' sizes).
#pragma once

#include <cstdint>

#include "engine/ui/classEditFieldWin.h"

class CCustomListBox;
class classCandidateFromFile;

class CNewIssueListWnd : public classEditFieldWin {
public:
    enum Control : int32_t { kTitle, kTitleBack, kDescription, kBullet, kList, kPointsValue, kReset, kPointsTitle,
                             kControlCount };
    static const char* const kControlNames[kControlCount];
    static constexpr const char* kLayout = "screens\\NewIssueListWnd.kvpack";

    // The one editor: a second call re-parents it to the new sheet at (0, 0).
    static CNewIssueListWnd* Create(MWin* sheet);
    ~CNewIssueListWnd() override;

    void LoadLayout() override;
    int32_t IsReady() override;
    void Initialize() override;
    void OnShow() override { Refresh(); }
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Recounts the points and rebuilds the rows from the current candidate.
    void Refresh();
    CCustomListBox* GetList() const { return m_list; }

    // Stances that are not finite become 0 and the rest are held within -50..50, then the points
    // are recounted (a platform over budget starts again from no stance at all).
    static void BringStancesIntoRange(classCandidateFromFile* candidate);

private:
    explicit CNewIssueListWnd(MWin* sheet);
    void StoreStances();
    void ShowPoints();

    CCustomListBox* m_list = nullptr;
};

CNewIssueListWnd* FindNewIssueListWnd();
