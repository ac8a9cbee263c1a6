// The interface of a game-object batch: the colours, textures and lights one kind of map object
// is drawn with.
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"

class CTextureWrapper;
struct D3DXVECTOR3;
struct D3DXVECTOR4;

// {5E0C6B7D-31A2-4F8E-9C55-7A1D2E4B9F06}
inline constexpr GUID IID_IGameObjectBatch = {0x5e0c6b7d, 0x31a2, 0x4f8e, {0x9c, 0x55, 0x7a, 0x1d, 0x2e, 0x4b, 0x9f, 0x06}};

class IGameObjectBatch : public ICoreUnknown {
public:
    // The material colour of an attribute id (0 to 8; others ignored).
    virtual void SetColor(int32_t index, float r, float g, float b, float a) = 0;
    // The texture of an attribute id; the old one is released, the new one referenced.
    virtual void SetTexture(int32_t index, CTextureWrapper* texture) = 0;
    // Light vectors are stored as (x, y, z, 1).
    virtual void SetLightPosition0(const D3DXVECTOR3* position) = 0;
    virtual const D3DXVECTOR4* GetLightPosition0() = 0;
    virtual void SetLightPosition1(const D3DXVECTOR3* position) = 0;
    virtual const D3DXVECTOR4* GetLightPosition1() = 0;
    virtual void SetLightDiffuse0(const D3DXVECTOR3* colour) = 0;
    virtual const D3DXVECTOR4* GetLightDiffuse0() = 0;
    virtual void SetLightDiffuse1(const D3DXVECTOR3* colour) = 0;
    virtual const D3DXVECTOR4* GetLightDiffuse1() = 0;
};
