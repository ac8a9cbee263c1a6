// Resource creation of the Direct3D 9 renderer: vertex declarations, buffers, effects,
// textures, surfaces, image information, and surface and texture copies and saves.
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CD3D9Renderer.h"
#include "engine/render/CGFXBuffer9.h"
#include "engine/render/CGFXEffect9.h"
#include "engine/render/CGFXInputLayout9.h"
#include "engine/render/CGFXSurface9.h"
#include "engine/render/CGFXTexture9.h"
#include "engine/render/D3D9RendererUtility.h"
#include "engine/render/IGFXMeshBuffer.h"

namespace U = D3D9RendererUtility;

namespace {

constexpr uint32_t kFullChain = 0xFFFFFFFFu;   // D3DX_DEFAULT levels
// Bit in the caps2 field of the engine's device capabilities. LoadTexture tests it to choose
// between a full mip chain and a single level.
constexpr uint32_t kEngineAutoGenMipMap = 0x40;

// Pool and usage travel together because Direct3D 9 allows only certain pairs: dynamic textures
// and render targets cannot live in the managed pool.
struct PoolUsage {
    D3DPOOL pool;
    DWORD usage;
};

// Translates the engine's pool code for the texture functions. Code 0 and unknown codes give a
// managed texture, which survives a device reset. Codes 1 and 3 use the default pool, whose
// resources must be released before the device can be reset.
PoolUsage TexturePool(int32_t code)
{
    switch (code) {
    case 1: return {D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC};
    case 2: return {D3DPOOL_SYSTEMMEM, 0};
    case 3: return {D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET};
    default: return {D3DPOOL_MANAGED, 0};
    }
}

// Translates an engine format number; the helper's result needs the cast to be passed to Direct3D.
D3DFORMAT Format(int32_t engineFormat) { return static_cast<D3DFORMAT>(U::GetD3DFormat(engineFormat)); }

// Reaches the Direct3D surface behind an engine surface. The caller owns a reference on the result
// and must release it. Returns null when the object has no IGFXSurface9 interface.
IDirect3DSurface9* NativeSurface(IGFXSurface* surface)
{
    auto* view = QueryAccess<IGFXSurface9>(surface, IID_IGFXSurface9);
    if (!view) return nullptr;
    IDirect3DSurface9* native = view->GetNativeSurface();
    view->Release();
    return native;
}

// The same for textures, returning the base type so that 2-D, volume and cube textures all pass
// through. The caller must release the result here too.
IDirect3DBaseTexture9* NativeTexture(IGFXTexture* texture)
{
    auto* view = QueryAccess<IGFXTexture9>(texture, IID_IGFXTexture9);
    if (!view) return nullptr;
    IDirect3DBaseTexture9* native = view->GetNativeBaseTexture();
    view->Release();
    return native;
}

// The kind of a loaded texture: its resource type, and 2 for a 2-D image one texel high.
int32_t KindOf(const D3DXIMAGE_INFO& info, int32_t resourceType)
{
    // A 256x1 image of type 3 becomes kind 2, while 256x2 stays 3. Volume and cube types pass
    // unchanged whatever their height.
    return resourceType == 3 && info.Height == 1 ? 2 : resourceType;
}

// Reports an image in the engine's terms, with both format fields translated back from the
// Direct3D values. A null destination is accepted, so callers can pass on an optional info pointer
// untested. The sizes describe the image file that was read. The kind comes from the caller
// because it may differ from the file's resource type.
void FillImageInfo(const D3DXIMAGE_INFO& in, int32_t kind, GFXImageInfo* out)
{
    if (!out) return;
    out->width = in.Width;
    out->height = in.Height;
    out->depth = in.Depth;
    out->mipLevels = in.MipLevels;
    out->format = U::GetGFXFormat(in.Format);
    out->resourceType = kind;
    out->imageFileFormat = U::GetGFXImageFileFormat(in.ImageFileFormat);
}

// Wraps a native surface for the caller; E_OUTOFMEMORY (the surface released) when it cannot.
HRESULT HandOutSurface(IDirect3DSurface9* native, IGFXSurface** out, const char* allocationMessage)
{
    // The native reference passes into this function: it is released if the wrapper cannot be
    // allocated and otherwise belongs to the wrapper. Callers must therefore not release the
    // surface after the call, whatever the result.
    auto* surface = new (std::nothrow) CGFXSurface9();
    if (!surface) {
        native->Release();
        EchoDebugMessage("%s", allocationMessage);
        return E_OUTOFMEMORY;
    }
    surface->SetSurface(native);
    surface->AddRef();
    *out = surface;
    return S_OK;
}

} // namespace

