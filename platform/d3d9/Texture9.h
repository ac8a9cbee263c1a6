// IDirect3DTexture9, IDirect3DCubeTexture9 and IDirect3DVolumeTexture9 on TextureStorage9.
#pragma once

#include <memory>
#include <vector>

#include "platform/d3d9/Resource9.h"
#include "platform/d3d9/Surface9.h"
#include "platform/d3d9/TextureStorage9.h"

namespace bx::d3d9 {

// What the device needs of any texture, whatever its interface.
class TextureHolder9 {
public:
    // Virtual, so that deleting a texture through a TextureHolder9 pointer runs the destructors of
    // the whole object.
    virtual ~TextureHolder9() = default;
    // The reference points into the texture itself, so whoever keeps it must also keep the texture
    // alive.
    TextureStorage9& Storage() { return storage_; }

protected:
    // Held by value in a base class, so it is destroyed after the surfaces_ or volumes_ of the
    // derived class.
    TextureStorage9 storage_;
};

// The resource and base-texture methods shared by the three texture kinds.
template <class Interface>
class TextureBase9 : public DeviceChild<Interface>, public TextureHolder9 {
public:
    // The this-> in these forwards is required: DeviceChild<Interface> depends on the template
    // parameter, so plain names would not be looked up in it.
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override { return this->GetDeviceImpl(ppDevice); }
    HRESULT SetPrivateData(REFGUID g, const void* d, DWORD s, DWORD f) override { return this->privateData_.Set(g, d, s, f); }
    HRESULT GetPrivateData(REFGUID g, void* d, DWORD* s) override { return this->privateData_.Get(g, d, s); }
    HRESULT FreePrivateData(REFGUID g) override { return this->privateData_.Free(g); }
    DWORD SetPriority(DWORD priority) override
    {
        // Outside D3DPOOL_MANAGED the call stores nothing and answers 0.
        if (storage_.Pool() != D3DPOOL_MANAGED) return 0;
        DWORD previous = priority_;
        priority_ = priority;
        return previous;
    }
    DWORD GetPriority() override { return priority_; }
    void PreLoad() override;
    DWORD SetLOD(DWORD lod) override;   // managed textures only; returns the previous level
    DWORD GetLOD() override { return storage_.Pool() == D3DPOOL_MANAGED ? storage_.lod : 0; }
    // For an AUTOGENMIPMAP texture this is 1 although GL holds the full chain, because
    // TextureStorage9 counts the two separately.
    DWORD GetLevelCount() override { return storage_.LevelCount(); }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override
    {
        // A refused filter leaves the earlier one in place; storage_ starts with D3DTEXF_LINEAR.
        if (filter == D3DTEXF_NONE) return D3DERR_INVALIDCALL;
        storage_.autoGenFilter = filter;
        return D3D_OK;
    }
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return storage_.autoGenFilter; }
    void GenerateMipSubLevels() override;

protected:
    // Leaves storage_ without a format or GL object. Until its Create has run, Info() and Format()
    // would dereference a null pointer, so a texture must be initialised successfully before use.
    explicit TextureBase9(IDirect3DDevice9* device) : DeviceChild<Interface>(device) {}
    // Bases are destroyed in reverse order, so storage_ deletes its GL object while the
    // DeviceChild part still exists. The GL context must be current by that point.
    ~TextureBase9() override;
    // Serves the 2D and cube kinds, which both describe a level with D3DSURFACE_DESC. No face is
    // needed, since a level has the same size on all faces of a cube.
    HRESULT FillLevelDesc(uint32_t level, D3DSURFACE_DESC* desc);
    DWORD priority_ = 0;
};

class Texture9 final : public TextureBase9<IDirect3DTexture9> {
public:
    explicit Texture9(IDirect3DDevice9* device) : TextureBase9(device) {}
    ~Texture9() override;
    HRESULT Init(uint32_t width, uint32_t height, uint32_t levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override { return FillLevelDesc(Level, pDesc); }
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;
    // Accepts any rectangle, null included, and records nothing.
    HRESULT AddDirtyRect(const RECT*) override { return D3D_OK; }

private:
    // The texture owns its surfaces. Holding them by pointer keeps each one at a fixed address
    // even if the vector reallocates.
    std::vector<std::unique_ptr<Surface9>> surfaces_;
};

class CubeTexture9 final : public TextureBase9<IDirect3DCubeTexture9> {
public:
    explicit CubeTexture9(IDirect3DDevice9* device) : TextureBase9(device) {}
    ~CubeTexture9() override;
    HRESULT Init(uint32_t edge, uint32_t levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override { return FillLevelDesc(Level, pDesc); }
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level, IDirect3DSurface9** ppCubeMapSurface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                     DWORD Flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) override;
    HRESULT AddDirtyRect(D3DCUBEMAP_FACES, const RECT*) override { return D3D_OK; }

private:
    std::vector<std::unique_ptr<Surface9>> surfaces_;   // face-major
};

class VolumeTexture9 final : public TextureBase9<IDirect3DVolumeTexture9> {
public:
    explicit VolumeTexture9(IDirect3DDevice9* device) : TextureBase9(device) {}
    ~VolumeTexture9() override;
    // Depth halves along with width and height: at 8x8x4, level 2 is 2x2x1.
    // TextureStorage9::Create refuses compressed formats for Kind::Volume.
    HRESULT Init(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, DWORD usage, D3DFORMAT format,
                 D3DPOOL pool);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    // Cannot go through FillLevelDesc, because D3DVOLUME_DESC is a different structure that also
    // carries a depth.
    HRESULT GetLevelDesc(UINT Level, D3DVOLUME_DESC* pDesc) override;
    HRESULT GetVolumeLevel(UINT Level, IDirect3DVolume9** ppVolumeLevel) override;
    HRESULT LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) override;
    HRESULT UnlockBox(UINT Level) override;
    HRESULT AddDirtyBox(const D3DBOX*) override { return D3D_OK; }

private:
    std::vector<std::unique_ptr<Volume9>> volumes_;
};

// The storage behind any texture interface of this layer; null for null.
TextureStorage9* TextureStorageOf(IDirect3DBaseTexture9* texture);

} // namespace bx::d3d9
