// D3DX surface loads and saves: files, memory and other surfaces into (part of) a surface with
// format conversion, filtering and colour keys; surfaces out to image files.
#include "platform/d3d9/D3DXImage.h"

#include <cstring>

namespace d3dx {

// Moves pixels between surfaces, raw memory and encoded images by way of one common form, a
// tightly packed array of Color4. A load decodes its source into that array and passes it to
// loadIntoSurface, which applies the colour key, resamples if needed and calls writeSurface to
// encode into the target format. A save runs the other way: readSurface decodes, saveSurface
// encodes into an Image, and encodeImage produces the file bytes. Rectangles have exclusive right
// and bottom edges, and a null one stands for the whole surface except when loading from raw
// memory.
bool rectInside(const RECT* rect, UINT width, UINT height)
{
    if (!rect) return true;
    // Empty and inverted rectangles fail. Since left is at least 0 and right is greater, right is
    // positive and the cast to unsigned cannot wrap. In a surface 256 wide, right = 256 passes and
    // 257 does not.
    return rect->left >= 0 && rect->top >= 0 && rect->left < rect->right && rect->top < rect->bottom &&
           static_cast<UINT>(rect->right) <= width && static_cast<UINT>(rect->bottom) <= height;
}

// Compares each pixel as 8-bit ARGB, alpha included, and turns exact matches into transparent
// black. The key 0xFF00FF00 removes opaque green but not green with alpha 0xFE.
void applyColorKey(std::vector<Color4>& pixels, D3DCOLOR colorKey)
{
    // Zero means that no key is wanted, so fully transparent black cannot serve as one.
    if (colorKey == 0) return;
    auto byte = [](float f) {
        // Clamps first and then rounds to nearest: 0.5 becomes 128 and 1.7 becomes 255. A NaN
        // fails the first test and becomes 0.
        const float c = f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;
        return static_cast<DWORD>(c * 255.0f + 0.5f);
    };
    for (Color4& c : pixels) {
        const D3DCOLOR argb = (byte(c.a) << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
        if (argb == colorKey) c = {0, 0, 0, 0};
    }
}

// Decodes one face and mip level. On false, out may already have been resized, so its contents
// must not be used.
bool imageColours(const Image& image, UINT face, UINT level, std::vector<Color4>& out)
{
    if (face >= image.faces || level >= image.levels) return false;
    const UINT w = mipSize(image.width, level), h = mipSize(image.height, level);
    out.resize(static_cast<size_t>(w) * h);
    const std::vector<BYTE>& bytes = image.surface(face, level);
    // Guards the decoder, which gets only a pointer and no length, against a level whose stored
    // data is shorter than its size demands.
    if (bytes.size() < surfaceBytes(image.format, w, h)) return false;
    return decodePixels(image.format, bytes.data(), rowPitch(image.format, w), w, h, out.data());
}

namespace {

// Locks a surface for reading; a surface that cannot be locked (a render target, a default-pool
// texture level) is first copied into system memory through the device.
HRESULT lockForReading(IDirect3DSurface9* surface, const D3DSURFACE_DESC& desc, D3DLOCKED_RECT& locked,
                       IDirect3DSurface9*& staging)
{
    // Tells the caller what was locked: if it stays null, the surface itself is locked; otherwise
    // locked points into this copy, which the caller must unlock and release.
    staging = nullptr;
    HRESULT hr = surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (SUCCEEDED(hr)) return hr;
    IDirect3DDevice9* device = nullptr;
    // From here on a failure reports the error of the first lock, not that of the fallback.
    if (FAILED(surface->GetDevice(&device)) || !device) return hr;
    // A multisampled target (an anti-aliased back buffer) is resolved into a plain one first: the
    // device copies only single-sampled targets to system memory.
    IDirect3DSurface9* resolved = nullptr;
    // The conditions run in order, so the body is reached only when the plain target was created
    // but the resolve into it failed. It is then dropped and the copy below is tried from the
    // original surface.
    if (desc.MultiSampleType != D3DMULTISAMPLE_NONE &&
        SUCCEEDED(device->CreateRenderTarget(desc.Width, desc.Height, desc.Format, D3DMULTISAMPLE_NONE, 0, FALSE,
                                             &resolved, nullptr)) &&
        FAILED(device->StretchRect(surface, nullptr, resolved, nullptr, D3DTEXF_NONE))) {
        resolved->Release();
        resolved = nullptr;
    }
    HRESULT copy = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &staging,
                                                       nullptr);
    // The copy needs the same size and format on both sides, which is why staging is created from
    // desc.
    if (SUCCEEDED(copy)) copy = device->GetRenderTargetData(resolved ? resolved : surface, staging);
    if (resolved) resolved->Release();
    if (SUCCEEDED(copy)) copy = staging->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    // GetDevice added a reference; it is dropped on success and failure alike.
    device->Release();
    if (FAILED(copy) && staging) {
        staging->Release();
        staging = nullptr;
    }
    return FAILED(copy) ? hr : copy;
}

} // namespace

// Decodes the whole surface and cuts the rectangle out afterwards, so a rectangle that crosses the
// 4x4 blocks of a compressed format needs no special handling. On success out holds width * height
// pixels without padding.
HRESULT readSurface(IDirect3DSurface9* surface, const RECT* rect, std::vector<Color4>& out, UINT& width, UINT& height)
{
    D3DSURFACE_DESC desc;
    HRESULT hr = surface->GetDesc(&desc);
    if (FAILED(hr)) return hr;
    if (!rectInside(rect, desc.Width, desc.Height) || formatBytes(desc.Format) == 0) return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT locked;
    IDirect3DSurface9* staging = nullptr;
    hr = lockForReading(surface, desc, locked, staging);
    if (FAILED(hr)) return hr;
    std::vector<Color4> all(static_cast<size_t>(desc.Width) * desc.Height);
    decodePixels(desc.Format, static_cast<const BYTE*>(locked.pBits), static_cast<size_t>(locked.Pitch), desc.Width,
                 desc.Height, all.data());
    // Undoes whichever lock lockForReading made. The pixels are already copied out by now.
    if (staging) {
        staging->UnlockRect();
        staging->Release();
    } else {
        surface->UnlockRect();
    }
    if (!rect) {
        width = desc.Width;
        height = desc.Height;
        out = std::move(all);
        return S_OK;
    }
    width = static_cast<UINT>(rect->right - rect->left);
    height = static_cast<UINT>(rect->bottom - rect->top);
    out.resize(static_cast<size_t>(width) * height);
    // With a surface 10 wide and a rectangle at left 2, top 3, the first row is copied from index
    // 3 * 10 + 2 = 32.
    for (UINT y = 0; y < height; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * width],
                    &all[(static_cast<size_t>(rect->top) + y) * desc.Width + static_cast<size_t>(rect->left)],
                    sizeof(Color4) * width);
    return S_OK;
}

