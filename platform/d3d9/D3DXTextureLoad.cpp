// D3DX textures: creation adjusted to the device, loading image files (with their mip chains,
// cube faces and volume slices), mip generation, filling and saving.
#include "platform/d3d9/D3DXImage.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace d3dx {

namespace {

// 300 gives 512, 256 stays 256 and 0 gives 1. The second loop condition stops at the top bit; one
// more shift would turn p into 0 and the loop would never end.
UINT roundUpPow2(UINT v)
{
    UINT p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

// The format to create when the asked one cannot be: 32-bit colour, with or without alpha.
D3DFORMAT fallbackFormat(D3DFORMAT format)
{
    // An unknown format is treated as one with alpha, so no channel is lost by the substitution.
    return hasAlpha(format) || format == D3DFMT_UNKNOWN ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

template <typename Create>
HRESULT createWithFallback(D3DFORMAT& format, Create create)
{
    HRESULT hr = create(format);
    // A8R8G8B8 is the last resort itself, so its failure is final.
    if (SUCCEEDED(hr) || format == D3DFMT_A8R8G8B8) return hr;
    const D3DFORMAT fallback = fallbackFormat(format);
    hr = create(fallback);
    if (FAILED(hr) && fallback != D3DFMT_A8R8G8B8) {
        hr = create(D3DFMT_A8R8G8B8);
        if (SUCCEEDED(hr)) format = D3DFMT_A8R8G8B8;
    } else if (SUCCEEDED(hr)) {
        format = fallback;
    }
    return hr;
}

// Writes every level of one face from the top-level colours: file levels where they fit the
// texture, generated levels (with the mip filter) below them.
using LevelWriter = std::function<HRESULT(UINT level, const std::vector<Color4>& pixels, UINT w, UINT h)>;

// Hands the levels to write from the top down and stops at the first failure. The callback hides
// whether the target is a 2-D texture or a cube face. Level 0 is scaled from the file if the sizes
// differ; each later level comes from the file or from the level just written.
HRESULT fillLevels(const Image& image, UINT face, UINT width, UINT height, UINT levels, DWORD filter, DWORD mipFilter,
                   D3DCOLOR colorKey, const LevelWriter& write)
{
    std::vector<Color4> src;
    if (!imageColours(image, face, 0, src)) return D3DXERR_INVALIDDATA;
    // The key has to be applied before scaling: filtering mixes neighbouring colours, after which
    // the key colour would no longer be matched exactly.
    applyColorKey(src, colorKey);
    std::vector<Color4> current(static_cast<size_t>(width) * height);
    if (width == image.width && height == image.height) current = src;
    else resample(src.data(), image.width, image.height, current.data(), width, height, filter);
    HRESULT hr = write(0, current, width, height);
    if (FAILED(hr)) return hr;
    UINT w = width, h = height;
    for (UINT level = 1; level < levels; ++level) {
        const UINT nw = std::max(1u, w / 2), nh = std::max(1u, h / 2);
        std::vector<Color4> next;
        // A stored level is used only if the texture has the file's own size. For a 256x256 file
        // with 3 levels and a texture with 9, levels 1 and 2 come from the file and level 3
        // onwards is filtered from level 2. The decoding call stands last so that it runs only
        // once the cheaper tests have passed.
        if (level < image.levels && mipSize(image.width, level) == nw && mipSize(image.height, level) == nh &&
            width == image.width && height == image.height && imageColours(image, face, level, next)) {
            applyColorKey(next, colorKey);
        } else {
            // The source already had the colour key applied, so the generated level doesn't need
            // it again.
            next = nextMipLevel(current, w, h, nw, nh, mipFilter);
        }
        hr = write(level, next, nw, nh);
        if (FAILED(hr)) return hr;
        // Whatever was written, stored or generated, is the source of the next level, so w and h
        // must move on with it.
        current = std::move(next);
        w = nw;
        h = nh;
    }
    return S_OK;
}

// GetSurfaceLevel adds a reference to the surface. It is released before the write result is
// returned, so a failed write doesn't leak it.
HRESULT writeTextureLevel(IDirect3DTexture9* texture, UINT level, const std::vector<Color4>& pixels, UINT w, UINT h)
{
    IDirect3DSurface9* surface = nullptr;
    HRESULT hr = texture->GetSurfaceLevel(level, &surface);
    if (FAILED(hr)) return hr;
    hr = writeSurface(surface, nullptr, pixels.data(), w, h);
    surface->Release();
    return hr;
}

// The cube counterpart of writeTextureLevel. Face numbers 0 to 5 follow the Direct3D order +X, -X,
// +Y, -Y, +Z, -Z.
HRESULT writeCubeLevel(IDirect3DCubeTexture9* texture, UINT face, UINT level, const std::vector<Color4>& pixels, UINT w,
                       UINT h)
{
    IDirect3DSurface9* surface = nullptr;
    HRESULT hr = texture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), level, &surface);
    if (FAILED(hr)) return hr;
    hr = writeSurface(surface, nullptr, pixels.data(), w, h);
    surface->Release();
    return hr;
}

// Copies tightly packed bytes straight into a level of the same format and size.
HRESULT copyRawLevel(IDirect3DTexture9* texture, UINT level, const std::vector<BYTE>& src, D3DFORMAT format, UINT w, UINT h)
{
    D3DLOCKED_RECT locked;
    HRESULT hr = texture->LockRect(level, &locked, nullptr, 0);
    if (FAILED(hr)) return hr;
    // src has no padding, whereas locked.Pitch may be larger than a packed row, so the rows are
    // copied one at a time. Both helpers take the format because a row of a block-compressed image
    // is a row of blocks.
    const size_t pitch = rowPitch(format, w), rows = rowCount(format, h);
    for (size_t y = 0; y < rows; ++y)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * static_cast<size_t>(locked.Pitch), &src[y * pitch], pitch);
    return texture->UnlockRect(level);
}