// Converts engine vertex elements into a Direct3D vertex declaration and wraps both.
HRESULT CD3D9Renderer::CreateInputLayout(IGFXInputLayout** out, const GFXInputElement* elements, int32_t count)
{
    if (!m_driver) return E_FAIL;
    // The caller's pointer must be null on entry, so that an existing layout is not overwritten
    // and leaked. Only a count of 0 is rejected; a negative one goes on to the converter, to which
    // CreateMesh passes -1 for a terminated list.
    if (!out || *out || !elements || count == 0) return E_INVALIDARG;
    IDirect3DDevice9* device = Device();
    if (!device) return E_FAIL;
    auto* layout = new (std::nothrow) CGFXInputLayout9();
    if (!layout) {
        device->Release();
        EchoDebugMessage("ERROR: (CD3D9Renderer) Failed to allocate memory for a new input layout renderer object.");
        return E_OUTOFMEMORY;
    }
    layout->AddRef();
    D3DVERTEXELEMENT9* declaration = nullptr;
    IDirect3DVertexDeclaration9* native = nullptr;
    // A failed conversion is folded into hr, so the declaration array and the device reference are
    // released once for all outcomes.
    HRESULT hr = U::GetD3DVertexDeclaration(elements, count, &declaration) > 0 ? S_OK : E_FAIL;
    if (SUCCEEDED(hr)) hr = device->CreateVertexDeclaration(declaration, &native);
    delete[] declaration;
    device->Release();
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Failed to create a vertex declaration.");
        layout->Release();
        return hr;
    }
    // The wrapper receives the engine's elements along with the native declaration, so the
    // converted array is no longer needed and was deleted above.
    layout->SetLayout(elements, count, native);
    *out = layout;
    return S_OK;
}

// Creates a vertex buffer. Kind 0 is managed, and other kinds go to the default pool, where kind 1
// adds dynamic and kind 2 adds dynamic and write-only. Kind 2 with usage 0 thus gives
// D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY. The output pointer must be null on entry.
HRESULT CD3D9Renderer::CreateVertexBuffer(IGFXBuffer** out, uint32_t bytes, int32_t kind, uint32_t usage)
{
    if (!m_driver || kind == 0x7FFFFFFF || !out || *out) return E_INVALIDARG;
    IDirect3DDevice9* device = Device();
    if (!device) return E_FAIL;
    auto* buffer = new (std::nothrow) CGFXBuffer9();
    if (!buffer) {
        device->Release();
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to allocate memory for a renderer buffer object.");
        return E_OUTOFMEMORY;
    }
    buffer->AddRef();
    // The usage argument is taken as raw Direct3D usage bits, and the kind only adds to them.
    // Direct3D refuses a dynamic managed buffer, so kind 0 must not come with the dynamic bit.
    DWORD nativeUsage = usage;
    // A device that processes vertices in software needs its buffers marked for it, so the flag
    // follows from how the device was created and not from the caller.
    if (CreationFlags() & D3DCREATE_SOFTWARE_VERTEXPROCESSING) nativeUsage |= D3DUSAGE_SOFTWAREPROCESSING;
    if (kind == 1) nativeUsage |= D3DUSAGE_DYNAMIC;
    if (kind == 2) nativeUsage |= D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    IDirect3DVertexBuffer9* native = nullptr;
    // The vertex format code is 0 because the layout comes from a separate vertex declaration, not
    // from the buffer.
    const HRESULT hr = device->CreateVertexBuffer(bytes, nativeUsage, 0, kind == 0 ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT,
                                                  &native, nullptr);
    device->Release();
    if (FAILED(hr)) {
        // Only these four codes are logged. For any other failure the reason stays null and
        // nothing is printed, but the code is still returned.
        const char* reason = hr == D3DERR_INVALIDCALL         ? "invalid call"
                             : hr == D3DERR_OUTOFVIDEOMEMORY ? "out of video memory"
                             : hr == E_OUTOFMEMORY           ? "out of memory"
                             : hr == E_FAIL                  ? "generic fail"
                                                             : nullptr;
        if (reason)
            EchoDebugMessage("ERROR: (CD3D9Renderer) Failed to create a vertex buffer (%s): size: %ld flags: %ld usage: %ld.",
                             reason, static_cast<long>(bytes), static_cast<long>(kind), static_cast<long>(usage));
        buffer->Release();
        return hr;
    }
    // The size in bytes is stored with the buffer, and the native reference passes to the wrapper.
    buffer->SetVertexBuffer(native, bytes);
    *out = buffer;
    return S_OK;
}

// Creates an index buffer with the same kinds, pools and null-on-entry rule as CreateVertexBuffer.
// The size is in bytes, not indices: 600 bytes hold 300 indices of 16 bits or 150 of 32 bits.
HRESULT CD3D9Renderer::CreateIndexBuffer(IGFXBuffer** out, uint32_t bytes, bool index32, int32_t kind, uint32_t usage)
{
    if (!m_driver || kind == 0x7FFFFFFF || !out || *out) return E_INVALIDARG;
    IDirect3DDevice9* device = Device();
    if (!device) return E_FAIL;
    auto* buffer = new (std::nothrow) CGFXBuffer9();
    if (!buffer) {
        device->Release();
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to allocate memory for a renderer buffer object.");
        return E_OUTOFMEMORY;
    }
    buffer->AddRef();
    DWORD nativeUsage = usage;
    if (CreationFlags() & D3DCREATE_SOFTWARE_VERTEXPROCESSING) nativeUsage |= D3DUSAGE_SOFTWAREPROCESSING;
    if (kind == 1) nativeUsage |= D3DUSAGE_DYNAMIC;
    if (kind == 2) nativeUsage |= D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    IDirect3DIndexBuffer9* native = nullptr;
    const HRESULT hr = device->CreateIndexBuffer(bytes, nativeUsage, index32 ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
                                                 kind == 0 ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT, &native, nullptr);
    device->Release();
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Failed to create an index buffer.");
        buffer->Release();
        return hr;
    }
    // The wrapper is told the index width in bytes, which has to agree with the format chosen
    // above.
    buffer->SetIndexBuffer(native, bytes, index32 ? 4 : 2);
    *out = buffer;
    return S_OK;
}

