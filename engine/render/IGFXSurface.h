// A surface of the engine (a texture level, render target, depth-stencil or off-screen
// surface), and its Direct3D 9 access view.
#pragma once

#include "engine/render/GFXTypes.h"
#include "engine/render/ICoreUnknown.h"
#include "platform/d3d9/D3D9.h"

// {2908284A-7016-44D7-BC5A-BCC92184F4C5}
inline constexpr GUID IID_IGFXSurface9 = {0x2908284a, 0x7016, 0x44d7, {0xbc, 0x5a, 0xbc, 0xc9, 0x21, 0x84, 0xf4, 0xc5}};

class IGFXSurface : public ICoreUnknown {
public:
    ~IGFXSurface() override = default;
    virtual HRESULT GetDesc(GFXSurfaceDesc* out) = 0;
    // rect null: the whole surface.
    virtual HRESULT LockRect(GFXLockedRect* out, const RECT* rect, int32_t mode) = 0;
    virtual HRESULT UnlockRect() = 0;
};

class IGFXSurface9 : public ICoreUnknown {
public:
    virtual IDirect3DSurface9* GetNativeSurface() = 0;   // one reference
};