// The next mip level of 8-bit BGRA pixels by averaging 2x2 (or 2x1) blocks, rounded; the
// quick path for box and triangle filters on even sizes, which give exactly this average.
bool halveBgra(const std::vector<BYTE>& src, UINT w, UINT h, std::vector<BYTE>& dst)
{
    // Sizes that are odd and above 1 are refused with dst untouched. The caller then goes on with
    // the general filter from the same source level.
    if ((w > 1 && (w & 1)) || (h > 1 && (h & 1))) return false;
    const UINT nw = std::max(1u, w / 2), nh = std::max(1u, h / 2);
    // Offsets to the right and lower neighbour, zero along a side of length 1. For a
    // one-pixel-wide image each pixel is then counted twice, and dividing by 4 still gives the
    // average of the two.
    const UINT dx = w > 1 ? 4 : 0;
    const size_t dy = h > 1 ? static_cast<size_t>(w) * 4 : 0;
    dst.resize(static_cast<size_t>(nw) * nh * 4);
    for (UINT y = 0; y < nh; ++y) {
        const BYTE* row = src.data() + static_cast<size_t>(y) * (h > 1 ? 2 : 1) * w * 4;
        BYTE* out = dst.data() + static_cast<size_t>(y) * nw * 4;
        for (UINT x = 0; x < nw; ++x) {
            const BYTE* p = row + static_cast<size_t>(x) * (w > 1 ? 8 : 4);
            // Adding 2 before the division rounds to the nearest value: 0, 0, 1, 1 gives (2 + 2) /
            // 4 = 1. The sum is formed in int and is at most 4 * 255 + 2, so the result fits a
            // byte.
            for (int c = 0; c < 4; ++c) out[x * 4 + c] = static_cast<BYTE>((p[c] + p[dx + c] + p[dy + c] + p[dy + dx + c] + 2) / 4);
        }
    }
    return true;
}

// Tells whether plain averaging of the stored bytes may replace the general filter. sRGB flags
// rule it out, because those averages have to be taken on linear values.
bool boxLike(DWORD filter)
{
    // Tested before masking, since the low 16 bits of D3DX_DEFAULT are not one of the filter
    // kinds.
    if (filter == D3DX_DEFAULT) return true;
    const DWORD kind = filter & 0xffff;
    return (kind == D3DX_FILTER_BOX || kind == D3DX_FILTER_TRIANGLE) && !(filter & D3DX_FILTER_SRGB);
}

void fillInfo(const Image& image, D3DXIMAGE_INFO* info)
{
    if (!info) return;
    info->Width = image.width;
    info->Height = image.height;
    info->Depth = image.depth;
    info->MipLevels = image.levels;
    // Prefers the format the file was stored in; image.format is what the decoder produced and may
    // differ from it.
    info->Format = image.fileFormatPixels != D3DFMT_UNKNOWN ? image.fileFormatPixels : image.format;
    info->ResourceType = image.type;
    info->ImageFileFormat = image.fileFormat;
}

// For a file size of 300, D3DX_DEFAULT and 0 give 512, D3DX_DEFAULT_NONPOW2 and D3DX_FROM_FILE
// give 300, and an explicit number is passed through. Device limits are applied later.
UINT resolveSize(UINT asked, UINT fromFile)
{
    if (asked == D3DX_DEFAULT_NONPOW2 || asked == D3DX_FROM_FILE) return fromFile;
    if (asked == 0 || asked == D3DX_DEFAULT) return roundUpPow2(fromFile);
    return asked;
}

D3DFORMAT resolveFormat(D3DFORMAT asked, const Image& image)
{
    if (asked != D3DFMT_UNKNOWN && asked != D3DFMT_FROM_FILE) return asked;
    const D3DFORMAT f = image.fileFormatPixels != D3DFMT_UNKNOWN ? image.fileFormatPixels : image.format;
    // A file format without a known byte size can't be used for a texture here, so the decoded
    // format takes its place.
    return formatBytes(f) ? f : image.format;
}

