// Pixel formats of D3DX images: sizes, and conversion of surfaces to and from float colours.
#include "platform/d3d9/D3DXImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace d3dx {

namespace {

// An integer format of up to 64 bits per pixel, as channel bit fields (width 0: absent).
struct PackedLayout {
    // Shifts count from bit 0 of the pixel value that readBits assembles. Both packed() and the
    // format switches match on this exact value.
    D3DFORMAT format;
    // Stored bytes per pixel, including unused bits such as the X byte of X8R8G8B8.
    UINT bytes;
    // A zero width matters to both directions: packChannel writes nothing for it, and decodePixels
    // substitutes a constant instead of calling unpackChannel.
    BYTE rShift, rBits, gShift, gBits, bShift, bBits, aShift, aBits;
    bool luminance;      // r holds L, copied to g and b
};

// After the byte count come shift and width pairs in the order r, g, b, a. For R5G6B5, red is 5
// bits at shift 11, so pure red packs to 31 << 11 = 0xF800.
constexpr PackedLayout kPacked[] = {
    {D3DFMT_A8R8G8B8, 4, 16, 8, 8, 8, 0, 8, 24, 8, false},
    {D3DFMT_X8R8G8B8, 4, 16, 8, 8, 8, 0, 8, 0, 0, false},
    {D3DFMT_R8G8B8, 3, 16, 8, 8, 8, 0, 8, 0, 0, false},
    {D3DFMT_R5G6B5, 2, 11, 5, 5, 6, 0, 5, 0, 0, false},
    {D3DFMT_X1R5G5B5, 2, 10, 5, 5, 5, 0, 5, 0, 0, false},
    {D3DFMT_A1R5G5B5, 2, 10, 5, 5, 5, 0, 5, 15, 1, false},
    {D3DFMT_A4R4G4B4, 2, 8, 4, 4, 4, 0, 4, 12, 4, false},
    {D3DFMT_X4R4G4B4, 2, 8, 4, 4, 4, 0, 4, 0, 0, false},
    {D3DFMT_R3G3B2, 1, 5, 3, 2, 3, 0, 2, 0, 0, false},
    {D3DFMT_A8R3G3B2, 2, 5, 3, 2, 3, 0, 2, 8, 8, false},
    {D3DFMT_A8, 1, 0, 0, 0, 0, 0, 0, 0, 8, false},
    {D3DFMT_A2B10G10R10, 4, 0, 10, 10, 10, 20, 10, 30, 2, false},
    {D3DFMT_A8B8G8R8, 4, 0, 8, 8, 8, 16, 8, 24, 8, false},
    {D3DFMT_X8B8G8R8, 4, 0, 8, 8, 8, 16, 8, 0, 0, false},
    {D3DFMT_G16R16, 4, 0, 16, 16, 16, 0, 0, 0, 0, false},
    {D3DFMT_A2R10G10B10, 4, 20, 10, 10, 10, 0, 10, 30, 2, false},
    {D3DFMT_A16B16G16R16, 8, 0, 16, 16, 16, 32, 16, 48, 16, false},
    {D3DFMT_L8, 1, 0, 8, 0, 0, 0, 0, 0, 0, true},
    {D3DFMT_A8L8, 2, 0, 8, 0, 0, 0, 0, 8, 8, true},
    {D3DFMT_A4L4, 1, 0, 4, 0, 0, 0, 0, 4, 4, true},
    {D3DFMT_L16, 2, 0, 16, 0, 0, 0, 0, 0, 0, true},
};

// Linear search; null means the format is not a packed one, and callers then go on to try
// floating().
const PackedLayout* packed(D3DFORMAT format)
{
    for (const PackedLayout& p : kPacked)
        if (p.format == format) return &p;
    return nullptr;
}

// Float formats: channel count, and 2 (half) or 4 (float) bytes per channel, stored R, G, B, A.
struct FloatLayout {
    D3DFORMAT format;
    // The product of the two is the pixel size: G16R16F has 2 channels of 2 bytes, so 4 bytes per
    // pixel.
    UINT channels, channelBytes;
};

constexpr FloatLayout kFloat[] = {
    {D3DFMT_R16F, 1, 2}, {D3DFMT_G16R16F, 2, 2}, {D3DFMT_A16B16G16R16F, 4, 2},
    {D3DFMT_R32F, 1, 4}, {D3DFMT_G32R32F, 2, 4}, {D3DFMT_A32B32G32R32F, 4, 4},
};

const FloatLayout* floating(D3DFORMAT format)
{
    for (const FloatLayout& f : kFloat)
        if (f.format == format) return &f;
    return nullptr;
}

// Rebuilds the value from sign, 5-bit exponent and 10-bit mantissa. For 0x3c00 the exponent is 15
// and the mantissa 0, so the result is 1024 * 2^(15 - 25) = 1.0.
float halfToFloat(uint16_t h)
{
    const uint32_t sign = (h >> 15) & 1, exponent = (h >> 10) & 0x1f, mantissa = h & 0x3ff;
    float value;
    // Zero and subnormals have no implicit leading 1; their mantissa counts units of 2^-24. The
    // other finite values add that bit as 0x400.
    if (exponent == 0) value = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31) value = mantissa ? NAN : INFINITY;
    else value = std::ldexp(static_cast<float>(mantissa | 0x400), static_cast<int>(exponent) - 25);
    return sign ? -value : value;
}

