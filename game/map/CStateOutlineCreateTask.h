// The render-thread task that writes a state's outline into a line batch for its outline graphic.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/CDrawManagerTask.h"
#include "game/content/CStateOutline.h"

namespace BX {
class CLineEngine;
}
class CStateOutlineGraphic;

class CStateOutlineCreateTask : public CDrawManagerTask {
public:
    // Writes the primitive mode into the graphic at once and copies the outline's pieces (the
    // editor changes the outline on the main thread while the render thread runs the task). Holds
    // references to the outline and the graphic until it is released.
    CStateOutlineCreateTask(CStateOutline* outline, CStateOutlineGraphic* graphic);
    ~CStateOutlineCreateTask() override;

    const char* GetName() override { return "CStateOutlineCreateTask"; }
    void Execute() override;

private:
    CStateOutlineGraphic* m_graphic;
    CStateOutline* m_outline;
    BX::CLineEngine* m_lines;
    std::vector<std::vector<OutlinePoint>> m_pieces;
    int32_t m_capacity = 0;
    bool m_multiPiece = false;
    bool m_firstRun = true;
};
