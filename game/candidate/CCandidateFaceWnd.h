// The editor's face page: eye (left, right or both), mouth and glasses grids.
#pragma once

#include "game/candidate/CCandidatePageWnd.h"

class CCandidateFaceWnd : public CCandidatePageWnd {
public:
    enum Control : int32_t {
        kEyesAdjust = 9, kMouthAdjust = 10, kGlassesAdjust = 11, kEyesLeft = 12, kEyesRight = 13,
        kEyesSymmetric = 14, kEyesGrid = 15, kMouthGrid = 16, kGlassesGrid = 17, kEyesHighlight = 18,
        kMouthHighlight = 19, kGlassesHighlight = 20, kControlCount = 21
    };
    static const char* const kControlNames[kControlCount];

    explicit CCandidateFaceWnd(MWin* sheet);
    ~CCandidateFaceWnd() override;
};
