// The render-thread task that writes a state's outline into a line batch for its outline graphic.
#pragma once

#include <cstdint>

#include "engine/render/CDrawManagerTask.h"

namespace BX {
class CLineEngine;
}
class CStateOutline;
class CStateOutlineGraphic;

class CStateOutlineCreateTask : public CDrawManagerTask {
public:
    // Writes the primitive mode into the graphic at once. Holds references to the outline and
    // the graphic until it is released.
    CStateOutlineCreateTask(CStateOutline* outline, CStateOutlineGraphic* graphic);
    ~CStateOutlineCreateTask() override;

    const char* GetName() override { return "CStateOutlineCreateTask"; }
    void Execute() override;

private:
    CStateOutlineGraphic* m_graphic;
    CStateOutline* m_outline;
    BX::CLineEngine* m_lines;
    int32_t m_capacity = 0;
    bool m_multiPiece = false;
    bool m_firstRun = true;
};
