// CWaitProcess: counts the elapsed milliseconds and kills itself at its wait time.
#include "engine/foundation/CWaitProcess.h"

CWaitProcess::CWaitProcess(uint32_t waitMs) : CProcess(1), m_waitTime(waitMs) {}

void CWaitProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (!IsActive()) return;
    // Saturate instead of wrapping: a long pause must not restart the wait.
    uint64_t elapsed = uint64_t(m_elapsed) + ms;
    m_elapsed = elapsed > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(elapsed);
    if (m_elapsed >= m_waitTime) Kill();
}
