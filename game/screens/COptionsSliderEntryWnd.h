// An options row with a slider: a whole number from 0 to its maximum, shown as a number beside
// the slider.
#pragma once

#include "game/screens/COptionsEntryWnd.h"

class COptionsSliderEntryWnd : public COptionsEntryWnd {
public:
    enum Control : int32_t { kBullet, kLabel, kValueTitle, kDescription, kScroll, kControlCount };
    // The slider's change code, as the screen's controls report it.
    static constexpr uint32_t kScrollChanged = 0x8301;

    COptionsSliderEntryWnd(MWin* list, int32_t optionId);
    ~COptionsSliderEntryWnd() override;

    void SetDescription(const char* text) override { SetControlText(kDescription, text); }
    // The range 0..maximum with that many notches (the value is kept when it still fits).
    void SetRange(int32_t maximum, int32_t notches);
    int32_t GetMaximum() const { return m_maximum; }
    // A value outside 0..maximum is refused (false); otherwise the value, its number and the
    // slider follow and the owner is told when notify is set.
    bool SetValue(int32_t value, bool notify);

    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

private:
    int32_t m_maximum = 100;
    int32_t m_notches = 100;
};
