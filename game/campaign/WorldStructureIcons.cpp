// The demolition of a structure's map icon: the dust cloud, the icon's deletion and its asset row.
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/BuildingDust.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"


// Removes a structure's icon from the map, with a burst of dust if its record can be found, and
// then its asset row.
void classWorld::DemolishStructureIcon(int32_t iconId)
{
    GameMessageIcon icon;
    CMapIconManager* manager = GetMapIconManager();
    const bool known = manager && FindMapIconRecord(*manager, iconId, icon);
    // Only an icon known to be something else stops the call; an unknown one is still deleted
    // below, just without dust.
    if (known && !IsStructureIconType(icon.iconType)) return;
    if (known) {
        if (ICampaignPresenter* presenter = GetCampaignPresenter()) {
            // The effect starts below the icon's own height by the dust depth.
            const float position[3] = {icon.position[0], icon.position[1], icon.position[2] - kBuildingDustDepth};
            presenter->StartParticleEffect(BuildingDustEffect("DestructionDustEffect", 1.0f), position);
        }
    }
    if (classGame* game = GetGame()) game->RequestDeleteIcon(iconId);
    RemoveAsset(iconId);
}
