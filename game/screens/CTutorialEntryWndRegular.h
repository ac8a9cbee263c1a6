// A tutorial entry's row: its picture and title on its tinted back.
#pragma once

#include "game/screens/CTutorialEntryWnd.h"

class CTutorialEntryWndRegular : public CTutorialEntryWnd {
public:
    enum Control : int32_t { kImage, kTitle, kBack, kControlCount };
    static const char* const kControlNames[kControlCount];

    explicit CTutorialEntryWndRegular(MWin* list);
    void OnShow() override;
};
