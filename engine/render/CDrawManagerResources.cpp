// The draw manager's creation and loading of graphics wrappers' device objects.
#include "engine/render/CDrawManager.h"

#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CCubeTextureWrapper.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CSpriteWrapper.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/CVolumeTextureWrapper.h"
#include "engine/render/IGFXBuffer.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXInputLayout.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/IGFXTexture.h"
#include "engine/render/IKVPack.h"
#include "engine/render/IRenderer.h"
#include "platform/d3d9/D3DXBuffer.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXSprite.h"
#include "platform/win32/Files.h"

namespace {
// As an unsigned number this request is larger than any ordinary limit, so CapMipLevels has to let
// it through before comparing.
constexpr int32_t kKeepFileLevels = -3;
constexpr int32_t kPoolDefault = 1;

// The renderer for one call, released at the end of the scope.
class RendererRef {
public:
    // The reference that GetRenderer hands out is taken over here and given up by the destructor,
    // so early returns need no release of their own.
    explicit RendererRef(CDrawManager* manager) : m_renderer(manager->GetRenderer()) {}
    ~RendererRef() { if (m_renderer) m_renderer->Release(); }
    // There is no null check here. Users test the object as a bool before the first call through
    // it.
    IRenderer* operator->() const { return m_renderer; }
    explicit operator bool() const { return m_renderer != nullptr; }
    RendererRef(const RendererRef&) = delete;
    RendererRef& operator=(const RendererRef&) = delete;

private:
    IRenderer* m_renderer;
};

// An open pack of the global pack manager, released at the end of the scope.
class PackRef {
public:
    explicit PackRef(const std::string& name)
    {
        // The pack stays null when there is no global manager or the pack cannot be had, so users
        // test get() before reading from it.
        if (IKVPackManager* packs = GetGlobalPackManager()) m_pack = packs->GetPack(name.c_str(), true);
    }
    ~PackRef() { if (m_pack) m_pack->Release(); }
    IKVPack* get() const { return m_pack; }
    PackRef(const PackRef&) = delete;
    PackRef& operator=(const PackRef&) = delete;

private:
    IKVPack* m_pack = nullptr;
};

// Puts a new wrapper in an empty slot (one reference for the caller); true when the slot
// holds a wrapper afterwards.
template <typename W>
bool FillSlot(W** slot, bool* made)
{
    *made = false;
    // A wrapper already in the slot is reused without another reference, and made stays false. The
    // slot must therefore hold null or a live wrapper on entry.
    if (*slot) return true;
    W* wrapper = new (std::nothrow) W;
    // The non-throwing new turns a failed allocation into false, which the creators report as
    // E_OUTOFMEMORY.
    if (!wrapper) return false;
    wrapper->AddRef();
    *slot = wrapper;
    *made = true;
    return true;
}

// After a failed load without defer: the slot's wrapper goes and the slot is emptied.
template <typename W>
HRESULT DropSlot(W** slot, HRESULT hr)
{
    // This gives up the slot's reference whether FillSlot made the wrapper or the caller passed it
    // in. After such a failure the caller must not use an earlier copy of the pointer without a
    // reference of its own.
    if (*slot) (*slot)->Release();
    *slot = nullptr;
    return hr;
}

bool FileExists(const std::string& path) { return !path.empty() && PathFileExistsA(path.c_str()); }
} // namespace

int32_t CDrawManager::CapMipLevels(int32_t levels) const
{
    if (levels == kKeepFileLevels) return levels;
    // The unsigned comparison also catches negative requests. With a limit of 4, a request of 3
    // stays 3, 9 becomes 4, and -1 reads as 4294967295 and becomes 4 too.
    if (static_cast<uint32_t>(levels) > static_cast<uint32_t>(m_maxMipLevels)) return m_maxMipLevels;
    return levels;
}

int32_t CDrawManager::ChooseDepthStencilFormat(int32_t format)
{
    switch (format) {
    // These formats are accepted as they are. Any other value gives way to the format of the
    // device's current depth surface: 75 comes back at once, while 21 becomes 80 if the current
    // surface has format 80.
    case 70: case 71: case 73: case 75: case 77: case 79: case 80: case 83: return format;
    default: break;
    }
    RendererRef renderer(this);
    // Without a renderer, a current surface or a readable description, the requested format comes
    // back unchanged.
    if (!renderer) return format;
    IGFXSurface* current = nullptr;
    if (SUCCEEDED(renderer->GetDepthStencilSurface(&current)) && current) {
        GFXSurfaceDesc desc{};
        if (SUCCEEDED(current->GetDesc(&desc))) format = desc.format;
        current->Release();
    }
    return format;
}

// ---- two-dimensional, volume and cube textures ------------------------------------------------

HRESULT CDrawManager::CreateTexture(const char* name, CTextureWrapper** inOut, int32_t width, int32_t height,
                                    int32_t mipLevels, int32_t format, int32_t usage, bool defer)
{
    // The wrapper is found or made, given its full description and then loaded from it. The
    // description stays in the wrapper, so LoadTexture can also run later without the arguments of
    // this call.
    if (!inOut) return E_FAIL;
    bool made = false;
    if (!FillSlot(inOut, &made)) return E_OUTOFMEMORY;
    CTextureWrapper* wrapper = *inOut;
    // The null pack name keeps LoadTexture out of its pack branch.
    wrapper->SetSource(name, nullptr);
    wrapper->SetSourceSize(0);
    wrapper->SetCreationParameters(width, height, CapMipLevels(mipLevels), format, usage, 1);
    // A deferred wrapper goes back with its description only. No device object exists until a load
    // method is called with it.
    if (defer) return S_OK;
    // A wrapper that still reports itself loaded makes this return S_OK without creating anything.
    const HRESULT hr = LoadTexture(wrapper, nullptr);
    return FAILED(hr) ? DropSlot(inOut, hr) : hr;
}

