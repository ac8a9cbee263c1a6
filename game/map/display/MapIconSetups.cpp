// The icons the campaign puts on the map: kind, 3-D object, size, place and heading of an ad, an
// interview slot and an activist's question mark.
#include "game/map/CMapDisplay.h"

#include "engine/foundation/DebugLog.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/map/MapIconKinds.h"
#include "game/scene/MapIconData.h"

namespace {

int32_t TickCounter()
{
    classGame* game = GetGame();
    return game ? game->GetGameState() : 0;
}

void PlaceAtAnchor(int32_t state, MAP_ICON_DATA& icon)
{
    if (CMapDisplay* display = FindMapDisplay()) {
        display->GetStateAnchor(state, icon.position);
        return;
    }
    icon.position[0] = icon.position[1] = 0.0f;
    icon.position[2] = -1.5f;
}

// Friendly (1) for the kinds that work for the player who sent them, 0 for the other side's
// useful ones, 2 for values no activist kind has.
int32_t ActivistDisposition(int32_t kind)
{
    if (kind == 4 || kind == 6 || kind == 9 || kind == 10) return 1;
    return kind >= 0 && kind <= 22 ? 0 : 2;
}

// Structures whose staff can tell what an activist is: headquarters level 3, a consulting office,
// an outreach center level 3.
bool RevealsActivists(int32_t structureType)
{
    return structureType == 3 || (structureType >= 4 && structureType <= 6) || structureType == 9;
}

}  // namespace

bool CMapDisplay::SetupAdIcon(const classAd* ad, MAP_ICON_DATA* icon)
{
    if (!ad || !icon) return false;
    const int32_t type = ad->GetType();
    // A peer's ad record carries its type; any other value would name a building's kind.
    if (type < 0 || type > 2) {
        DebugMessage("CMapDisplay::SetupAdIcon - ad %d has no icon for type %d", ad->GetId(), type);
        return false;
    }
    const classPlayer* owner = ad->GetOwnerPlayer();
    const bool rep = owner && owner->GetParty() == 1;
    icon->flags |= MAP_ICON_DATA::kShown;
    icon->ownerId = ad->GetId();
    icon->stateIndex = ad->GetState();
    icon->iconType = (rep ? IT_REP_AD_NEWSPAPER : IT_DEM_AD_NEWSPAPER) + type;
    icon->objectKind = (rep ? 45 : 42) + type;
    icon->objectOption = 1;
    icon->iconId = MakeMapIconId(TickCounter(), icon->stateIndex, icon->iconType);
    icon->SetScale(0.175f, 0.2f);
    PlaceAtAnchor(icon->stateIndex, *icon);
    SetRandomFacing(icon->facing);
    return true;
}

void CMapDisplay::SetupTVInterviewIcon(int32_t state, int32_t ownerId, bool rep, MAP_ICON_DATA* icon)
{
    if (!icon) return;
    icon->flags |= MAP_ICON_DATA::kShown;
    icon->stateIndex = state;
    icon->ownerId = ownerId;
    icon->iconType = rep ? IT_REP_INTERVIEW : IT_DEM_INTERVIEW;
    icon->objectKind = rep ? 67 : 66;
    icon->iconId = MakeMapIconId(TickCounter(), state, icon->iconType);
    icon->SetScale(0.1f, 0.25f);
    PlaceAtAnchor(state, *icon);
}

void CMapDisplay::SetupActivistMarkerIcon(int32_t state, int32_t value, MAP_ICON_DATA* icon)
{
    if (!icon) return;
    icon->flags |= MAP_ICON_DATA::kShown;
    icon->stateIndex = state;
    icon->ownerId = value;
    int32_t kind = IT_QM_YELLOW;
    const classWorld* world = GetWorld();
    const classState* voters = world ? world->GetClassState(state) : nullptr;
    if (voters && RevealsActivists(voters->GetStructureType(static_cast<int32_t>(world->GetActivePlayer())))) {
        const int32_t disposition = ActivistDisposition(value >> 16);
        kind = disposition == 0 ? IT_QM_GREEN : disposition == 1 ? IT_QM_RED : IT_QM_YELLOW;
    }
    icon->iconType = kind;
    icon->iconId = MakeMapIconId(TickCounter(), state, kind);
    icon->SetUniformScale(0.125f);
    PlaceAtAnchor(state, *icon);
    SetRandomFacing(icon->facing);
}
