// 2D, cube and volume textures: levels, faces, locks and their surfaces.
#include "platform/d3d9/Texture9.h"

#include <algorithm>

#include "platform/d3d9/Device9.h"

namespace bx::d3d9 {

// Implements 2D, cube and volume textures on a shared base that holds one TextureStorage9. Each
// Init() validates usage and pool, creates the storage, reports the resource to the device and
// then builds one child object per level, or per face and level for cubes. The children point into
// the storage and share the texture's reference count, so they live exactly as long as it does.
// Destruction runs the other way: the derived class drops its children, then the base deals with
// the storage. Locks go straight to the selected image.
TextureStorage9* TextureStorageOf(IDirect3DBaseTexture9* texture)
{
    if (!texture) return nullptr;
    // The interface type is not related to TextureHolder9 by itself, so a run-time cross-cast
    // finds the holder in the complete object. It yields null for a texture of another
    // implementation.
    auto* holder = dynamic_cast<TextureHolder9*>(texture);
    return holder ? &holder->Storage() : nullptr;
}

template <class Interface>
TextureBase9<Interface>::~TextureBase9()
{
    // storage_ is destroyed after this body ends, so without a context it has to be abandoned here
    // first.
    if (!this->OwnerDevice()->MakeCurrent()) storage_.Abandon();
    this->OwnerDevice()->ResourceDestroyed(storage_.Pool());
}

template <class Interface>
DWORD TextureBase9<Interface>::SetLOD(DWORD lod)
{
    // D3D9 gives LOD a meaning only for managed textures; for other pools the call changes nothing
    // and returns 0.
    if (storage_.Pool() != D3DPOOL_MANAGED) return 0;
    const DWORD previous = storage_.lod;
    // Clamped to the last level: with 4 levels, a request for 9 stores 3. The caller still gets
    // the earlier value back.
    storage_.lod = lod < storage_.LevelCount() ? lod : storage_.LevelCount() - 1;
    this->OwnerDevice()->TextureLodChanged(&storage_);
    return previous;
}

template <class Interface>
void TextureBase9<Interface>::PreLoad()
{
    this->OwnerDevice()->MakeCurrent();
    storage_.Flush();
}

template <class Interface>
void TextureBase9<Interface>::GenerateMipSubLevels()
{
    this->OwnerDevice()->MakeCurrent();
    // The flush comes first so that the mips are generated from the storage's state after it, not
    // before.
    storage_.Flush();
    storage_.GenerateMips();
}

template <class Interface>
HRESULT TextureBase9<Interface>::FillLevelDesc(uint32_t level, D3DSURFACE_DESC* desc)
{
    // Face 0 stands for every face, since cube faces share one size per level. An out-of-range
    // level is expected to give a null image, which is refused below.
    Image9* image = storage_.Image(0, level);
    if (!desc || !image) return D3DERR_INVALIDCALL;
    desc->Format = storage_.Format();
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = storage_.Usage();
    desc->Pool = storage_.Pool();
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->MultiSampleQuality = 0;
    desc->Width = image->Width();
    desc->Height = image->Height();
    return D3D_OK;
}

// The member templates are defined only in this source file, so these instantiations supply them
// to other files. A further interface type would need its own line.
template class TextureBase9<IDirect3DTexture9>;
template class TextureBase9<IDirect3DCubeTexture9>;
template class TextureBase9<IDirect3DVolumeTexture9>;

namespace {

// Usage and pool rules shared by the texture kinds.
HRESULT CheckTextureUsage(DWORD usage, D3DPOOL pool, D3DFORMAT format)
{
    // Works as an allow list: a single usage bit outside it fails the call.
    const DWORD allowed = D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP |
                          D3DUSAGE_DMAP | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_WRITEONLY;
    if (usage & ~allowed) return D3DERR_INVALIDCALL;
    // D3DPOOL_SCRATCH is the highest D3D9 pool value, so this rejects unknown pools.
    if (pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
    // Render targets and depth surfaces are allowed in the default pool only.
    if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    const FormatInfo* info = FindFormat(format);
    if (!info) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_RENDERTARGET) && !info->renderable) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DEPTHSTENCIL) && !info->depth) return D3DERR_INVALIDCALL;
    // A depth format without depth usage passes only in scratch or system memory, or if it is a
    // lockable format. So D3DFMT_D24S8 in the managed pool with usage 0 is refused, while
    // D3DFMT_D16_LOCKABLE gets through.
    if (info->depth && !(usage & D3DUSAGE_DEPTHSTENCIL) && pool != D3DPOOL_SCRATCH &&
        pool != D3DPOOL_SYSTEMMEM && format != D3DFMT_D16_LOCKABLE && format != D3DFMT_D32F_LOCKABLE)
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

} // namespace

