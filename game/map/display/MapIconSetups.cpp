// The icons the campaign puts on the map: kind, 3-D object, size, place and heading of an ad, an
// interview slot and an activist's question mark.
#include "game/map/CMapDisplay.h"

#include <cstdio>
#include <strings.h>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/BuildingDust.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/map/CMapIconManager.h"
#include "game/map/MapIconKinds.h"
#include "game/scene/MapIconData.h"
#include "game/shell/GameStrings.h"
#include "game/shell/MapIconTarget.h"

namespace {

int32_t TickCounter()
{
    classGame* game = GetGame();
    return game ? game->GetGameState() : 0;
}

// An id no icon on the map holds: two icons of a kind placed in a state in one tick (or 65,536
// ticks apart) would otherwise share one, and the second would replace the first.
int32_t NewIconId(int32_t tick, int32_t state, int32_t kind)
{
    CMapIconManager* manager = GetMapIconManagerInstance();
    return manager ? manager->FreeIconId(tick, state, kind) : MakeMapIconId(tick, state, kind);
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

// Kind and object of a structure type (1-9) for each side: Rep first, then Dem.
struct StructureIcon {
    int32_t kind[2], object[2];
    bool restoreOnly;
};
constexpr StructureIcon kStructureIcons[9] = {
    {{10, 13}, {51, 48}, false}, {{11, 14}, {52, 49}, true}, {{12, 15}, {53, 50}, true},
    {{16, 19}, {57, 54}, false}, {{17, 20}, {58, 55}, true}, {{18, 21}, {59, 56}, true},
    {{22, 25}, {63, 60}, false}, {{23, 26}, {64, 61}, true}, {{24, 27}, {65, 62}, true},
};

// The gender text of the candidate records, compared without case; "Male" when the tables
// have none.
bool IsMale(const classCandidate& candidate)
{
    const std::string& word = candidate.GetGenderWord();
    StringTableManager* tables = GetStringTables();
    const char* male = tables ? tables->GetString("Common", "Male") : nullptr;
    return strcasecmp(word.c_str(), "Male") == 0 || (male && strcasecmp(word.c_str(), male) == 0);
}

void StartDust(const float at[3], float rate)
{
    if (ICampaignPresenter* presenter = GetCampaignPresenter()) {
        const float position[3] = {at[0], at[1], at[2] - kBuildingDustDepth};
        presenter->StartParticleEffect(BuildingDustEffect("ConstructionDustEffect", rate), position);
    }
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
    icon->iconId = NewIconId(TickCounter(), icon->stateIndex, icon->iconType);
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
    icon->iconId = NewIconId(TickCounter(), state, icon->iconType);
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
    icon->iconId = NewIconId(TickCounter(), state, kind);
    icon->SetUniformScale(0.125f);
    PlaceAtAnchor(state, *icon);
    SetRandomFacing(icon->facing);
}

void CMapDisplay::SetupHeadquartersIcon(const classPlayer* player, int32_t state, MAP_ICON_DATA* icon, bool restore)
{
    if (!player || !icon) return;
    const classCandidate* candidate = player->GetCandidate();
    if (state == -1) state = candidate ? candidate->GetCurrentState() : -1;
    icon->flags |= MAP_ICON_DATA::kShown;
    icon->stateIndex = state;
    icon->ownerId = candidate ? candidate->GetMapObjectId() : -1;
    const classWorld* world = GetWorld();
    const classState* here = world ? world->GetClassState(state) : nullptr;
    const int32_t type = here ? here->GetStructureType(player->GetSide()) : 0;
    if (type >= 1 && type <= 9) {
        const StructureIcon& row = kStructureIcons[type - 1];
        if (restore || !row.restoreOnly) {
            const int32_t side = player->GetParty() == 1 ? 0 : 1;
            icon->iconType = row.kind[side];
            icon->objectKind = row.object[side];
        }
    }
    const int32_t tick = TickCounter();
    icon->iconId = NewIconId(tick, state, icon->iconType);
    icon->SetScale(0.1f, 0.35f);
    PlaceAtAnchor(state, *icon);
    SetRandomFacing(icon->facing);
    if (restore) return;
    // The structures a campaign starts with go up without dust.
    if (player->GetStructureCount(type) <= 1 && tick <= 1) return;
    StartDust(icon->position, 1.0f);
}

bool CMapDisplay::UpgradeHeadquartersIcon(int32_t ownerId, int32_t party, int32_t state)
{
    CMapIconManager* manager = GetMapIconManagerInstance();
    MAP_ICON_DATA icon;
    if (!manager || !manager->FindHeadquartersIcon(ownerId, state, icon, party)) return false;
    const int32_t structure = icon.iconType - IT_REP_HQ_LV1;   // 0..17: three levels a row
    // One more than a top level would name the next building's kind.
    if (structure % 3 == 2) {
        DebugMessage("CMapDisplay::UpgradeHeadquartersIcon - icon 0x%08x is at the top level", static_cast<uint32_t>(icon.iconId));
        return false;
    }
    const StructureIcon& row = kStructureIcons[(structure / 6) * 3 + structure % 3 + 1];
    const int32_t side = (structure / 3) % 2;   // 0: Rep kinds, 1: Dem kinds
    icon.iconType += 1;
    icon.objectKind = row.object[side];
    // The new building is made before the old one goes, so it cannot take the old one's handle
    // while the icon still names it; replacing the record drops the old building.
    char name[32];
    std::snprintf(name, sizeof name, "HQ_%02d_%d", ownerId, icon.iconId);
    classWorld* world = GetWorld();
    icon.objectHandle = world ? world->CreateMapObject(name, icon.objectKind, 0, "") : -1;
    manager->AddIcon(icon);
    StartDust(icon.position, 4.0f);
    return true;
}

void CMapDisplay::SetupCandidateIcon(classCandidate* candidate, int32_t state, MAP_ICON_DATA* icon)
{
    if (!candidate || !icon) return;
    icon->flags |= MAP_ICON_DATA::kShown | MAP_ICON_DATA::kToken;
    icon->stateIndex = state;
    icon->ownerId = candidate->GetMapObjectId();
    const bool rep = candidate->GetPoliticalParty() == 1;
    icon->iconType = IsMale(*candidate) ? (rep ? IT_REP_CANDIDATE : IT_DEM_CANDIDATE)
                                        : (rep ? IT_REP_CANDIDATE_F : IT_DEM_CANDIDATE_F);
    icon->objectKind = candidate->GetCandidateNumber();
    icon->objectHandle = candidate->GetMapObjectId();
    icon->iconId = NewIconId(TickCounter(), state, icon->iconType);
    icon->SetUniformScale(0.35f);
    PlaceAtAnchor(state, *icon);
    SetRandomFacing(icon->facing);
}

void CMapDisplay::CreateCandidateObjects()
{
    classWorld* world = GetWorld();
    if (!m_scene || !world) return;
    for (int32_t side = 0; side < 2; ++side)
        if (classCandidate* candidate = world->GetPlayerCandidate(side)) candidate->CreateMapObject(side);
}

void CMapDisplay::SetupRunningMateIcon(const classPlayer* player, int32_t state, int32_t recordKey, MAP_ICON_DATA* icon)
{
    if (!player || !icon) return;
    const classCandidate* candidate = player->GetCandidate();
    if (state == -1) state = candidate ? candidate->GetCurrentState() : -1;
    icon->flags |= MAP_ICON_DATA::kShown | MAP_ICON_DATA::kToken;
    icon->stateIndex = state;
    icon->ownerId = recordKey;
    classWorld* world = GetWorld();
    const classWorld::OperativeRecord* record = world ? world->FindRunningMateRecord(static_cast<uint32_t>(recordKey)) : nullptr;
    if (!record) return;
    const bool rep = player->GetParty() == 1;
    classCandidate* mate = player->GetRunningMate();
    // The running mate's own record is the one made with the neighbour flag; others are operatives.
    if (mate && record->neighbourFlag) {
        const bool male = IsMale(*mate);
        icon->objectKind = rep ? 3 : 2;
        icon->iconType = rep ? (male ? IT_REP_RUNMATE : IT_REP_RUNMATE_F) : (male ? IT_DEM_RUNMATE : IT_DEM_RUNMATE_F);
        if (CCandidateConfig* look = mate->GetConfig()) {
            world->ClearObjectNode(icon->objectKind);
            world->SetObjectNode(icon->objectKind, look, -1, -1);
            // In icon-only mode the token is a picture: the new mate's is drawn now.
            if (IsMapIconOnlyMode()) {
                if (rep) CreateRepRunningMateIcon(look, icon->iconType);
                else CreateDemRunningMateIcon(look, icon->iconType);
            }
            look->Release();
        }
        icon->SetUniformScale(0.35f);
    } else {
        icon->iconType = rep ? IT_REP_OPERATIVE : IT_DEM_OPERATIVE;
        icon->objectKind = rep ? 33 : 15;
        icon->SetScale(0.25f, 0.3f);
    }
    icon->objectOption = 1;
    icon->iconId = NewIconId(TickCounter(), state, icon->iconType);
    PlaceAtAnchor(state, *icon);
    SetRandomFacing(icon->facing);
}