HRESULT CDrawManager::CreateVolumeTexture(const char* name, CVolumeTextureWrapper** inOut, int32_t width,
                                          int32_t height, int32_t depth, int32_t mipLevels, int32_t format,
                                          int32_t usage, bool defer)
{
    // Same steps as CreateTexture, with the depth added to the description. The shared volume and
    // cube loader does the device work.
    if (!inOut) return E_FAIL;
    bool made = false;
    if (!FillSlot(inOut, &made)) return E_OUTOFMEMORY;
    CVolumeTextureWrapper* wrapper = *inOut;
    wrapper->SetSource(name, nullptr);
    wrapper->SetSourceSize(0);
    wrapper->SetCreationParameters(width, height, depth, CapMipLevels(mipLevels), format, usage, 1);
    if (defer) return S_OK;
    const HRESULT hr = LoadVolumeTexture(wrapper);
    return FAILED(hr) ? DropSlot(inOut, hr) : hr;
}

HRESULT CDrawManager::CreateCubeTexture(const char* name, CCubeTextureWrapper** inOut, int32_t edge,
                                        int32_t mipLevels, int32_t format, int32_t usage, bool defer)
{
    if (!inOut) return E_FAIL;
    bool made = false;
    if (!FillSlot(inOut, &made)) return E_OUTOFMEMORY;
    CCubeTextureWrapper* wrapper = *inOut;
    wrapper->SetSource(name, nullptr);
    wrapper->SetSourceSize(0);
    // The edge length serves as both width and height. LoadCubeTexture later reads only the width.
    wrapper->SetCreationParameters(edge, edge, CapMipLevels(mipLevels), format, usage, 1);
    if (defer) return S_OK;
    const HRESULT hr = LoadCubeTexture(wrapper);
    return FAILED(hr) ? DropSlot(inOut, hr) : hr;
}

HRESULT CDrawManager::CreateTextureFromFile(const char* path, CTextureWrapper** out, bool defer, int32_t mipLevels,
                                            const void* fileImage, uint32_t sourceSize, const char* sourcePack)
{
    if (!out) return E_FAIL;
    *out = nullptr;
    // The slot was cleared above, so a new wrapper is made each time. A wrapper the caller still
    // had there is not released, so the caller must have dealt with it before the call.
    bool made = false;
    if (!FillSlot(out, &made)) return E_OUTOFMEMORY;
    CTextureWrapper* wrapper = *out;
    wrapper->SetSource(path, sourcePack);
    // A ".dds" file carries its own mip chain (the search is case-sensitive).
    const int32_t levels = (path && std::strstr(path, ".dds")) ? kKeepFileLevels : CapMipLevels(mipLevels);
    // Width, height and format are left at 0 because they are not known before the image is read.
    wrapper->SetCreationParameters(0, 0, levels, 0, 0, 0);
    // Loading from a pack needs this byte count. With a pack name and a size of 0 the load fails.
    wrapper->SetSourceSize(sourceSize);
    if (defer) return S_OK;
    // The caller's image is used only in this immediate load and only when a pack is named. It is
    // not kept in the wrapper, so a deferred load has to find the bytes in the pack.
    const HRESULT hr = LoadTexture(wrapper, fileImage);
    return FAILED(hr) ? DropSlot(out, hr) : hr;
}

HRESULT CDrawManager::CreateVolumeTextureFromFile(const char* path, CVolumeTextureWrapper** out, bool defer,
                                                  int32_t mipLevels, int32_t, uint32_t sourceSize,
                                                  const char* sourcePack)
{
    if (!out) return E_FAIL;
    *out = nullptr;
    // As with the two-dimensional variant, the cleared slot means a new wrapper. The unnamed
    // integer argument has no effect.
    bool made = false;
    if (!FillSlot(out, &made)) return E_OUTOFMEMORY;
    CVolumeTextureWrapper* wrapper = *out;
    wrapper->SetSource(path, sourcePack);
    wrapper->SetSourceSize(sourceSize);
    // The level count goes in as given, without passing through CapMipLevels.
    wrapper->SetCreationParameters(0, 0, 0, mipLevels, 0, 0, 0);
    if (defer) return S_OK;
    const HRESULT hr = LoadVolumeTexture(wrapper);
    return FAILED(hr) ? DropSlot(out, hr) : hr;
}

HRESULT CDrawManager::CreateCubeTextureFromFile(const char* path, CCubeTextureWrapper** out, bool defer,
                                                int32_t mipLevels, int32_t, uint32_t sourceSize,
                                                const char* sourcePack)
{
    if (!out) return E_FAIL;
    *out = nullptr;
    // A new wrapper is made here too, and the unnamed integer argument is ignored.
    bool made = false;
    if (!FillSlot(out, &made)) return E_OUTOFMEMORY;
    CCubeTextureWrapper* wrapper = *out;
    wrapper->SetSource(path, sourcePack);
    wrapper->SetSourceSize(sourceSize);
    wrapper->SetCreationParameters(0, 0, mipLevels, 0, 1, 0);
    if (defer) return S_OK;
    const HRESULT hr = LoadCubeTexture(wrapper);
    return FAILED(hr) ? DropSlot(out, hr) : hr;
}