// Compiles an effect file and wraps the result. The compiler's messages are logged when it fails.
// After success the techniques are checked against the device, but a technique that does not
// validate is only logged and the effect is still returned.
HRESULT CD3D9Renderer::CreateEffectFromFile(IGFXEffect** out, const char* path, ID3DXInclude* includeHandler,
                                            uint32_t flags)
{
    if (!m_driver) return E_FAIL;
    if (!out || !path) return E_INVALIDARG;
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device ::CreateEffectFromFile.");
        return E_FAIL;
    }
    ID3DXEffect* native = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCreateEffectFromFileA(device, path, nullptr, includeHandler, U::GetD3DXEffectFlags(flags),
                                                 nullptr, &native, &errors);
    device->Release();
    if (FAILED(hr)) {
        if (errors) {
            EchoDebugMessage("ERROR: Effect File Failed To Load: ");
            const auto* text = static_cast<const char*>(errors->GetBufferPointer());
            const DWORD size = errors->GetBufferSize();
            // The compiler's text is printed as an argument with an explicit length, so percent
            // signs in it are not read as format codes and printing stops at the buffer's end.
            EchoDebugMessage("%.*s", static_cast<int>(size), text ? text : "");
            errors->Release();
        }
        if (native) native->Release();
        return hr;
    }
    // A successful compile can also leave a message buffer, for instance with warnings. It is
    // released without being logged.
    if (errors) errors->Release();
    auto* effect = new (std::nothrow) CGFXEffect9();
    if (!effect) {
        native->Release();
        EchoDebugMessage("ERROR; (CD3D9Renderer) Unable to allocate memory for a new effect instance.");
        return E_OUTOFMEMORY;
    }
    // The native reference passes to the wrapper. The pointer can still be used for validation
    // below because the wrapper keeps the effect alive.
    effect->SetNativeEffect(native);
    effect->AddRef();
    *out = effect;
    D3DXEFFECT_DESC desc{};
    if (SUCCEEDED(native->GetDesc(&desc))) {
        for (UINT i = 0; i < desc.Techniques; ++i) {
            D3DXHANDLE technique = native->GetTechnique(i);
            // Techniques that validate, or for which no handle is returned, are passed over, so
            // the log names only those this device cannot run.
            if (!technique || SUCCEEDED(native->ValidateTechnique(technique))) continue;
            // Zeroed first, so that the name is null and prints as empty text if the description
            // cannot be read.
            D3DXTECHNIQUE_DESC techniqueDesc{};
            native->GetTechniqueDesc(technique, &techniqueDesc);
            EchoDebugMessage("ERROR: Unable to validate technique #%d (%s) from effect file %s", static_cast<int>(i),
                             techniqueDesc.Name ? techniqueDesc.Name : "", path);
        }
    }
    return hr;
}

// Creates an empty 2-D texture through D3DX, which may adjust size, mip count or format to what
// the device supports. Pool and usage come from TexturePool. The native texture is made first, so
// it must be released if the wrapper cannot be allocated.
HRESULT CD3D9Renderer::CreateTexture(IGFXTexture** out, uint32_t width, uint32_t height, uint32_t mipLevels,
                                     int32_t format, int32_t pool)
{
    if (!m_driver) return E_FAIL;
    if (!out) return E_INVALIDARG;
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device ::CreateTexture.");
        return E_FAIL;
    }
    const PoolUsage p = TexturePool(pool);
    IDirect3DTexture9* native = nullptr;
    const HRESULT hr = D3DXCreateTexture(device, width, height, mipLevels, p.usage, Format(format), p.pool, &native);
    device->Release();
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Failed to create a texture.");
        return hr;
    }
    auto* texture = new (std::nothrow) CGFXTexture9();
    if (!texture) {
        native->Release();
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to allocate memory for a new renderer texture object.");
        return E_OUTOFMEMORY;
    }
    texture->SetTexture(native);
    // The kind follows the requested height by the same rule as KindOf: 256x1 gives 2 and 256x2
    // gives 3. FillTexture later chooses its branch by this value.
    texture->SetTextureKind(height > 1 ? 3 : 2);
    texture->AddRef();
    *out = texture;
    return hr;
}

// Creates an empty volume texture directly on the device, so the arguments are not adjusted as
// D3DX does for CreateTexture; a size or format the device lacks makes the call fail.
HRESULT CD3D9Renderer::CreateVolumeTexture(IGFXTexture** out, uint32_t width, uint32_t height, uint32_t depth,
                                           uint32_t mipLevels, int32_t format, int32_t pool)
{
    if (!m_driver) return E_FAIL;
    if (!out) return E_INVALIDARG;
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device ::CreateVolumeTexture.");
        return E_FAIL;
    }
    const PoolUsage p = TexturePool(pool);
    IDirect3DVolumeTexture9* native = nullptr;
    const HRESULT hr =
        device->CreateVolumeTexture(width, height, depth, mipLevels, p.usage, Format(format), p.pool, &native, nullptr);
    device->Release();
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Failed to create a volume texture.");
        return hr;
    }
    auto* texture = new (std::nothrow) CGFXTexture9();
    if (!texture) {
        native->Release();
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to allocate memory for a new renderer volume texture object.");
        return E_OUTOFMEMORY;
    }
    // No kind is set explicitly here, unlike in CreateTexture; it is left to the wrapper's
    // SetTexture for this texture type.
    texture->SetTexture(native);
    texture->AddRef();
    *out = texture;
    return hr;
}

