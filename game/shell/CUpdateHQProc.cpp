// A structure's icon raised to its level.
#include "game/shell/CUpdateHQProc.h"

#include "game/campaign/classWorld.h"
#include "game/scene/MapIconData.h"
#include "game/shell/MapIconTarget.h"

namespace {

// Structure kinds come three levels a row from kind 10.
int32_t IconLevel(int32_t iconType) { return (iconType - 10) % 3 + 1; }

}  // namespace

CUpdateHQProc::CUpdateHQProc(int32_t state, int32_t side, int32_t level)
    : CProcess(kProcessType), m_state(state), m_side(side), m_level(level)
{
}

void CUpdateHQProc::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (IsDead()) return;
    classWorld* world = GetWorld();
    MAP_ICON_DATA icon;
    // At most one step per level between: each step raises the icon as it stands.
    for (int32_t steps = 0; steps < 3; ++steps) {
        if (!world || !GetMapIconManager() || !FindHeadquartersMapIcon(*world, m_side, m_state, icon) ||
            !IsStructureIconType(icon.iconType) || IconLevel(icon.iconType) >= m_level) {
            Kill();
            return;
        }
        // The last step has not reached the map yet: asking again would raise the old icon twice.
        if (icon.iconType == m_raisedFrom) return;
        m_raisedFrom = icon.iconType;
        if (!UpgradeHeadquartersMapIcon(*world, m_side, m_state)) {
            Kill();
            return;
        }
    }
}