// Rounds to the nearest half, with ties away from zero. For 1.0, frexp gives m = 0.5 and exponent
// = 1, so the mantissa is 0, e is 15 and the result is 0x3c00.
uint16_t floatToHalf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    // The sign is taken from the bit pattern rather than by comparison, so negative zero keeps it.
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
    // NaN has to leave here, because the comparisons below are false for it and it would reach
    // frexp. Its payload is not kept.
    if (std::isnan(f)) return sign | 0x7e00;
    const float a = std::fabs(f);
    // The largest finite half is 65504. 65520 lies midway between it and 65536, so from there on
    // values round to infinity.
    if (a >= 65520.0f) return sign | 0x7c00;
    // Below 2^-14 the result is a count of 2^-24 steps, hence the scale by 2^24. A value that
    // rounds up to 1024 gives 0x400, which is exactly the pattern of the smallest normal half.
    if (a < 6.103515625e-05f) {                      // subnormal half
        return sign | static_cast<uint16_t>(std::lround(a * 16777216.0f));
    }
    int exponent;
    const float m = std::frexp(a, &exponent);        // a = m * 2^exponent, m in [0.5, 1)
    uint32_t mantissa = static_cast<uint32_t>(std::lround((m * 2.0f - 1.0f) * 1024.0f));
    int e = exponent - 1 + 15;
    // Rounding can carry out of the 10 bits: 1.9999 gives 1023.9, which rounds to 1024. The
    // mantissa then restarts at 0 and the exponent goes up by one, making 2.0.
    if (mantissa == 1024) {
        mantissa = 0;
        ++e;
    }
    if (e >= 31) return sign | 0x7c00;
    return sign | static_cast<uint16_t>((e << 10) | mantissa);
}

