// D3DX images, surfaces and textures: image information, loading from files and memory,
// surface-to-surface copies with filters, saving, mip generation and texture creation.
#pragma once

#include "platform/d3d9/D3DXBuffer.h"
#include "platform/d3d9/D3DXCommon.h"
#include "platform/d3d9/D3DXMath.h"

// Filters for loads and mip generation: one of NONE..BOX, or-ed with the flags after it.
#define D3DX_FILTER_NONE (1u << 0)
// The kinds are consecutive numbers, not bits: LINEAR (3) equals NONE | POINT. Mask the filter
// with 0xffff and compare the result; testing single bits would confuse the kinds.
#define D3DX_FILTER_POINT (2u << 0)
#define D3DX_FILTER_LINEAR (3u << 0)
#define D3DX_FILTER_TRIANGLE (4u << 0)
#define D3DX_FILTER_BOX (5u << 0)
// One bit per texture axis, starting at bit 16 and so clear of the kind in the low 16 bits.
#define D3DX_FILTER_MIRROR_U (1u << 16)
#define D3DX_FILTER_MIRROR_V (2u << 16)
#define D3DX_FILTER_MIRROR_W (4u << 16)
// The three axis bits together: 1 | 2 | 4 = 7.
#define D3DX_FILTER_MIRROR (7u << 16)
// Bits 19 and 20, directly above the mirror bits.
#define D3DX_FILTER_DITHER (1u << 19)
#define D3DX_FILTER_DITHER_DIFFUSION (2u << 19)
// Bits 21 and 22 mark the input and the output as sRGB separately. Testing against
// D3DX_FILTER_SRGB, as the mip code does, catches either of them.
#define D3DX_FILTER_SRGB_IN (1u << 21)
#define D3DX_FILTER_SRGB_OUT (2u << 21)
#define D3DX_FILTER_SRGB (3u << 21)
// The high byte of a mip filter may give the number of top levels to skip.
#define D3DX_SKIP_DDS_MIP_LEVELS_MASK 0x1F
// With the five-bit mask the count takes up bits 26 to 30, above all the flags defined here.
// Counts over 31 lose their upper bits.
#define D3DX_SKIP_DDS_MIP_LEVELS_SHIFT 26
// Skipping two levels with the box filter gives (2 << 26) | 5 = 0x08000005. D3DX_DEFAULT has to be
// replaced by a real kind first, because its set bits would swallow the level count.
#define D3DX_SKIP_DDS_MIP_LEVELS(levels, filter) \
    ((((levels) & D3DX_SKIP_DDS_MIP_LEVELS_MASK) << D3DX_SKIP_DDS_MIP_LEVELS_SHIFT) | \
     ((filter) == D3DX_DEFAULT ? D3DX_FILTER_BOX : (filter)))

// The same values name the format found when loading and the format asked for when saving.
enum D3DXIMAGE_FILEFORMAT : DWORD {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    // The one format for which a texture save reads more than the top level.
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_HDR = 7,
    D3DXIFF_PFM = 8,
    // Not a file format; it follows the Direct3D habit of forcing enums to 32 bits.
    D3DXIFF_FORCE_DWORD = 0x7fffffff
};

// Describes the source image, not the texture made from it. A 300x200 file loaded with default
// sizes is reported as 300x200 although the texture asked for is 512x256. The texture loaders fill
// it after success, and a null pointer there means it isn't wanted.
struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;                             // 1 unless a volume
    UINT MipLevels;                         // levels stored in the file
    // The texture loaders report the decoded image's format here when the file's own one is
    // unknown.
    D3DFORMAT Format;                       // the file's own pixel format
    // A cube or volume file loaded through the 2-D functions is reported as TEXTURE, since it is
    // cut down to one image before this is filled.
    D3DRESOURCETYPE ResourceType;           // TEXTURE, CUBETEXTURE or VOLUMETEXTURE
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

