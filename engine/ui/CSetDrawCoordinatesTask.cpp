// The draw-coordinates retry of a window's painter.
#include "engine/ui/CSetDrawCoordinatesTask.h"

#include "engine/ui/CTexturePainter.h"

CSetDrawCoordinatesTask::CSetDrawCoordinatesTask(CTexturePainter* painter, const RECT& rect)
    : m_painter(painter), m_rect(rect)
{
    if (!m_painter) return;
    // The reference keeps the painter alive until the task is gone, and the count makes the
    // painter's methods take their lock from here on.
    m_painter->AddRef();
    m_painter->AddRenderThreadUser();
}

CSetDrawCoordinatesTask::~CSetDrawCoordinatesTask()
{
    if (!m_painter) return;
    // Uncounted before the release, because that release may delete the painter.
    m_painter->RemoveRenderThreadUser();
    m_painter->Release();
}

void CSetDrawCoordinatesTask::SetRect(const RECT& rect)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_rect = rect;
}

RECT CSetDrawCoordinatesTask::GetRect()
{
    // Returns a copy, so this lock is not held while the painter works on the rectangle.
    std::lock_guard<std::mutex> guard(m_lock);
    return m_rect;
}

void CSetDrawCoordinatesTask::Execute()
{
    if (!m_painter) {
        Complete();
        return;
    }
    if (FAILED(m_painter->SetDrawRect(GetRect()))) return;   // its tiles are not made yet: next pass
    Complete();
}
