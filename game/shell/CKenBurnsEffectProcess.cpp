// The map camera's eased flight.
#include "game/shell/CKenBurnsEffectProcess.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/CCamera.h"
#include "game/shell/GameFlowServices.h"

namespace {

constexpr float kPi = 3.14159265f;
// Asked anew on each use, so a flight holds no camera pointer between updates.
MapCameraSource g_cameraSource = nullptr;

float Eased(float t) { return (std::sin((t - 0.5f) * kPi) + 1.0f) / 2.0f; }

} // namespace

void SetMapCameraSource(MapCameraSource source) { g_cameraSource = source; }
CCamera* GetFlightCamera() { return g_cameraSource ? g_cameraSource() : nullptr; }

CKenBurnsEffectProcess::CKenBurnsEffectProcess(const float start[3], const float end[3], float speed, float targetZoom,
                                               bool continueWhenSkipped)
    : CProcess(kProcessType), m_targetZoom(targetZoom), m_continueWhenSkipped(continueWhenSkipped)
{
    float squared = 0.0f;
    for (int i = 0; i < 3; ++i) {
        m_start[i] = start[i];
        m_offset[i] = end[i] - start[i];
        squared += m_offset[i] * m_offset[i];
    }
    // All three axes count towards the length, though only x and y move the focus. Offsets 3, 4, 0
    // at speed 2 give 5 / 2 * 1000 = 2500 ms.
    const float distance = std::sqrt(squared);
    // No length or no (usable) speed: the flight is over as soon as it starts.
    if (distance > 0.0f && speed > 0.0f && std::isfinite(distance / speed)) m_duration = distance / speed * 1000.0f;
}

void CKenBurnsEffectProcess::OnInitialize()
{
    m_elapsed = 0.0f;
    CCamera* camera = GetFlightCamera();
    if (!camera) return;
    // Read at the start and not in the constructor, so the zoom eases from wherever the camera
    // stands when this flight's turn comes.
    m_startZoom = camera->GetDistance();
    camera->SetFocus(D3DXVECTOR2(m_start[0], m_start[1]));
}

void CKenBurnsEffectProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (IsDead()) return;
    // A skipped flight stops where it is, without jumping to its end point.
    if (GetGameFlowServices().IsPresentationSkipped() && !m_continueWhenSkipped) {
        Kill();
        return;
    }
    CCamera* camera = GetFlightCamera();
    if (!camera) {
        Kill();
        return;
    }
    m_elapsed += static_cast<float>(ms);
    // Clamped so that a long frame cannot overshoot; a zero duration goes straight to the end
    // without dividing.
    const float t = m_duration > 0.0f ? std::min(m_elapsed / m_duration, 1.0f) : 1.0f;
    const float e = Eased(t);
    camera->SetFocus(D3DXVECTOR2(m_start[0] + m_offset[0] * e, m_start[1] + m_offset[1] * e));
    camera->SetDistance(m_startZoom + e * (m_targetZoom - m_startZoom), false);
    // Unlike focus and zoom, the yaw closes a share of what is still left: 1.0 away, e = 0.5
    // leaves 0.5, then e = 0.6 leaves 0.2. At e = 1 it lands on the rest angle.
    const float yaw = camera->GetYaw();
    camera->SetRotation(camera->GetPitch(), yaw + e * (kRestYaw - yaw));
    camera->Update(static_cast<float>(ms) / 1000.0f);
    // Tested last, so the camera has been placed at the end point before the process dies.
    if (e >= 1.0f) Kill();
}
