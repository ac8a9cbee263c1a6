// DDS files: textures, cube maps and volumes with their mip chains, in DXT or uncompressed
// formats. The reader checks every surface against the file's size before copying it.
#include "platform/d3d9/D3DXImage.h"

#include <cstring>

namespace d3dx {

namespace {

// A DDS file is a magic number, a fixed header and the surfaces back to back, and pixel bytes are
// copied unconverted in both directions. One mask table serves both: decodeDds finds a format from
// its masks and encodeDds finds the masks from the format, while formats outside the table use the
// four-character-code field. Surfaces run face by face, each with its mip levels in order, in the
// file as in image.surfaces, so an Image to be written must keep that order.
constexpr uint32_t kMagic = 0x20534444;                  // "DDS "
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8, DDSD_PIXELFORMAT = 0x1000;
constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000, DDSD_LINEARSIZE = 0x80000, DDSD_DEPTH = 0x800000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_ALPHA = 0x2, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40, DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDSCAPS_COMPLEX = 0x8, DDSCAPS_TEXTURE = 0x1000, DDSCAPS_MIPMAP = 0x400000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_CUBEMAP_ALLFACES = 0xfc00, DDSCAPS2_VOLUME = 0x200000;

uint32_t le32(const BYTE* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void put32(std::vector<BYTE>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// Luminance formats keep their mask in r, and D3DFMT_A8 uses a alone. Each format should appear
// once, because encodeDds scans the whole table and a later duplicate would win.
struct MaskFormat {
    D3DFORMAT format;
    uint32_t flags, bits, r, g, b, a;
};

// Uncompressed formats by their bit masks (flags: RGB, LUMINANCE or ALPHA, plus ALPHAPIXELS).
constexpr MaskFormat kMaskFormats[] = {
    {D3DFMT_A8R8G8B8, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xff0000, 0xff00, 0xff, 0xff000000},
    {D3DFMT_X8R8G8B8, DDPF_RGB, 32, 0xff0000, 0xff00, 0xff, 0},
    {D3DFMT_A8B8G8R8, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xff, 0xff00, 0xff0000, 0xff000000},
    {D3DFMT_X8B8G8R8, DDPF_RGB, 32, 0xff, 0xff00, 0xff0000, 0},
    {D3DFMT_A2B10G10R10, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0x3ff, 0xffc00, 0x3ff00000, 0xc0000000},
    {D3DFMT_A2R10G10B10, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0x3ff00000, 0xffc00, 0x3ff, 0xc0000000},
    {D3DFMT_G16R16, DDPF_RGB, 32, 0xffff, 0xffff0000, 0, 0},
    {D3DFMT_R8G8B8, DDPF_RGB, 24, 0xff0000, 0xff00, 0xff, 0},
    {D3DFMT_R5G6B5, DDPF_RGB, 16, 0xf800, 0x7e0, 0x1f, 0},
    {D3DFMT_A1R5G5B5, DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7c00, 0x3e0, 0x1f, 0x8000},
    {D3DFMT_X1R5G5B5, DDPF_RGB, 16, 0x7c00, 0x3e0, 0x1f, 0},
    {D3DFMT_A4R4G4B4, DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0xf00, 0xf0, 0xf, 0xf000},
    {D3DFMT_X4R4G4B4, DDPF_RGB, 16, 0xf00, 0xf0, 0xf, 0},
    {D3DFMT_A8R3G3B2, DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0xe0, 0x1c, 0x3, 0xff00},
    {D3DFMT_R3G3B2, DDPF_RGB, 8, 0xe0, 0x1c, 0x3, 0},
    {D3DFMT_A8L8, DDPF_LUMINANCE | DDPF_ALPHAPIXELS, 16, 0xff, 0, 0, 0xff00},
    {D3DFMT_L16, DDPF_LUMINANCE, 16, 0xffff, 0, 0, 0},
    {D3DFMT_A4L4, DDPF_LUMINANCE | DDPF_ALPHAPIXELS, 8, 0xf, 0, 0, 0xf0},
    {D3DFMT_L8, DDPF_LUMINANCE, 8, 0xff, 0, 0, 0},
    {D3DFMT_A8, DDPF_ALPHA, 8, 0, 0, 0, 0xff},
};

// pf must point at the 32-byte pixel format block. D3DFMT_UNKNOWN is the answer for anything
// unlisted, which decodeDds turns into an error.
D3DFORMAT formatFromPixelFormat(const BYTE* pf)
{
    const uint32_t flags = le32(pf + 4), fourcc = le32(pf + 8), bits = le32(pf + 12);
    const uint32_t r = le32(pf + 16), g = le32(pf + 20), b = le32(pf + 24), a = le32(pf + 28);
    // A four-character code takes precedence: the bit count and masks are then not looked at.
    if (flags & DDPF_FOURCC) {
        switch (fourcc) {
        case D3DFMT_DXT1: case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
        case D3DFMT_A16B16G16R16: case D3DFMT_R16F: case D3DFMT_G16R16F: case D3DFMT_A16B16G16R16F:
        case D3DFMT_R32F: case D3DFMT_G32R32F: case D3DFMT_A32B32G32R32F:
            // The field holds the D3DFORMAT value itself, packed letters for the DXT formats and
            // plain enum numbers for the 16-bit and float ones, so a cast is enough once the value
            // is on the list.
            return static_cast<D3DFORMAT>(fourcc);
        default:
            return D3DFMT_UNKNOWN;
        }
    }
    for (const MaskFormat& m : kMaskFormats) {
        const uint32_t kind = flags & (DDPF_RGB | DDPF_LUMINANCE | DDPF_ALPHA);
        // Only the kind bits and the pixel size are compared here, so unrelated flag bits do not
        // prevent a match.
        if ((m.flags & (DDPF_RGB | DDPF_LUMINANCE | DDPF_ALPHA)) != kind || m.bits != bits) continue;
        // The alpha mask counts only if the flags announce alpha. A 32-bit RGB file with mask
        // 0xff000000 but no alpha flag therefore matches X8R8G8B8, not A8R8G8B8.
        const uint32_t alphaMask = (flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) ? a : 0;
        if (m.r == r && m.g == g && m.b == b && m.a == alphaMask) return m.format;
    }
    return D3DFMT_UNKNOWN;
}

} // namespace

HRESULT decodeDds(const BYTE* data, size_t size, Image& image, bool infoOnly)
{
    // The length test comes first so that the header reads that follow, including the pixel format
    // and caps, stay inside the data.
    if (size < 4 + kHeaderSize || le32(data) != kMagic || le32(data + 4) != kHeaderSize) return D3DXERR_INVALIDDATA;
    const BYTE* h = data + 4;
    const uint32_t flags = le32(h + 4);
    const UINT height = le32(h + 8), width = le32(h + 12);
    // Depth and mip count are used only when their flags are set; otherwise the fields may hold
    // anything and 1 is assumed.
    const UINT depth = (flags & DDSD_DEPTH) ? le32(h + 20) : 1;
    UINT levels = (flags & DDSD_MIPMAPCOUNT) ? le32(h + 24) : 1;
    const uint32_t caps2 = le32(h + 108);
    const D3DFORMAT format = formatFromPixelFormat(h + 72);
    if (format == D3DFMT_UNKNOWN || width == 0 || height == 0 || depth == 0) return D3DXERR_INVALIDDATA;
    if (!sizeAcceptable(width, height, depth)) return D3DXERR_INVALIDDATA;
    if (levels == 0) levels = 1;
    // Bounds the level count before it sizes the reserve and drives the loop below.
    if (levels > fullMipCount(width, height, depth)) return D3DXERR_INVALIDDATA;

    image.format = format;
    image.fileFormatPixels = format;
    image.fileFormat = D3DXIFF_DDS;
    image.width = width;
    image.height = height;
    // Stays 1 unless the volume branch below is taken, so a depth in the header of a flat texture
    // or cube map does not enlarge its surfaces.
    image.depth = 1;
    image.levels = levels;
    image.faces = 1;
    image.type = D3DRTYPE_TEXTURE;
    if (caps2 & DDSCAPS2_CUBEMAP) {
        if ((caps2 & DDSCAPS2_CUBEMAP_ALLFACES) != DDSCAPS2_CUBEMAP_ALLFACES || width != height)
            return D3DXERR_INVALIDDATA;                        // partial cube maps are not supported
        image.faces = 6;
        image.type = D3DRTYPE_CUBETEXTURE;
    } else if ((caps2 & DDSCAPS2_VOLUME) && depth > 1) {
        // Reached only with more than one slice; a volume of depth 1 is loaded as a plain texture.
        image.depth = depth;
        image.type = D3DRTYPE_VOLUMETEXTURE;
        if (isCompressed(format)) return D3DXERR_INVALIDDATA;
    }
    // Placed after the cube and volume checks so that an information query refuses the same
    // layouts as a full load. image.surfaces is left as it was.
    if (infoOnly) return S_OK;

    size_t at = 4 + kHeaderSize;
    image.surfaces.clear();
    image.surfaces.reserve(static_cast<size_t>(image.faces) * levels);
    for (UINT face = 0; face < image.faces; ++face) {
        for (UINT level = 0; level < levels; ++level) {
            // One surface holds all slices of its level, and the depth shrinks with the level just
            // as width and height do.
            const size_t bytes = surfaceBytes(format, mipSize(width, level), mipSize(height, level)) *
                                 mipSize(image.depth, level);
            // Testing at > size first keeps the subtraction from wrapping. On failure
            // image.surfaces holds the surfaces read so far, so callers must go by the result
            // code.
            if (at > size || size - at < bytes) return D3DXERR_INVALIDDATA;
            image.surfaces.emplace_back(data + at, data + at + bytes);
            at += bytes;
        }
    }
    return S_OK;
}

// image.surfaces should hold faces * levels entries that match the size and format; neither their
// number nor their lengths are compared with the header.
HRESULT encodeDds(const Image& image, std::vector<BYTE>& out)
{
    const D3DFORMAT format = image.format;
    uint32_t pfFlags = 0, fourcc = 0, bits = 0, r = 0, g = 0, b = 0, a = 0;
    bool found = false;
    for (const MaskFormat& m : kMaskFormats) {
        if (m.format != format) continue;
        pfFlags = m.flags;
        bits = m.bits;
        r = m.r; g = m.g; b = m.b; a = m.a;
        found = true;
    }
    if (!found) {
        // A format outside the table is written by its D3DFORMAT value if its size is known.
        // Failing here, before out is cleared, leaves the caller's buffer unchanged.
        if (formatBytes(format) == 0) return D3DERR_INVALIDCALL;
        pfFlags = DDPF_FOURCC;
        fourcc = format;
    }
    const bool compressed = isCompressed(format);
    // The two flags say how to read one shared header field: the byte size of the top level for
    // compressed formats, the bytes per row for others.
    uint32_t flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT |
                     (compressed ? DDSD_LINEARSIZE : DDSD_PITCH);
    if (image.levels > 1) flags |= DDSD_MIPMAPCOUNT;
    if (image.type == D3DRTYPE_VOLUMETEXTURE) flags |= DDSD_DEPTH;
    uint32_t caps = DDSCAPS_TEXTURE, caps2 = 0;
    // The complex bit marks files with more than a single surface, so mip chains, cube maps and
    // volumes each set it.
    if (image.levels > 1) caps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    if (image.faces == 6) {
        caps |= DDSCAPS_COMPLEX;
        caps2 = DDSCAPS2_CUBEMAP | DDSCAPS2_CUBEMAP_ALLFACES;
    }
    if (image.type == D3DRTYPE_VOLUMETEXTURE) {
        caps |= DDSCAPS_COMPLEX;
        caps2 = DDSCAPS2_VOLUME;
    }
    out.clear();
    put32(out, kMagic);
    put32(out, kHeaderSize);
    put32(out, flags);
    put32(out, image.height);
    put32(out, image.width);
    put32(out, static_cast<uint32_t>(compressed ? surfaceBytes(format, image.width, image.height)
                                                : rowPitch(format, image.width)));
    // Zero goes with the absent DDSD_DEPTH flag, for which decodeDds assumes a depth of 1.
    put32(out, image.type == D3DRTYPE_VOLUMETEXTURE ? image.depth : 0);
    put32(out, image.levels);
    // These eleven values bring the pixel format block to offset 72 of the header, where decodeDds
    // looks for it.
    for (int i = 0; i < 11; ++i) put32(out, 0);           // reserved
    put32(out, 32);                                       // pixel format size
    put32(out, pfFlags);
    put32(out, fourcc);
    put32(out, bits);
    put32(out, r);
    put32(out, g);
    put32(out, b);
    put32(out, a);
    put32(out, caps);
    put32(out, caps2);
    // The last three values fill the header up to its 124 bytes, 31 values in all, so the first
    // surface starts at offset 128.
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (const std::vector<BYTE>& s : image.surfaces) out.insert(out.end(), s.begin(), s.end());
    return S_OK;
}

} // namespace d3dx
