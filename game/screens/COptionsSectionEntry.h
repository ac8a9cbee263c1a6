// A section heading among the options rows ("Video", "Audio", "Game options"): no bullet, no value.
#pragma once

#include "game/screens/COptionsEntryWnd.h"

class COptionsSectionEntry : public COptionsEntryWnd {
public:
    enum Control : int32_t { kTitle, kControlCount };

    explicit COptionsSectionEntry(MWin* list);
    ~COptionsSectionEntry() override;

    void SetBullet(const char*) override {}
    void SetLabel(const char* text) override { SetControlText(kTitle, text); }
    // A heading takes every event.
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;
};