// Width and height must equal the size of rect, or of the surface when rect is null; this is not
// checked here, and loadIntoSurface passes matching values. The pixels are tightly packed rows.
HRESULT writeSurface(IDirect3DSurface9* surface, const RECT* rect, const Color4* pixels, UINT width, UINT height)
{
    D3DSURFACE_DESC desc;
    HRESULT hr = surface->GetDesc(&desc);
    if (FAILED(hr)) return hr;
    if (!rectInside(rect, desc.Width, desc.Height) || formatBytes(desc.Format) == 0) return D3DERR_INVALIDCALL;
    const UINT left = rect ? static_cast<UINT>(rect->left) : 0, top = rect ? static_cast<UINT>(rect->top) : 0;
    const bool whole = left == 0 && top == 0 && width == desc.Width && height == desc.Height;
    D3DLOCKED_RECT locked;
    // Compressed surfaces are rewritten whole: a partial rectangle merges into the decoded blocks.
    std::vector<Color4> merged;
    // The merge is done before the lock below, because readSurface has to lock the same surface
    // itself.
    if (isCompressed(desc.Format) && !whole) {
        UINT w = 0, h = 0;
        hr = readSurface(surface, nullptr, merged, w, h);
        if (FAILED(hr)) return hr;
        for (UINT y = 0; y < height; ++y)
            std::memcpy(&merged[(static_cast<size_t>(top) + y) * desc.Width + left], pixels + static_cast<size_t>(y) * width,
                        sizeof(Color4) * width);
    }
    // A surface that cannot be locked (default pool) is written through a system-memory copy.
    IDirect3DSurface9* staging = nullptr;
    IDirect3DDevice9* device = nullptr;
    hr = surface->LockRect(&locked, nullptr, 0);
    if (FAILED(hr)) {
        // The staging copy replaces the entire surface, so a partial write needs the current
        // contents around it. A compressed surface already has them from the merge above.
        if (merged.empty() && !whole) {
            UINT w = 0, h = 0;
            if (FAILED(readSurface(surface, nullptr, merged, w, h))) return hr;
            for (UINT y = 0; y < height; ++y)
                std::memcpy(&merged[(static_cast<size_t>(top) + y) * desc.Width + left],
                            pixels + static_cast<size_t>(y) * width, sizeof(Color4) * width);
        }
        if (FAILED(surface->GetDevice(&device)) || !device) return hr;
        HRESULT copy = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                           &staging, nullptr);
        if (SUCCEEDED(copy)) copy = staging->LockRect(&locked, nullptr, 0);
        if (FAILED(copy)) {
            if (staging) staging->Release();
            device->Release();
            return hr;
        }
        BYTE* bits = static_cast<BYTE*>(locked.pBits);
        // An empty merged array means that pixels covers the whole surface.
        encodePixels(desc.Format, merged.empty() ? pixels : merged.data(), desc.Width, desc.Height, bits,
                     static_cast<size_t>(locked.Pitch));
        staging->UnlockRect();
        // From here the update's own result is returned, no longer the error of the failed lock.
        hr = device->UpdateSurface(staging, nullptr, surface, nullptr);
        staging->Release();
        device->Release();
        return hr;
    }
    BYTE* bits = static_cast<BYTE*>(locked.pBits);
    const size_t pitch = static_cast<size_t>(locked.Pitch);
    // Either source spans the full surface here, so encoding starts at the first block and no
    // offset is needed.
    if (isCompressed(desc.Format)) {
        encodePixels(desc.Format, merged.empty() ? pixels : merged.data(), desc.Width, desc.Height, bits, pitch);
    } else {
        // The whole surface was locked, so the rectangle's start is found by hand: at left 8, top
        // 2 with a pitch of 1024 and 4 bytes per pixel it is 2 * 1024 + 8 * 4 = 2080 bytes in.
        encodePixels(desc.Format, pixels, width, height, bits + top * pitch + static_cast<size_t>(left) * formatBytes(desc.Format),
                     pitch);
    }
    return surface->UnlockRect();
}

