// The map's icon renderer: the flat pictures of map icons and animations drawn with the basic
// effect's textured technique, sized by the map display's icon size factor.
#pragma once

#include "game/scene/MapEffectServices.h"

class CMapIconRenderer : public IMapIconRenderer {
public:
    void SetParameter(int32_t set, int32_t kind, const void* value) override;
    HRESULT BeginDrawing(int32_t technique, int32_t pass) override;
    void EndDrawing() override;
    float GetIconScale() override;
};
