// Tile creation retried each pass until the texture has loaded.
#include "engine/ui/CCreateTextureTilesTask.h"

#include "engine/ui/CTexturePainter.h"

// Runs BuildState for one painter state until it succeeds. The painter is referenced and counted
// as used by the render thread for the task's whole life; the count goes first, since Release may
// destroy the painter.
CCreateTextureTilesTask::CCreateTextureTilesTask(CTexturePainter* painter, uint32_t state)
    : m_painter(painter), m_state(state)
{
    if (!m_painter) return;
    m_painter->AddRef();
    m_painter->AddRenderThreadUser();
}

CCreateTextureTilesTask::~CCreateTextureTilesTask()
{
    if (!m_painter) return;
    m_painter->RemoveRenderThreadUser();
    m_painter->Release();
}

void CCreateTextureTilesTask::Execute()
{
    if (!m_painter || m_painter->GetRefCount() <= 1) {
        MarkDone();
        return;
    }
    if (SUCCEEDED(m_painter->BuildState(m_state))) Complete();
}