HRESULT CDrawManager::LoadTexture(CTextureWrapper* wrapper, const void* fileImage)
{
    if (!wrapper) return E_FAIL;
    // Loading twice is harmless: a loaded wrapper returns before the renderer is even fetched.
    if (wrapper->IsLoaded()) return S_OK;
    RendererRef renderer(this);
    if (!renderer) return E_FAIL;

    GFXImageInfo info{};
    // Image information is asked for only when the texture comes from an image and the wrapper has
    // no valid scale yet. Blank textures already know their size.
    const bool collect = !wrapper->IsBlank() && !wrapper->IsScaleValid();
    GFXImageInfo* infoOut = collect ? &info : nullptr;
    // The cast keeps the bit pattern, so a level count of -3 reaches the renderer as 4294967293.
    const auto levels = static_cast<uint32_t>(wrapper->GetMipLevels());
    IGFXTexture* texture = nullptr;
    HRESULT hr;
    if (!wrapper->GetSourcePack().empty()) {
        // Bytes from the caller win over the pack's own member, which is looked up by the
        // wrapper's path.
        const void* bytes = fileImage;
        // The pack must stay open until the texture has been created, because the member data is
        // read during that call. Its scope is the whole branch for that reason.
        PackRef pack(wrapper->GetSourcePack());
        if (!bytes && pack.get()) bytes = pack.get()->GetMemberData(wrapper->GetPath().c_str());
        // Missing bytes or a zero size end in E_FAIL. There is no fallback to a loose file of the
        // same name.
        hr = (bytes && wrapper->GetSourceSize() > 0)
                 ? renderer->CreateTextureFromFileInMemory(&texture, bytes, wrapper->GetSourceSize(), levels,
                                                           wrapper->GetUsage(), infoOut, GFXRT_TEXTURE)
                 : E_FAIL;
    } else if (wrapper->IsBlank()) {
        hr = renderer->CreateTexture(&texture, static_cast<uint32_t>(wrapper->GetWidth()),
                                     static_cast<uint32_t>(wrapper->GetHeight()), levels, wrapper->GetFormat(),
                                     wrapper->GetUsage());
    } else {
        hr = renderer->CreateTextureFromFile(&texture, wrapper->GetPath().c_str(), levels, wrapper->GetUsage(), infoOut,
                                             GFXRT_TEXTURE);
    }
    if (FAILED(hr)) {
        // A texture handed out along with a failure code is still released, so the error path
        // leaks nothing.
        if (texture) texture->Release();
        return hr;
    }
    if (!texture) return hr;
    // The local reference is dropped on the next line, so the wrapper needs one of its own from
    // this call.
    wrapper->SetLoadedTexture(texture);
    texture->Release();
    // The image information goes in before the scale is computed, so the computation can draw on
    // it.
    if (collect) wrapper->SetImageInfo(&info);
    wrapper->ComputeUVScale();
    return hr;
}

namespace {
// The shared steps of volume and cube loads; store keeps the texture in the wrapper.
template <typename W, typename Store, typename Blank>
HRESULT LoadShapedTexture(CDrawManager* manager, W* wrapper, int32_t kind, Store store, Blank blank)
{
    // Volume and cube textures differ only in the resource kind, the setter and the blank creation
    // call, which arrive as kind, store and blank. Checks, source choice and clean-up are common
    // to both.
    if (!wrapper) return E_FAIL;
    if (wrapper->IsLoaded()) return S_OK;
    RendererRef renderer(manager);
    if (!renderer) return E_FAIL;
    GFXImageInfo info{};
    const bool collect = !wrapper->IsBlank() && !wrapper->IsScaleValid();
    GFXImageInfo* infoOut = collect ? &info : nullptr;
    const auto levels = static_cast<uint32_t>(wrapper->GetMipLevels());
    IGFXTexture* texture = nullptr;
    HRESULT hr;
    if (!wrapper->GetSourcePack().empty()) {
        // The pack is held through the creation call that reads the member data.
        PackRef pack(wrapper->GetSourcePack());
        const void* bytes = pack.get() ? pack.get()->GetMemberData(wrapper->GetPath().c_str()) : nullptr;
        hr = (pack.get() && bytes && wrapper->GetSourceSize() > 0)
                 ? renderer->CreateTextureFromFileInMemory(&texture, bytes, wrapper->GetSourceSize(), levels,
                                                           wrapper->GetUsage(), infoOut, kind)
                 : E_FAIL;
    } else if (wrapper->IsBlank()) {
        // The renderer is passed by reference, so the callback uses the one held here and must not
        // keep it.
        hr = blank(renderer, &texture, levels);
    } else {
        hr = renderer->CreateTextureFromFile(&texture, wrapper->GetPath().c_str(), levels, wrapper->GetUsage(), infoOut,
                                             kind);
    }
    if (FAILED(hr)) {
        if (texture) texture->Release();
        return hr;
    }
    if (!texture) return hr;
    store(texture);
    texture->Release();
    // A wrapper with a valid scale keeps its image information and scale on a reload. A blank one
    // without a valid scale is given null information before the scale is computed.
    if (!wrapper->IsScaleValid()) {
        wrapper->SetImageInfo(collect ? &info : nullptr);
        wrapper->ComputeUVScale();
    }
    return hr;
}
} // namespace

