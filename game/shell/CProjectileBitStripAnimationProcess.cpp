// The thrown map animation.
#include "game/shell/CProjectileBitStripAnimationProcess.h"

#include "game/scene/IAnim.h"

// Carries a map animation along a parabola by the elapsed fraction of its flight, and ends once
// the duration is exceeded.
CProjectileBitStripAnimationProcess::CProjectileBitStripAnimationProcess(IAnim* animation) : CAnimationProcess(animation) {}

void CProjectileBitStripAnimationProcess::OnInitialize()
{
    CAnimationProcess::OnInitialize();
    m_elapsedMs = 0;
}

void CProjectileBitStripAnimationProcess::Advance(unsigned long ms)
{
    m_elapsedMs += static_cast<uint32_t>(ms);
    if (m_elapsedMs > m_durationMs) {
        Kill();
        return;
    }
    IAnim* animation = GetAnimation();
    if (!animation || m_durationMs == 0) return;
    const float t = static_cast<float>(m_elapsedMs) / static_cast<float>(m_durationMs);
    // t is a fraction, not seconds, so m_velocity is the displacement over the whole flight;
    // gravity adds 13.75 to z by t = 1.
    D3DXVECTOR3 position = m_start + m_velocity * t;
    position.z -= 0.5f * t * t * kGravity;
    animation->SetPosition(position);
    // At t = 0.75 the opacity is midway between start and end.
    animation->SetAlpha(t <= 0.5f ? 1.0f : m_startOpacity + (m_endOpacity - m_startOpacity) * (t - 0.5f) * 2.0f);
}