// Creates an empty cube texture, also directly on the device. The six faces are square, so one
// edge length is enough.
HRESULT CD3D9Renderer::CreateCubeTexture(IGFXTexture** out, uint32_t edge, uint32_t mipLevels, int32_t format,
                                         int32_t pool)
{
    if (!m_driver) return E_FAIL;
    if (!out) return E_INVALIDARG;
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device ::CreateCubeTexture.");
        return E_FAIL;
    }
    const PoolUsage p = TexturePool(pool);
    IDirect3DCubeTexture9* native = nullptr;
    const HRESULT hr = device->CreateCubeTexture(edge, mipLevels, p.usage, Format(format), p.pool, &native, nullptr);
    device->Release();
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Failed to create a cube texture.");
        return hr;
    }
    auto* texture = new (std::nothrow) CGFXTexture9();
    if (!texture) {
        native->Release();
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to allocate memory for a new renderer cube texture object.");
        return E_OUTOFMEMORY;
    }
    // As with volume textures, the kind is left to this SetTexture call.
    texture->SetTexture(native);
    texture->AddRef();
    *out = texture;
    return hr;
}

// Shared loader behind the three CreateTextureFrom functions, which check the output pointer
// first. The source argument is only a label for the log. For a resource, fileName carries the
// resource name; data and size matter only for memory, and module only for resources.
HRESULT CD3D9Renderer::LoadTexture(IGFXTexture** out, TextureSource from, const char* source, const char* fileName,
                                   HMODULE module, const void* data, uint32_t size, uint32_t mipLevels, int32_t pool,
                                   GFXImageInfo* info, int32_t resourceKind)
{
    // Only file loads get the mip level choice, the second attempt and the detailed error line
    // below. Memory and resource loads pass the caller's level count on unchanged.
    const bool retryOneLevel = from == TextureSource::File;
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device %s.", source);
        return E_FAIL;
    }
    // For a file, both 0 and the all-ones value ask for a full chain. It is granted when the
    // device reports automatic mip generation, otherwise one level is used. An explicit count such
    // as 4 is kept.
    if (retryOneLevel && (mipLevels == 0 || mipLevels == kFullChain))
        mipLevels = (GetDeviceCaps().caps2 & kEngineAutoGenMipMap) ? kFullChain : 1;
    const PoolUsage p = TexturePool(pool);

    D3DXIMAGE_INFO loaded{};
    IDirect3DBaseTexture9* native = nullptr;
    // The load is a lambda so that it can be run again with another level count. It leaves its
    // results in native and loaded.
    auto load = [&](UINT levels) -> HRESULT {
        // These defaults make D3DX take format and size from the image itself. The NONPOW2 value
        // keeps a 100x60 image from being rounded up to powers of two.
        constexpr D3DFORMAT kFileFormat = D3DFMT_UNKNOWN;
        constexpr DWORD kFilter = D3DX_DEFAULT;
        constexpr UINT kSize = D3DX_DEFAULT_NONPOW2;
        switch (resourceKind) {
        case 2:
        case 3: {
            // D3DX writes through a pointer to the exact interface type, so each case uses its own
            // variable and hands it to the shared base pointer afterwards. It stays null when the
            // call fails.
            IDirect3DTexture9* t = nullptr;
            HRESULT hr;
            if (from == TextureSource::Memory)
                hr = D3DXCreateTextureFromFileInMemoryEx(device, data, size, kSize, kSize, levels, p.usage, kFileFormat,
                                                         p.pool, kFilter, kFilter, 0, &loaded, nullptr, &t);
            else if (from == TextureSource::File)
                hr = D3DXCreateTextureFromFileExA(device, fileName, kSize, kSize, levels, p.usage, kFileFormat, p.pool,
                                                  kFilter, kFilter, 0, &loaded, nullptr, &t);
            else
                hr = D3DXCreateTextureFromResourceExA(device, module, fileName, kSize, kSize, levels, p.usage,
                                                      kFileFormat, p.pool, kFilter, kFilter, 0, &loaded, nullptr, &t);
            native = t;
            return hr;
        }
        // Volume images take a third size argument, for the depth; otherwise the choice between
        // memory, file and resource is the same.
        case 4: {
            IDirect3DVolumeTexture9* t = nullptr;
            HRESULT hr;
            if (from == TextureSource::Memory)
                hr = D3DXCreateVolumeTextureFromFileInMemoryEx(device, data, size, kSize, kSize, kSize, levels, p.usage,
                                                               kFileFormat, p.pool, kFilter, kFilter, 0, &loaded,
                                                               nullptr, &t);
            else if (from == TextureSource::File)
                hr = D3DXCreateVolumeTextureFromFileExA(device, fileName, kSize, kSize, kSize, levels, p.usage,
                                                        kFileFormat, p.pool, kFilter, kFilter, 0, &loaded, nullptr, &t);
            else
                hr = D3DXCreateVolumeTextureFromResourceExA(device, module, fileName, kSize, kSize, kSize, levels,
                                                            p.usage, kFileFormat, p.pool, kFilter, kFilter, 0, &loaded,
                                                            nullptr, &t);
            native = t;
            return hr;
        }
        // Cube images take a single size argument for the edge of their faces.
        case 5: {
            IDirect3DCubeTexture9* t = nullptr;
            HRESULT hr;
            if (from == TextureSource::Memory)
                hr = D3DXCreateCubeTextureFromFileInMemoryEx(device, data, size, kSize, levels, p.usage, kFileFormat,
                                                             p.pool, kFilter, kFilter, 0, &loaded, nullptr, &t);
            else if (from == TextureSource::File)
                hr = D3DXCreateCubeTextureFromFileExA(device, fileName, kSize, levels, p.usage, kFileFormat, p.pool,
                                                      kFilter, kFilter, 0, &loaded, nullptr, &t);
            else
                hr = D3DXCreateCubeTextureFromResourceExA(device, module, fileName, kSize, levels, p.usage,
                                                          kFileFormat, p.pool, kFilter, kFilter, 0, &loaded, nullptr,
                                                          &t);
            native = t;
            return hr;
        }
        default: return S_OK;   // nothing to load: an empty texture object
        }
    };

    HRESULT hr = load(mipLevels);
    // A second attempt is made only for files and only after a full chain failed. An explicit
    // level count, or the single level chosen above, fails at once.
    if (FAILED(hr) && retryOneLevel && mipLevels == kFullChain) {
        EchoDebugMessage("WARNING: (CD3D9Renderer) ::CreateTextureFromFile failed to auto generate mip levels for "
                         "texture: %s.  Attempting to use 1 mip level.",
                         fileName ? fileName : "");
        // The variable itself is changed so that the error line below reports the level count of
        // the last attempt.
        mipLevels = 1;
        hr = load(mipLevels);
        if (SUCCEEDED(hr)) EchoDebugMessage("Using 1 mip level was successful.");
    }
    // Released only now because the second attempt still needed the device.
    device->Release();
    if (FAILED(hr)) {
        const char* what = resourceKind == 4 ? "volume texture" : resourceKind == 5 ? "cube texture" : "texture";
        EchoDebugMessage("ERROR: (CD3D9Renderer) %s failed to create a %s.", source, what);
        if (retryOneLevel)
            EchoDebugMessage("Texture file name: %s  Mip levels: %ld  Usage:%ld", fileName ? fileName : "",
                             static_cast<long>(static_cast<int32_t>(mipLevels)), static_cast<long>(p.usage));
        return hr;
    }
    auto* texture = new (std::nothrow) CGFXTexture9();
    if (!texture) {
        if (native) native->Release();
        EchoDebugMessage("ERROR: (CD3D9Renderer) %s was unable to allocate memory for a new renderer texture object.",
                         source);
        return E_OUTOFMEMORY;
    }
    // An unrecognised resource kind succeeds without a native texture. The caller then gets an
    // empty wrapper, and its info structure is not written.
    if (native) {
        texture->SetTexture(native);
        // The kind is derived from the texture actually created and the image's height, not from
        // the kind requested. A request for kind 2 with a 64x64 image therefore reports 3.
        const int32_t kind = KindOf(loaded, U::GetGFXTextureType(native->GetType()));
        texture->SetTextureKind(kind);
        FillImageInfo(loaded, kind, info);
    }
    texture->AddRef();
    *out = texture;
    return hr;
}

