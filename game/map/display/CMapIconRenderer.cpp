// The map's icon renderer over the basic effect manager.
#include "game/map/CMapIconRenderer.h"

#include "engine/render/CTextureWrapper.h"
#include "game/map/CBXEffectManager.h"
#include "game/map/CMapIconManager.h"
#include "game/shell/MapIconTarget.h"

void CMapIconRenderer::SetParameter(int32_t set, int32_t kind, const void* value)
{
    CBXEffectManager* effects = CBXEffectManager::GetInstance();
    if (!effects) return;
    switch (kind) {
    case kWorld: effects->SetParameter(set, CBXEffectManager::kWorld, value); break;
    case kViewProjection: effects->SetParameter(set, CBXEffectManager::kViewProjection, value); break;
    case kColour: effects->SetParameter(set, CBXEffectManager::kColorize, value); break;
    case kTexture: {
        // The effect takes the device's texture; a wrapper still loading binds none.
        const auto* texture = static_cast<const CTextureWrapper*>(value);
        effects->SetParameter(set, CBXEffectManager::kTexture, texture ? texture->GetGFXObject() : nullptr);
        break;
    }
    default: break;
    }
}

HRESULT CMapIconRenderer::BeginDrawing(int32_t technique, int32_t pass)
{
    CBXEffectManager* effects = CBXEffectManager::GetInstance();
    if (!effects || !effects->IsReady()) return E_FAIL;
    return effects->BeginPass(technique, pass);
}

void CMapIconRenderer::EndDrawing()
{
    if (CBXEffectManager* effects = CBXEffectManager::GetInstance()) effects->EndPass();
}

// Asked while drawing: the icon manager's copy of the factor's settings.
float CMapIconRenderer::GetIconScale()
{
    const CMapIconManager* icons = GetMapIconManager();
    return icons ? icons->GetDrawnScaleFactor() : 1.0f;
}
