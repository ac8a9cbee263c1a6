// The editor's head page: head shape, nose and ear grids (ears left, right or both), skin colour.
#pragma once

#include "game/candidate/CCandidatePageWnd.h"

class CCandidateHeadWnd : public CCandidatePageWnd {
public:
    enum Control : int32_t {
        kHeadAdjust = 11, kNoseAdjust = 12, kEarsAdjust = 13, kSkinSwatch = 14, kSkinButton = 15, kEarsLeft = 16,
        kEarsRight = 17, kEarsSymmetric = 18, kHeadGrid = 19, kNoseGrid = 20, kEarsGrid = 21, kHeadHighlight = 22,
        kNoseHighlight = 23, kEarsHighlight = 24, kControlCount = 25
    };
    static const char* const kControlNames[kControlCount];

    explicit CCandidateHeadWnd(MWin* sheet);
    ~CCandidateHeadWnd() override;
};
