// The demolition of a structure's map icon: the dust cloud, the icon's deletion and its asset row.
#include "game/campaign/CampaignPresenter.h"
#include "engine/scene/ParticleEffectSettings.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"

namespace {

// The dust of a falling building: grey billboards that rise slowly and fade.
ParticleEffectSettings DestructionDust()
{
    ParticleEmitterSettings e;
    e.kindName = "ParticleEmitter_BillboardQuad";
    e.textureName = "Gfx/Particles/AlphaMap01.png";
    e.settings[0] = 1;
    e.SetFloat(1, 0.0f);
    e.SetFloat(2, 1.0f);
    e.SetFloat(3, 0.01f);
    for (size_t i : {4, 5, 6, 9}) e.SetFloat(i, 0.0f);
    e.SetFloat(7, 0.3f);
    e.SetFloat(8, 0.3f);
    for (size_t i = 10; i <= 13; ++i) e.SetFloat(i, 10.0f);
    e.SetFloat(14, 0.1f);
    e.SetFloat(15, 0.75f);
    e.SetFloat(16, 0.1f);
    for (size_t i = 17; i <= 22; ++i) e.SetFloat(i, 0.0f);
    e.settings[23] = 10;
    e.settings[24] = 1;
    e.SetFloat(25, 1.0f);
    e.SetFloat(26, 1.0f);
    e.SetFloat(27, 5.0f);
    e.SetFloat(28, 1.0f);
    for (size_t i = 29; i <= 34; ++i) e.settings[i] = 0;
    e.colorKeys.push_back(ParticleColorKey{{0.65f, 0.65f, 0.65f, 1.0f}});
    ParticleEffectSettings effect("DestructionDustEffect");
    effect.AddEmitter(e);
    return effect;
}

// The dust starts a little below the icon, at the building's foot.
constexpr float kDustDepth = 3.0f;

}  // namespace

void classWorld::DemolishStructureIcon(int32_t iconId)
{
    GameMessageIcon icon;
    CMapIconManager* manager = GetMapIconManager();
    const bool known = manager && FindMapIconRecord(*manager, iconId, icon);
    if (known && !IsStructureIconType(icon.iconType)) return;
    if (known) {
        if (ICampaignPresenter* presenter = GetCampaignPresenter()) {
            const float position[3] = {icon.position[0], icon.position[1], icon.position[2] - kDustDepth};
            presenter->StartParticleEffect(DestructionDust(), position);
        }
    }
    if (classGame* game = GetGame()) game->RequestDeleteIcon(iconId);
    RemoveAsset(iconId);
}
