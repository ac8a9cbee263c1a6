// The device task that creates a font wrapper's D3DX font from its description.
#pragma once

#include "engine/render/CDrawManagerTask.h"

class CFontWrapper;

class CFontTask : public CDrawManagerTask {
public:
    explicit CFontTask(CFontWrapper* font);   // takes a reference
    ~CFontTask() override;
    const char* GetName() override { return "FontTask"; }
    // A failed creation leaves the task to be retried; success gives the font to the wrapper.
    void Execute() override;

private:
    CFontWrapper* m_font;
};
