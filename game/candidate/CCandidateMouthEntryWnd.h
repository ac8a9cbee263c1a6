// The mouth grid's thumbnail: a grid entry of its own layout (mouths are wide pictures).
#pragma once

#include "game/candidate/CCandidateGridEntryWnd.h"

class CCandidateMouthEntryWnd : public CCandidateGridEntryWnd {
public:
    // Named "CandidateMouthEntryWnd".
    explicit CCandidateMouthEntryWnd(MWin* list);
    ~CCandidateMouthEntryWnd() override;
};
