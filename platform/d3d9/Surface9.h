// IDirect3DSurface9 and IDirect3DVolume9: a level of a texture, or a stand-alone surface.
#pragma once

#include <memory>

#include "platform/d3d9/Resource9.h"
#include "platform/d3d9/TextureStorage9.h"

namespace bx::d3d9 {

class Surface9 final : public DeviceChild<IDirect3DSurface9> {
public:
    // A level (and face) of a texture: shares the container's reference count.
    Surface9(IDirect3DDevice9* device, IDirect3DBaseTexture9* container, TextureStorage9* storage, uint32_t face,
             uint32_t level);
    // A stand-alone surface owning its storage. implicit: the device's own back buffer or depth
    // surface, which does not keep the device alive.
    Surface9(IDirect3DDevice9* device, std::unique_ptr<TextureStorage9> storage, DWORD multisampleQuality,
             bool implicit);
    ~Surface9() override;

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // IDirect3DResource9
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override { return GetDeviceImpl(ppDevice); }
    HRESULT SetPrivateData(REFGUID g, const void* d, DWORD s, DWORD f) override { return privateData_.Set(g, d, s, f); }
    HRESULT GetPrivateData(REFGUID g, void* d, DWORD* s) override { return privateData_.Get(g, d, s); }
    HRESULT FreePrivateData(REFGUID g) override { return privateData_.Free(g); }
    DWORD SetPriority(DWORD p) override;
    DWORD GetPriority() override { return priority_; }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    // IDirect3DSurface9
    HRESULT GetContainer(REFIID riid, void** ppContainer) override;
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect() override;
    HRESULT GetDC(HDC* phdc) override;
    HRESULT ReleaseDC(HDC hdc) override;

    TextureStorage9& Storage() const { return *storage_; }
    Image9& Img() const { return *image_; }
    uint32_t Face() const { return face_; }
    uint32_t Level() const { return level_; }
    uint32_t Width() const { return image_->Width(); }
    uint32_t Height() const { return image_->Height(); }
    bool IsTextureLevel() const { return container_ != nullptr; }
    // For the device's implicit surfaces when the device goes away or resets: frees the GL
    // storage now (the context is current), so that a reference a caller still holds never
    // reaches a dead device. The surface must not be used afterwards.
    void Detach();

private:
    IDirect3DBaseTexture9* container_ = nullptr;
    std::unique_ptr<TextureStorage9> owned_;
    TextureStorage9* storage_ = nullptr;
    Image9* image_ = nullptr;
    uint32_t face_ = 0;
    uint32_t level_ = 0;
    DWORD quality_ = 0;
    DWORD priority_ = 0;
    bool counted_ = false;   // counted in the device's D3DPOOL_DEFAULT resources
    bool detached_ = false;
};

class Volume9 final : public DeviceChild<IDirect3DVolume9> {
public:
    Volume9(IDirect3DDevice9* device, IDirect3DBaseTexture9* container, TextureStorage9* storage, uint32_t level);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return container_->AddRef(); }
    ULONG Release() override { return container_->Release(); }
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override { return GetDeviceImpl(ppDevice); }
    HRESULT SetPrivateData(REFGUID g, const void* d, DWORD s, DWORD f) override { return privateData_.Set(g, d, s, f); }
    HRESULT GetPrivateData(REFGUID g, void* d, DWORD* s) override { return privateData_.Get(g, d, s); }
    HRESULT FreePrivateData(REFGUID g) override { return privateData_.Free(g); }
    HRESULT GetContainer(REFIID riid, void** ppContainer) override { return container_->QueryInterface(riid, ppContainer); }
    HRESULT GetDesc(D3DVOLUME_DESC* pDesc) override;
    HRESULT LockBox(D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) override;
    HRESULT UnlockBox() override;

private:
    friend class VolumeTexture9;
    IDirect3DBaseTexture9* container_;
    TextureStorage9* storage_;
    uint32_t level_;
};

// The Surface9 behind an interface pointer (every IDirect3DSurface9 here is one); null stays null.
inline Surface9* SurfaceImpl(IDirect3DSurface9* surface) { return static_cast<Surface9*>(surface); }

} // namespace bx::d3d9
