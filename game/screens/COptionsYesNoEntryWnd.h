// An options row with a Yes and a No check box; the value is 1 for yes, 0 for no.
#pragma once

#include "game/screens/COptionsEntryWnd.h"

class COptionsYesNoEntryWnd : public COptionsEntryWnd {
public:
    enum Control : int32_t { kBullet, kLabel, kDescription, kYesTitle, kNoTitle, kYesBox, kNoBox, kControlCount };

    COptionsYesNoEntryWnd(MWin* list, int32_t optionId);
    ~COptionsYesNoEntryWnd() override;

    void SetDescription(const char* text) override { SetControlText(kDescription, text); }
    // The two labels ("YesLabel", "NoLabel").
    void SetAnswerTexts(const char* yes, const char* no);
    // Any value but 0 counts as yes; the boxes show it and the owner is told when notify is set.
    void SetValue(int32_t value, bool notify);

    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;
};
