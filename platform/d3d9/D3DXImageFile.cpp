// Image files in memory: recognising the format by content, decoding to an Image, encoding one,
// and reading and writing whole files through the shared path resolver.
#include "platform/d3d9/D3DXImage.h"

#include "platform/win32/PathResolver.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace d3dx {

namespace {

// Turns image files held in memory into Image objects and back, and moves whole files between disk
// and byte vectors. Reading picks a format from the leading bytes and hands the buffer to the
// matching decoder; header queries and full decodes share that path and differ by one flag.
// Encoding takes the format from the caller and feeds its encoder the Image itself, float pixels
// or 8-bit BGRA.
enum class Kind { Png, Jpeg, Bmp, Dds, Pnm, Hdr, Tga };

// The size test stands first in each condition, so a short buffer is not read past its end. Data
// that matches nothing goes to the TGA decoder.
Kind recognise(const BYTE* d, size_t size)
{
    if (size >= 8 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') return Kind::Png;
    if (size >= 3 && d[0] == 0xff && d[1] == 0xd8 && d[2] == 0xff) return Kind::Jpeg;
    if (size >= 2 && d[0] == 'B' && d[1] == 'M') return Kind::Bmp;
    if (size >= 4 && std::memcmp(d, "DDS ", 4) == 0) return Kind::Dds;
    if (size >= 2 && d[0] == 'P' && (d[1] == '5' || d[1] == '6' || d[1] == 'F' || d[1] == 'f')) return Kind::Pnm;
    if (size >= 2 && d[0] == '#' && d[1] == '?') return Kind::Hdr;
    return Kind::Tga;                                    // TGA has no signature: its header decides
}

HRESULT decodeAny(const void* data, size_t size, Image& image, bool infoOnly)
{
    if (!data || size == 0) return D3DERR_INVALIDCALL;
    const BYTE* d = static_cast<const BYTE*>(data);
    // Drops what an earlier decode left, so the decoder starts from defaults; a failed decode
    // therefore loses the old contents too.
    image = Image();
    try {
        switch (recognise(d, size)) {
        case Kind::Png: return decodePng(d, size, image, infoOnly);
        case Kind::Jpeg: return decodeJpeg(d, size, image, infoOnly);
        case Kind::Bmp: return decodeBmp(d, size, image, infoOnly);
        case Kind::Dds: return decodeDds(d, size, image, infoOnly);
        case Kind::Pnm: return decodePnm(d, size, image, infoOnly);
        case Kind::Hdr: return decodeHdr(d, size, image, infoOnly);
        case Kind::Tga: return decodeTga(d, size, image, infoOnly);
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3DXERR_INVALIDDATA;
}

} // namespace

bool sizeAcceptable(UINT width, UINT height, UINT depth)
{
    if (width == 0 || height == 0 || depth == 0) return false;
    if (width > kMaxImageDimension || height > kMaxImageDimension || depth > kMaxImageDimension) return false;
    // The first factor is widened so that the product is formed in size_t rather than UINT.
    return static_cast<size_t>(width) * height * depth <= kMaxImagePixels;
}

HRESULT readImageInfo(const void* data, size_t size, D3DXIMAGE_INFO& info)
{
    Image image;
    const HRESULT hr = decodeAny(data, size, image, true);
    if (FAILED(hr)) return hr;
    info.Width = image.width;
    info.Height = image.height;
    info.Depth = image.depth;
    info.MipLevels = image.levels;
    // Decoding may expand the pixels, so the file's own layout is preferred: a greyscale PNG
    // decodes to X8R8G8B8 but is reported as L8.
    info.Format = image.fileFormatPixels != D3DFMT_UNKNOWN ? image.fileFormatPixels : image.format;
    info.ResourceType = image.type;
    info.ImageFileFormat = image.fileFormat;
    return S_OK;
}

HRESULT decodeImage(const void* data, size_t size, Image& image)
{
    return decodeAny(data, size, image, false);
}

HRESULT encodeImage(const Image& image, D3DXIMAGE_FILEFORMAT fileFormat, std::vector<BYTE>& out)
{
    if (image.surfaces.empty() || image.width == 0 || image.height == 0) return D3DERR_INVALIDCALL;
    try {
        if (fileFormat == D3DXIFF_DDS) return encodeDds(image, out);
        std::vector<Color4> pixels(static_cast<size_t>(image.width) * image.height);
        if (!decodePixels(image.format, image.surfaces[0].data(), rowPitch(image.format, image.width), image.width,
                          image.height, pixels.data()))
            return D3DERR_INVALIDCALL;
        const bool alpha = hasAlpha(image.format);
        // These formats take the Color4 pixels directly, so they leave before the 8-bit buffer is
        // built.
        switch (fileFormat) {
        case D3DXIFF_PPM: return encodePnm(pixels, image.width, image.height, false, out);
        case D3DXIFF_PFM: return encodePnm(pixels, image.width, image.height, true, out);
        case D3DXIFF_HDR: return encodeHdr(pixels, image.width, image.height, out);
        default: break;
        }
        // A8R8G8B8 is a little-endian DWORD, so its bytes lie in memory as B, G, R, A, the order
        // the encoders below take.
        std::vector<BYTE> bgra(pixels.size() * 4);
        encodePixels(D3DFMT_A8R8G8B8, pixels.data(), image.width, image.height, bgra.data(),
                     static_cast<size_t>(image.width) * 4);
        switch (fileFormat) {
        case D3DXIFF_BMP:
        case D3DXIFF_DIB: return encodeBmp(bgra, image.width, image.height, alpha, out);
        case D3DXIFF_JPG: return encodeJpeg(bgra, image.width, image.height, out);
        case D3DXIFF_TGA: return encodeTga(bgra, image.width, image.height, alpha, out);
        case D3DXIFF_PNG: return encodePng(bgra, image.width, image.height, alpha, out);
        default: return D3DERR_INVALIDCALL;
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

bool readWholeFile(const char* path, std::vector<BYTE>& out)
{
    if (!path || !*path) return false;
    FILE* f = bx_fopen(path, "rb");
    if (!f) return false;
    // Cleared after the open succeeds, so a path that cannot be opened leaves the old contents. An
    // empty file gives true and an empty vector.
    out.clear();
    BYTE chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) out.insert(out.end(), chunk, chunk + n);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart and has
    // to be asked before the stream is closed.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool writeWholeFile(const char* path, const std::vector<BYTE>& bytes)
{
    if (!path || !*path) return false;
    FILE* f = bx_fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the stream is closed even after a short write. It also flushes
    // buffered bytes, so it can report a failure that fwrite did not see.
    return std::fclose(f) == 0 && ok;
}

} // namespace d3dx
