// The editor's body page: body style and prop grids, the clothes' colours and the candidate's
// sex (which refits the figure and re-filters every page's grids).
#pragma once

#include "game/candidate/CCandidatePageWnd.h"

class CCandidateBodyWnd : public CCandidatePageWnd {
public:
    enum Control : int32_t {
        kBodyStyleAdjust = 15, kPropsAdjust = 16, kBodyGrid = 17, kPropsGrid = 18, kJacketSwatch = 19,
        kShirtSwatch = 20, kPantsSwatch = 21, kTieSwatch = 22, kShoesSwatch = 23, kJacketButton = 24,
        kShirtButton = 25, kPantsButton = 26, kTieButton = 27, kShoesButton = 28, kMale = 29, kFemale = 30,
        kBodyHighlight = 31, kPropsHighlight = 32, kControlCount = 33
    };
    static const char* const kControlNames[kControlCount];

    explicit CCandidateBodyWnd(MWin* sheet);
    ~CCandidateBodyWnd() override;

    // Also checks the Male or Female box.
    void SetGenderDisplay(int32_t gender) override;

protected:
    void OnButton(int32_t control) override;
};
