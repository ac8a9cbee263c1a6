// The editor's hair page: hair style, eyebrow (left, right or both), facial hair and hat grids,
// hair and facial hair colours, and the beard switch.
#pragma once

#include "game/candidate/CCandidatePageWnd.h"

class CCandidateHairWnd : public CCandidatePageWnd {
public:
    enum Control : int32_t {
        kHairAdjust = 15, kBrowsAdjust = 16, kFacialHairAdjust = 17, kHatAdjust = 18, kHairButton = 19,
        kFacialHairButton = 20, kHairSwatch = 21, kFacialHairSwatch = 22, kBrowsLeft = 23, kBrowsRight = 24,
        kBrowsSymmetric = 25, kHairGrid = 26, kBrowsGrid = 27, kFacialHairGrid = 28, kHatGrid = 29, kBeardTitle = 30,
        kBeard = 31, kHairHighlight = 32, kBrowsHighlight = 33, kFacialHairHighlight = 34, kHatHighlight = 35,
        kControlCount = 36
    };
    static const char* const kControlNames[kControlCount];

    explicit CCandidateHairWnd(MWin* sheet);
    ~CCandidateHairWnd() override;

    // The editor's beard state shown on the check box.
    void SetBeardDisplay(int32_t on);
    int32_t GetBeard() const { return m_beard; }

protected:
    void OnButton(int32_t control) override;

private:
    int32_t m_beard = 0;
};