// Creates a texture that can be locked: default-pool textures without dynamic usage are filled
// through a system-memory copy and UpdateTexture.
HRESULT texture2DFromImage(IDirect3DDevice9* device, const Image& image, UINT width, UINT height, UINT mipLevels,
                           DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                           D3DCOLOR colorKey, IDirect3DTexture9** out)
{
    // Requests relative to the file have to be resolved first, because
    // D3DXCheckTextureRequirements doesn't know the image and would replace D3DX_DEFAULT by 256.
    width = resolveSize(width, image.width);
    height = resolveSize(height, image.height);
    // Other values, including 0 and D3DX_DEFAULT, are turned into a level count by the check
    // below.
    UINT levels = mipLevels == D3DX_FROM_FILE ? image.levels : mipLevels;
    format = resolveFormat(format, image);
    HRESULT hr = D3DXCheckTextureRequirements(device, &width, &height, &levels, usage, &format, pool);
    if (FAILED(hr)) return hr;
    IDirect3DTexture9* texture = nullptr;
    hr = D3DXCreateTexture(device, width, height, levels, usage, format, pool, &texture);
    if (FAILED(hr)) return hr;
    D3DSURFACE_DESC desc;
    // The texture is asked for its real size and format, since creation may have fallen back to
    // another format. Everything below works from desc, not from the arguments.
    texture->GetLevelDesc(0, &desc);
    const UINT created = texture->GetLevelCount();
    // With automatic mip generation the driver derives the lower levels, so only the top one is
    // supplied.
    const UINT fillCount = (usage & D3DUSAGE_AUTOGENMIPMAP) ? 1 : created;

    IDirect3DTexture9* target = texture;
    IDirect3DTexture9* staging = nullptr;
    const bool lockable = pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC);
    if (!lockable) {
        // UpdateTexture needs the same format on both sides and matching levels, so the staging
        // copy is built from desc and the created level count, not from the request.
        hr = device->CreateTexture(desc.Width, desc.Height, created, 0, desc.Format, D3DPOOL_SYSTEMMEM, &staging, nullptr);
        if (FAILED(hr)) {
            texture->Release();
            return hr;
        }
        target = staging;
    }
    // With equal format and size and no colour key the bytes can be copied as they are. This
    // spares compressed images a lossy round of decoding and encoding. A colour key has to change
    // pixels and therefore takes the other branch.
    if (image.format == desc.Format && desc.Width == image.width && desc.Height == image.height && colorKey == 0) {
        // The file's own bytes, level by level; missing levels are generated below.
        UINT level = 0;
        for (; level < fillCount && level < image.levels && SUCCEEDED(hr); ++level)
            hr = copyRawLevel(target, level, image.surface(0, level), image.format, mipSize(image.width, level),
                              mipSize(image.height, level));
        // level is one past the last level copied, and its increment runs even after a failed
        // copy. That makes level - 1 the smallest file level in use, from which the missing ones
        // are built.
        UINT w = mipSize(image.width, level - 1), h = mipSize(image.height, level - 1);
        if (SUCCEEDED(hr) && level < fillCount && (image.format == D3DFMT_A8R8G8B8 || image.format == D3DFMT_X8R8G8B8) &&
            boxLike(mipFilter)) {
            // This path works on bytes and suits only 8-bit, four-channel pixels with a plain
            // averaging filter.
            std::vector<BYTE> current = image.surface(0, level - 1), next;
            // halveBgra comes last in the condition, so it runs only when another level is needed.
            // It must see the source size, which is why w and h are halved inside the loop
            // afterwards.
            for (; level < fillCount && SUCCEEDED(hr) && halveBgra(current, w, h, next); ++level) {
                w = std::max(1u, w / 2);
                h = std::max(1u, h / 2);
                hr = copyRawLevel(target, level, next, image.format, w, h);
                // current now holds the level just written, and next is reused as the output
                // buffer of the following round.
                current.swap(next);
            }
            // A 12x12 image is halved to 6x6 and 3x3 by the quick path; 3 is odd, so the remaining
            // 1x1 level is filtered here. current still holds the 3x3 pixels because the refused
            // call changed nothing.
            if (SUCCEEDED(hr) && level < fillCount) {
                // An odd size part way down: continue with the general filter from here.
                Image rest;
                rest.format = image.format;
                rest.width = w;
                rest.height = h;
                // Wraps the bare bytes as a one-surface image so that imageColours can decode
                // them.
                rest.surfaces.push_back(current);
                std::vector<Color4> colours;
                imageColours(rest, 0, 0, colours);
                for (; level < fillCount && SUCCEEDED(hr); ++level) {
                    const UINT nw = std::max(1u, w / 2), nh = std::max(1u, h / 2);
                    // From here the chain is kept as Color4 values, so the rounding to bytes in
                    // one level isn't carried into the next.
                    colours = nextMipLevel(colours, w, h, nw, nh, mipFilter);
                    hr = writeTextureLevel(target, level, colours, nw, nh);
                    w = nw;
                    h = nh;
                }
            }
        } else if (SUCCEEDED(hr) && level < fillCount) {
            // Other formats, compressed ones among them, and filters that aren't plain averages:
            // the last level taken from the file is decoded once and filtered downwards as
            // colours.
            std::vector<Color4> current;
            imageColours(image, 0, level - 1, current);
            for (; level < fillCount && SUCCEEDED(hr); ++level) {
                const UINT nw = std::max(1u, w / 2), nh = std::max(1u, h / 2);
                current = nextMipLevel(current, w, h, nw, nh, mipFilter);
                hr = writeTextureLevel(target, level, current, nw, nh);
                w = nw;
                h = nh;
            }
        }
    } else {
        // Reached when the format or size differs or a colour key is set. The lambda writes to
        // target, which is the staging copy if the texture itself can't be locked.
        hr = fillLevels(image, 0, desc.Width, desc.Height, fillCount, filter, mipFilter, colorKey,
                        [&](UINT level, const std::vector<Color4>& pixels, UINT w, UINT h) {
                            return writeTextureLevel(target, level, pixels, w, h);
                        });
    }
    // Has to run before the staging copy is released, and is skipped after an earlier error so
    // that no half-filled chain is uploaded.
    if (SUCCEEDED(hr) && staging) hr = device->UpdateTexture(staging, texture);
    if (staging) staging->Release();
    // The texture is handed over only when complete. On failure it is released here and *out keeps
    // the null set by the caller.
    if (FAILED(hr)) {
        texture->Release();
        return hr;
    }
    *out = texture;
    return S_OK;
}

HRESULT cubeFromImage(IDirect3DDevice9* device, const Image& image, UINT size, UINT mipLevels, DWORD usage,
                      D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                      IDirect3DCubeTexture9** out)
{
    // A plain image isn't spread over the faces; the file must supply all six.
    if (image.faces != 6) return D3DXERR_INVALIDDATA;
    // Cube faces are square, so the width alone gives the size.
    size = resolveSize(size, image.width);
    UINT levels = mipLevels == D3DX_FROM_FILE ? image.levels : mipLevels;
    format = resolveFormat(format, image);
    IDirect3DCubeTexture9* texture = nullptr;
    HRESULT hr = D3DXCreateCubeTexture(device, size, levels, usage, format, pool, &texture);
    if (FAILED(hr)) return hr;
    const UINT fillCount = (usage & D3DUSAGE_AUTOGENMIPMAP) ? 1 : texture->GetLevelCount();
    // Each face gets its whole mip chain before the next one starts, and the loop condition ends
    // the work at the first error.
    for (UINT face = 0; face < 6 && SUCCEEDED(hr); ++face) {
        hr = fillLevels(image, face, size, size, fillCount, filter, mipFilter, colorKey,
                        [&](UINT level, const std::vector<Color4>& pixels, UINT w, UINT h) {
                            return writeCubeLevel(texture, face, level, pixels, w, h);
                        });
    }
    // Covers a failure in any face: the partly filled cube is released and the caller gets no
    // texture.
    if (FAILED(hr)) {
        texture->Release();
        return hr;
    }
    *out = texture;
    return S_OK;
}

