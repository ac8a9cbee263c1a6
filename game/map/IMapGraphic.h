// The map graphic's own interface: the untextured pass of the map display's second render mode.
#pragma once

#include "engine/render/ICoreUnknown.h"

class CScene;

// {A6D52EDC-0E53-4969-80C1-0404B67001AF}
inline constexpr GUID IID_IMapGraphic = {0xa6d52edc, 0x0e53, 0x4969, {0x80, 0xc1, 0x04, 0x04, 0xb6, 0x70, 0x01, 0xaf}};

class IMapGraphic : public ICoreUnknown {
public:
    virtual HRESULT RenderPlain(CScene* scene) = 0;
};
