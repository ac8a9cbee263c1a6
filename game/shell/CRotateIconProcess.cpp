// The turning of a map icon.
#include "game/shell/CRotateIconProcess.h"

#include <numbers>

#include "game/scene/MapIconData.h"
#include "game/shell/MapIconTarget.h"

CRotateIconProcess::CRotateIconProcess(int32_t iconId, float speed)
    : CProcess(kProcessType), m_iconId(iconId), m_speed(speed)
{
}

void CRotateIconProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (IsDead()) return;
    CMapIconManager* manager = GetMapIconManager();
    GameMessageIcon icon;
    if (!manager) {
        Kill();
        return;
    }
    if (!FindMapIconRecord(*manager, m_iconId, icon)) {
        // With the render thread a new icon stands only once its task has run: until the icon
        // was seen, it is on its way rather than gone.
        m_waited += ms;
        if (m_seen || m_waited > kArrivalWait) Kill();
        return;
    }
    m_seen = true;
    constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
    icon.rotation += static_cast<float>(ms) / 1000.0f * m_speed;
    if (icon.rotation > kTurn) icon.rotation -= kTurn;
    SetMapIconRotation(*manager, m_iconId, icon.rotation);
}