// Assembles the pixel lowest byte first, the order the shifts in kPacked assume. Each byte is
// widened before shifting because 8-byte pixels need shifts of up to 56.
uint64_t readBits(const BYTE* p, UINT bytes)
{
    uint64_t v = 0;
    for (UINT i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

void writeBits(BYTE* p, UINT bytes, uint64_t v)
{
    for (UINT i = 0; i < bytes; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Maps the field's full range onto 0 to 1, so 31 in a 5-bit channel gives 1.0. The width must not
// be 0, as max would then be 0 and the division 0 / 0.
float unpackChannel(uint64_t v, BYTE shift, BYTE bits)
{
    const uint64_t max = (uint64_t(1) << bits) - 1;
    return static_cast<float>((v >> shift) & max) / static_cast<float>(max);
}

// Clamps to 0..1 and rounds to the nearest step, returning the bits already in place so callers
// can OR channels together. With 5 bits, 0.5 becomes 0.5 * 31 + 0.5 = 16.
uint64_t packChannel(float f, BYTE shift, BYTE bits)
{
    if (bits == 0) return 0;
    const uint64_t max = (uint64_t(1) << bits) - 1;
    const float clamped = f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;   // NaN -> 0
    return (static_cast<uint64_t>(clamped * static_cast<float>(max) + 0.5f) & max) << shift;
}

} // namespace

bool isCompressed(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

// The unit depends on the format: bytes per 4x4 block for DXT, bytes per pixel otherwise. Unknown
// formats give 0, which makes rowPitch and surfaceBytes 0 as well.
UINT formatBytes(D3DFORMAT format)
{
    if (format == D3DFMT_DXT1) return 8;
    if (isCompressed(format)) return 16;
    if (const PackedLayout* p = packed(format)) return p->bytes;
    if (const FloatLayout* f = floating(format)) return f->channels * f->channelBytes;
    return 0;
}

// DXT1 counts as having alpha because its blocks can mark texels as transparent.
bool hasAlpha(D3DFORMAT format)
{
    if (isCompressed(format)) return true;
    if (const PackedLayout* p = packed(format)) return p->aBits != 0;
    if (const FloatLayout* f = floating(format)) return f->channels == 4;
    return false;
}

// Bytes in one tightly packed row, with no alignment padding. For DXT a row is a row of blocks:
// DXT1 at width 5 needs (5 + 3) / 4 = 2 blocks, or 16 bytes.
size_t rowPitch(D3DFORMAT format, UINT width)
{
    if (isCompressed(format)) return static_cast<size_t>((width + 3) / 4) * formatBytes(format);
    return static_cast<size_t>(width) * formatBytes(format);
}

// Number of rows to step through with rowPitch; for DXT these are block rows, so height 5 gives 2.
size_t rowCount(D3DFORMAT format, UINT height)
{
    return isCompressed(format) ? (height + 3) / 4 : height;
}

size_t surfaceBytes(D3DFORMAT format, UINT width, UINT height)
{
    return rowPitch(format, width) * rowCount(format, height);
}

UINT mipSize(UINT size, UINT level)
{
    // Shifting a 32-bit value by 32 or more is undefined, so such levels are caught first and end
    // up as size 1.
    const UINT s = level >= 32 ? 0 : size >> level;
    return s ? s : 1;
}

// Counts halvings of the largest dimension down to 1, plus the top level: 256 gives 9. All-zero
// dimensions still give 1.
UINT fullMipCount(UINT width, UINT height, UINT depth)
{
    UINT largest = std::max(width, std::max(height, depth)), levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

// Writes width * height colours to out without gaps between rows, whereas pitch is the byte
// distance between source rows (block rows for DXT). Returns false, with out untouched, for a
// format in none of the three families.
bool decodePixels(D3DFORMAT format, const BYTE* src, size_t pitch, UINT width, UINT height, Color4* out)
{
    if (isCompressed(format)) {
        const UINT blockBytes = formatBytes(format);
        for (UINT by = 0; by < (height + 3) / 4; ++by) {
            for (UINT bx = 0; bx < (width + 3) / 4; ++bx) {
                // A block always decodes to 16 texels, even where the image covers only part of
                // it. The bounds test below drops the surplus, which would otherwise land in the
                // next row or past the end of out.
                Color4 texels[16];
                decodeDxtBlock(format, src + by * pitch + bx * blockBytes, texels);
                for (UINT y = 0; y < 4; ++y)
                    for (UINT x = 0; x < 4; ++x) {
                        const UINT px = bx * 4 + x, py = by * 4 + y;
                        if (px < width && py < height) out[static_cast<size_t>(py) * width + px] = texels[y * 4 + x];
                    }
            }
        }
        return true;
    }
    if (const PackedLayout* p = packed(format)) {
        for (UINT y = 0; y < height; ++y) {
            const BYTE* row = src + y * pitch;
            Color4* o = out + static_cast<size_t>(y) * width;
            // Shortcut for the two common 32-bit formats. It must give the same results as the
            // general loop: bytes lie in memory as b, g, r, a, and X8 reads as opaque.
            if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
                const bool alpha = format == D3DFMT_A8R8G8B8;
                for (UINT x = 0; x < width; ++x, row += 4)
                    o[x] = {row[2] / 255.0f, row[1] / 255.0f, row[0] / 255.0f, alpha ? row[3] / 255.0f : 1.0f};
                continue;
            }
            for (UINT x = 0; x < width; ++x, row += p->bytes) {
                const uint64_t v = readBits(row, p->bytes);
                // Channels a format lacks read as 1 (as Direct3D samples them); A8 reads as black.
                Color4 c;
                c.r = p->rBits ? unpackChannel(v, p->rShift, p->rBits) : 1.0f;
                c.g = p->gBits ? unpackChannel(v, p->gShift, p->gBits) : 1.0f;
                c.b = p->bBits ? unpackChannel(v, p->bShift, p->bBits) : 1.0f;
                c.a = p->aBits ? unpackChannel(v, p->aShift, p->aBits) : 1.0f;
                // Luminance layouts have no g or b bits, so those channels were set to 1 above and
                // have to be replaced by L.
                if (p->luminance) c.g = c.b = c.r;
                if (format == D3DFMT_A8) c.r = c.g = c.b = 0.0f;
                o[x] = c;
            }
        }
        return true;
    }
    if (const FloatLayout* f = floating(format)) {
        const UINT bytes = f->channels * f->channelBytes;
        for (UINT y = 0; y < height; ++y) {
            const BYTE* row = src + y * pitch;
            for (UINT x = 0; x < width; ++x, row += bytes) {
                // Channels the format does not store stay at 1, as in the packed case: R32F
                // decodes to (r, 1, 1, 1).
                float ch[4] = {1.0f, 1.0f, 1.0f, 1.0f};
                for (UINT i = 0; i < f->channels; ++i) {
                    if (f->channelBytes == 2) ch[i] = halfToFloat(static_cast<uint16_t>(readBits(row + 2 * i, 2)));
                    else std::memcpy(&ch[i], row + 4 * i, 4);
                }
                out[static_cast<size_t>(y) * width + x] = {ch[0], ch[1], ch[2], ch[3]};
            }
        }
        return true;
    }
    return false;
}

// The reverse of decodePixels: src is tightly packed and pitch applies to dst. Only the pixel
// bytes are written, so padding between rows keeps its old contents.
bool encodePixels(D3DFORMAT format, const Color4* src, UINT width, UINT height, BYTE* dst, size_t pitch)
{
    if (isCompressed(format)) {
        const UINT blockBytes = formatBytes(format);
        for (UINT by = 0; by < (height + 3) / 4; ++by) {
            for (UINT bx = 0; bx < (width + 3) / 4; ++bx) {
                Color4 texels[16];
                for (UINT y = 0; y < 4; ++y)
                    for (UINT x = 0; x < 4; ++x) {
                        // Blocks past the edge repeat the last texel so they do not skew the fit.
                        const UINT px = std::min(bx * 4 + x, width - 1), py = std::min(by * 4 + y, height - 1);
                        texels[y * 4 + x] = src[static_cast<size_t>(py) * width + px];
                    }
                encodeDxtBlock(format, texels, dst + by * pitch + bx * blockBytes);
            }
        }
        return true;
    }
    if (const PackedLayout* p = packed(format)) {
        for (UINT y = 0; y < height; ++y) {
            BYTE* row = dst + y * pitch;
            const Color4* s = src + static_cast<size_t>(y) * width;
            for (UINT x = 0; x < width; ++x, row += p->bytes) {
                const Color4& c = s[x];
                uint64_t v;
                if (p->luminance) {
                    // The weights add up to 1, so a grey colour keeps its level and white stays at
                    // full luminance.
                    const float l = c.r * 0.2125f + c.g * 0.7154f + c.b * 0.0721f;
                    v = packChannel(l, p->rShift, p->rBits) | packChannel(c.a, p->aShift, p->aBits);
                } else {
                    // Absent channels contribute 0 through packChannel, so one expression serves
                    // all colour layouts, including A8 where only alpha is stored.
                    v = packChannel(c.r, p->rShift, p->rBits) | packChannel(c.g, p->gShift, p->gBits) |
                        packChannel(c.b, p->bShift, p->bBits) | packChannel(c.a, p->aShift, p->aBits);
                    // G16R16 also has 4 bytes and no alpha, but its top byte belongs to green.
                    // That is why the formats are named explicitly before the byte is filled.
                    if (p->aBits == 0 && p->bytes == 4) {
                        // X8 formats: the unused byte reads back as opaque.
                        if (format == D3DFMT_X8R8G8B8 || format == D3DFMT_X8B8G8R8) v |= 0xff000000u;
                    }
                }
                writeBits(row, p->bytes, v);
            }
        }
        return true;
    }
    if (const FloatLayout* f = floating(format)) {
        const UINT bytes = f->channels * f->channelBytes;
        for (UINT y = 0; y < height; ++y) {
            BYTE* row = dst + y * pitch;
            for (UINT x = 0; x < width; ++x, row += bytes) {
                const Color4& c = src[static_cast<size_t>(y) * width + x];
                const float ch[4] = {c.r, c.g, c.b, c.a};
                for (UINT i = 0; i < f->channels; ++i) {
                    // Float formats are not clamped to 0..1; half channels only lose range and
                    // precision in floatToHalf, and 32-bit channels are copied bit for bit.
                    if (f->channelBytes == 2) writeBits(row + 2 * i, 2, floatToHalf(ch[i]));
                    else std::memcpy(row + 4 * i, &ch[i], 4);
                }
            }
        }
        return true;
    }
    return false;
}

} // namespace d3dx