// Red comes first in memory, unlike a D3DCOLOR, whose lowest byte is blue.
struct PALETTEENTRY {
    BYTE peRed, peGreen, peBlue, peFlags;
};

using LPD3DXFILL2D = void (*)(D3DXVECTOR4* out, const D3DXVECTOR2* texCoord, const D3DXVECTOR2* texelSize, LPVOID data);
using LPD3DXFILL3D = void (*)(D3DXVECTOR4* out, const D3DXVECTOR3* texCoord, const D3DXVECTOR3* texelSize, LPVOID data);

// ---- image information ---------------------------------------------------------------------------
HRESULT D3DXGetImageInfoFromFileA(LPCSTR srcFile, D3DXIMAGE_INFO* srcInfo);
// srcData is the content of a whole image file, header included, not bare pixels.
HRESULT D3DXGetImageInfoFromFileInMemory(LPCVOID srcData, UINT srcDataSize, D3DXIMAGE_INFO* srcInfo);
HRESULT D3DXGetImageInfoFromResourceA(HMODULE srcModule, LPCSTR srcResource, D3DXIMAGE_INFO* srcInfo);
// Plain macros that send the unsuffixed name to the narrow-string function. They replace the
// identifier wherever it occurs after this header, including members of the same name.
#define D3DXGetImageInfoFromFile D3DXGetImageInfoFromFileA
#define D3DXGetImageInfoFromResource D3DXGetImageInfoFromResourceA

// ---- surfaces ------------------------------------------------------------------------------------
// Loads (part of) an image into (part of) a surface, converting and filtering as asked.
// colorKey: a source colour (ARGB) that becomes transparent black; 0 for none.
HRESULT D3DXLoadSurfaceFromFileA(LPDIRECT3DSURFACE9 destSurface, const PALETTEENTRY* destPalette, const RECT* destRect,
                                 LPCSTR srcFile, const RECT* srcRect, DWORD filter, D3DCOLOR colorKey,
                                 D3DXIMAGE_INFO* srcInfo);
// Takes an encoded image file held in memory, which describes its own size and format. Bare pixels
// go through D3DXLoadSurfaceFromMemory, which must be told the format and pitch.
HRESULT D3DXLoadSurfaceFromFileInMemory(LPDIRECT3DSURFACE9 destSurface, const PALETTEENTRY* destPalette,
                                        const RECT* destRect, LPCVOID srcData, UINT srcDataSize, const RECT* srcRect,
                                        DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo);
// A null rectangle stands for the whole surface, on either side. Rectangles of different sizes
// make the filter scale the image.
HRESULT D3DXLoadSurfaceFromSurface(LPDIRECT3DSURFACE9 destSurface, const PALETTEENTRY* destPalette,
                                   const RECT* destRect, LPDIRECT3DSURFACE9 srcSurface,
                                   const PALETTEENTRY* srcPalette, const RECT* srcRect, DWORD filter,
                                   D3DCOLOR colorKey);
// Loads pixels from memory (srcPitch bytes per row, or per row of 4x4 blocks for DXT formats).
HRESULT D3DXLoadSurfaceFromMemory(LPDIRECT3DSURFACE9 destSurface, const PALETTEENTRY* destPalette,
                                  const RECT* destRect, LPCVOID srcMemory, D3DFORMAT srcFormat, UINT srcPitch,
                                  const PALETTEENTRY* srcPalette, const RECT* srcRect, DWORD filter,
                                  D3DCOLOR colorKey);
// Writes one surface, hence one mip level; D3DXSaveTextureToFileA is the way to keep a chain.
HRESULT D3DXSaveSurfaceToFileA(LPCSTR destFile, D3DXIMAGE_FILEFORMAT destFormat, LPDIRECT3DSURFACE9 srcSurface,
                               const PALETTEENTRY* srcPalette, const RECT* srcRect);