// The colours of one volume level's slices, resampled to the texture's level size.
HRESULT volumeFromImage(IDirect3DDevice9* device, const Image& image, UINT width, UINT height, UINT depth,
                        UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                        D3DCOLOR colorKey, IDirect3DVolumeTexture9** out)
{
    width = resolveSize(width, image.width);
    height = resolveSize(height, image.height);
    // Depth is resolved like the other two sizes, so a file with 5 slices and a default depth asks
    // for 8.
    depth = resolveSize(depth, image.depth);
    UINT levels = mipLevels == D3DX_FROM_FILE ? image.levels : mipLevels;
    format = resolveFormat(format, image);
    IDirect3DVolumeTexture9* texture = nullptr;
    HRESULT hr = D3DXCreateVolumeTexture(device, width, height, depth, levels, usage, format, pool, &texture);
    if (FAILED(hr)) return hr;
    // Source slices as colours.
    const UINT sw = image.width, sh = image.height, sd = image.depth;
    // Holds all slices of the top level as colours at once, one slice after another, so a slice
    // starts at sw * sh * z.
    std::vector<Color4> source(static_cast<size_t>(sw) * sh * sd);
    const std::vector<BYTE>& bytes = image.surface(0, 0);
    const size_t slice = surfaceBytes(image.format, sw, sh);
    // The slices of a volume level lie back to back in a single surface, and slice is the byte
    // distance between them.
    for (UINT z = 0; z < sd; ++z)
        decodePixels(image.format, bytes.data() + slice * z, rowPitch(image.format, sw), sw, sh,
                     source.data() + static_cast<size_t>(sw) * sh * z);
    applyColorKey(source, colorKey);
    const UINT created = texture->GetLevelCount();
    // Each level is resampled straight from the file's top-level slices, not from the level above,
    // so the order of levels doesn't matter to the result.
    for (UINT level = 0; level < created && SUCCEEDED(hr); ++level) {
        D3DVOLUME_DESC desc;
        // The real level size comes from the texture, since creation may have adjusted the
        // requested one.
        texture->GetLevelDesc(level, &desc);
        D3DLOCKED_BOX box;
        hr = texture->LockBox(level, &box, nullptr, 0);
        if (FAILED(hr)) break;
        std::vector<Color4> plane(static_cast<size_t>(desc.Width) * desc.Height);
        for (UINT z = 0; z < desc.Depth; ++z) {
            // Picks the source slice under the centre of the target slice. With 8 source and 4
            // target slices, z = 0 gives 0.5 * 2 = 1 and z = 3 gives 7. Slices are chosen, not
            // blended; the min keeps rounding from stepping past the last one.
            const UINT srcZ = std::min(sd - 1, static_cast<UINT>((z + 0.5) * sd / desc.Depth));
            resample(source.data() + static_cast<size_t>(sw) * sh * srcZ, sw, sh, plane.data(), desc.Width, desc.Height,
                     level == 0 ? filter : mipFilter);
            // The destination uses the pitches reported by the lock, which may include padding
            // after rows and slices.
            encodePixels(desc.Format, plane.data(), desc.Width, desc.Height,
                         static_cast<BYTE*>(box.pBits) + static_cast<size_t>(box.SlicePitch) * z,
                         static_cast<size_t>(box.RowPitch));
        }
        hr = texture->UnlockBox(level);
    }
    if (FAILED(hr)) {
        texture->Release();
        return hr;
    }
    *out = texture;
    return S_OK;
}

// Every level of a 2-D texture (and of each cube face) as raw bytes in the texture's format.
HRESULT textureToImage(IDirect3DBaseTexture9* base, bool allLevels, Image& image)
{
    const D3DRESOURCETYPE type = base->GetType();
    // Starts from a fresh image so that nothing the caller left in it survives.
    image = Image();
    image.type = type;
    image.levels = allLevels ? base->GetLevelCount() : 1;
    if (type == D3DRTYPE_TEXTURE || type == D3DRTYPE_CUBETEXTURE) {
        const bool cube = type == D3DRTYPE_CUBETEXTURE;
        image.faces = cube ? 6 : 1;
        // Surfaces are stored face by face, each with its full run of levels. With 3 levels, face
        // 2 level 1 is entry 2 * 3 + 1 = 7.
        for (UINT face = 0; face < image.faces; ++face) {
            for (UINT level = 0; level < image.levels; ++level) {
                IDirect3DSurface9* surface = nullptr;
                HRESULT hr = cube ? static_cast<IDirect3DCubeTexture9*>(base)->GetCubeMapSurface(
                                        static_cast<D3DCUBEMAP_FACES>(face), level, &surface)
                                  : static_cast<IDirect3DTexture9*>(base)->GetSurfaceLevel(level, &surface);
                if (FAILED(hr)) return hr;
                D3DSURFACE_DESC desc;
                surface->GetDesc(&desc);
                if (face == 0 && level == 0) {
                    // Fixed by the first surface and used for all the others. A format without a
                    // known byte size is stored as A8R8G8B8 instead.
                    image.format = formatBytes(desc.Format) ? desc.Format : D3DFMT_A8R8G8B8;
                    image.width = desc.Width;
                    image.height = desc.Height;
                }
                std::vector<Color4> pixels;
                UINT w = 0, h = 0;
                // Pixels travel through colours rather than raw bytes, which allows the stored
                // format to differ from the surface's.
                hr = readSurface(surface, nullptr, pixels, w, h);
                // Released before the result is tested, so the error return doesn't leak the
                // surface.
                surface->Release();
                if (FAILED(hr)) return hr;
                std::vector<BYTE> bytes(surfaceBytes(image.format, w, h));
                encodePixels(image.format, pixels.data(), w, h, bytes.data(), rowPitch(image.format, w));
                image.surfaces.push_back(std::move(bytes));
            }
        }
        return S_OK;
    }
    if (type == D3DRTYPE_VOLUMETEXTURE) {
        auto* volume = static_cast<IDirect3DVolumeTexture9*>(base);
        for (UINT level = 0; level < image.levels; ++level) {
            D3DVOLUME_DESC desc;
            HRESULT hr = volume->GetLevelDesc(level, &desc);
            if (FAILED(hr)) return hr;
            // The volume path copies raw rows, so it needs a format with a known byte size and
            // without blocks.
            if (formatBytes(desc.Format) == 0 || isCompressed(desc.Format)) return D3DERR_INVALIDCALL;
            if (level == 0) {
                image.format = desc.Format;
                image.width = desc.Width;
                image.height = desc.Height;
                image.depth = desc.Depth;
            }
            D3DLOCKED_BOX box;
            hr = volume->LockBox(level, &box, nullptr, D3DLOCK_READONLY);
            if (FAILED(hr)) return hr;
            const size_t pitch = rowPitch(desc.Format, desc.Width);
            std::vector<BYTE> bytes(pitch * desc.Height * desc.Depth);
            // Removes the padding of the locked box: the result is packed, with row y of slice z
            // at (z * height + y) * pitch.
            for (UINT z = 0; z < desc.Depth; ++z)
                for (UINT y = 0; y < desc.Height; ++y)
                    std::memcpy(&bytes[(static_cast<size_t>(z) * desc.Height + y) * pitch],
                                static_cast<const BYTE*>(box.pBits) + static_cast<size_t>(box.SlicePitch) * z +
                                    static_cast<size_t>(box.RowPitch) * y,
                                pitch);
            volume->UnlockBox(level);
            image.surfaces.push_back(std::move(bytes));
        }
        return S_OK;
    }
    return D3DERR_INVALIDCALL;
}

} // namespace

} // namespace d3dx