// Last step of every load. The pixels are taken by value because the colour key modifies them;
// callers move their array in to avoid a copy.
HRESULT loadIntoSurface(IDirect3DSurface9* dest, const RECT* destRect, std::vector<Color4> src, UINT sw, UINT sh,
                        DWORD filter, D3DCOLOR colorKey)
{
    if (!dest) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    HRESULT hr = dest->GetDesc(&desc);
    if (FAILED(hr)) return hr;
    if (!rectInside(destRect, desc.Width, desc.Height)) return D3DERR_INVALIDCALL;
    const UINT dw = destRect ? static_cast<UINT>(destRect->right - destRect->left) : desc.Width;
    const UINT dh = destRect ? static_cast<UINT>(destRect->bottom - destRect->top) : desc.Height;
    // Keyed before resampling, since filtering mixes neighbouring pixels and the key colour would
    // no longer match exactly.
    applyColorKey(src, colorKey);
    // Equal sizes skip resampling unless the filter is D3DX_FILTER_NONE or asks for sRGB handling.
    // D3DX_DEFAULT has all bits set and would look like an sRGB request, so it is excluded by
    // name.
    if (dw == sw && dh == sh && (filter & 0xffff) != D3DX_FILTER_NONE && !(filter != D3DX_DEFAULT && (filter & D3DX_FILTER_SRGB) != 0))
        return writeSurface(dest, destRect, src.data(), dw, dh);
    std::vector<Color4> scaled(static_cast<size_t>(dw) * dh);
    resample(src.data(), sw, sh, scaled.data(), dw, dh, filter);
    return writeSurface(dest, destRect, scaled.data(), dw, dh);
}