// On success the caller owns the buffer put in destBuffer and has to release it.
HRESULT D3DXSaveSurfaceToFileInMemory(LPD3DXBUFFER* destBuffer, D3DXIMAGE_FILEFORMAT destFormat,
                                      LPDIRECT3DSURFACE9 srcSurface, const PALETTEENTRY* srcPalette,
                                      const RECT* srcRect);
#define D3DXLoadSurfaceFromFile D3DXLoadSurfaceFromFileA
#define D3DXSaveSurfaceToFile D3DXSaveSurfaceToFileA

// ---- textures ------------------------------------------------------------------------------------
// Adjusts width, height and levels to what the device can create (any may be null).
HRESULT D3DXCheckTextureRequirements(LPDIRECT3DDEVICE9 device, UINT* width, UINT* height, UINT* numMipLevels,
                                     DWORD usage, D3DFORMAT* format, D3DPOOL pool);
// The arguments first pass through D3DXCheckTextureRequirements, and a failed creation is tried
// again in 32-bit formats. The texture may therefore differ from the request in size, levels and
// format, so read them back with GetLevelDesc.
HRESULT D3DXCreateTexture(LPDIRECT3DDEVICE9 device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, LPDIRECT3DTEXTURE9* texture);
// The single size is checked as both width and height, and the smaller result is used for the
// square faces.
HRESULT D3DXCreateCubeTexture(LPDIRECT3DDEVICE9 device, UINT size, UINT mipLevels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, LPDIRECT3DCUBETEXTURE9* texture);
// A depth of 0 or D3DX_DEFAULT becomes 1. The length of a full mip chain takes the depth into
// account as well as width and height.
HRESULT D3DXCreateVolumeTexture(LPDIRECT3DDEVICE9 device, UINT width, UINT height, UINT depth, UINT mipLevels,
                                DWORD usage, D3DFORMAT format, D3DPOOL pool, LPDIRECT3DVOLUMETEXTURE9* texture);

// The short form: sizes rounded up to powers of two, a full mip chain, the file's format, the
// managed pool and no colour key.
HRESULT D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE9 device, LPCSTR srcFile, LPDIRECT3DTEXTURE9* texture);
// The same defaults as D3DXCreateTextureFromFileA, for a file already in memory.
HRESULT D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE9 device, LPCVOID srcData, UINT srcDataSize,
                                          LPDIRECT3DTEXTURE9* texture);
// Sizes: D3DX_DEFAULT rounds the file's size up to powers of two, D3DX_DEFAULT_NONPOW2 and
// D3DX_FROM_FILE keep it. Levels: 0 or D3DX_DEFAULT a full chain, D3DX_FROM_FILE the file's.
// Format: D3DFMT_UNKNOWN or D3DFMT_FROM_FILE keeps the file's (or the nearest the device has).
HRESULT D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE9 device, LPCSTR srcFile, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                     PALETTEENTRY* palette, LPDIRECT3DTEXTURE9* texture);
// The other 2-D file loaders end up here. Cube and volume files are accepted too and supply their
// first face or slice.
HRESULT D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 device, LPCVOID srcData, UINT srcDataSize, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                            LPDIRECT3DTEXTURE9* texture);
// srcResource is used as a file name and srcModule is not consulted.
HRESULT D3DXCreateTextureFromResourceExA(LPDIRECT3DDEVICE9 device, HMODULE srcModule, LPCSTR srcResource,
                                         UINT width, UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                         D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                         D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                         LPDIRECT3DTEXTURE9* texture);

// The file must hold all six faces, otherwise the result is D3DXERR_INVALIDDATA. size follows the
// rules given above for width and height.
HRESULT D3DXCreateCubeTextureFromFileExA(LPDIRECT3DDEVICE9 device, LPCSTR srcFile, UINT size, UINT mipLevels,
                                         DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                         D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                         LPDIRECT3DCUBETEXTURE9* texture);