HRESULT CDrawManager::LoadVolumeTexture(CVolumeTextureWrapper* wrapper)
{
    // Both callbacks use the wrapper pointer unchecked. That works because LoadShapedTexture
    // returns on a null wrapper before it calls either.
    return LoadShapedTexture(
        this, wrapper, GFXRT_VOLUMETEXTURE, [wrapper](IGFXTexture* t) { wrapper->SetVolumeTexture(t); },
        [wrapper](const RendererRef& r, IGFXTexture** out, uint32_t levels) {
            return r->CreateVolumeTexture(out, static_cast<uint32_t>(wrapper->GetWidth()),
                                          static_cast<uint32_t>(wrapper->GetHeight()),
                                          static_cast<uint32_t>(wrapper->GetDepth()), levels, wrapper->GetFormat(),
                                          wrapper->GetUsage());
        });
}

HRESULT CDrawManager::LoadCubeTexture(CCubeTextureWrapper* wrapper)
{
    return LoadShapedTexture(
        this, wrapper, GFXRT_CUBETEXTURE, [wrapper](IGFXTexture* t) { wrapper->SetCubeTexture(t); },
        [wrapper](const RendererRef& r, IGFXTexture** out, uint32_t levels) {
            // A cube has a single edge length, so the stored width is enough.
            return r->CreateCubeTexture(out, static_cast<uint32_t>(wrapper->GetWidth()), levels, wrapper->GetFormat(),
                                        wrapper->GetUsage());
        });
}

// ---- surfaces --------------------------------------------------------------------------------

HRESULT CDrawManager::CreateSurface(const char* path, int32_t width, int32_t height, int32_t format,
                                    CSurfaceWrapper** out, bool defer, int32_t pool, int32_t fromFile,
                                    uint32_t sourceSize, const char* sourcePack)
{
    if (!out) return E_FAIL;
    *out = nullptr;
    if (path) {
        // When a path is given, its last component decides fromFile and the caller's value is
        // overwritten. "art/sky.tga" counts as a file, while "art.v2/sky" and "art/sky." do not.
        const char* file = path;
        for (const char* p = path; *p; ++p)
            if (*p == '\\' || *p == '/' || *p == ':') file = p + 1;
        // An empty last component, as in "art/", contains no dot, so the test stops before the
        // length is reduced by one and used as an index.
        fromFile = std::strchr(file, '.') != nullptr && file[std::strlen(file) - 1] != '.';
    }
    bool made = false;
    if (!FillSlot(out, &made)) return E_OUTOFMEMORY;
    CSurfaceWrapper* wrapper = *out;
    wrapper->SetSource(path, sourcePack);
    wrapper->SetSourceSize(sourceSize);
    wrapper->SetSize(width, height);
    wrapper->SetFormat(format);
    wrapper->SetPool(pool);
    wrapper->SetFromFile(fromFile);
    // Without a file to read, the image information is made up from the arguments, so the wrapper
    // has a description even before its surface exists.
    if (!fromFile) {
        GFXImageInfo info{};
        info.width = static_cast<uint32_t>(width);
        info.height = static_cast<uint32_t>(height);
        info.format = format;
        info.resourceType = GFXRT_SURFACE;
        wrapper->SetImageInfo(&info);
    }
    if (defer) return S_OK;
    const HRESULT hr = LoadSurface(wrapper);
    return FAILED(hr) ? DropSlot(out, hr) : hr;
}