using namespace d3dx;

// Adjusts the values in place, in a fixed order: defaults, power-of-two rounding, device maximum,
// then the level count from the final size. Each pointer may be null, in which case that value
// isn't reported.
HRESULT D3DXCheckTextureRequirements(LPDIRECT3DDEVICE9 device, UINT* width, UINT* height, UINT* numMipLevels,
                                     DWORD usage, D3DFORMAT* format, D3DPOOL)
{
    if (!device) return D3DERR_INVALIDCALL;
    D3DCAPS9 caps;
    // Cleared beforehand, so a capability the device doesn't fill in reads as 0, which below means
    // "no limit".
    std::memset(&caps, 0, sizeof(caps));
    if (FAILED(device->GetDeviceCaps(&caps))) return D3DERR_INVALIDCALL;
    // A missing, zero or default size becomes 256.
    UINT w = width && *width != 0 && *width != D3DX_DEFAULT ? *width : 256;
    UINT h = height && *height != 0 && *height != D3DX_DEFAULT ? *height : 256;
    if (format && (*format == D3DFMT_UNKNOWN || *format == D3DFMT_FROM_FILE)) *format = D3DFMT_A8R8G8B8;
    // Rounding is needed only on devices that insist on powers of two; the conditional flag means
    // other sizes are allowed with restrictions. On a strict device 300x200 becomes 512x256.
    if ((caps.TextureCaps & D3DPTEXTURECAPS_POW2) && !(caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL)) {
        w = roundUpPow2(w);
        h = roundUpPow2(h);
    }
    if (caps.MaxTextureWidth) w = std::min<UINT>(w, caps.MaxTextureWidth);
    if (caps.MaxTextureHeight) h = std::min<UINT>(h, caps.MaxTextureHeight);
    if (width) *width = w;
    if (height) *height = h;
    if (numMipLevels) {
        // Counted after the size was adjusted, because rounding or clamping changes the length of
        // the chain.
        const UINT full = fullMipCount(w, h);
        UINT levels = *numMipLevels;
        // With automatic generation a request for one level is kept and any other becomes 0, which
        // leaves the chain to the device. Without it, 0, D3DX_DEFAULT and counts beyond the full
        // chain all become the full chain.
        if (usage & D3DUSAGE_AUTOGENMIPMAP) levels = levels == 1 ? 1 : 0;
        else if (levels == 0 || levels == D3DX_DEFAULT || levels > full) levels = full;
        *numMipLevels = levels;
    }
    return S_OK;
}

// Clears *texture before anything else can fail, so after the argument check a failed call leaves
// null behind.
HRESULT D3DXCreateTexture(LPDIRECT3DDEVICE9 device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, LPDIRECT3DTEXTURE9* texture)
{
    if (!device || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    HRESULT hr = D3DXCheckTextureRequirements(device, &width, &height, &mipLevels, usage, &format, pool);
    if (FAILED(hr)) return hr;
    // The lambda takes the format as its argument, so each retry repeats the creation with the
    // same adjusted size and levels.
    return createWithFallback(format, [&](D3DFORMAT f) {
        return device->CreateTexture(width, height, mipLevels, usage, f, pool, texture, nullptr);
    });
}

HRESULT D3DXCreateCubeTexture(LPDIRECT3DDEVICE9 device, UINT size, UINT mipLevels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, LPDIRECT3DCUBETEXTURE9* texture)
{
    if (!device || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // The check wants two sizes, so the edge length is passed twice and the results are brought
    // back together below.
    UINT height = size;
    HRESULT hr = D3DXCheckTextureRequirements(device, &size, &height, &mipLevels, usage, &format, pool);
    if (FAILED(hr)) return hr;
    // Width and height limits may differ, and a cube needs one size that fits both. If 4096 comes
    // back as 4096 and 2048, the faces become 2048.
    size = std::min(size, height);
    // The count was made for the larger side and may be too long for the reduced cube. A 0 from
    // automatic generation stays 0.
    mipLevels = std::min(mipLevels, fullMipCount(size, size));
    return createWithFallback(format, [&](D3DFORMAT f) {
        return device->CreateCubeTexture(size, mipLevels, usage, f, pool, texture, nullptr);
    });
}

HRESULT D3DXCreateVolumeTexture(LPDIRECT3DDEVICE9 device, UINT width, UINT height, UINT depth, UINT mipLevels,
                                DWORD usage, D3DFORMAT format, D3DPOOL pool, LPDIRECT3DVOLUMETEXTURE9* texture)
{
    if (!device || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (depth == 0 || depth == D3DX_DEFAULT) depth = 1;
    UINT levels = mipLevels;
    // The level count is left out of this call because it would be limited to the chain of a flat
    // width by height image. A volume deeper than it is wide has more levels, so the limit is
    // applied below with the depth included.
    HRESULT hr = D3DXCheckTextureRequirements(device, &width, &height, nullptr, usage, &format, pool);
    if (FAILED(hr)) return hr;
    const UINT full = fullMipCount(width, height, depth);
    if (levels == 0 || levels == D3DX_DEFAULT || levels > full) levels = full;
    return createWithFallback(format, [&](D3DFORMAT f) {
        return device->CreateVolumeTexture(width, height, depth, levels, usage, f, pool, texture, nullptr);
    });
}

// The managed pool can be locked directly, so this short form never needs the staging copy.
HRESULT D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE9 device, LPCSTR srcFile, LPDIRECT3DTEXTURE9* texture)
{
    return D3DXCreateTextureFromFileExA(device, srcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}

// Passes the same defaults as D3DXCreateTextureFromFileA, without the file read.
HRESULT D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE9 device, LPCVOID srcData, UINT srcDataSize,
                                          LPDIRECT3DTEXTURE9* texture)
{
    return D3DXCreateTextureFromFileInMemoryEx(device, srcData, srcDataSize, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                               0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                               nullptr, nullptr, texture);
}

// Reads the file into memory and leaves the rest to the in-memory version. A file that can't be
// read returns D3DXERR_INVALIDDATA before *texture is touched.
HRESULT D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE9 device, LPCSTR srcFile, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*,
                                     LPDIRECT3DTEXTURE9* texture)
{
    if (!device || !srcFile || !texture) return D3DERR_INVALIDCALL;
    std::vector<BYTE> bytes;
    if (!readWholeFile(srcFile, bytes)) return D3DXERR_INVALIDDATA;
    return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()), width, height,
                                               mipLevels, usage, format, pool, filter, mipFilter, colorKey, srcInfo,
                                               nullptr, texture);
}