// Loads from disk. This is the one source for which LoadTexture may lower the mip level count by
// itself.
HRESULT CD3D9Renderer::CreateTextureFromFile(IGFXTexture** out, const char* fileName, uint32_t mipLevels, int32_t pool,
                                             GFXImageInfo* info, int32_t resourceKind)
{
    if (!out) return E_INVALIDARG;
    return LoadTexture(out, TextureSource::File, "::CreateTextureFromFile", fileName, nullptr, nullptr, 0, mipLevels,
                       pool, info, resourceKind);
}

// Loads through LoadTexture as a resource: the name takes the place of the file name, and the
// module goes along with it.
HRESULT CD3D9Renderer::CreateTextureFromResource(IGFXTexture** out, HMODULE module, const char* resource,
                                                 uint32_t mipLevels, int32_t pool, GFXImageInfo* info,
                                                 int32_t resourceKind)
{
    if (!out) return E_INVALIDARG;
    // The layer reads a resource name as a file of the installation folder.
    return LoadTexture(out, TextureSource::Resource, "::CreateTextureFromResource", resource, module, nullptr, 0,
                       mipLevels, pool, info, resourceKind);
}

// Loads an image file already held in memory; size is its length in bytes. A null output pointer
// gives E_FAIL and null data gives E_INVALIDARG.
HRESULT CD3D9Renderer::CreateTextureFromFileInMemory(IGFXTexture** out, const void* data, uint32_t size,
                                                     uint32_t mipLevels, int32_t pool, GFXImageInfo* info,
                                                     int32_t resourceKind)
{
    if (!out) return E_FAIL;
    if (!data) return E_INVALIDARG;
    return LoadTexture(out, TextureSource::Memory, "::CreateTextureFromFileInMemory", nullptr, nullptr, data, size,
                       mipLevels, pool, info, resourceKind);
}