// ---- 2D --------------------------------------------------------------------------------------

Texture9::~Texture9()
{
    // The surfaces go while storage_, which belongs to the base class, still exists, because they
    // hold pointers into it.
    OwnerDevice()->MakeCurrent();
    surfaces_.clear();
}

// A failed Init() leaves surfaces_ empty. The device hears of the resource only after the storage
// has been created.
HRESULT Texture9::Init(uint32_t width, uint32_t height, uint32_t levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
{
    HRESULT hr = CheckTextureUsage(usage, pool, format);
    if (FAILED(hr)) return hr;
    hr = storage_.Create(TextureStorage9::Kind::Texture2D, format, width, height, 1, levels, usage, pool, 0);
    if (FAILED(hr)) return hr;
    OwnerDevice()->ResourceCreated(pool);
    // Counts the levels the storage really has instead of using the argument, since 0 in D3D9 asks
    // for a full mip chain.
    for (uint32_t level = 0; level < storage_.LevelCount(); ++level)
        surfaces_.push_back(std::make_unique<Surface9>(OwnerInterface(), this, &storage_, 0, level));
    return D3D_OK;
}

HRESULT Texture9::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DBaseTexture9 ||
        riid == IID_IDirect3DTexture9) {
        AddRef();
        *ppv = static_cast<IDirect3DTexture9*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT Texture9::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel)
{
    if (!ppSurfaceLevel || Level >= surfaces_.size()) return D3DERR_INVALIDCALL;
    // This raises the texture's own count, so a caller holding only the surface keeps the whole
    // texture alive.
    surfaces_[Level]->AddRef();
    *ppSurfaceLevel = surfaces_[Level].get();
    return D3D_OK;
}

HRESULT Texture9::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    Image9* image = storage_.Image(0, Level);
    if (!image) return D3DERR_INVALIDCALL;
    // Locking may need GL, so the context is made current, but only once the level is known to
    // exist.
    OwnerDevice()->MakeCurrent();
    return image->LockRect(pLockedRect, pRect, Flags);
}

HRESULT Texture9::UnlockRect(UINT Level)
{
    Image9* image = storage_.Image(0, Level);
    return image ? image->Unlock() : D3DERR_INVALIDCALL;
}

// ---- Cube ------------------------------------------------------------------------------------

CubeTexture9::~CubeTexture9()
{
    OwnerDevice()->MakeCurrent();
    surfaces_.clear();
}

HRESULT CubeTexture9::Init(uint32_t edge, uint32_t levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
{
    HRESULT hr = CheckTextureUsage(usage, pool, format);
    if (FAILED(hr)) return hr;
    hr = storage_.Create(TextureStorage9::Kind::Cube, format, edge, edge, 1, levels, usage, pool, 0);
    if (FAILED(hr)) return hr;
    OwnerDevice()->ResourceCreated(pool);
    // Face is the outer loop, so all levels of face 0 come first. GetCubeMapSurface() relies on
    // this order.
    for (uint32_t face = 0; face < 6; ++face)
        for (uint32_t level = 0; level < storage_.LevelCount(); ++level)
            surfaces_.push_back(std::make_unique<Surface9>(OwnerInterface(), this, &storage_, face, level));
    return D3D_OK;
}

HRESULT CubeTexture9::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DBaseTexture9 ||
        riid == IID_IDirect3DCubeTexture9) {
        AddRef();
        *ppv = static_cast<IDirect3DCubeTexture9*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT CubeTexture9::GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level, IDirect3DSurface9** ppCubeMapSurface)
{
    if (!ppCubeMapSurface || FaceType > D3DCUBEMAP_FACE_NEGATIVE_Z || Level >= storage_.LevelCount())
        return D3DERR_INVALIDCALL;
    // With 4 levels, face 2 at level 1 is entry 2 * 4 + 1 = 9. Both indices were checked above, so
    // the lookup stays inside the 6 * LevelCount() entries.
    Surface9* surface = surfaces_[FaceType * storage_.LevelCount() + Level].get();
    surface->AddRef();
    *ppCubeMapSurface = surface;
    return D3D_OK;
}

