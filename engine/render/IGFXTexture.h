// A texture of any kind (two-dimensional, volume, cube) of the engine, and its Direct3D 9 access
// view. Operations of another kind than the texture's answer E_FAIL or nothing.
#pragma once

#include <cstdint>

#include "engine/render/GFXTypes.h"
#include "engine/render/ICoreUnknown.h"
#include "platform/d3d9/D3D9.h"

class IGFXSurface;

// {391CDB4F-2E3C-4156-ACF1-2FEA2075715F}
inline constexpr GUID IID_IGFXTexture9 = {0x391cdb4f, 0x2e3c, 0x4156, {0xac, 0xf1, 0x2f, 0xea, 0x20, 0x75, 0x71, 0x5f}};

class IGFXTexture : public ICoreUnknown {
public:
    ~IGFXTexture() override = default;
    virtual int32_t GetTextureKind() = 0;   // 3 two-dimensional, 4 volume, 5 cube; 0 unfilled
    virtual uint32_t GetLevelCount() = 0;
    virtual uint32_t SetLOD(uint32_t level) = 0;   // the previous level of detail
    virtual uint32_t GetLOD() = 0;
    virtual void SetPriority(int32_t priority) = 0;   // engine priority 0..4
    virtual int32_t GetPriority() = 0;
    virtual HRESULT SetPrivateData(REFGUID id, const void* data, uint32_t size, uint32_t flags) = 0;
    virtual HRESULT GetPrivateData(REFGUID id, void* data, uint32_t* size) = 0;
    virtual HRESULT FreePrivateData(REFGUID id) = 0;
    // Two-dimensional textures.
    virtual HRESULT GetLevelDesc(uint32_t level, GFXSurfaceDesc* out) = 0;
    virtual IGFXSurface* GetTextureSurfaceLevel(uint32_t level) = 0;   // one reference for the caller
    virtual HRESULT LockRect(int32_t mode, uint32_t level, GFXLockedRect* out, const RECT* rect) = 0;
    virtual HRESULT UnlockRect(uint32_t level) = 0;
    // Volume textures.
    virtual HRESULT GetVolumeLevelDesc(uint32_t level, GFXVolumeDesc* out) = 0;
    virtual ICoreUnknown* GetVolumeLevel(uint32_t level) = 0;   // not offered: always null
    virtual HRESULT LockBox(int32_t mode, uint32_t level, GFXLockedBox* out, const GFXBox* box) = 0;
    virtual HRESULT UnlockBox(uint32_t level) = 0;
    // Cube textures.
    virtual IGFXSurface* GetCubeMapSurface(int32_t face, uint32_t level) = 0;   // one reference
    virtual HRESULT LockCubeRect(int32_t mode, int32_t face, uint32_t level, GFXLockedRect* out,
                                 const RECT* rect) = 0;   // not offered: always E_FAIL
    virtual HRESULT UnlockCubeRect(int32_t face, uint32_t level) = 0;
};

class IGFXTexture9 : public ICoreUnknown {
public:
    // Each hands out one reference.
    virtual IDirect3DBaseTexture9* GetNativeBaseTexture() = 0;
    virtual IDirect3DTexture9* GetNativeTexture() = 0;
    virtual IDirect3DCubeTexture9* GetNativeCubeTexture() = 0;       // null unless a cube texture
    virtual IDirect3DVolumeTexture9* GetNativeVolumeTexture() = 0;   // null unless a volume texture
};
