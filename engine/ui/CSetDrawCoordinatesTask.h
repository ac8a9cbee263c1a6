// Gives a window's texture painter its draw rectangle once the painter can take it (while its
// tiles are still being made it refuses), retried each task pass until it does.
#pragma once

#include <mutex>

#include "engine/render/CDrawManagerTask.h"
#include "platform/win32/WinTypes.h"

class CTexturePainter;

// Holds the painter, not the window: the window may be deleted before the task runs. The window
// keeps the task while it is pending and moves its rectangle on instead of queueing another, so
// that a late retry never puts back an older rectangle.
class CSetDrawCoordinatesTask : public CDrawManagerTask {
public:
    CSetDrawCoordinatesTask(CTexturePainter* painter, const RECT& rect);
    ~CSetDrawCoordinatesTask() override;
    void Execute() override;
    void SetRect(const RECT& rect);
    RECT GetRect();

private:
    CTexturePainter* m_painter;   // one reference
    std::mutex m_lock;            // the rectangle: set by the main thread, read by the render thread
    RECT m_rect;
};
