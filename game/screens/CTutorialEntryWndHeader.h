// A heading row of the tutorial browser: its title on its tinted back.
#pragma once

#include "game/screens/CTutorialEntryWnd.h"

class CTutorialEntryWndHeader : public CTutorialEntryWnd {
public:
    enum Control : int32_t { kTitle, kBack, kControlCount };
    static const char* const kControlNames[kControlCount];

    explicit CTutorialEntryWndHeader(MWin* list);
    void OnShow() override;
};