HRESULT CDrawManager::LoadSurface(CSurfaceWrapper* wrapper)
{
    // The work has three stages: get or create the surface, fill it from the pack or file, then
    // hand it to the wrapper. The wrapper receives the surface only if both earlier stages
    // succeed.
    if (!wrapper) return E_FAIL;
    if (wrapper->IsLoaded()) return S_OK;
    RendererRef renderer(this);
    if (!renderer) return E_FAIL;
    IGFXSurface* surface = nullptr;
    HRESULT hr;
    const bool packed = !wrapper->GetSourcePack().empty();
    // A back buffer belongs to the device, so it is fetched rather than created, and the filling
    // step further down skips it.
    if (wrapper->IsBackBuffer()) {
        hr = renderer->GetBackBuffer(&surface, 0, 0);
    } else {
        // Width 0 means the size is not known yet. The image header supplies size and format,
        // which are stored, so a later load with a nonzero width goes straight to the creation
        // call.
        if (wrapper->GetWidth() == 0) {
            GFXImageInfo info{};
            if (packed) {
                // This pack is held for the header only. The filling step opens it again for the
                // pixel data.
                PackRef pack(wrapper->GetSourcePack());
                if (!pack.get()) return E_FAIL;
                const void* bytes = pack.get()->GetMemberData(wrapper->GetPath().c_str());
                hr = (bytes && wrapper->GetSourceSize() != 0)
                         ? renderer->GetImageInfoFromFileInMemory(bytes, wrapper->GetSourceSize(), &info)
                         : E_FAIL;
            } else {
                // A missing or empty path is turned into E_FAIL before the renderer is asked.
                hr = FileExists(wrapper->GetPath()) ? renderer->GetImageInfoFromFile(wrapper->GetPath().c_str(), &info)
                                                    : E_FAIL;
            }
            // No surface exists at this point, so there is nothing to release.
            if (FAILED(hr)) return hr;
            wrapper->SetImageInfo(&info);
            wrapper->SetSize(static_cast<int32_t>(info.width), static_cast<int32_t>(info.height));
            wrapper->SetFormat(info.format);
        }
        hr = renderer->CreateOffscreenPlainSurface(&surface, static_cast<uint32_t>(wrapper->GetWidth()),
                                                   static_cast<uint32_t>(wrapper->GetHeight()), wrapper->GetFormat(),
                                                   wrapper->GetPool());
    }
    if (FAILED(hr)) {
        if (surface) surface->Release();
        return hr;
    }
    // The result of filling is kept apart from creation. It stays S_OK for back buffers and for
    // surfaces that have no image to read.
    HRESULT fill = S_OK;
    if (!wrapper->IsBackBuffer()) {
        if (packed) {
            PackRef pack(wrapper->GetSourcePack());
            if (pack.get()) {
                const void* bytes = pack.get()->GetMemberData(wrapper->GetPath().c_str());
                if (bytes && wrapper->GetSourceSize() != 0)
                    fill = renderer->LoadSurfaceFromFileInMemory(surface, bytes, wrapper->GetSourceSize(), nullptr);
            }
        } else if (wrapper->IsFromFile()) {
            fill = renderer->LoadSurfaceFromFile(surface, wrapper->GetPath().c_str(), nullptr);
        }
    }
    // A surface whose image could not be read is dropped, so the wrapper does not end up holding
    // one with unfinished contents.
    if (FAILED(fill)) {
        if (surface) surface->Release();
        return fill;
    }
    wrapper->SetSurface(surface);
    if (surface) surface->Release();
    return fill;
}

HRESULT CDrawManager::CreateRenderTarget(const char* name, CRenderTargetSurfaceWrapper** out, int32_t width,
                                         int32_t height, int32_t format, int32_t multiSampleType,
                                         uint32_t multiSampleQuality, bool lockable)
{
    // The output slot is written only at the end, so on failure the caller's pointer keeps its old
    // value. There is no deferred form: the surface is created at once.
    if (!out) return E_FAIL;
    RendererRef renderer(this);
    if (!renderer || !m_device) return E_FAIL;
    auto* wrapper = new (std::nothrow) CRenderTargetSurfaceWrapper;
    if (!wrapper) return E_OUTOFMEMORY;
    IGFXSurface* surface = nullptr;
    const HRESULT hr = renderer->CreateRenderTarget(&surface, static_cast<uint32_t>(width),
                                                    static_cast<uint32_t>(height), format, multiSampleType,
                                                    multiSampleQuality, lockable);
    // Success without a surface is treated as a failure and reported as E_FAIL, so the caller
    // never gets an empty wrapper with S_OK.
    if (FAILED(hr) || !surface) {
        if (surface) surface->Release();
        // No reference has been taken yet, so the wrapper is deleted directly instead of being
        // released.
        delete wrapper;
        return FAILED(hr) ? hr : E_FAIL;
    }
    wrapper->SetSource(name, nullptr);
    wrapper->SetSurface(surface);
    surface->Release();
    // Format, size and multisampling are recorded because RecreateRenderTarget builds the next
    // surface from them.
    wrapper->SetFormat(format);
    wrapper->SetImageInfo(nullptr);
    wrapper->SetFromFile(0);
    wrapper->SetPool(kPoolDefault);
    wrapper->SetSize(width, height);
    wrapper->SetMultiSample(multiSampleType, multiSampleQuality);
    // This is the caller's reference, taken only once nothing can fail any more.
    wrapper->AddRef();
    *out = wrapper;
    return S_OK;
}

HRESULT CDrawManager::RecreateRenderTarget(CRenderTargetSurfaceWrapper* wrapper)
{
    if (!wrapper) return E_FAIL;
    // The wrapper must have let go of its old surface first. While it still counts as loaded,
    // nothing is created.
    if (wrapper->IsLoaded()) return S_OK;
    RendererRef renderer(this);
    if (!renderer) return E_FAIL;
    IGFXSurface* surface = nullptr;
    const HRESULT hr = renderer->CreateRenderTarget(
        &surface, static_cast<uint32_t>(wrapper->GetWidth()), static_cast<uint32_t>(wrapper->GetHeight()),
        wrapper->GetFormat(), wrapper->GetMultiSampleType(), wrapper->GetMultiSampleQuality(), false);
    if (FAILED(hr) || !surface) {
        if (surface) surface->Release();
        return FAILED(hr) ? hr : E_FAIL;
    }
    // Callers keep the same wrapper and only the surface inside it changes, so their pointers stay
    // valid.
    wrapper->SetSurface(surface);
    surface->Release();
    return S_OK;
}