namespace {

// Uses only the first face and top mip level of the image. The source rectangle is in pixels of
// the decoded image and is cut out before any scaling.
HRESULT loadFromImageBytes(IDirect3DSurface9* dest, const RECT* destRect, const void* data, size_t size,
                           const RECT* srcRect, DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo)
{
    if (!dest || !data || size == 0) return D3DERR_INVALIDCALL;
    Image image;
    HRESULT hr = decodeImage(data, size, image);
    if (FAILED(hr)) return hr;
    std::vector<Color4> pixels;
    if (!imageColours(image, 0, 0, pixels)) return D3DXERR_INVALIDDATA;
    UINT sw = image.width, sh = image.height;
    if (srcRect) {
        if (!rectInside(srcRect, sw, sh)) return D3DERR_INVALIDCALL;
        const UINT w = static_cast<UINT>(srcRect->right - srcRect->left), h = static_cast<UINT>(srcRect->bottom - srcRect->top);
        std::vector<Color4> part(static_cast<size_t>(w) * h);
        for (UINT y = 0; y < h; ++y)
            std::memcpy(&part[static_cast<size_t>(y) * w], &pixels[(static_cast<size_t>(srcRect->top) + y) * sw + srcRect->left],
                        sizeof(Color4) * w);
        pixels = std::move(part);
        // Updated only after the copy, because sw is the row length of the full image in the loop
        // above.
        sw = w;
        sh = h;
    }
    hr = loadIntoSurface(dest, destRect, std::move(pixels), sw, sh, filter, colorKey);
    // Filled in only after the surface was written, so a failed load leaves the caller's structure
    // untouched.
    if (SUCCEEDED(hr) && srcInfo) readImageInfo(data, size, *srcInfo);
    return hr;
}

// Keeps the surface's own format for the Image, so the pixels are decoded and encoded again even
// when nothing changes; encodeImage then turns that into the requested file format.
HRESULT saveSurface(IDirect3DSurface9* surface, const RECT* rect, D3DXIMAGE_FILEFORMAT fileFormat, std::vector<BYTE>& out)
{
    if (!surface) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    HRESULT hr = surface->GetDesc(&desc);
    if (FAILED(hr)) return hr;
    std::vector<Color4> pixels;
    UINT w = 0, h = 0;
    hr = readSurface(surface, rect, pixels, w, h);
    if (FAILED(hr)) return hr;
    Image image;
    image.width = w;
    image.height = h;
    image.format = desc.Format;
    // Compressed data comes in 4x4 blocks, so for DDS a size that does not divide by 4 is stored
    // uncompressed: 30x16 becomes A8R8G8B8, while 32x16 keeps its format.
    if (isCompressed(desc.Format) && ((w % 4) || (h % 4)) && fileFormat == D3DXIFF_DDS) image.format = D3DFMT_A8R8G8B8;
    image.surfaces.clear();
    image.surfaces.emplace_back(surfaceBytes(image.format, w, h));
    encodePixels(image.format, pixels.data(), w, h, image.surfaces[0].data(), rowPitch(image.format, w));
    return encodeImage(image, fileFormat, out);
}

} // namespace

} // namespace d3dx

using namespace d3dx;

