// The image codecs behind D3DX's loaders and savers: files in memory to and from plain pixel
// buffers in Direct3D formats, with format conversion, DXT blocks and resampling filters.
#pragma once

#include "platform/d3d9/D3DXTexture.h"

#include <cstddef>
#include <string>
#include <vector>

namespace d3dx {

// One colour as four floats, 0..1 for unsigned-normalised formats.
struct Color4 {
    float r, g, b, a;
};

// A decoded image: faces x levels surfaces (volume levels hold all their slices), each tightly
// packed in `format` (rows of pixels, or rows of 4x4 blocks for DXT formats).
struct Image {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 0, height = 0, depth = 1;
    UINT levels = 1;
    UINT faces = 1;                          // 6 for a cube map, in D3DCUBEMAP_FACES order
    D3DRESOURCETYPE type = D3DRTYPE_TEXTURE;
    D3DXIMAGE_FILEFORMAT fileFormat = D3DXIFF_BMP;
    D3DFORMAT fileFormatPixels = D3DFMT_UNKNOWN;   // the format image information reports
    std::vector<std::vector<BYTE>> surfaces;  // index face * levels + level

    std::vector<BYTE>& surface(UINT face, UINT level) { return surfaces[face * levels + level]; }
    const std::vector<BYTE>& surface(UINT face, UINT level) const { return surfaces[face * levels + level]; }
};

// The largest image any reader accepts (a guard against hostile headers).
constexpr UINT kMaxImageDimension = 16384;
constexpr size_t kMaxImagePixels = size_t(64) << 20;

// ---- formats -----------------------------------------------------------------------------------
bool isCompressed(D3DFORMAT format);
// Bytes per pixel, or per 4x4 block for compressed formats; 0 when the format is not handled.
UINT formatBytes(D3DFORMAT format);
bool hasAlpha(D3DFORMAT format);
// Bytes of one row of pixels (or of blocks), and of a whole width x height surface.
size_t rowPitch(D3DFORMAT format, UINT width);
size_t rowCount(D3DFORMAT format, UINT height);
size_t surfaceBytes(D3DFORMAT format, UINT width, UINT height);
UINT mipSize(UINT size, UINT level);
UINT fullMipCount(UINT width, UINT height, UINT depth = 1);

// Converts a width x height surface (pitch bytes per row or block row) to and from colours.
bool decodePixels(D3DFORMAT format, const BYTE* src, size_t pitch, UINT width, UINT height, Color4* out);
bool encodePixels(D3DFORMAT format, const Color4* src, UINT width, UINT height, BYTE* dst, size_t pitch);

// DXT1..DXT5 blocks: decode 4x4 texels of a block, encode 16 colours into a block.
void decodeDxtBlock(D3DFORMAT format, const BYTE* block, Color4 out[16]);
void encodeDxtBlock(D3DFORMAT format, const Color4 in[16], BYTE* block);

// ---- resampling --------------------------------------------------------------------------------
// Resamples src (sw x sh) into dst (dw x dh) with a D3DX_FILTER_* value (D3DX_DEFAULT: triangle).
void resample(const Color4* src, UINT sw, UINT sh, Color4* dst, UINT dw, UINT dh, DWORD filter);
// Halves (down to 1) a surface for the next mip level with the mip filter.
std::vector<Color4> nextMipLevel(const std::vector<Color4>& src, UINT sw, UINT sh, UINT dw, UINT dh, DWORD filter);

// ---- files -------------------------------------------------------------------------------------
// Reads the header only. Fails with D3DXERR_INVALIDDATA for anything unrecognised or malformed.
HRESULT readImageInfo(const void* data, size_t size, D3DXIMAGE_INFO& info);
// Decodes every surface of the file.
HRESULT decodeImage(const void* data, size_t size, Image& image);
// Encodes an image in a file format; every format but DDS writes face 0, level 0.
HRESULT encodeImage(const Image& image, D3DXIMAGE_FILEFORMAT fileFormat, std::vector<BYTE>& out);

// Per-format readers and writers (the bytes given are the whole file).
HRESULT decodePng(const BYTE* data, size_t size, Image& image, bool infoOnly);
HRESULT decodeJpeg(const BYTE* data, size_t size, Image& image, bool infoOnly);
HRESULT decodeBmp(const BYTE* data, size_t size, Image& image, bool infoOnly);
HRESULT decodeTga(const BYTE* data, size_t size, Image& image, bool infoOnly);
HRESULT decodeDds(const BYTE* data, size_t size, Image& image, bool infoOnly);
HRESULT decodePnm(const BYTE* data, size_t size, Image& image, bool infoOnly);
HRESULT decodeHdr(const BYTE* data, size_t size, Image& image, bool infoOnly);
// Writers take 8-bit BGRA rows (A8R8G8B8 memory order) of the top surface, or the image itself.
HRESULT encodePng(const std::vector<BYTE>& bgra, UINT width, UINT height, bool alpha, std::vector<BYTE>& out);
HRESULT encodeJpeg(const std::vector<BYTE>& bgra, UINT width, UINT height, std::vector<BYTE>& out);
HRESULT encodeBmp(const std::vector<BYTE>& bgra, UINT width, UINT height, bool alpha, std::vector<BYTE>& out);
HRESULT encodeTga(const std::vector<BYTE>& bgra, UINT width, UINT height, bool alpha, std::vector<BYTE>& out);
HRESULT encodeDds(const Image& image, std::vector<BYTE>& out);
HRESULT encodePnm(const std::vector<Color4>& pixels, UINT width, UINT height, bool floats, std::vector<BYTE>& out);
HRESULT encodeHdr(const std::vector<Color4>& pixels, UINT width, UINT height, std::vector<BYTE>& out);

// ---- device surfaces ---------------------------------------------------------------------------
// Reads a rectangle (null: all) of a surface as colours.
HRESULT readSurface(IDirect3DSurface9* surface, const RECT* rect, std::vector<Color4>& out, UINT& width, UINT& height);
// Writes colours into a rectangle (null: all) of a surface; the sizes must match the rectangle.
HRESULT writeSurface(IDirect3DSurface9* surface, const RECT* rect, const Color4* pixels, UINT width, UINT height);
// Resamples colours into a rectangle of a surface with a D3DX filter, after the colour key.
HRESULT loadIntoSurface(IDirect3DSurface9* dest, const RECT* destRect, std::vector<Color4> src, UINT sw, UINT sh,
                        DWORD filter, D3DCOLOR colorKey);
// A source colour equal to the key (compared as 8-bit ARGB) becomes transparent black.
void applyColorKey(std::vector<Color4>& pixels, D3DCOLOR colorKey);
// One surface of an image (a volume level: its first slice) as colours.
bool imageColours(const Image& image, UINT face, UINT level, std::vector<Color4>& out);
// Whether a rectangle lies inside a width x height surface (null: the whole surface).
bool rectInside(const RECT* rect, UINT width, UINT height);

// Checks that width x height is a size a reader may allocate.
bool sizeAcceptable(UINT width, UINT height, UINT depth = 1);
// Reads a whole file (the path may use \ or / and any letter case that matches).
bool readWholeFile(const char* path, std::vector<BYTE>& out);
bool writeWholeFile(const char* path, const std::vector<BYTE>& bytes);

} // namespace d3dx