HRESULT CDrawManager::CreateDepthStencilSurface(const char* name, CDepthStencilSurfaceWrapper** out, int32_t width,
                                                int32_t height, int32_t multiSampleType, uint32_t multiSampleQuality,
                                                int32_t format, bool discard)
{
    if (!out) return E_FAIL;
    RendererRef renderer(this);
    if (!renderer || !m_device) return E_FAIL;
    auto* wrapper = new (std::nothrow) CDepthStencilSurfaceWrapper;
    if (!wrapper) return E_OUTOFMEMORY;
    // The format may be replaced here. The one really used is stored in the wrapper, so a later
    // recreation asks for the same format again.
    const int32_t used = ChooseDepthStencilFormat(format);
    IGFXSurface* surface = nullptr;
    const HRESULT hr = renderer->CreateDepthStencilSurface(&surface, static_cast<uint32_t>(width),
                                                           static_cast<uint32_t>(height), used, multiSampleType,
                                                           multiSampleQuality, discard);
    // As with render targets, a missing surface counts as failure and the wrapper, still without a
    // reference, is deleted.
    if (FAILED(hr) || !surface) {
        if (surface) surface->Release();
        delete wrapper;
        return FAILED(hr) ? hr : E_FAIL;
    }
    wrapper->SetSource(name, nullptr);
    wrapper->SetSurface(surface);
    surface->Release();
    wrapper->SetFormat(used);
    wrapper->SetImageInfo(nullptr);
    wrapper->SetFromFile(0);
    wrapper->SetPool(kPoolDefault);
    wrapper->SetSize(width, height);
    wrapper->SetMultiSample(multiSampleType, multiSampleQuality);
    // The discard choice is kept as 1 or 0 and turned back into a bool by
    // RecreateDepthStencilSurface.
    wrapper->SetDiscard(discard ? 1 : 0);
    wrapper->AddRef();
    *out = wrapper;
    return S_OK;
}

HRESULT CDrawManager::CreateScreenDepthStencilSurface(const char* name, CDepthStencilSurfaceWrapper** out,
                                                      int32_t width, int32_t height, int32_t format, bool discard)
{
    // Direct3D 9 needs the depth surface and the render target to agree in multisampling, so the
    // type and quality are copied from the back buffer. If that cannot be read, both stay 0.
    int32_t type = 0;
    uint32_t quality = 0;
    {
        // The inner scope releases this renderer reference before the call below, which fetches
        // its own.
        RendererRef renderer(this);
        if (!renderer) return E_FAIL;
        IGFXSurface* back = nullptr;
        if (SUCCEEDED(renderer->GetBackBuffer(&back, 0, 0)) && back) {
            GFXSurfaceDesc desc{};
            if (SUCCEEDED(back->GetDesc(&desc))) {
                type = desc.multiSampleType;
                quality = desc.multiSampleQuality;
            }
            back->Release();
        }
    }
    return CreateDepthStencilSurface(name, out, width, height, type, quality, format, discard);
}

HRESULT CDrawManager::CreateDeviceDepthStencilSurface(const char* name, CDepthStencilSurfaceWrapper** out)
{
    // This wraps the depth surface the device already has instead of creating one.
    if (!out) return E_FAIL;
    RendererRef renderer(this);
    if (!renderer || !m_device) return E_FAIL;
    auto* wrapper = new (std::nothrow) CDepthStencilSurfaceWrapper;
    if (!wrapper) return E_OUTOFMEMORY;
    wrapper->SetSource(name, nullptr);
    wrapper->SetImageInfo(nullptr);
    wrapper->SetFromFile(0);
    wrapper->SetPool(kPoolDefault);
    // This mark makes RecreateDepthStencilSurface fetch the device's surface again rather than
    // create a separate one.
    wrapper->SetDeviceSurface(1);
    IGFXSurface* surface = nullptr;
    // A device without a depth surface is no error here. The caller still gets a wrapper and S_OK,
    // and a later recreation can supply the surface.
    if (SUCCEEDED(renderer->GetDepthStencilSurface(&surface)) && surface) {
        GFXSurfaceDesc desc{};
        if (SUCCEEDED(surface->GetDesc(&desc))) {
            wrapper->SetSize(static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height));
            wrapper->SetFormat(desc.format);
            wrapper->SetMultiSample(desc.multiSampleType, desc.multiSampleQuality);
        }
        wrapper->SetDiscard(0);
        wrapper->SetSurface(surface);
        surface->Release();
    }
    wrapper->AddRef();
    *out = wrapper;
    return S_OK;
}

HRESULT CDrawManager::RecreateDepthStencilSurface(CDepthStencilSurfaceWrapper* wrapper)
{
    if (!wrapper) return E_FAIL;
    if (wrapper->IsLoaded()) return S_OK;
    RendererRef renderer(this);
    if (!renderer) return E_FAIL;
    IGFXSurface* surface = nullptr;
    HRESULT hr;
    // The device's own surface may have another size or format by now, so its description is read
    // afresh into the wrapper. Other surfaces are built from the values recorded at creation.
    if (wrapper->IsDeviceSurface()) {
        hr = renderer->GetDepthStencilSurface(&surface);
        if (SUCCEEDED(hr) && surface) {
            GFXSurfaceDesc desc{};
            if (SUCCEEDED(surface->GetDesc(&desc))) {
                wrapper->SetSize(static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height));
                wrapper->SetFormat(desc.format);
                wrapper->SetMultiSample(desc.multiSampleType, desc.multiSampleQuality);
                wrapper->SetDiscard(0);
            }
        }
    } else {
        hr = renderer->CreateDepthStencilSurface(&surface, static_cast<uint32_t>(wrapper->GetWidth()),
                                                 static_cast<uint32_t>(wrapper->GetHeight()), wrapper->GetFormat(),
                                                 wrapper->GetMultiSampleType(), wrapper->GetMultiSampleQuality(),
                                                 wrapper->GetDiscard() != 0);
    }
    if (FAILED(hr)) {
        if (surface) surface->Release();
        return hr;
    }
    // A successful call may still bring no surface. The wrapper is then left without one and the
    // success code is passed on.
    if (surface) {
        wrapper->SetSurface(surface);
        surface->Release();
    }
    return hr;
}

