// The process that throws a map animation along a falling arc, fading it over the flight's
// second half.
#pragma once

#include <cstdint>

#include "game/shell/CAnimationProcess.h"
#include "platform/d3d9/D3DXMath.h"

class CProjectileBitStripAnimationProcess : public CAnimationProcess {
public:
    // Map units per second squared along z.
    static constexpr float kGravity = -27.5f;

    explicit CProjectileBitStripAnimationProcess(IAnim* animation);

    void SetStartPosition(const D3DXVECTOR3& start) { m_start = start; }
    void SetVelocity(const D3DXVECTOR3& velocity) { m_velocity = velocity; }
    // The opacity is 1 over the flight's first half, then goes linearly from start to end.
    void SetOpacity(float start, float end)
    {
        m_startOpacity = start;
        m_endOpacity = end;
    }
    void SetDuration(uint32_t ms) { m_durationMs = ms; }

    void OnInitialize() override;

protected:
    void Advance(unsigned long ms) override;

private:
    D3DXVECTOR3 m_start{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_velocity{0.0f, 0.0f, 0.0f};
    float m_startOpacity = 1.0f, m_endOpacity = 1.0f;
    uint32_t m_elapsedMs = 0, m_durationMs = 0;
};
