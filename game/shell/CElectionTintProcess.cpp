// Election night's colouring of one state.
#include "game/shell/CElectionTintProcess.h"

#include <cmath>

#include "game/campaign/Election.h"
#include "game/campaign/classWorld.h"
#include "game/shell/GameFlowServices.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kWhiteShare = 0.1f;
ElectionMapHooks g_hooks;

// Half a sine wave, slow at both ends: 0 gives 0, 0.25 about 0.15, 0.5 gives 0.5 and 1 gives 1.
float Eased(float t) { return (std::sin((t - 0.5f) * kPi) + 1.0f) / 2.0f; }

void SetColour(int32_t state, const float colour[4])
{
    if (g_hooks.setStateColor) g_hooks.setStateColor(state, colour);
}

} // namespace

void SetElectionMapHooks(const ElectionMapHooks& hooks) { g_hooks = hooks; }
const ElectionMapHooks& GetElectionMapHooks() { return g_hooks; }

CElectionTintProcess::CElectionTintProcess(int32_t state, int32_t winner, const float startColour[4],
                                           const float endColour[4], float durationMs)
    : CProcess(kProcessType), m_state(state), m_winner(winner), m_duration(durationMs > 0.0f ? durationMs : 0.0f)
{
    for (int i = 0; i < 4; ++i) {
        m_start[i] = startColour[i];
        m_end[i] = endColour[i];
    }
}

void CElectionTintProcess::OnInitialize()
{
    m_elapsed = 0.0f;
    if (g_hooks.selectState) g_hooks.selectState(m_state);
}

void CElectionTintProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (IsDead()) return;
    // Skipping jumps to the end instead of killing the process, so the final colour and the
    // state's result are still set below.
    if (GetGameFlowServices().IsPresentationSkipped()) m_elapsed = m_duration;
    // A zero duration fails this test, so the division below never sees it and the tint ends on
    // its first update.
    if (m_elapsed < m_duration) {
        const float t = m_elapsed / m_duration;
        float colour[4];
        // The first branch comes to 1 whatever the start colour. The easing then runs on the whole
        // of t: at t = 0.5 a channel ending at 0.2 shows 1 - 0.8 * 0.5 = 0.6.
        for (int i = 0; i < 4; ++i)
            colour[i] = t < kWhiteShare ? (1.0f - m_start[i]) + m_start[i] : 1.0f + (m_end[i] - 1.0f) * Eased(t);
        SetColour(m_state, colour);
        m_elapsed += static_cast<float>(ms);
        return;
    }
    SetColour(m_state, m_end);
    if (classWorld* world = GetWorld()) RecordElectionStateResult(*world, m_state, m_winner);
    if (g_hooks.clearSelection) g_hooks.clearSelection();
    Kill();
}