// Creates a render target surface outside any texture. The multisample type is an engine number
// and is translated, while the quality level goes to the device as it is.
HRESULT CD3D9Renderer::CreateRenderTarget(IGFXSurface** out, uint32_t width, uint32_t height, int32_t format,
                                          int32_t multiSampleType, uint32_t multiSampleQuality, bool lockable)
{
    if (!m_driver || !out) return E_FAIL;
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device ::CreateRenderTarget.");
        return E_FAIL;
    }
    IDirect3DSurface9* native = nullptr;
    const HRESULT hr = device->CreateRenderTarget(
        width, height, Format(format), static_cast<D3DMULTISAMPLE_TYPE>(U::GetD3DMultisampleType(multiSampleType)),
        multiSampleQuality, lockable, &native, nullptr);
    device->Release();
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to create a render target in ::CreateRenderTarget.");
        return hr;
    }
    // From here the native surface belongs to HandOutSurface, which also releases it on failure,
    // so no Release follows.
    const HRESULT wrapped = HandOutSurface(
        native, out, "ERROR: (CD3D9Renderer) Unable to allocate memory for a surface in ::CreateRenderTarget.");
    // An allocation failure replaces the device's result; otherwise the device's own success code
    // is returned.
    return FAILED(wrapped) ? wrapped : hr;
}

// Creates a plain surface that is neither a texture nor a render target. It is wrapped by
// HandOutSurface, which takes over the native reference.
HRESULT CD3D9Renderer::CreateOffscreenPlainSurface(IGFXSurface** out, uint32_t width, uint32_t height, int32_t format,
                                                   int32_t pool)
{
    if (!out) return E_FAIL;
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device ::CreateOffscreenPlainSurface.");
        return E_FAIL;
    }
    // This mapping is separate from TexturePool, since a plain surface takes no usage flags. Codes
    // 1 and 3, which differ for textures, both mean the default pool here.
    const D3DPOOL nativePool = pool == 0 ? D3DPOOL_MANAGED : pool == 2 ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
    IDirect3DSurface9* native = nullptr;
    const HRESULT hr = device->CreateOffscreenPlainSurface(width, height, Format(format), nativePool, &native, nullptr);
    device->Release();
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to create an offscreen surface in ::CreateOffscreenPlainSurface.");
        return hr;
    }
    const HRESULT wrapped = HandOutSurface(
        native, out, "ERROR: (CD3D9Renderer) Unable to allocate memory for a surface in ::CreateOffscreenPlainSurface.");
    return FAILED(wrapped) ? wrapped : hr;
}

// Creates a depth-stencil surface. With discard set, its contents may be lost once another depth
// surface is bound, so it should not be relied on afterwards. The format and multisample type
// should suit the render target used with it.
HRESULT CD3D9Renderer::CreateDepthStencilSurface(IGFXSurface** out, uint32_t width, uint32_t height, int32_t format,
                                                 int32_t multiSampleType, uint32_t multiSampleQuality, bool discard)
{
    if (!out) return E_FAIL;
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device ::CreateDepthStencilSurface.");
        return E_FAIL;
    }
    IDirect3DSurface9* native = nullptr;
    const HRESULT hr = device->CreateDepthStencilSurface(
        width, height, Format(format), static_cast<D3DMULTISAMPLE_TYPE>(U::GetD3DMultisampleType(multiSampleType)),
        multiSampleQuality, discard, &native, nullptr);
    device->Release();
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to create a depth stencil surface in ::CreateDepthStencilSurface.");
        return hr;
    }
    const HRESULT wrapped = HandOutSurface(
        native, out, "ERROR: (CD3D9Renderer) Unable to allocate memory for a surface in ::CreateDepthStencilSurface.");
    return FAILED(wrapped) ? wrapped : hr;
}

// Wraps the depth-stencil surface currently bound to the device; nothing new is created. Direct3D
// adds a reference to the surface it returns, and that reference ends up in the wrapper, so the
// caller must release the wrapper to let go of it.
HRESULT CD3D9Renderer::GetDepthStencilSurface(IGFXSurface** out)
{
    if (!out) return E_FAIL;
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device ::GetDepthStencilSurface.");
        return E_FAIL;
    }
    IDirect3DSurface9* native = nullptr;
    const HRESULT hr = device->GetDepthStencilSurface(&native);
    device->Release();
    if (FAILED(hr) || !native) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to create a depth stencil surface in ::GetDepthStencilSurface.");
        // With no depth surface bound the device reports an error, which is passed on. A success
        // code without a surface is turned into E_FAIL, so a success never comes with an unset
        // pointer.
        return FAILED(hr) ? hr : E_FAIL;
    }
    const HRESULT wrapped = HandOutSurface(
        native, out, "ERROR: (CD3D9Renderer) Unable to allocate memory for a surface in ::GetDepthStencilSurface.");
    return FAILED(wrapped) ? wrapped : hr;
}