HRESULT CubeTexture9::LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                               DWORD Flags)
{
    // The face enumerators run from 0 to 5 and serve directly as the storage's face index.
    Image9* image = storage_.Image(FaceType, Level);
    if (!image) return D3DERR_INVALIDCALL;
    OwnerDevice()->MakeCurrent();
    return image->LockRect(pLockedRect, pRect, Flags);
}

HRESULT CubeTexture9::UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level)
{
    Image9* image = storage_.Image(FaceType, Level);
    return image ? image->Unlock() : D3DERR_INVALIDCALL;
}

// ---- Volume ----------------------------------------------------------------------------------

VolumeTexture9::~VolumeTexture9()
{
    OwnerDevice()->MakeCurrent();
    volumes_.clear();
}

HRESULT VolumeTexture9::Init(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, DWORD usage,
                             D3DFORMAT format, D3DPOOL pool)
{
    // Volumes can be neither render targets nor depth surfaces. The shared check would accept
    // those usages in the default pool, so they are refused before it.
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
    HRESULT hr = CheckTextureUsage(usage, pool, format);
    if (FAILED(hr)) return hr;
    hr = storage_.Create(TextureStorage9::Kind::Volume, format, width, height, depth, levels, usage, pool, 0);
    if (FAILED(hr)) return hr;
    OwnerDevice()->ResourceCreated(pool);
    // Volume levels hold the storage pointer and a level number, so storage_ must stay in place
    // for as long as they exist.
    for (uint32_t level = 0; level < storage_.LevelCount(); ++level)
        volumes_.push_back(std::make_unique<Volume9>(OwnerInterface(), this, &storage_, level));
    return D3D_OK;
}

HRESULT VolumeTexture9::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DBaseTexture9 ||
        riid == IID_IDirect3DVolumeTexture9) {
        AddRef();
        *ppv = static_cast<IDirect3DVolumeTexture9*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT VolumeTexture9::GetLevelDesc(UINT Level, D3DVOLUME_DESC* pDesc)
{
    // The volume description adds a depth and its own resource type, which is why FillLevelDesc()
    // is not used here.
    Image9* image = storage_.Image(0, Level);
    if (!pDesc || !image) return D3DERR_INVALIDCALL;
    pDesc->Format = storage_.Format();
    pDesc->Type = D3DRTYPE_VOLUME;
    pDesc->Usage = storage_.Usage();
    pDesc->Pool = storage_.Pool();
    pDesc->Width = image->Width();
    pDesc->Height = image->Height();
    pDesc->Depth = image->Depth();
    return D3D_OK;
}

HRESULT VolumeTexture9::GetVolumeLevel(UINT Level, IDirect3DVolume9** ppVolumeLevel)
{
    if (!ppVolumeLevel || Level >= volumes_.size()) return D3DERR_INVALIDCALL;
    // As with surfaces, the reference lands on the texture, and volumes_ keeps sole ownership of
    // the object.
    volumes_[Level]->AddRef();
    *ppVolumeLevel = volumes_[Level].get();
    return D3D_OK;
}

HRESULT VolumeTexture9::LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags)
{
    Image9* image = storage_.Image(0, Level);
    if (!image) return D3DERR_INVALIDCALL;
    OwnerDevice()->MakeCurrent();
    return image->LockBox(pLockedVolume, pBox, Flags);
}

HRESULT VolumeTexture9::UnlockBox(UINT Level)
{
    Image9* image = storage_.Image(0, Level);
    // A level that does not exist is an invalid call; otherwise the result is whatever the image's
    // own unlock reports.
    return image ? image->Unlock() : D3DERR_INVALIDCALL;
}

} // namespace bx::d3d9