// srcDataSize counts bytes; a size of 0 is refused with D3DERR_INVALIDCALL.
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 device, LPCVOID srcData, UINT srcDataSize,
                                                UINT size, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                                D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                                LPDIRECT3DCUBETEXTURE9* texture);
// As with 2-D textures, the resource name is opened as a file.
HRESULT D3DXCreateCubeTextureFromResourceExA(LPDIRECT3DDEVICE9 device, HMODULE srcModule, LPCSTR srcResource,
                                             UINT size, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                             DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                             D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                             LPDIRECT3DCUBETEXTURE9* texture);

// depth follows the same rules as width and height: D3DX_DEFAULT rounds the file's depth up to a
// power of two. Block-compressed images are refused.
HRESULT D3DXCreateVolumeTextureFromFileExA(LPDIRECT3DDEVICE9 device, LPCSTR srcFile, UINT width, UINT height,
                                           UINT depth, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                           DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                           PALETTEENTRY* palette, LPDIRECT3DVOLUMETEXTURE9* texture);
// Its levels below the top are resampled from the file's top level; smaller levels stored in the
// file are not used.
HRESULT D3DXCreateVolumeTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 device, LPCVOID srcData, UINT srcDataSize,
                                                  UINT width, UINT height, UINT depth, UINT mipLevels, DWORD usage,
                                                  D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                                  D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                                  LPDIRECT3DVOLUMETEXTURE9* texture);
// Opens the resource name as a file, like its 2-D and cube counterparts.
HRESULT D3DXCreateVolumeTextureFromResourceExA(LPDIRECT3DDEVICE9 device, HMODULE srcModule, LPCSTR srcResource,
                                               UINT width, UINT height, UINT depth, UINT mipLevels, DWORD usage,
                                               D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                               D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                               LPDIRECT3DVOLUMETEXTURE9* texture);

// Rebuilds the levels below srcLevel (D3DX_DEFAULT: 0) from it with the filter.
HRESULT D3DXFilterTexture(LPDIRECT3DBASETEXTURE9 texture, const PALETTEENTRY* palette, UINT srcLevel, DWORD filter);
// Writes a texture; DDS keeps every level (and face), other formats write the top level.
HRESULT D3DXSaveTextureToFileA(LPCSTR destFile, D3DXIMAGE_FILEFORMAT destFormat, LPDIRECT3DBASETEXTURE9 srcTexture,
                               const PALETTEENTRY* srcPalette);
// destBuffer is set to null first and receives a new buffer on success, which the caller releases.
HRESULT D3DXSaveTextureToFileInMemory(LPD3DXBUFFER* destBuffer, D3DXIMAGE_FILEFORMAT destFormat,
                                      LPDIRECT3DBASETEXTURE9 srcTexture, const PALETTEENTRY* srcPalette);
// Fills every level by calling the function at each texel centre.
HRESULT D3DXFillTexture(LPDIRECT3DTEXTURE9 texture, LPD3DXFILL2D function, LPVOID data);

// The preprocessor matches whole identifiers, so this one leaves the Ex names alone and they need
// entries of their own. The in-memory functions take no file name and so have no suffix to hide.
#define D3DXCreateTextureFromFile D3DXCreateTextureFromFileA
#define D3DXCreateTextureFromFileEx D3DXCreateTextureFromFileExA
#define D3DXCreateTextureFromResourceEx D3DXCreateTextureFromResourceExA
#define D3DXCreateCubeTextureFromFileEx D3DXCreateCubeTextureFromFileExA
#define D3DXCreateCubeTextureFromResourceEx D3DXCreateCubeTextureFromResourceExA
#define D3DXCreateVolumeTextureFromFileEx D3DXCreateVolumeTextureFromFileExA
#define D3DXCreateVolumeTextureFromResourceEx D3DXCreateVolumeTextureFromResourceExA
#define D3DXSaveTextureToFile D3DXSaveTextureToFileA