// Wraps the render target bound at the given index. An index with nothing bound to it fails with
// the device's code. A typical use is to keep the current target, bind another and restore the
// first one later.
HRESULT CD3D9Renderer::GetRenderTarget(uint32_t index, IGFXSurface** out)
{
    if (!out) return E_FAIL;
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device ::GetRenderTarget.");
        return E_FAIL;
    }
    IDirect3DSurface9* native = nullptr;
    const HRESULT hr = device->GetRenderTarget(index, &native);
    device->Release();
    if (FAILED(hr) || !native) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to create a render target surface in ::GetRenderTarget.");
        return FAILED(hr) ? hr : E_FAIL;
    }
    const HRESULT wrapped = HandOutSurface(
        native, out, "ERROR: (CD3D9Renderer) Unable to allocate memory for a surface in ::GetRenderTarget.");
    return FAILED(wrapped) ? wrapped : hr;
}

// Wraps a back buffer of the given swap chain. The wrapper holds a reference on it, and Direct3D 9
// cannot reset the device while such references remain, so callers must release it before a reset.
HRESULT CD3D9Renderer::GetBackBuffer(IGFXSurface** out, uint32_t swapChain, uint32_t backBuffer)
{
    if (!out) return E_FAIL;
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device ::GetBackBuffer.");
        return E_FAIL;
    }
    IDirect3DSurface9* native = nullptr;
    const HRESULT hr = device->GetBackBuffer(swapChain, backBuffer, D3DBACKBUFFER_TYPE_MONO, &native);
    device->Release();
    if (FAILED(hr) || !native) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to get a surface buffer during ::GetBackBuffer.");
        return FAILED(hr) ? hr : E_FAIL;
    }
    const HRESULT wrapped = HandOutSurface(
        native, out, "ERROR: (CD3D9Renderer) Unable to allocate memory for a new surface object in ::GetBackBuffer.");
    return FAILED(wrapped) ? wrapped : hr;
}

// Reads an image file into an existing surface. The null rectangles mean the whole image and the
// whole surface. No filter is used, so the image is not scaled: a 64x64 image in a 128x128 surface
// fills only one quarter of it.
HRESULT CD3D9Renderer::LoadSurfaceFromFile(IGFXSurface* destination, const char* fileName, GFXImageInfo* info)
{
    IDirect3DSurface9* native = NativeSurface(destination);
    // The native surface is fetched before the file name is tested, so a missing name still has to
    // release it.
    if (!native || !fileName) {
        if (native) native->Release();
        return E_FAIL;
    }
    D3DXIMAGE_INFO loaded{};
    const HRESULT hr = D3DXLoadSurfaceFromFileA(native, nullptr, nullptr, fileName, nullptr, D3DX_FILTER_NONE, 0, &loaded);
    native->Release();
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to load a surface in ::LoadSurfaceFromFile.");
        return hr;
    }
    // No texture is created here, so the kind comes from the resource type D3DX reports for the
    // file. The info pointer may be null.
    FillImageInfo(loaded, KindOf(loaded, static_cast<int32_t>(loaded.ResourceType)), info);
    return hr;
}

// The same load from an image file held in memory, again without scaling and with an optional info
// pointer. The size is that of the file data, not of the pixels.
HRESULT CD3D9Renderer::LoadSurfaceFromFileInMemory(IGFXSurface* destination, const void* data, uint32_t size,
                                                   GFXImageInfo* info)
{
    IDirect3DSurface9* native = NativeSurface(destination);
    if (!native || !data) {
        if (native) native->Release();
        return E_FAIL;
    }
    D3DXIMAGE_INFO loaded{};
    const HRESULT hr =
        D3DXLoadSurfaceFromFileInMemory(native, nullptr, nullptr, data, size, nullptr, D3DX_FILTER_NONE, 0, &loaded);
    native->Release();
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to load a surface in ::LoadSurfaceFromFileInMemory.");
        return hr;
    }
    FillImageInfo(loaded, KindOf(loaded, static_cast<int32_t>(loaded.ResourceType)), info);
    return hr;
}

// Copies one surface, or a part of it, into another, converting the format and scaling if the
// rectangles differ in size. A null rectangle stands for the whole surface. The filter is an
// engine value and is translated first.
HRESULT CD3D9Renderer::LoadSurfaceFromSurface(IGFXSurface* destination, const RECT* destRect, IGFXSurface* source,
                                              const RECT* sourceRect, uint32_t filter)
{
    // Both surfaces are fetched before either is tested, so each is released on its own below; one
    // may be valid while the other is not.
    IDirect3DSurface9* to = NativeSurface(destination);
    IDirect3DSurface9* from = NativeSurface(source);
    const HRESULT hr = to && from ? D3DXLoadSurfaceFromSurface(to, nullptr, destRect, from, nullptr, sourceRect,
                                                               U::GetD3DXImageFilter(filter), 0)
                                  : E_FAIL;
    if (to) to->Release();
    if (from) from->Release();
    return hr;
}

// Rebuilds the mip levels below sourceLevel from that level. With sourceLevel 0 the whole chain is
// derived from the top image, so call it after changing that image. It takes the base texture type
// and so also serves volume and cube textures.
HRESULT CD3D9Renderer::FilterTexture(IGFXTexture* texture, uint32_t sourceLevel, uint32_t filter)
{
    IDirect3DBaseTexture9* native = NativeTexture(texture);
    if (!native) return E_FAIL;
    const HRESULT hr = D3DXFilterTexture(native, nullptr, sourceLevel, U::GetD3DXImageFilter(filter));
    native->Release();
    return hr;
}

