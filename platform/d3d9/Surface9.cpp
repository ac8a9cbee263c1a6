// Surfaces (texture levels and stand-alone targets) and volume levels.
#include "platform/d3d9/Surface9.h"

#include "platform/d3d9/Device9.h"

namespace bx::d3d9 {

// Presents one 2D image or one volume level as a D3D9 object over a TextureStorage9. A surface is
// either a texture level, borrowing the texture's storage and reference count, or stand-alone,
// owning its storage and counting for itself. Volumes exist only as texture levels. Descriptions
// come from the storage and image, and locks are forwarded to the image after the device's context
// is made current.
Surface9::Surface9(IDirect3DDevice9* device, IDirect3DBaseTexture9* container, TextureStorage9* storage,
                   uint32_t face, uint32_t level)
    : DeviceChild(device, false), container_(container), storage_(storage), image_(storage->Image(face, level)),
      face_(face), level_(level)
{
}

Surface9::Surface9(IDirect3DDevice9* device, std::unique_ptr<TextureStorage9> storage, DWORD multisampleQuality,
                   bool implicit)
    : DeviceChild(device, !implicit), owned_(std::move(storage)), quality_(multisampleQuality)
{
    // The parameter was moved from in the initializer list, so the storage is reached through
    // owned_.
    storage_ = owned_.get();
    image_ = storage_->Image(0, 0);
    counted_ = !implicit;
    if (counted_) OwnerDevice()->ResourceCreated(storage_->Pool());
}

Surface9::~Surface9()
{
    // Texture levels own nothing and skip this. So does a detached surface, which must not call
    // into a device that may be gone.
    if (owned_ && !detached_) {
        // Without a context the GL objects cannot be deleted, so the storage is abandoned before
        // it is freed. The pool is read before reset() too, because storage_ points into owned_.
        if (!OwnerDevice()->MakeCurrent()) owned_->Abandon();
        if (counted_) OwnerDevice()->ResourceDestroyed(storage_->Pool());
        owned_.reset();
    }
}

// Leaves storage_ and image_ dangling; only the flag stops the destructor from using the device
// again.
void Surface9::Detach()
{
    if (owned_ && !OwnerDevice()->MakeCurrent()) owned_->Abandon();
    owned_.reset();
    detached_ = true;
}

ULONG Surface9::AddRef()
{
    return container_ ? container_->AddRef() : DeviceChild::AddRef();
}

// For a texture level this may drop the texture's last reference and destroy this surface with it,
// so nothing here may touch members after the call.
ULONG Surface9::Release()
{
    return container_ ? container_->Release() : DeviceChild::Release();
}

HRESULT Surface9::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DSurface9) {
        AddRef();
        *ppv = static_cast<IDirect3DSurface9*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

DWORD Surface9::SetPriority(DWORD p)
{
    DWORD previous = priority_;
    priority_ = p;
    return previous;
}

// A texture level answers with its texture, a stand-alone surface with the device.
HRESULT Surface9::GetContainer(REFIID riid, void** ppContainer)
{
    if (!ppContainer) return D3DERR_INVALIDCALL;
    if (container_) return container_->QueryInterface(riid, ppContainer);
    return OwnerInterface()->QueryInterface(riid, ppContainer);
}

HRESULT Surface9::GetDesc(D3DSURFACE_DESC* pDesc)
{
    if (!pDesc) return D3DERR_INVALIDCALL;
    pDesc->Format = storage_->Format();
    pDesc->Type = D3DRTYPE_SURFACE;
    pDesc->Usage = storage_->Usage();
    pDesc->Pool = storage_->Pool();
    // D3D9 multisample types equal their sample counts, so 4 samples becomes
    // D3DMULTISAMPLE_4_SAMPLES, while 0 or 1 reports none.
    pDesc->MultiSampleType =
        storage_->Samples() > 1 ? static_cast<D3DMULTISAMPLE_TYPE>(storage_->Samples()) : D3DMULTISAMPLE_NONE;
    pDesc->MultiSampleQuality = quality_;
    pDesc->Width = image_->Width();
    pDesc->Height = image_->Height();
    return D3D_OK;
}

HRESULT Surface9::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    OwnerDevice()->MakeCurrent();
    return image_->LockRect(pLockedRect, pRect, Flags);
}

HRESULT Surface9::UnlockRect()
{
    HRESULT hr = image_->Unlock();
    // Only a successful unlock of a surface with automatic mipmaps flushes at once, and that needs
    // the context.
    if (SUCCEEDED(hr) && (storage_->Usage() & D3DUSAGE_AUTOGENMIPMAP)) {
        OwnerDevice()->MakeCurrent();
        storage_->Flush();
    }
    return hr;
}

HRESULT Surface9::GetDC(HDC*)
{
    // GDI drawing into surfaces has no counterpart here.
    return D3DERR_INVALIDCALL;
}

HRESULT Surface9::ReleaseDC(HDC)
{
    return D3DERR_INVALIDCALL;
}

// ---- Volume ----------------------------------------------------------------------------------

Volume9::Volume9(IDirect3DDevice9* device, IDirect3DBaseTexture9* container, TextureStorage9* storage, uint32_t level)
    : DeviceChild(device, false), container_(container), storage_(storage), level_(level)
{
}

HRESULT Volume9::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DVolume9) {
        AddRef();
        *ppv = static_cast<IDirect3DVolume9*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT Volume9::GetDesc(D3DVOLUME_DESC* pDesc)
{
    // The image is looked up on each call from the level number; unlike Surface9, no image pointer
    // is kept.
    Image9* image = storage_->Image(0, level_);
    if (!pDesc) return D3DERR_INVALIDCALL;
    pDesc->Format = storage_->Format();
    pDesc->Type = D3DRTYPE_VOLUME;
    pDesc->Usage = storage_->Usage();
    pDesc->Pool = storage_->Pool();
    pDesc->Width = image->Width();
    pDesc->Height = image->Height();
    pDesc->Depth = image->Depth();
    return D3D_OK;
}

HRESULT Volume9::LockBox(D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags)
{
    OwnerDevice()->MakeCurrent();
    return storage_->Image(0, level_)->LockBox(pLockedVolume, pBox, Flags);
}

HRESULT Volume9::UnlockBox()
{
    return storage_->Image(0, level_)->Unlock();
}

} // namespace bx::d3d9
