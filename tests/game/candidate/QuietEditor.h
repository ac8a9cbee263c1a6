// An editor that does nothing: the base of the tests' stand-in editors that record only some of
// its operations.
#pragma once

#include "game/candidate/CCandidateWnd.h"

namespace creatortest {

class QuietEditor : public CCandidateWnd {
public:
    using CCandidateWnd::CCandidateWnd;
    int32_t LoadConfig(const char*, int32_t) override { return 1; }
    int32_t SaveConfig(const char*) override { return 1; }
    void ShowPage(int32_t) override {}
    void ShowPageForPart(int32_t) override {}
    void SelectPart(int32_t, int32_t) override {}
    void OpenAdjustPanel(int32_t, int32_t) override {}
    void SetPartElements(int32_t, CCandidateElement*, int32_t, CCandidateElement*) override {}
    void CopyPartSettings(int32_t, int32_t) override {}
    void SetGender(int32_t, int32_t) override {}
    void SetBeard(int32_t) override {}
    void OpenColorSelect(MWin*, int32_t) override {}
};

}   // namespace creatortest