// Decodes the file, reduces it to a single 2-D image where necessary, then builds the texture.
// srcInfo is written last and only on success.
HRESULT D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 device, LPCVOID srcData, UINT srcDataSize, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                            PALETTEENTRY*, LPDIRECT3DTEXTURE9* texture)
{
    if (!device || !srcData || srcDataSize == 0 || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // The pixel buffers are vectors that throw when memory runs out. The exception is turned into
    // a result code here, as callers expect an HRESULT.
    try {
        Image image;
        HRESULT hr = decodeImage(srcData, srcDataSize, image);
        if (FAILED(hr)) return hr;
        if (image.faces != 1 || image.type == D3DRTYPE_VOLUMETEXTURE) {
            // A cube map or volume file loaded as a 2-D texture uses its first face or slice.
            image.faces = 1;
            image.type = D3DRTYPE_TEXTURE;
            // The first image.levels surfaces belong to face 0. Cutting each to the size of one
            // slice keeps a volume's first slice: a 64x64x8 level of 32-bit pixels shrinks from
            // 131072 to 16384 bytes. For a cube face the size already fits.
            for (UINT level = 0; level < image.levels; ++level) {
                const size_t bytes = surfaceBytes(image.format, mipSize(image.width, level), mipSize(image.height, level));
                image.surfaces[level].resize(bytes);
            }
            // Drops the surfaces of the other faces: six faces with 7 levels go from 42 entries to
            // 7.
            image.surfaces.resize(image.levels);
            image.depth = 1;
        }
        hr = texture2DFromImage(device, image, width, height, mipLevels, usage, format, pool, filter, mipFilter, colorKey,
                                texture);
        // image was already reduced above, so a cube or volume file is reported as a 2-D texture
        // of depth 1.
        if (SUCCEEDED(hr)) fillInfo(image, srcInfo);
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT D3DXCreateTextureFromResourceExA(LPDIRECT3DDEVICE9 device, HMODULE, LPCSTR srcResource, UINT width, UINT height,
                                         UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                         DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                         PALETTEENTRY* palette, LPDIRECT3DTEXTURE9* texture)
{
    // Module resources are files shipped beside the program on this platform.
    return D3DXCreateTextureFromFileExA(device, srcResource, width, height, mipLevels, usage, format, pool, filter,
                                        mipFilter, colorKey, srcInfo, palette, texture);
}

// Same division of work as the 2-D loader: argument check and file read here, decoding and
// creation in the in-memory version.
HRESULT D3DXCreateCubeTextureFromFileExA(LPDIRECT3DDEVICE9 device, LPCSTR srcFile, UINT size, UINT mipLevels,
                                         DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                         D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*,
                                         LPDIRECT3DCUBETEXTURE9* texture)
{
    if (!device || !srcFile || !texture) return D3DERR_INVALIDCALL;
    std::vector<BYTE> bytes;
    if (!readWholeFile(srcFile, bytes)) return D3DXERR_INVALIDDATA;
    return D3DXCreateCubeTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()), size, mipLevels,
                                                   usage, format, pool, filter, mipFilter, colorKey, srcInfo, nullptr,
                                                   texture);
}

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 device, LPCVOID srcData, UINT srcDataSize, UINT size,
                                                UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                                D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*, LPDIRECT3DCUBETEXTURE9* texture)
{
    if (!device || !srcData || srcDataSize == 0 || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    try {
        Image image;
        HRESULT hr = decodeImage(srcData, srcDataSize, image);
        if (FAILED(hr)) return hr;
        // The image goes in unreduced; cubeFromImage itself refuses one that doesn't have six
        // faces.
        hr = cubeFromImage(device, image, size, mipLevels, usage, format, pool, filter, mipFilter, colorKey, texture);
        if (SUCCEEDED(hr)) fillInfo(image, srcInfo);
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// Treats the resource name as a file name and ignores the module, like the 2-D version.
HRESULT D3DXCreateCubeTextureFromResourceExA(LPDIRECT3DDEVICE9 device, HMODULE, LPCSTR srcResource, UINT size,
                                             UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                             DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                             PALETTEENTRY* palette, LPDIRECT3DCUBETEXTURE9* texture)
{
    return D3DXCreateCubeTextureFromFileExA(device, srcResource, size, mipLevels, usage, format, pool, filter, mipFilter,
                                            colorKey, srcInfo, palette, texture);
}

// Reads the file and passes on its bytes. They are needed only for the duration of the call, so
// the local vector can own them.
HRESULT D3DXCreateVolumeTextureFromFileExA(LPDIRECT3DDEVICE9 device, LPCSTR srcFile, UINT width, UINT height, UINT depth,
                                           UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                           DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*,
                                           LPDIRECT3DVOLUMETEXTURE9* texture)
{
    if (!device || !srcFile || !texture) return D3DERR_INVALIDCALL;
    std::vector<BYTE> bytes;
    if (!readWholeFile(srcFile, bytes)) return D3DXERR_INVALIDDATA;
    return D3DXCreateVolumeTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()), width,
                                                     height, depth, mipLevels, usage, format, pool, filter, mipFilter,
                                                     colorKey, srcInfo, nullptr, texture);
}

HRESULT D3DXCreateVolumeTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 device, LPCVOID srcData, UINT srcDataSize,
                                                  UINT width, UINT height, UINT depth, UINT mipLevels, DWORD usage,
                                                  D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                                  D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*,
                                                  LPDIRECT3DVOLUMETEXTURE9* texture)
{
    if (!device || !srcData || srcDataSize == 0 || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    try {
        Image image;
        HRESULT hr = decodeImage(srcData, srcDataSize, image);
        if (FAILED(hr)) return hr;
        // volumeFromImage steps through plain slices of a single face, so cube maps and
        // block-compressed data are turned away first. An uncompressed 2-D image passes and is
        // used with its own depth.
        if (image.faces != 1 || isCompressed(image.format)) return D3DXERR_INVALIDDATA;
        hr = volumeFromImage(device, image, width, height, depth, mipLevels, usage, format, pool, filter, mipFilter,
                             colorKey, texture);
        if (SUCCEEDED(hr)) fillInfo(image, srcInfo);
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// The module is ignored here as well, and the name is opened as a file.
HRESULT D3DXCreateVolumeTextureFromResourceExA(LPDIRECT3DDEVICE9 device, HMODULE, LPCSTR srcResource, UINT width,
                                               UINT height, UINT depth, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                               D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                               D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                               LPDIRECT3DVOLUMETEXTURE9* texture)
{
    return D3DXCreateVolumeTextureFromFileExA(device, srcResource, width, height, depth, mipLevels, usage, format, pool,
                                              filter, mipFilter, colorKey, srcInfo, palette, texture);
}

// Works in place and overwrites the levels below srcLevel, leaving srcLevel and those above it
// alone. If srcLevel is the last level there is nothing to do and S_OK is returned.
HRESULT D3DXFilterTexture(LPDIRECT3DBASETEXTURE9 texture, const PALETTEENTRY*, UINT srcLevel, DWORD filter)
{
    if (!texture) return D3DERR_INVALIDCALL;
    if (srcLevel == D3DX_DEFAULT) srcLevel = 0;
    const UINT levels = texture->GetLevelCount();
    if (srcLevel >= levels) return D3DERR_INVALIDCALL;
    // D3DX_DEFAULT needs its own exemption, because its low 16 bits are larger than any filter
    // kind.
    if ((filter & 0xffff) > D3DX_FILTER_BOX && filter != D3DX_DEFAULT) return D3DERR_INVALIDCALL;
    try {
        const D3DRESOURCETYPE type = texture->GetType();
        if (type == D3DRTYPE_TEXTURE || type == D3DRTYPE_CUBETEXTURE) {
            const UINT faces = type == D3DRTYPE_CUBETEXTURE ? 6 : 1;
            for (UINT face = 0; face < faces; ++face) {
                // Gives the loops below a single way to fetch a level, whether from a cube face or
                // a 2-D texture. Each surface it returns carries a reference to release.
                auto level = [&](UINT l, IDirect3DSurface9** s) {
                    return faces == 6 ? static_cast<IDirect3DCubeTexture9*>(texture)->GetCubeMapSurface(
                                            static_cast<D3DCUBEMAP_FACES>(face), l, s)
                                      : static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(l, s);
                };
                IDirect3DSurface9* surface = nullptr;
                HRESULT hr = level(srcLevel, &surface);
                if (FAILED(hr)) return hr;
                std::vector<Color4> current;
                UINT w = 0, h = 0;
                hr = readSurface(surface, nullptr, current, w, h);
                surface->Release();
                if (FAILED(hr)) return hr;
                for (UINT l = srcLevel + 1; l < levels; ++l) {
                    hr = level(l, &surface);
                    if (FAILED(hr)) return hr;
                    D3DSURFACE_DESC desc;
                    surface->GetDesc(&desc);
                    // The source is the colour array in memory, not the level just written.
                    // Rounding to the texture's format therefore doesn't build up from level to
                    // level.
                    current = nextMipLevel(current, w, h, desc.Width, desc.Height, filter);
                    w = desc.Width;
                    h = desc.Height;
                    hr = writeSurface(surface, nullptr, current.data(), w, h);
                    surface->Release();
                    if (FAILED(hr)) return hr;
                }
            }
            return S_OK;
        }
        if (type == D3DRTYPE_VOLUMETEXTURE) {
            Image image;
            // Reads the whole chain, though only srcLevel's pixels are used. It also rejects
            // compressed volumes, so the slice arithmetic below can count on plain rows.
            HRESULT hr = textureToImage(texture, true, image);
            if (FAILED(hr)) return hr;
            auto* volume = static_cast<IDirect3DVolumeTexture9*>(texture);
            // Each level from the one above: pairs of slices averaged, then each slice halved.
            UINT w = mipSize(image.width, srcLevel), h = mipSize(image.height, srcLevel), d = mipSize(image.depth, srcLevel);
            std::vector<Color4> current(static_cast<size_t>(w) * h * d);
            for (UINT z = 0; z < d; ++z)
                decodePixels(image.format, image.surfaces[srcLevel].data() + surfaceBytes(image.format, w, h) * z,
                             rowPitch(image.format, w), w, h, current.data() + static_cast<size_t>(w) * h * z);
            for (UINT l = srcLevel + 1; l < levels; ++l) {
                const UINT nw = std::max(1u, w / 2), nh = std::max(1u, h / 2), nd = std::max(1u, d / 2);
                std::vector<Color4> next(static_cast<size_t>(nw) * nh * nd), plane(static_cast<size_t>(w) * h);
                for (UINT z = 0; z < nd; ++z) {
                    // The two source slices for target slice z: 0 and 1 for z = 0, 2 and 3 for z =
                    // 1. At depth 1 the min makes both of them slice 0, and the average leaves it
                    // unchanged.
                    const UINT z0 = std::min(2 * z, d - 1), z1 = std::min(2 * z + 1, d - 1);
                    for (size_t i = 0; i < plane.size(); ++i) {
                        const Color4& a = current[static_cast<size_t>(w) * h * z0 + i];
                        const Color4& b = current[static_cast<size_t>(w) * h * z1 + i];
                        plane[i] = {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, (a.a + b.a) / 2};
                    }
                    // The depth was halved by the average above; this call halves width and height
                    // with the requested filter.
                    const std::vector<Color4> halved = nextMipLevel(plane, w, h, nw, nh, filter);
                    std::copy(halved.begin(), halved.end(), next.begin() + static_cast<long>(static_cast<size_t>(nw) * nh * z));
                }
                D3DLOCKED_BOX box;
                hr = volume->LockBox(l, &box, nullptr, 0);
                if (FAILED(hr)) return hr;
                // next is packed while the locked box may be padded, so each slice is encoded to
                // its own position by SlicePitch.
                for (UINT z = 0; z < nd; ++z)
                    encodePixels(image.format, next.data() + static_cast<size_t>(nw) * nh * z, nw, nh,
                                 static_cast<BYTE*>(box.pBits) + static_cast<size_t>(box.SlicePitch) * z,
                                 static_cast<size_t>(box.RowPitch));
                volume->UnlockBox(l);
                // Moved only after encoding, since next is empty afterwards. The three sizes must
                // change along with it.
                current = std::move(next);
                w = nw;
                h = nh;
                d = nd;
            }
            return S_OK;
        }
        return D3DERR_INVALIDCALL;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

namespace {

// Shared by both save functions: reads the texture into an image and encodes it. Levels below the
// top are read only for DDS.
HRESULT saveTexture(IDirect3DBaseTexture9* texture, D3DXIMAGE_FILEFORMAT format, std::vector<BYTE>& out)
{
    Image image;
    const HRESULT hr = textureToImage(texture, format == D3DXIFF_DDS, image);
    if (FAILED(hr)) return hr;
    // Compressed data comes in 4x4 blocks, and a DDS whose top level doesn't divide into whole
    // blocks is refused. 128x64 passes, 130x64 doesn't, as 130 % 4 is 2.
    if (format == D3DXIFF_DDS && isCompressed(image.format) && ((image.width % 4) || (image.height % 4)))
        return D3DERR_INVALIDCALL;
    return encodeImage(image, format, out);
}

} // namespace

HRESULT D3DXSaveTextureToFileA(LPCSTR destFile, D3DXIMAGE_FILEFORMAT destFormat, LPDIRECT3DBASETEXTURE9 srcTexture,
                               const PALETTEENTRY*)
{
    if (!destFile || !srcTexture) return D3DERR_INVALIDCALL;
    std::vector<BYTE> bytes;
    try {
        const HRESULT hr = saveTexture(srcTexture, destFormat, bytes);
        if (FAILED(hr)) return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // The file is written only after encoding has succeeded, so an encoding error leaves an
    // existing file as it was.
    return writeWholeFile(destFile, bytes) ? S_OK : D3DERR_INVALIDCALL;
}

HRESULT D3DXSaveTextureToFileInMemory(LPD3DXBUFFER* destBuffer, D3DXIMAGE_FILEFORMAT destFormat,
                                      LPDIRECT3DBASETEXTURE9 srcTexture, const PALETTEENTRY*)
{
    if (!destBuffer || !srcTexture) return D3DERR_INVALIDCALL;
    *destBuffer = nullptr;
    std::vector<BYTE> bytes;
    try {
        const HRESULT hr = saveTexture(srcTexture, destFormat, bytes);
        if (FAILED(hr)) return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // The size is known only after encoding, so the bytes are collected in a vector first and then
    // copied into a buffer of exactly that length.
    const HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(bytes.size()), destBuffer);
    if (FAILED(hr)) return hr;
    // An empty vector may return a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy((*destBuffer)->GetBufferPointer(), bytes.data(), bytes.size());
    return S_OK;
}

// Evaluates the function anew for each level instead of filtering the top one. The callback gets
// the texel size and can use it to adapt its detail to the level.
HRESULT D3DXFillTexture(LPDIRECT3DTEXTURE9 texture, LPD3DXFILL2D function, LPVOID data)
{
    if (!texture || !function) return D3DERR_INVALIDCALL;
    try {
        for (UINT level = 0, levels = texture->GetLevelCount(); level < levels; ++level) {
            D3DSURFACE_DESC desc;
            HRESULT hr = texture->GetLevelDesc(level, &desc);
            if (FAILED(hr)) return hr;
            std::vector<Color4> pixels(static_cast<size_t>(desc.Width) * desc.Height);
            const D3DXVECTOR2 texel(1.0f / desc.Width, 1.0f / desc.Height);
            for (UINT y = 0; y < desc.Height; ++y) {
                for (UINT x = 0; x < desc.Width; ++x) {
                    // The half moves the sample to the texel's centre: a width of 4 gives 0.125,
                    // 0.375, 0.625 and 0.875, never 0 or 1.
                    const D3DXVECTOR2 coord((x + 0.5f) / desc.Width, (y + 0.5f) / desc.Height);
                    // Reset for each texel, so components the callback doesn't set come out as 0
                    // rather than as the previous texel's values.
                    D3DXVECTOR4 value(0, 0, 0, 0);
                    function(&value, &coord, &texel, data);
                    pixels[static_cast<size_t>(y) * desc.Width + x] = {value.x, value.y, value.z, value.w};
                }
            }
            // The level is written once all its texels are computed. An error ends the call, with
            // the levels before it already filled.
            hr = writeTextureLevel(texture, level, pixels, desc.Width, desc.Height);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
