// A built or raised structure on the map.
#include "game/shell/CPlaceHeadquartersProcess.h"

#include "engine/foundation/DebugLog.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/shell/CPlaceIconProcess.h"
#include "game/shell/CUpdateHQProc.h"
#include "game/shell/MapIconTarget.h"

namespace {

int32_t StructureLevel(classWorld& world, int32_t side, int32_t state, bool& stateExists)
{
    WorldReadLock lock;
    const classState* here = world.GetClassState(state);
    stateExists = here != nullptr;
    return here && (side == 0 || side == 1) ? here->GetStructureLevel(side) : 0;
}

}  // namespace

CPlaceHeadquartersProcess::CPlaceHeadquartersProcess(int32_t side, int32_t state)
    : CProcess(kProcessType), m_side(side), m_state(state)
{
    bool exists = false;
    if (classWorld* world = GetWorld()) m_level = StructureLevel(*world, side, state, exists);
}

void CPlaceHeadquartersProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (IsDead()) return;
    classWorld* world = GetWorld();
    bool exists = false;
    const int32_t now = world ? StructureLevel(*world, m_side, m_state, exists) : 0;
    // A structure removed before its icon came leaves nothing to show.
    if (!exists || now == 0 || m_level == 0) {
        Kill();
        return;
    }
    if (m_level > 1) {
        MAP_ICON_DATA standing;
        if (!GetMapIconManager())
            ConsoleDebugMessage("!WARNING! CPlaceHeadquartersProcess::OnUpdate - g_pMapIconManager is NULL");
        else if (!FindHeadquartersMapIcon(*world, m_side, m_state, standing))
            return;   // the icon it raises is not on this map yet
        SetNext(SmartPtr<CProcess>(new CUpdateHQProc(m_state, m_side, m_level)));
        Kill();
        return;
    }
    Kill();
    MAP_ICON_DATA icon;
    {
        WorldReadLock lock;
        // Raised again before this ran: the icon is set up as it stands now (the raise's own
        // process then finds it at its level).
        if (!PrepareHeadquartersIcon(world->GetPlayer(m_side), m_state, icon, now != 1)) return;
    }
    if (IsStructureIconType(icon.iconType)) SetNext(SmartPtr<CProcess>(new CPlaceIconProcess(icon)));
}