HRESULT D3DXLoadSurfaceFromFileA(LPDIRECT3DSURFACE9 destSurface, const PALETTEENTRY*, const RECT* destRect, LPCSTR srcFile,
                                 const RECT* srcRect, DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo)
{
    if (!destSurface || !srcFile) return D3DERR_INVALIDCALL;
    std::vector<BYTE> bytes;
    // An unreadable file and undecodable image pixels give the same error code, so callers cannot
    // tell them apart by it.
    if (!readWholeFile(srcFile, bytes)) return D3DXERR_INVALIDDATA;
    return loadFromImageBytes(destSurface, destRect, bytes.data(), bytes.size(), srcRect, filter, colorKey, srcInfo);
}

// Argument checks are left to loadFromImageBytes, which also refuses a size of 0.
HRESULT D3DXLoadSurfaceFromFileInMemory(LPDIRECT3DSURFACE9 destSurface, const PALETTEENTRY*, const RECT* destRect,
                                        LPCVOID srcData, UINT srcDataSize, const RECT* srcRect, DWORD filter,
                                        D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo)
{
    return loadFromImageBytes(destSurface, destRect, srcData, srcDataSize, srcRect, filter, colorKey, srcInfo);
}

HRESULT D3DXLoadSurfaceFromSurface(LPDIRECT3DSURFACE9 destSurface, const PALETTEENTRY*, const RECT* destRect,
                                   LPDIRECT3DSURFACE9 srcSurface, const PALETTEENTRY*, const RECT* srcRect, DWORD filter,
                                   D3DCOLOR colorKey)
{
    if (!destSurface || !srcSurface) return D3DERR_INVALIDCALL;
    std::vector<Color4> pixels;
    UINT w = 0, h = 0;
    try {
        // The source is fully copied and unlocked before the destination is touched, so both may
        // be the same surface, even with overlapping rectangles.
        const HRESULT hr = readSurface(srcSurface, srcRect, pixels, w, h);
        if (FAILED(hr)) return hr;
        return loadIntoSurface(destSurface, destRect, std::move(pixels), w, h, filter, colorKey);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT D3DXLoadSurfaceFromMemory(LPDIRECT3DSURFACE9 destSurface, const PALETTEENTRY*, const RECT* destRect,
                                  LPCVOID srcMemory, D3DFORMAT srcFormat, UINT srcPitch, const PALETTEENTRY*,
                                  const RECT* srcRect, DWORD filter, D3DCOLOR colorKey)
{
    // Raw memory carries no dimensions, so the rectangle is required here. It can be checked only
    // for order and sign: the caller must make sure that the memory reaches its bottom right
    // corner.
    if (!destSurface || !srcMemory || !srcRect || srcRect->left < 0 || srcRect->top < 0 ||
        srcRect->right <= srcRect->left || srcRect->bottom <= srcRect->top || formatBytes(srcFormat) == 0)
        return D3DERR_INVALIDCALL;
    const UINT w = static_cast<UINT>(srcRect->right - srcRect->left), h = static_cast<UINT>(srcRect->bottom - srcRect->top);
    if (!sizeAcceptable(w, h)) return D3DERR_INVALIDCALL;
    try {
        std::vector<Color4> pixels(static_cast<size_t>(w) * h);
        const BYTE* base = static_cast<const BYTE*>(srcMemory);
        if (isCompressed(srcFormat)) {
            // Decode the blocks that cover the rectangle, then cut it out.
            const UINT bx0 = static_cast<UINT>(srcRect->left) / 4, by0 = static_cast<UINT>(srcRect->top) / 4;
            const UINT bw = (static_cast<UINT>(srcRect->right) + 3) / 4 - bx0, bh = (static_cast<UINT>(srcRect->bottom) + 3) / 4 - by0;
            std::vector<Color4> blocks(static_cast<size_t>(bw) * 4 * bh * 4);
            // For a compressed format the pitch counts bytes per row of blocks and formatBytes
            // bytes per block, so the offset is taken in blocks, not pixels.
            decodePixels(srcFormat, base + by0 * static_cast<size_t>(srcPitch) + bx0 * formatBytes(srcFormat), srcPitch, bw * 4,
                         bh * 4, blocks.data());
            // Position of the rectangle inside the decoded blocks: left 6 with the first block
            // starting at 4 gives ox = 2.
            const UINT ox = static_cast<UINT>(srcRect->left) - bx0 * 4, oy = static_cast<UINT>(srcRect->top) - by0 * 4;
            for (UINT y = 0; y < h; ++y)
                std::memcpy(&pixels[static_cast<size_t>(y) * w], &blocks[(static_cast<size_t>(oy) + y) * bw * 4 + ox],
                            sizeof(Color4) * w);
        } else {
            // The source pointer stands for pixel (0, 0), so decoding starts at the rectangle's
            // corner and steps by the full pitch from row to row.
            decodePixels(srcFormat, base + static_cast<size_t>(srcRect->top) * srcPitch + static_cast<size_t>(srcRect->left) * formatBytes(srcFormat),
                         srcPitch, w, h, pixels.data());
        }
        return loadIntoSurface(destSurface, destRect, std::move(pixels), w, h, filter, colorKey);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT D3DXSaveSurfaceToFileA(LPCSTR destFile, D3DXIMAGE_FILEFORMAT destFormat, LPDIRECT3DSURFACE9 srcSurface,
                               const PALETTEENTRY*, const RECT* srcRect)
{
    if (!destFile || !srcSurface) return D3DERR_INVALIDCALL;
    std::vector<BYTE> bytes;
    try {
        // The image is encoded completely in memory first, so a failure here leaves an existing
        // file at that path unchanged.
        const HRESULT hr = saveSurface(srcSurface, srcRect, destFormat, bytes);
        if (FAILED(hr)) return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return writeWholeFile(destFile, bytes) ? S_OK : D3DERR_INVALIDCALL;
}

// On success the caller owns the new buffer and must release it. Failures in reading or encoding
// leave the output null.
HRESULT D3DXSaveSurfaceToFileInMemory(LPD3DXBUFFER* destBuffer, D3DXIMAGE_FILEFORMAT destFormat,
                                      LPDIRECT3DSURFACE9 srcSurface, const PALETTEENTRY*, const RECT* srcRect)
{
    if (!destBuffer || !srcSurface) return D3DERR_INVALIDCALL;
    *destBuffer = nullptr;
    std::vector<BYTE> bytes;
    try {
        const HRESULT hr = saveSurface(srcSurface, srcRect, destFormat, bytes);
        if (FAILED(hr)) return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(bytes.size()), destBuffer);
    if (FAILED(hr)) return hr;
    if (!bytes.empty()) std::memcpy((*destBuffer)->GetBufferPointer(), bytes.data(), bytes.size());
    return S_OK;
}

HRESULT D3DXGetImageInfoFromFileA(LPCSTR srcFile, D3DXIMAGE_INFO* srcInfo)
{
    if (!srcFile) return D3DERR_INVALIDCALL;
    std::vector<BYTE> bytes;
    if (!readWholeFile(srcFile, bytes)) return D3DXERR_INVALIDDATA;
    // Shares the null and size checks of the in-memory version, so a file that reads as empty
    // gives D3DERR_INVALIDCALL.
    return D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), srcInfo);
}

HRESULT D3DXGetImageInfoFromFileInMemory(LPCVOID srcData, UINT srcDataSize, D3DXIMAGE_INFO* srcInfo)
{
    if (!srcData || srcDataSize == 0) return D3DERR_INVALIDCALL;
    // Parsed into a local first, so the caller's structure changes only on success. A null srcInfo
    // is allowed and just tests whether the data is a recognised image.
    D3DXIMAGE_INFO info;
    const HRESULT hr = readImageInfo(srcData, srcDataSize, info);
    if (FAILED(hr)) return hr;
    if (srcInfo) *srcInfo = info;
    return S_OK;
}

HRESULT D3DXGetImageInfoFromResourceA(HMODULE, LPCSTR srcResource, D3DXIMAGE_INFO* srcInfo)
{
    // Module resources are files shipped beside the program on this platform.
    return D3DXGetImageInfoFromFileA(srcResource, srcInfo);
}