HRESULT CDrawManager::CreateBackBufferSurface(const char* name, CSurfaceWrapper** out)
{
    // The output slot is written only after the back buffer has been obtained.
    if (!out) return E_FAIL;
    RendererRef renderer(this);
    if (!renderer) return E_FAIL;
    auto* wrapper = new (std::nothrow) CSurfaceWrapper;
    if (!wrapper) return E_OUTOFMEMORY;
    IGFXSurface* back = nullptr;
    const HRESULT hr = renderer->GetBackBuffer(&back, 0, 0);
    if (FAILED(hr) || !back) {
        if (back) back->Release();
        delete wrapper;
        return FAILED(hr) ? hr : E_FAIL;
    }
    wrapper->SetSource(name, nullptr);
    GFXSurfaceDesc desc{};
    // If the description cannot be read, the size and format simply keep the values the wrapper
    // was constructed with.
    if (SUCCEEDED(back->GetDesc(&desc))) {
        wrapper->SetSize(static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height));
        wrapper->SetFormat(desc.format);
    }
    // LoadSurface looks at this mark to fetch the back buffer again instead of creating an
    // offscreen surface.
    wrapper->SetBackBuffer(1);
    wrapper->SetImageInfo(nullptr);
    wrapper->SetFromFile(0);
    wrapper->SetPool(kPoolDefault);
    wrapper->SetSurface(back);
    back->Release();
    wrapper->AddRef();
    *out = wrapper;
    return S_OK;
}

// ---- effects, sprites, layouts and buffers -----------------------------------------------------

HRESULT CDrawManager::CreateEffect(const char* path, CEffectWrapper** out, bool defer)
{
    if (!out) return E_FAIL;
    *out = nullptr;
    bool made = false;
    // The slot was cleared above, so this makes a new wrapper holding one reference for the
    // caller.
    if (!FillSlot(out, &made)) return E_OUTOFMEMORY;
    (*out)->SetSource(path, nullptr);
    if (defer) return S_OK;
    const HRESULT hr = LoadEffect(*out);
    return FAILED(hr) ? DropSlot(out, hr) : hr;
}

HRESULT CDrawManager::LoadEffect(CEffectWrapper* wrapper)
{
    if (!wrapper) return E_FAIL;
    if (wrapper->IsLoaded()) return S_OK;
    RendererRef renderer(this);
    if (!renderer) return E_FAIL;
    // The include resolver has to exist for the whole compilation, as the compiler calls it for
    // each include. It is deleted below on success and failure alike.
    ID3DXInclude* include = CreateEffectIncludeResolver();
    IGFXEffect* effect = nullptr;
    const HRESULT hr = renderer->CreateEffectFromFile(&effect, wrapper->GetPath().c_str(), include, 0);
    if (SUCCEEDED(hr) && effect) wrapper->SetLoadedEffect(effect);
    DeleteEffectIncludeResolver(include);
    if (effect) effect->Release();
    // Success without an effect becomes E_FAIL, so CreateEffect drops the wrapper in that case as
    // well.
    return SUCCEEDED(hr) && !effect ? E_FAIL : hr;
}

HRESULT CDrawManager::CreateSprite(const char* name, CSpriteWrapper** inOut, bool defer)
{
    if (!inOut) return E_FAIL;
    bool made = false;
    // An existing wrapper is reused and renamed. If the load then fails, the slot is emptied even
    // though the wrapper came from the caller.
    if (!FillSlot(inOut, &made)) return E_OUTOFMEMORY;
    (*inOut)->SetSource(name, nullptr);
    (*inOut)->SetSourceSize(0);
    if (defer) return S_OK;
    const HRESULT hr = LoadSprite(*inOut);
    return FAILED(hr) ? DropSlot(inOut, hr) : hr;
}

HRESULT CDrawManager::LoadSprite(CSpriteWrapper* wrapper)
{
    if (!wrapper) return E_FAIL;
    if (wrapper->IsLoaded()) return S_OK;
    // The sprite comes from D3DX and the device directly. The renderer is only checked for
    // presence, so no reference to it is taken.
    if (!m_renderer || !m_device) return E_FAIL;
    ID3DXSprite* sprite = nullptr;
    const HRESULT hr = D3DXCreateSprite(m_device, &sprite);
    if (SUCCEEDED(hr) && sprite) wrapper->SetSprite(sprite);
    // The wrapper keeps its own reference from SetSprite, and this one belongs to the local
    // pointer.
    if (sprite) sprite->Release();
    return hr;
}

