// A Direct3D 9 texture of any kind behind the engine's texture interface.
#pragma once

#include "engine/render/CGFXObject9.h"
#include "engine/render/IGFXTexture.h"

class CGFXTexture9 : public CGFXObject9<IGFXTexture, IGFXTexture9, IID_IGFXTexture9> {
public:
    CGFXTexture9() = default;
    ~CGFXTexture9() override { SafeRelease(m_texture); }

    // Fill once: takes over the caller's reference; the kind comes from the native resource type.
    void SetTexture(IDirect3DBaseTexture9* texture);
    // Overrides the kind (2 marks a 2-D texture one texel high).
    void SetTextureKind(int32_t kind) { m_kind = kind; }

    int32_t GetTextureKind() override { return m_kind; }
    uint32_t GetLevelCount() override { return m_texture ? m_texture->GetLevelCount() : 0; }
    uint32_t SetLOD(uint32_t level) override { return m_texture ? m_texture->SetLOD(level) : 0; }
    uint32_t GetLOD() override { return m_texture ? m_texture->GetLOD() : 0; }
    void SetPriority(int32_t priority) override;
    int32_t GetPriority() override { return m_priority; }
    HRESULT SetPrivateData(REFGUID id, const void* data, uint32_t size, uint32_t flags) override;
    HRESULT GetPrivateData(REFGUID id, void* data, uint32_t* size) override;
    HRESULT FreePrivateData(REFGUID id) override;
    HRESULT GetLevelDesc(uint32_t level, GFXSurfaceDesc* out) override;
    IGFXSurface* GetTextureSurfaceLevel(uint32_t level) override;
    HRESULT LockRect(int32_t mode, uint32_t level, GFXLockedRect* out, const RECT* rect) override;
    HRESULT UnlockRect(uint32_t level) override;
    HRESULT GetVolumeLevelDesc(uint32_t level, GFXVolumeDesc* out) override;
    ICoreUnknown* GetVolumeLevel(uint32_t) override { return nullptr; }
    HRESULT LockBox(int32_t mode, uint32_t level, GFXLockedBox* out, const GFXBox* box) override;
    HRESULT UnlockBox(uint32_t level) override;
    IGFXSurface* GetCubeMapSurface(int32_t face, uint32_t level) override;
    HRESULT LockCubeRect(int32_t, int32_t, uint32_t, GFXLockedRect*, const RECT*) override { return E_FAIL; }
    HRESULT UnlockCubeRect(int32_t face, uint32_t level) override;

    IDirect3DBaseTexture9* GetNativeBaseTexture() override;
    IDirect3DTexture9* GetNativeTexture() override;
    IDirect3DCubeTexture9* GetNativeCubeTexture() override;
    IDirect3DVolumeTexture9* GetNativeVolumeTexture() override;

private:
    // A surface object for a native surface (the reference is taken over); null, with the
    // surface released, when the object cannot be made.
    static IGFXSurface* WrapSurface(IDirect3DSurface9* surface);

    int32_t m_kind = 0;
    int32_t m_priority = 2;
    IDirect3DBaseTexture9* m_texture = nullptr;
};
