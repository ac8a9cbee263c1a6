// The table of Direct3D 9 formats and their OpenGL storage.
#include "platform/d3d9/FormatTable.h"

#include <epoxy/gl.h>

namespace bx::d3d9 {
namespace {

// Ties Direct3D 9 formats to their memory footprint and to the OpenGL storage, upload and swizzle
// values that match, and does the size arithmetic built on them. Lookups go through FindFormat,
// which hands out pointers into one constant array; IsFormatSupported adds the question of what GL
// can hold, and the size functions work from a row the caller already has. A row whose GL values
// are zero is known but cannot become a texture. The short constants keep the swizzle column
// readable: {R, R, R, O} spreads luminance over the three colours and sets alpha to one.
constexpr int R = GL_RED, G = GL_GREEN, B = GL_BLUE, A = GL_ALPHA, Z = GL_ZERO, O = GL_ONE;

// clang-format off
const FormatInfo kFormats[] = {
    // format                     bpp cmp   depth  st  internal                  format             type                                  swizzle        rt
    {D3DFMT_R8G8B8,               3, false, false, 0, GL_RGB8,                  GL_BGR,            GL_UNSIGNED_BYTE,                     {R, G, B, O}, false},
    {D3DFMT_A8R8G8B8,             4, false, false, 0, GL_RGBA8,                 GL_BGRA,           GL_UNSIGNED_INT_8_8_8_8_REV,          {R, G, B, A}, true},
    {D3DFMT_X8R8G8B8,             4, false, false, 0, GL_RGBA8,                 GL_BGRA,           GL_UNSIGNED_INT_8_8_8_8_REV,          {R, G, B, O}, true},
    {D3DFMT_R5G6B5,               2, false, false, 0, GL_RGB565,                GL_RGB,            GL_UNSIGNED_SHORT_5_6_5,              {R, G, B, O}, true},
    {D3DFMT_X1R5G5B5,             2, false, false, 0, GL_RGB5_A1,               GL_BGRA,           GL_UNSIGNED_SHORT_1_5_5_5_REV,        {R, G, B, O}, true},
    {D3DFMT_A1R5G5B5,             2, false, false, 0, GL_RGB5_A1,               GL_BGRA,           GL_UNSIGNED_SHORT_1_5_5_5_REV,        {R, G, B, A}, true},
    {D3DFMT_A4R4G4B4,             2, false, false, 0, GL_RGBA4,                 GL_BGRA,           GL_UNSIGNED_SHORT_4_4_4_4_REV,        {R, G, B, A}, true},
    {D3DFMT_R3G3B2,               1, false, false, 0, GL_R3_G3_B2,              GL_RGB,            GL_UNSIGNED_BYTE_3_3_2,               {R, G, B, O}, false},
    {D3DFMT_A8,                   1, false, false, 0, GL_R8,                    GL_RED,            GL_UNSIGNED_BYTE,                     {Z, Z, Z, R}, false},
    {D3DFMT_X4R4G4B4,             2, false, false, 0, GL_RGBA4,                 GL_BGRA,           GL_UNSIGNED_SHORT_4_4_4_4_REV,        {R, G, B, O}, true},
    {D3DFMT_A2B10G10R10,          4, false, false, 0, GL_RGB10_A2,              GL_RGBA,           GL_UNSIGNED_INT_2_10_10_10_REV,       {R, G, B, A}, true},
    {D3DFMT_A8B8G8R8,             4, false, false, 0, GL_RGBA8,                 GL_RGBA,           GL_UNSIGNED_BYTE,                     {R, G, B, A}, true},
    {D3DFMT_X8B8G8R8,             4, false, false, 0, GL_RGBA8,                 GL_RGBA,           GL_UNSIGNED_BYTE,                     {R, G, B, O}, true},
    {D3DFMT_G16R16,               4, false, false, 0, GL_RG16,                  GL_RG,             GL_UNSIGNED_SHORT,                    {R, G, O, O}, true},
    {D3DFMT_A2R10G10B10,          4, false, false, 0, GL_RGB10_A2,              GL_BGRA,           GL_UNSIGNED_INT_2_10_10_10_REV,       {R, G, B, A}, true},
    {D3DFMT_A16B16G16R16,         8, false, false, 0, GL_RGBA16,                GL_RGBA,           GL_UNSIGNED_SHORT,                    {R, G, B, A}, true},
    {D3DFMT_A8P8,                 2, false, false, 0, 0,                        0,                 0,                                    {R, G, B, A}, false},
    {D3DFMT_P8,                   1, false, false, 0, 0,                        0,                 0,                                    {R, G, B, A}, false},
    {D3DFMT_L8,                   1, false, false, 0, GL_R8,                    GL_RED,            GL_UNSIGNED_BYTE,                     {R, R, R, O}, false},
    {D3DFMT_A8L8,                 2, false, false, 0, GL_RG8,                   GL_RG,             GL_UNSIGNED_BYTE,                     {R, R, R, G}, false},
    {D3DFMT_A4L4,                 1, false, false, 0, 0,                        0,                 0,                                    {R, G, B, A}, false},
    {D3DFMT_V8U8,                 2, false, false, 0, GL_RG8_SNORM,             GL_RG,             GL_BYTE,                              {R, G, O, O}, false},
    {D3DFMT_L6V5U5,               2, false, false, 0, 0,                        0,                 0,                                    {R, G, B, A}, false},
    {D3DFMT_X8L8V8U8,             4, false, false, 0, 0,                        0,                 0,                                    {R, G, B, A}, false},
    {D3DFMT_Q8W8V8U8,             4, false, false, 0, GL_RGBA8_SNORM,           GL_RGBA,           GL_BYTE,                              {R, G, B, A}, false},
    {D3DFMT_V16U16,               4, false, false, 0, GL_RG16_SNORM,            GL_RG,             GL_SHORT,                             {R, G, O, O}, false},
    {D3DFMT_A2W10V10U10,          4, false, false, 0, 0,                        0,                 0,                                    {R, G, B, A}, false},
    {D3DFMT_UYVY,                 2, false, false, 0, 0,                        0,                 0,                                    {R, G, B, A}, false},
    {D3DFMT_R8G8_B8G8,            2, false, false, 0, 0,                        0,                 0,                                    {R, G, B, A}, false},
    {D3DFMT_YUY2,                 2, false, false, 0, 0,                        0,                 0,                                    {R, G, B, A}, false},
    {D3DFMT_G8R8_G8B8,            2, false, false, 0, 0,                        0,                 0,                                    {R, G, B, A}, false},
    {D3DFMT_DXT1,                 8, true,  false, 0, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0,         0,                                    {R, G, B, A}, false},
    {D3DFMT_DXT2,                16, true,  false, 0, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0,         0,                                    {R, G, B, A}, false},
    {D3DFMT_DXT3,                16, true,  false, 0, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0,         0,                                    {R, G, B, A}, false},
    {D3DFMT_DXT4,                16, true,  false, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0,         0,                                    {R, G, B, A}, false},
    {D3DFMT_DXT5,                16, true,  false, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0,         0,                                    {R, G, B, A}, false},
    {D3DFMT_D16_LOCKABLE,         2, false, true,  0, GL_DEPTH_COMPONENT16,     GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,                   {R, G, B, A}, false},
    {D3DFMT_D32,                  4, false, true,  0, GL_DEPTH_COMPONENT32,     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,                     {R, G, B, A}, false},
    {D3DFMT_D15S1,                4, false, true,  1, GL_DEPTH24_STENCIL8,      GL_DEPTH_STENCIL,  GL_UNSIGNED_INT_24_8,                 {R, G, B, A}, false},
    {D3DFMT_D24S8,                4, false, true,  8, GL_DEPTH24_STENCIL8,      GL_DEPTH_STENCIL,  GL_UNSIGNED_INT_24_8,                 {R, G, B, A}, false},
    {D3DFMT_D24X8,                4, false, true,  0, GL_DEPTH_COMPONENT24,     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,                     {R, G, B, A}, false},
    {D3DFMT_D24X4S4,              4, false, true,  4, GL_DEPTH24_STENCIL8,      GL_DEPTH_STENCIL,  GL_UNSIGNED_INT_24_8,                 {R, G, B, A}, false},
    {D3DFMT_D16,                  2, false, true,  0, GL_DEPTH_COMPONENT16,     GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,                   {R, G, B, A}, false},
    {D3DFMT_L16,                  2, false, false, 0, GL_R16,                   GL_RED,            GL_UNSIGNED_SHORT,                    {R, R, R, O}, false},
    {D3DFMT_D32F_LOCKABLE,        4, false, true,  0, GL_DEPTH_COMPONENT32F,    GL_DEPTH_COMPONENT, GL_FLOAT,                            {R, G, B, A}, false},
    {D3DFMT_D24FS8,               4, false, true,  8, GL_DEPTH32F_STENCIL8,     GL_DEPTH_STENCIL,  GL_FLOAT_32_UNSIGNED_INT_24_8_REV,    {R, G, B, A}, false},
    {D3DFMT_D32_LOCKABLE,         4, false, true,  0, GL_DEPTH_COMPONENT32,     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,                     {R, G, B, A}, false},
    {D3DFMT_S8_LOCKABLE,          1, false, true,  8, 0,                        0,                 0,                                    {R, G, B, A}, false},
    {D3DFMT_VERTEXDATA,           0, false, false, 0, 0,                        0,                 0,                                    {R, G, B, A}, false},
    {D3DFMT_INDEX16,              2, false, false, 0, 0,                        0,                 0,                                    {R, G, B, A}, false},
    {D3DFMT_INDEX32,              4, false, false, 0, 0,                        0,                 0,                                    {R, G, B, A}, false},
    {D3DFMT_Q16W16V16U16,         8, false, false, 0, GL_RGBA16_SNORM,          GL_RGBA,           GL_SHORT,                             {R, G, B, A}, false},
    {D3DFMT_MULTI2_ARGB8,         0, false, false, 0, 0,                        0,                 0,                                    {R, G, B, A}, false},
    {D3DFMT_R16F,                 2, false, false, 0, GL_R16F,                  GL_RED,            GL_HALF_FLOAT,                        {R, O, O, O}, true},
    {D3DFMT_G16R16F,              4, false, false, 0, GL_RG16F,                 GL_RG,             GL_HALF_FLOAT,                        {R, G, O, O}, true},
    {D3DFMT_A16B16G16R16F,        8, false, false, 0, GL_RGBA16F,               GL_RGBA,           GL_HALF_FLOAT,                        {R, G, B, A}, true},
    {D3DFMT_R32F,                 4, false, false, 0, GL_R32F,                  GL_RED,            GL_FLOAT,                             {R, O, O, O}, true},
    {D3DFMT_G32R32F,              8, false, false, 0, GL_RG32F,                 GL_RG,             GL_FLOAT,                             {R, G, O, O}, true},
    {D3DFMT_A32B32G32R32F,       16, false, false, 0, GL_RGBA32F,               GL_RGBA,           GL_FLOAT,                             {R, G, B, A}, true},
    {D3DFMT_CxV8U8,               2, false, false, 0, 0,                        0,                 0,                                    {R, G, B, A}, false},
    {D3DFMT_A1,                   0, false, false, 0, 0,                        0,                 0,                                    {R, G, B, A}, false},
    {D3DFMT_A2B10G10R10_XR_BIAS,  4, false, false, 0, 0,                        0,                 0,                                    {R, G, B, A}, false},
    {D3DFMT_BINARYBUFFER,         1, false, false, 0, 0,                        0,                 0,                                    {R, G, B, A}, false},
    {D3DFMT_A8R3G3B2,             2, false, false, 0, 0,                        0,                 0,                                    {R, G, B, A}, false},
};
// clang-format on

} // namespace

// A plain scan, so row order carries no meaning as long as a format appears once; with a duplicate
// the first row would win. The pointer refers to static storage, stays valid for the whole run and
// is not the caller's to free.
const FormatInfo* FindFormat(D3DFORMAT format)
{
    // The loop variable must be a reference: its address is returned, and a copy would be gone
    // once the function ends.
    for (const FormatInfo& info : kFormats)
        if (info.format == format) return &info;
    // A non-null result only says the format is listed, not that it is usable: D3DFMT_P8 has a row
    // but no GL storage. Callers have to test for null before reading the row.
    return nullptr;
}

// Checks run from cheapest to dearest: table row, GL storage, then the driver. D3DFMT_A8R8G8B8
// passes on the table alone, D3DFMT_YUY2 fails on it, and D3DFMT_DXT1 depends on the extension.
bool IsFormatSupported(D3DFORMAT format)
{
    const FormatInfo* info = FindFormat(format);
    // The null test has to come first, since the second half reads the row. Unknown values and
    // listed formats without GL storage give the same answer.
    if (!info || info->glInternal == 0) return false;
    // S3TC compression is an extension, so the table cannot settle it. The query concerns the
    // current GL context, so one must be current when a compressed format is asked about; other
    // formats never reach this call.
    if (info->compressed && !epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc")) return false;
    // This speaks of storage only. D3DFMT_L8 gets here although its row is not renderable, so use
    // as a render target needs the renderable field as well.
    return true;
}

// Rows are tightly packed, with no padding at the end. Three pixels of D3DFMT_R8G8B8 take 9 bytes,
// where GL's default unpack alignment of 4 would expect 12, so the upload alignment has to agree
// with this value.
uint32_t RowPitch(const FormatInfo& info, uint32_t width)
{
    // Adding 3 rounds a partial block up, because blocks are stored whole. A DXT1 row 10 pixels
    // wide needs (10 + 3) / 4 = 3 blocks, or 24 bytes; a width of 1 still takes one block, and 0
    // takes none.
    if (info.compressed) return ((width + 3) / 4) * info.bytesPerBlock;
    // For example, 256 pixels of D3DFMT_A8R8G8B8 give 1024 bytes. Rows listed with 0 bytes, such
    // as D3DFMT_VERTEXDATA, give a pitch of 0. The product is 32-bit, which at 16 bytes per pixel
    // holds for widths below 268435456.
    return width * info.bytesPerBlock;
}

// This is the partner of RowPitch: code that walks an image row by row must loop this many times,
// not height times. A DXT5 image 64 pixels high has only 16 rows, and using 64 would run far past
// its end.
uint32_t RowCount(const FormatInfo& info, uint32_t height)
{
    // Heights round up just as widths do, so 10 pixels make 3 block rows, and the 2- and 1-pixel
    // levels at the end of a mip chain still fill one each.
    return info.compressed ? (height + 3) / 4 : height;
}

// Covers a single two-dimensional level; mip levels, cube faces or volume slices have to be added
// up by the caller. A 10x10 DXT1 image is 24 bytes times 3 rows, or 72. A zero width or height
// gives 0.
size_t ImageSize(const FormatInfo& info, uint32_t width, uint32_t height)
{
    // The cast comes before the multiplication so that it runs in size_t. At 32768x32768 with 4
    // bytes per pixel the pitch is 131072 and the product is 2^32, which would wrap to 0 in 32
    // bits but fits where size_t has 64.
    return static_cast<size_t>(RowPitch(info, width)) * RowCount(info, height);
}

} // namespace bx::d3d9