HRESULT CDrawManager::CreateInputLayout(const char* name, CInputLayoutWrapper** inOut,
                                        const GFXInputElement* elements, int32_t count, bool defer)
{
    if (!inOut) return E_FAIL;
    RendererRef renderer(this);
    // The renderer is needed even for a deferred call. Without one, the slot is left as it was.
    if (!renderer) return E_FAIL;
    bool made = false;
    if (!FillSlot(inOut, &made)) return E_OUTOFMEMORY;
    CInputLayoutWrapper* wrapper = *inOut;
    // Only a new wrapper takes the name and elements. One already in the slot keeps its own, and
    // the elements passed in are ignored.
    if (made) {
        wrapper->SetSource(name, nullptr);
        wrapper->SetElements(elements, count);
    }
    if (defer) return S_OK;
    IGFXInputLayout* layout = nullptr;
    // The layout is built from the wrapper's stored elements, so new and reused wrappers take the
    // same path.
    const HRESULT hr = renderer->CreateInputLayout(&layout, wrapper->GetElements(), wrapper->GetElementCount());
    if (SUCCEEDED(hr) && layout) wrapper->SetInputLayout(layout);
    if (layout) layout->Release();
    // A failed creation leaves the wrapper in the slot with its elements, unlike the texture
    // creators, which empty the slot.
    return hr;
}

HRESULT CDrawManager::CreateVertexBuffer(const char* name, CVertexBufferWrapper** inOut, uint32_t bytes,
                                         int32_t usage, uint32_t usageFlags, bool defer)
{
    if (!inOut) return E_FAIL;
    RendererRef renderer(this);
    if (!renderer) return E_FAIL;
    IGFXBuffer* buffer = nullptr;
    // The device buffer is made before the slot is touched, so a failed creation leaves the
    // caller's wrapper and its present buffer alone.
    if (!defer) {
        const HRESULT hr = renderer->CreateVertexBuffer(&buffer, bytes, usage, usageFlags);
        if (FAILED(hr)) {
            if (buffer) buffer->Release();
            return hr;
        }
    }
    bool made = false;
    // If no wrapper can be made, the new buffer has no owner yet and must be released here.
    if (!FillSlot(inOut, &made)) {
        if (buffer) buffer->Release();
        return E_OUTOFMEMORY;
    }
    CVertexBufferWrapper* wrapper = *inOut;
    // Name, size and usage are recorded for a new wrapper only. A reused one keeps its recorded
    // values.
    if (made) {
        wrapper->SetSource(name, nullptr);
        wrapper->SetByteSize(bytes);
        wrapper->SetUsage(usage);
        wrapper->SetExtraUsage(usageFlags);
    }
    // For a deferred call the buffer is null here. The second argument is true for any nonzero
    // usage.
    wrapper->SetBuffer(buffer, usage != 0);
    if (buffer) buffer->Release();
    return S_OK;
}

HRESULT CDrawManager::CreateIndexBuffer(const char* name, CIndexBufferWrapper** inOut, uint32_t bytes, bool index32,
                                        int32_t usage, uint32_t usageFlags, bool defer)
{
    if (!inOut) return E_FAIL;
    RendererRef renderer(this);
    if (!renderer) return E_FAIL;
    IGFXBuffer* buffer = nullptr;
    // Same order as for vertex buffers: the buffer first, then the slot, so a failure changes
    // nothing for the caller.
    if (!defer) {
        const HRESULT hr = renderer->CreateIndexBuffer(&buffer, bytes, index32, usage, usageFlags);
        if (FAILED(hr)) {
            if (buffer) buffer->Release();
            return hr;
        }
    }
    bool made = false;
    if (!FillSlot(inOut, &made)) {
        if (buffer) buffer->Release();
        return E_OUTOFMEMORY;
    }
    CIndexBufferWrapper* wrapper = *inOut;
    if (made) {
        wrapper->SetSource(name, nullptr);
        // An index takes 4 or 2 bytes, so 600 bytes hold 150 indices of 32 bits or 300 of 16 bits.
        // Integer division drops an incomplete index at the end.
        wrapper->SetElementCount(static_cast<int32_t>(index32 ? bytes / 4 : bytes / 2));
        wrapper->SetByteSize(bytes);
        wrapper->Set32Bit(index32);
        wrapper->SetUsage(usage);
        wrapper->SetExtraUsage(usageFlags);
    }
    wrapper->SetBuffer(buffer, usage != 0);
    if (buffer) buffer->Release();
    return S_OK;
}

HRESULT CDrawManager::CompileShaderFromFile(const char* file, const char* function, const char* profile,
                                            uint32_t flags, ID3DXBuffer** shader, bool reportErrors)
{
    // As for effects, the include resolver must last until the compiler has returned, and it is
    // deleted on every path.
    ID3DXInclude* include = CreateEffectIncludeResolver();
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr =
        D3DXCompileShaderFromFileA(file, nullptr, include, function, profile, flags, shader, &errors, nullptr);
    // The compiler's text is logged only if the caller wants it. The result code is returned
    // either way.
    if (reportErrors && FAILED(hr) && errors) {
        const auto* text = static_cast<const char*>(errors->GetBufferPointer());
        const size_t size = errors->GetBufferSize();
        // The text is cut at the first zero byte or at the buffer's size, so the read stays inside
        // the buffer even without a terminator. The temporary string lives until the logging call
        // has returned.
        EchoDebugMessage("DirectX Shader Compiler Error (%s): %s.", file ? file : "",
                         std::string(text, text ? strnlen(text, size) : 0).c_str());
    }
    // The compiler can also supply messages, such as warnings, when it succeeds, so the release
    // does not depend on the result.
    if (errors) errors->Release();
    DeleteEffectIncludeResolver(include);
    return hr;
}
