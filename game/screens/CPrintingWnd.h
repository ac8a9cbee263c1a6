// The notice that a page is being printed: loaded when it is made, so that it can be shown at
// once; hidden except while printing. Clicks do not pass through it.
#pragma once

#include <cstdint>

#include "engine/ui/classEditFieldWin.h"

class CPrintingWnd : public classEditFieldWin {
public:
    enum { kTitle, kControlCount };
    static constexpr const char* kLayout = "PrintingWnd.kvpack";

    explicit CPrintingWnd(MWin* parent);
    ~CPrintingWnd() override;

    void Initialize() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;
};

// The notice while one exists (the first one made), else null.
CPrintingWnd* FindPrintingWnd();
