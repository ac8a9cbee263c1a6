// ID3DXSprite: batches textured, coloured quads (screen space by default) and draws them with
// alpha blending, saving and restoring the device state it changes.
#pragma once

#include "platform/d3d9/D3DXCommon.h"
#include "platform/d3d9/D3DXMath.h"

#define D3DXSPRITE_DONOTSAVESTATE (1u << 0)
#define D3DXSPRITE_DONOTMODIFY_RENDERSTATE (1u << 1)
#define D3DXSPRITE_OBJECTSPACE (1u << 2)
#define D3DXSPRITE_BILLBOARD (1u << 3)
#define D3DXSPRITE_ALPHABLEND (1u << 4)
#define D3DXSPRITE_SORT_TEXTURE (1u << 5)
#define D3DXSPRITE_SORT_DEPTH_FRONTTOBACK (1u << 6)
#define D3DXSPRITE_SORT_DEPTH_BACKTOFRONT (1u << 7)
#define D3DXSPRITE_DO_NOT_ADDREF_TEXTURE (1u << 8)

// {BA0B762D-7D28-43EC-B9DC-2F84443B0614}
inline constexpr GUID IID_ID3DXSprite = {0xba0b762d, 0x7d28, 0x43ec, {0xb9, 0xdc, 0x2f, 0x84, 0x44, 0x3b, 0x06, 0x14}};

struct ID3DXSprite : public IUnknown {
    virtual HRESULT GetDevice(LPDIRECT3DDEVICE9* device) = 0;
    virtual HRESULT GetTransform(D3DXMATRIX* transform) = 0;
    // Applied to every sprite drawn afterwards (screen pixels, or object space with OBJECTSPACE).
    virtual HRESULT SetTransform(const D3DXMATRIX* transform) = 0;
    virtual HRESULT SetWorldViewRH(const D3DXMATRIX* world, const D3DXMATRIX* view) = 0;
    virtual HRESULT SetWorldViewLH(const D3DXMATRIX* world, const D3DXMATRIX* view) = 0;
    virtual HRESULT Begin(DWORD flags) = 0;
    // Queues a sprite: the source rectangle of the texture (null: all of it), its centre point
    // (null: the top-left corner) placed at position (null: the origin), modulated by color.
    virtual HRESULT Draw(LPDIRECT3DTEXTURE9 texture, const RECT* srcRect, const D3DXVECTOR3* center,
                         const D3DXVECTOR3* position, D3DCOLOR color) = 0;
    virtual HRESULT Flush() = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};
using LPD3DXSPRITE = ID3DXSprite*;

HRESULT D3DXCreateSprite(LPDIRECT3DDEVICE9 device, LPD3DXSPRITE* sprite);