// Fills a texture by running a compiled texture shader for its texels on the CPU. The buffer must
// hold the compiled shader code, not its source text. The texture's kind decides which native
// interface and which D3DX fill function are used.
HRESULT CD3D9Renderer::FillTexture(IGFXTexture* texture, IGFXMeshBuffer* textureShader)
{
    if (!texture || !textureShader || !textureShader->GetBufferPointer()) return E_FAIL;
    auto* view = QueryAccess<IGFXTexture9>(texture, IID_IGFXTexture9);
    if (!view) return E_FAIL;
    ID3DXTextureShader* shader = nullptr;
    HRESULT hr = D3DXCreateTextureShader(static_cast<const DWORD*>(textureShader->GetBufferPointer()), &shader);
    if (SUCCEEDED(hr)) {
        // Sets the shader's constants to the defaults declared in its source, since no other
        // values are supplied before the fill.
        hr = shader->SetDefaults();
        // If the defaults could not be set, the switch is given 0 and ends in the default branch.
        // The caller then sees E_FAIL, as it does for an unknown kind.
        switch (FAILED(hr) ? 0 : texture->GetTextureKind()) {
        case 2:
        case 3: {
            IDirect3DTexture9* t = view->GetNativeTexture();
            // The getter may return null for a texture of another type, so the pointer is tested
            // before both the fill and the release. The volume and cube cases follow the same
            // pattern.
            hr = t ? D3DXFillTextureTX(t, shader) : E_FAIL;
            if (t) t->Release();
            break;
        }
        case 4: {
            IDirect3DVolumeTexture9* t = view->GetNativeVolumeTexture();
            hr = t ? D3DXFillVolumeTextureTX(t, shader) : E_FAIL;
            if (t) t->Release();
            break;
        }
        case 5: {
            IDirect3DCubeTexture9* t = view->GetNativeCubeTexture();
            hr = t ? D3DXFillCubeTextureTX(t, shader) : E_FAIL;
            if (t) t->Release();
            break;
        }
        default: hr = E_FAIL; break;
        }
        shader->Release();
    }
    // The interface was obtained before the shader was created, so it is released on this common
    // path even if that creation failed.
    view->Release();
    return hr;
}

// Reads the description of an image file without creating a texture, so no device is needed. The
// info pointer is required here, as it is the only result, and it is written only on success.
HRESULT CD3D9Renderer::GetImageInfoFromFile(const char* fileName, GFXImageInfo* info)
{
    if (!info) return E_FAIL;
    D3DXIMAGE_INFO read{};
    const HRESULT hr = fileName ? D3DXGetImageInfoFromFileA(fileName, &read) : E_FAIL;
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to get the image information in ::GetImageInfoFromFile.");
        return hr;
    }
    // The kind is derived as in LoadTexture, with the file's resource type in place of a created
    // texture's: an image one texel high is reported as 2.
    FillImageInfo(read, KindOf(read, static_cast<int32_t>(read.ResourceType)), info);
    return hr;
}

// The same query for an image file held in memory. Null data fails with E_FAIL without reaching
// D3DX.
HRESULT CD3D9Renderer::GetImageInfoFromFileInMemory(const void* data, uint32_t size, GFXImageInfo* info)
{
    if (!info) return E_FAIL;
    D3DXIMAGE_INFO read{};
    const HRESULT hr = data ? D3DXGetImageInfoFromFileInMemory(data, size, &read) : E_FAIL;
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to get the image information in ::GetImageInfoFromFile.");
        return hr;
    }
    FillImageInfo(read, KindOf(read, static_cast<int32_t>(read.ResourceType)), info);
    return hr;
}

// Writes a whole surface to an image file. The file format is cast, not translated, so it must be
// a D3DXIMAGE_FILEFORMAT value and not an engine number as found in GFXImageInfo.
HRESULT CD3D9Renderer::SaveSurfaceToFile(const char* fileName, IGFXSurface* surface, int32_t fileFormat)
{
    if (!fileName || !surface) return E_FAIL;
    IDirect3DSurface9* native = NativeSurface(surface);
    if (!native) return E_FAIL;
    const HRESULT hr =
        D3DXSaveSurfaceToFileA(fileName, static_cast<D3DXIMAGE_FILEFORMAT>(fileFormat), native, nullptr, nullptr);
    native->Release();
    return hr;
}

// Writes a texture to an image file, with the same rule for the file format number. The base
// texture type is passed on, so D3DX decides which texture types the chosen format can store. The
// null argument means that no palette is supplied.
HRESULT CD3D9Renderer::SaveTextureToFile(const char* fileName, IGFXTexture* texture, int32_t fileFormat)
{
    if (!fileName || !texture) return E_FAIL;
    IDirect3DBaseTexture9* native = NativeTexture(texture);
    if (!native) return E_FAIL;
    const HRESULT hr = D3DXSaveTextureToFileA(fileName, static_cast<D3DXIMAGE_FILEFORMAT>(fileFormat), native, nullptr);
    native->Release();
    return hr;
}
