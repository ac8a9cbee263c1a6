// BMP, TGA, PPM/PFM and Radiance HDR files: our own readers (every read bounded by the file's
// size) and writers, to and from BGRA rows or float colours.
#include "platform/d3d9/D3DXImage.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace d3dx {

namespace {

// Each decoder validates the header, fills in the Image's size and formats, and stops there when
// infoOnly is set. Otherwise it checks the pixel data, builds one surface in a local buffer, top
// row first, and moves it into image.surfaces as the last step. BMP, TGA and integer PNM samples
// become BGRA bytes; PFM and Radiance samples become four floats per pixel with alpha 1. The
// encoders go the other way, building a whole file in out from top-down BGRA bytes or Color4
// values. No state is kept between calls.
uint16_t le16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const BYTE* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
// Keeps just the low 16 bits of v, low byte first: 0x1234 is appended as 34 12.
void put16(std::vector<BYTE>& out, uint32_t v)
{
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}
void put32(std::vector<BYTE>& out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// Value of a bit field scaled to 0..255; a zero mask gives `absent`.
BYTE maskedByte(uint32_t value, uint32_t mask, BYTE absent)
{
    // The search for the lowest set bit below needs at least one bit to stop on.
    if (mask == 0) return absent;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    // For mask 0x03e0 the shift is 5 and bits is 31, so a field value of 16 becomes 16 * 255 / 31
    // = 131 and a full field of 31 becomes exactly 255.
    const uint32_t bits = mask >> shift;
    const uint32_t max = bits;                           // contiguous masks: 2^n - 1
    return static_cast<BYTE>(((value & mask) >> shift) * 255u / (max ? max : 1));
}

// The index counts pixels, not bytes, and bgra must already be large enough: nothing is appended
// or checked here.
void setPixel(std::vector<BYTE>& bgra, size_t index, BYTE b, BYTE g, BYTE r, BYTE a)
{
    bgra[index * 4 + 0] = b;
    bgra[index * 4 + 1] = g;
    bgra[index * 4 + 2] = r;
    bgra[index * 4 + 3] = a;
}

} // namespace

// ---- BMP ---------------------------------------------------------------------------------------

HRESULT decodeBmp(const BYTE* data, size_t size, Image& image, bool infoOnly)
{
    // The 14-byte file header plus the smallest info header accepted, 12 bytes, make the fixed
    // reads up to data + 17 valid before the real header size is known.
    if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return D3DXERR_INVALIDDATA;
    const uint32_t pixelOffset = le32(data + 10);
    const uint32_t headerSize = le32(data + 14);
    if (headerSize < 12 || 14 + static_cast<size_t>(headerSize) > size) return D3DXERR_INVALIDDATA;
    const BYTE* h = data + 14;
    // Signed 64-bit values let the height be negated below even when the file holds -2^31, which
    // has no positive 32-bit counterpart.
    int64_t width, height;
    uint32_t bpp, compression = 0, paletteCount = 0;
    uint32_t rMask = 0, gMask = 0, bMask = 0, aMask = 0;
    size_t paletteEntryBytes = 4;
    if (headerSize == 12) {                                       // OS/2 core header
        width = le16(h + 4);
        height = static_cast<int16_t>(le16(h + 6));
        bpp = le16(h + 10);
        // Palette entries under this header are blue, green, red with no fourth byte, so both the
        // bounds check and the step through the palette depend on this size.
        paletteEntryBytes = 3;
    } else {
        // Sizes 13 to 39 are refused because the fields read below reach up to byte 36 of the
        // header.
        if (headerSize < 40) return D3DXERR_INVALIDDATA;
        width = static_cast<int32_t>(le32(h + 4));
        height = static_cast<int32_t>(le32(h + 8));
        bpp = le16(h + 14);
        compression = le32(h + 16);
        paletteCount = le32(h + 32);
        if (compression == 3 || compression == 6) {              // BI_BITFIELDS masks
            // From 52 bytes on, the masks lie inside the header at file offset 54; with a shorter
            // header they follow it, which for a 40-byte header is offset 54 as well.
            const size_t maskAt = headerSize >= 52 ? 14 + 40 : 14 + headerSize;
            if (maskAt + 12 > size) return D3DXERR_INVALIDDATA;
            rMask = le32(data + maskAt);
            gMask = le32(data + maskAt + 4);
            bMask = le32(data + maskAt + 8);
            // A header of 56 bytes or more contains the alpha mask, so the earlier header-size
            // check covers this read; the compression 6 case needs its own bound. Otherwise aMask
            // stays zero and the pixels come out opaque.
            if (headerSize >= 56 || (compression == 6 && maskAt + 16 <= size)) aMask = le32(data + maskAt + 12);
        } else if (compression != 0) {
            return D3DXERR_INVALIDDATA;                          // RLE and embedded JPEG/PNG
        }
    }
    // A negative height means the rows are stored top first, so the sign has to be noted before it
    // is removed.
    const bool topDown = height < 0;
    if (height < 0) height = -height;
    if (width <= 0 || height <= 0 || !sizeAcceptable(static_cast<UINT>(width), static_cast<UINT>(height)))
        return D3DXERR_INVALIDDATA;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return D3DXERR_INVALIDDATA;
    // Without explicit masks, 16-bit pixels are read as 5-5-5 and 32-bit pixels as 8-8-8. The
    // spare top bits are ignored, since aMask is still zero and maskedByte then supplies 0xff.
    if (bpp == 16 && compression == 0) {
        rMask = 0x7c00; gMask = 0x03e0; bMask = 0x001f;
    }
    if (bpp == 32 && compression == 0) {
        rMask = 0x00ff0000; gMask = 0x0000ff00; bMask = 0x000000ff;
    }
    // maskedByte takes the shifted mask as the largest value of its field, which is true only for
    // an unbroken run of ones.
    for (uint32_t m : {rMask, gMask, bMask, aMask}) {
        if (m == 0) continue;
        int shift = 0;
        while (!((m >> shift) & 1)) ++shift;
        const uint32_t bits = m >> shift;
        // Adding one to an unbroken run clears all its bits: 0x1f & 0x20 is 0 and passes, while
        // 0x1b & 0x1c is 0x18 and fails.
        if ((bits & (bits + 1)) != 0) return D3DXERR_INVALIDDATA;   // masks must be contiguous
    }

    image.width = static_cast<UINT>(width);
    image.height = static_cast<UINT>(height);
    image.fileFormat = D3DXIFF_BMP;
    // This describes the layout in the file, not the decoded surface. For 16 bits the green mask
    // alone decides: six bits at 0x07e0 means R5G6B5, and other masks are reported as X1R5G5B5.
    if (bpp == 32) image.fileFormatPixels = aMask ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    else if (bpp == 24) image.fileFormatPixels = D3DFMT_R8G8B8;
    else if (bpp == 16) image.fileFormatPixels = gMask == 0x07e0 ? D3DFMT_R5G6B5 : D3DFMT_X1R5G5B5;
    else image.fileFormatPixels = D3DFMT_X8R8G8B8;
    image.format = aMask ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    if (infoOnly) return S_OK;

    // Palette for 1, 4 and 8 bits.
    std::vector<BYTE> palette;
    if (bpp <= 8) {
        const uint32_t maxEntries = 1u << bpp;
        // A count of zero, or one larger than the bit depth can index, means a full table: a 4-bit
        // image with count 0 or 20 reads 16 entries.
        const uint32_t entries = paletteCount == 0 || paletteCount > maxEntries ? maxEntries : paletteCount;
        const size_t at = 14 + static_cast<size_t>(headerSize);
        if (at + entries * paletteEntryBytes > size) return D3DXERR_INVALIDDATA;
        // Sized for every possible index rather than for the stored entries, so a pixel that
        // points past the stored ones reads black instead of running off the table.
        palette.assign(static_cast<size_t>(maxEntries) * 4, 0);
        for (uint32_t i = 0; i < entries; ++i) {
            const BYTE* e = data + at + i * paletteEntryBytes;
            palette[i * 4 + 0] = e[0];
            palette[i * 4 + 1] = e[1];
            palette[i * 4 + 2] = e[2];
            palette[i * 4 + 3] = 0xff;
        }
    }
    // Rows are padded to four bytes. Five pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, so the stride is 16 bytes.
    const size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    // Comparing by division avoids a product that could overflow. The stride is at least 4 here
    // because width and bpp are both positive.
    if (pixelOffset > size || (size - pixelOffset) / stride < static_cast<size_t>(height)) return D3DXERR_INVALIDDATA;

    std::vector<BYTE> bgra(static_cast<size_t>(width) * height * 4);
    for (int64_t y = 0; y < height; ++y) {
        // y is the output row; for bottom-up files output row 0 comes from the last row stored.
        const BYTE* row = data + pixelOffset + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
        for (int64_t x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y * width + x);
            if (bpp <= 8) {
                const size_t bit = static_cast<size_t>(x) * bpp;
                // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 3 starts
                // at bit 12, which is byte 1 with a shift of 8 - 4 - 4 = 0, the low half.
                const BYTE index = static_cast<BYTE>((row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1));
                setPixel(bgra, i, palette[index * 4], palette[index * 4 + 1], palette[index * 4 + 2], 0xff);
            } else if (bpp == 24) {
                const BYTE* p = row + x * 3;
                setPixel(bgra, i, p[0], p[1], p[2], 0xff);
            } else {
                const uint32_t v = bpp == 16 ? le16(row + x * 2) : le32(row + x * 4);
                setPixel(bgra, i, maskedByte(v, bMask, 0), maskedByte(v, gMask, 0), maskedByte(v, rMask, 0),
                         maskedByte(v, aMask, 0xff));
            }
        }
    }
    image.surfaces.assign(1, std::move(bgra));
    return S_OK;
}

// bgra must hold width * height * 4 bytes. The sizes in the header are computed from the stride
// before any pixel is written, so each row has to come out at exactly that length.
HRESULT encodeBmp(const std::vector<BYTE>& bgra, UINT width, UINT height, bool alpha, std::vector<BYTE>& out)
{
    // Opaque images as 24-bit rows; images with alpha as 32-bit with a V4 header naming the masks.
    const uint32_t headerSize = alpha ? 108 : 40;
    // Adding 3 and clearing the two low bits rounds up to a multiple of four: five pixels take 15
    // bytes and get a stride of 16. Four-byte pixels need no padding.
    const size_t stride = alpha ? static_cast<size_t>(width) * 4 : ((static_cast<size_t>(width) * 3 + 3) & ~size_t(3));
    const size_t pixels = stride * height;
    out.clear();
    out.reserve(14 + headerSize + pixels);
    out.push_back('B');
    out.push_back('M');
    put32(out, static_cast<uint32_t>(14 + headerSize + pixels));
    put32(out, 0);
    put32(out, 14 + headerSize);
    put32(out, headerSize);
    put32(out, width);
    put32(out, height);                                   // bottom-up
    put16(out, 1);
    put16(out, alpha ? 32 : 24);
    put32(out, alpha ? 3 : 0);
    put32(out, static_cast<uint32_t>(pixels));
    put32(out, 2835);                                     // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    // These fields complete the 108 bytes announced above: 40 already written, 16 of masks, 4 of
    // colour space and 48 of zeros.
    if (alpha) {
        put32(out, 0x00ff0000);
        put32(out, 0x0000ff00);
        put32(out, 0x000000ff);
        put32(out, 0xff000000);
        put32(out, 0x73524742);                           // 'sRGB'
        for (int i = 0; i < 12; ++i) put32(out, 0);        // endpoints and gamma
    }
    // The test happens before the decrement, so the unsigned counter runs from height - 1 down to
    // 0 and stops without wrapping; a height of zero writes no rows.
    for (UINT y = height; y-- > 0;) {
        const BYTE* row = bgra.data() + static_cast<size_t>(y) * width * 4;
        const size_t start = out.size();
        for (UINT x = 0; x < width; ++x) {
            out.insert(out.end(), row + x * 4, row + x * 4 + (alpha ? 4 : 3));
        }
        while (out.size() - start < stride) out.push_back(0);
    }
    return S_OK;
}

// ---- TGA ---------------------------------------------------------------------------------------

HRESULT decodeTga(const BYTE* data, size_t size, Image& image, bool infoOnly)
{
    if (size < 18) return D3DXERR_INVALIDDATA;
    const BYTE idLength = data[0], mapType = data[1], type = data[2];
    const uint16_t mapFirst = le16(data + 3), mapLength = le16(data + 5);
    const BYTE mapBits = data[7];
    const UINT width = le16(data + 12), height = le16(data + 14);
    const BYTE bpp = data[16], descriptor = data[17];
    // Run-length types are the plain types plus 8, so 9, 10 and 11 reduce to 1, 2 and 3. Other
    // values fall outside that range and are rejected below.
    const bool rle = type >= 9;
    const BYTE baseType = rle ? type - 8 : type;
    if (baseType < 1 || baseType > 3 || mapType > 1) return D3DXERR_INVALIDDATA;
    if (baseType == 1 && (mapType != 1 || bpp != 8)) return D3DXERR_INVALIDDATA;
    if (baseType == 2 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) return D3DXERR_INVALIDDATA;
    if (baseType == 3 && bpp != 8 && bpp != 16) return D3DXERR_INVALIDDATA;
    if (width == 0 || height == 0 || !sizeAcceptable(width, height)) return D3DXERR_INVALIDDATA;
    // The low four bits count the alpha bits per pixel. When they are zero, the fourth byte or top
    // bit of a true-colour pixel is treated as padding and alpha is 0xff.
    const UINT alphaBits = descriptor & 0x0f;

    image.width = width;
    image.height = height;
    image.fileFormat = D3DXIFF_TGA;
    if (baseType == 3) image.fileFormatPixels = bpp == 16 ? D3DFMT_A8L8 : D3DFMT_L8;
    else if (bpp == 32) image.fileFormatPixels = alphaBits ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    else if (bpp == 24) image.fileFormatPixels = D3DFMT_R8G8B8;
    else if (bpp == 16 || bpp == 15) image.fileFormatPixels = alphaBits ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
    else image.fileFormatPixels = D3DFMT_X8R8G8B8;
    const bool alpha = (bpp == 32 && alphaBits) || (bpp == 16 && alphaBits) || (baseType == 3 && bpp == 16);
    image.format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    if (infoOnly) return S_OK;

    size_t at = 18 + static_cast<size_t>(idLength);
    std::vector<BYTE> palette;
    // A colour map is walked even when the image type does not use it, because the pixels start
    // after it.
    if (mapType == 1) {
        // Rounds up to whole bytes, so 15-bit entries take two bytes like 16-bit ones.
        const UINT entryBytes = (mapBits + 7) / 8;
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return D3DXERR_INVALIDDATA;
        if (at + static_cast<size_t>(mapLength) * entryBytes > size) return D3DXERR_INVALIDDATA;
        // Covers all 256 values of an index byte; slots that the file does not define stay zero.
        palette.assign(256 * 4, 0);
        for (UINT i = 0; i < mapLength; ++i) {
            const BYTE* e = data + at + i * entryBytes;
            const UINT slot = mapFirst + i;
            // Indexed pixels are 8 bits wide and cannot reach slots from 256 up, so the rest is
            // dropped. The advance of at below still counts the full map.
            if (slot >= 256) break;
            if (entryBytes == 2) {
                const uint16_t v = le16(e);
                palette[slot * 4 + 0] = static_cast<BYTE>((v & 31) * 255 / 31);
                palette[slot * 4 + 1] = static_cast<BYTE>(((v >> 5) & 31) * 255 / 31);
                palette[slot * 4 + 2] = static_cast<BYTE>(((v >> 10) & 31) * 255 / 31);
                palette[slot * 4 + 3] = 0xff;
            } else {
                palette[slot * 4 + 0] = e[0];
                palette[slot * 4 + 1] = e[1];
                palette[slot * 4 + 2] = e[2];
                palette[slot * 4 + 3] = entryBytes == 4 ? e[3] : 0xff;
            }
        }
        at += static_cast<size_t>(mapLength) * entryBytes;
    }

    const UINT pixelBytes = (bpp + 7) / 8;
    const size_t count = static_cast<size_t>(width) * height;
    std::vector<BYTE> bgra(count * 4);
    // index is the pixel's place in file order, and p must have pixelBytes readable bytes, which
    // both loops below check before calling.
    auto convert = [&](const BYTE* p, size_t index) {
        BYTE b, g, r, a = 0xff;
        if (baseType == 1) {
            const BYTE* e = &palette[p[0] * 4];
            b = e[0]; g = e[1]; r = e[2]; a = e[3];
        } else if (baseType == 3) {
            b = g = r = p[0];
            if (bpp == 16) a = p[1];
        } else if (pixelBytes == 2) {
            const uint16_t v = le16(p);
            b = static_cast<BYTE>((v & 31) * 255 / 31);
            g = static_cast<BYTE>(((v >> 5) & 31) * 255 / 31);
            r = static_cast<BYTE>(((v >> 10) & 31) * 255 / 31);
            // The single alpha bit becomes fully opaque or fully transparent.
            if (alphaBits) a = (v & 0x8000) ? 0xff : 0;
        } else {
            b = p[0]; g = p[1]; r = p[2];
            if (pixelBytes == 4 && alphaBits) a = p[3];
        }
        // File order runs from the bottom row unless the top-left origin bit is set.
        const size_t fx = index % width, fy = index / width;
        // With neither origin bit set, in an image 4 wide and 3 high, file index 1 has fx 1 and fy
        // 0 and lands at x 1, y 2, the bottom row.
        const size_t x = (descriptor & 0x10) ? width - 1 - fx : fx;
        const size_t y = (descriptor & 0x20) ? fy : height - 1 - fy;
        setPixel(bgra, y * width + x, b, g, r, a);
    };
    if (!rle) {
        if (at > size || (size - at) / pixelBytes < count) return D3DXERR_INVALIDDATA;
        for (size_t i = 0; i < count; ++i) convert(data + at + i * pixelBytes, i);
    } else {
        size_t i = 0;
        while (i < count) {
            if (at >= size) return D3DXERR_INVALIDDATA;
            const BYTE header = data[at++];
            // The low seven bits hold the length less one: 0x83 repeats one pixel four times, and
            // 0x03 is followed by four separate pixels.
            const size_t run = (header & 0x7f) + 1u;
            // A packet may run on into the next row, but not past the end of the image, where
            // convert would write outside bgra.
            if (run > count - i) return D3DXERR_INVALIDDATA;
            if (header & 0x80) {
                if (size - at < pixelBytes) return D3DXERR_INVALIDDATA;
                // at stays put while the same source pixel is repeated, and moves on once after
                // the run.
                for (size_t k = 0; k < run; ++k) convert(data + at, i++);
                at += pixelBytes;
            } else {
                if ((size - at) / pixelBytes < run) return D3DXERR_INVALIDDATA;
                for (size_t k = 0; k < run; ++k, at += pixelBytes) convert(data + at, i++);
            }
        }
    }
    image.surfaces.assign(1, std::move(bgra));
    return S_OK;
}

HRESULT encodeTga(const std::vector<BYTE>& bgra, UINT width, UINT height, bool alpha, std::vector<BYTE>& out)
{
    // The header has just two bytes for each dimension, so larger images cannot be described.
    if (width > 0xffff || height > 0xffff) return D3DERR_INVALIDCALL;
    out.assign(18, 0);
    out[2] = 2;                                            // uncompressed true colour
    out[12] = static_cast<BYTE>(width);
    out[13] = static_cast<BYTE>(width >> 8);
    out[14] = static_cast<BYTE>(height);
    out[15] = static_cast<BYTE>(height >> 8);
    out[16] = alpha ? 32 : 24;
    // The origin bit allows rows to be written in the order of bgra. The 8 is the alpha bit count
    // that decodeTga needs in order to use the fourth byte.
    out[17] = static_cast<BYTE>(0x20 | (alpha ? 8 : 0));   // top-left origin
    out.reserve(18 + static_cast<size_t>(width) * height * 4);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i)
        out.insert(out.end(), bgra.begin() + static_cast<long>(i * 4), bgra.begin() + static_cast<long>(i * 4 + (alpha ? 4 : 3)));
    return S_OK;
}

// ---- PPM / PFM ---------------------------------------------------------------------------------

namespace {

// Reads the next header number of a PNM file, skipping white space and comments.
bool pnmNumber(const BYTE* data, size_t size, size_t& at, double& value)
{
    while (at < size) {
        if (data[at] == '#') {
            while (at < size && data[at] != '\n') ++at;
        } else if (std::isspace(data[at])) {
            ++at;
        } else {
            break;
        }
    }
    const size_t start = at;
    while (at < size && (std::isdigit(data[at]) || data[at] == '-' || data[at] == '.' || data[at] == '+' ||
                         data[at] == 'e' || data[at] == 'E'))
        ++at;
    // A number must have 1 to 32 characters. at is left on the byte right after it, which lets
    // decodePnm check the separator before the pixels.
    if (at == start || at - start > 32) return false;
    // strtod needs a terminating zero, which the file's bytes do not provide, so the token is
    // copied first.
    const std::string text(reinterpret_cast<const char*>(data + start), at - start);
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole token must be used up: "12-3" passes the character test above but strtod stops at
    // the minus, so it is refused.
    return end && *end == 0;
}

} // namespace

HRESULT decodePnm(const BYTE* data, size_t size, Image& image, bool infoOnly)
{
    if (size < 3 || data[0] != 'P') return D3DXERR_INVALIDDATA;
    const char kind = static_cast<char>(data[1]);
    if (kind != '6' && kind != '5' && kind != 'F' && kind != 'f') return D3DXERR_INVALIDDATA;
    size_t at = 2;
    double w, h, third;
    // The third number is the largest sample value for kinds 5 and 6, and a scale whose sign gives
    // the byte order for the float kinds.
    if (!pnmNumber(data, size, at, w) || !pnmNumber(data, size, at, h) || !pnmNumber(data, size, at, third))
        return D3DXERR_INVALIDDATA;
    // Checked while still double, because converting an out-of-range double to UINT is undefined.
    if (w < 1 || h < 1 || w > kMaxImageDimension || h > kMaxImageDimension) return D3DXERR_INVALIDDATA;
    const UINT width = static_cast<UINT>(w), height = static_cast<UINT>(h);
    if (!sizeAcceptable(width, height) || at >= size || !std::isspace(data[at])) return D3DXERR_INVALIDDATA;
    // Only one byte is skipped, since the first pixel byte may itself have the value of a
    // white-space character.
    ++at;                                                     // the single white-space byte
    const bool floats = kind == 'F' || kind == 'f';
    image.width = width;
    image.height = height;
    image.fileFormat = floats ? D3DXIFF_PFM : D3DXIFF_PPM;
    image.fileFormatPixels = floats ? (kind == 'F' ? D3DFMT_A32B32G32R32F : D3DFMT_R32F) : D3DFMT_X8R8G8B8;
    image.format = floats ? D3DFMT_A32B32G32R32F : D3DFMT_X8R8G8B8;
    if (infoOnly) return S_OK;
    const size_t count = static_cast<size_t>(width) * height;
    if (floats) {
        const UINT channels = kind == 'F' ? 3 : 1;
        if ((size - at) / (4 * channels) < count) return D3DXERR_INVALIDDATA;
        // Just the sign of the scale is used; its size does not change the samples.
        const bool littleEndian = third < 0;
        std::vector<BYTE> out(count * 16);
        for (UINT y = 0; y < height; ++y) {
            for (UINT x = 0; x < width; ++x) {
                float c[3];
                for (UINT k = 0; k < channels; ++k) {
                    const BYTE* p = data + at + ((static_cast<size_t>(y) * width + x) * channels + k) * 4;
                    const uint32_t bits = littleEndian ? le32(p)
                                                       : (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
                    // Copying the bits turns the assembled integer into a float without breaking
                    // the aliasing rules.
                    std::memcpy(&c[k], &bits, 4);
                }
                if (channels == 1) c[1] = c[2] = c[0];
                const float rgba[4] = {c[0], c[1], c[2], 1.0f};
                // PFM rows run from the bottom.
                std::memcpy(&out[((static_cast<size_t>(height) - 1 - y) * width + x) * 16], rgba, 16);
            }
        }
        image.surfaces.assign(1, std::move(out));
        return S_OK;
    }
    if (third < 1 || third > 65535) return D3DXERR_INVALIDDATA;
    const UINT maxValue = static_cast<UINT>(third);
    // Samples take two bytes, high byte first, as soon as the maximum exceeds 255.
    const UINT channels = kind == '6' ? 3 : 1, sampleBytes = maxValue > 255 ? 2 : 1;
    if ((size - at) / (channels * sampleBytes) < count) return D3DXERR_INVALIDDATA;
    std::vector<BYTE> bgra(count * 4);
    for (size_t i = 0; i < count; ++i) {
        BYTE c[3];
        for (UINT k = 0; k < channels; ++k) {
            const BYTE* p = data + at + (i * channels + k) * sampleBytes;
            const UINT v = sampleBytes == 2 ? (p[0] << 8) | p[1] : p[0];
            // Limiting v to maxValue first keeps the result within a byte. With a maximum of 15, a
            // sample of 7 becomes 7 * 255 / 15 = 119.
            c[k] = static_cast<BYTE>(std::min<UINT>(v, maxValue) * 255u / maxValue);
        }
        if (channels == 1) c[1] = c[2] = c[0];
        setPixel(bgra, i, c[2], c[1], c[0], 0xff);
    }
    image.surfaces.assign(1, std::move(bgra));
    return S_OK;
}

HRESULT encodePnm(const std::vector<Color4>& pixels, UINT width, UINT height, bool floats, std::vector<BYTE>& out)
{
    // The scale -1.0 declares little-endian samples, matching put32, and the final newline is the
    // one separator byte that decodePnm skips.
    const std::string header = (floats ? "PF\n" : "P6\n") + std::to_string(width) + " " + std::to_string(height) +
                               (floats ? "\n-1.0\n" : "\n255\n");
    out.assign(header.begin(), header.end());
    for (UINT row = 0; row < height; ++row) {
        const UINT y = floats ? height - 1 - row : row;
        for (UINT x = 0; x < width; ++x) {
            const Color4& c = pixels[static_cast<size_t>(y) * width + x];
            const float rgb[3] = {c.r, c.g, c.b};
            for (float v : rgb) {
                if (floats) {
                    uint32_t bits;
                    std::memcpy(&bits, &v, 4);
                    put32(out, bits);
                } else {
                    // The comparisons are ordered so that NaN also becomes 0. Adding 0.5 rounds to
                    // nearest: 0.5 gives 127.5 + 0.5 = 128.
                    const float clamped = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
                    out.push_back(static_cast<BYTE>(clamped * 255.0f + 0.5f));
                }
            }
        }
    }
    return S_OK;
}

// ---- Radiance HDR (RGBE) -----------------------------------------------------------------------

HRESULT decodeHdr(const BYTE* data, size_t size, Image& image, bool infoOnly)
{
    static const char kMagic[] = "#?";
    if (size < 11 || std::memcmp(data, kMagic, 2) != 0) return D3DXERR_INVALIDDATA;
    // Header lines up to an empty line, then the resolution line "-Y h +X w".
    size_t at = 0;
    // A header with no FORMAT line is accepted as RGBE; if there are several, the last one
    // decides.
    bool rgbe = true;
    for (;;) {
        const size_t start = at;
        while (at < size && data[at] != '\n') ++at;
        if (at >= size) return D3DXERR_INVALIDDATA;
        const std::string line(reinterpret_cast<const char*>(data + start), at - start);
        ++at;
        if (line.rfind("FORMAT=", 0) == 0) rgbe = line == "FORMAT=32-bit_rle_rgbe";
        if (line.empty()) break;
    }
    if (!rgbe) return D3DXERR_INVALIDDATA;
    const size_t start = at;
    while (at < size && data[at] != '\n') ++at;
    if (at >= size) return D3DXERR_INVALIDDATA;
    const std::string resolution(reinterpret_cast<const char*>(data + start), at - start);
    ++at;
    unsigned h = 0, w = 0;
    char extra = 0;
    // The final %c catches trailing text. "-Y 512 +X 768" converts exactly two values, while a
    // character after the width makes it three and is refused, as are other axis orders.
    if (std::sscanf(resolution.c_str(), "-Y %u +X %u%c", &h, &w, &extra) != 2) return D3DXERR_INVALIDDATA;
    if (w == 0 || h == 0 || !sizeAcceptable(w, h)) return D3DXERR_INVALIDDATA;
    image.width = w;
    image.height = h;
    image.fileFormat = D3DXIFF_HDR;
    image.fileFormatPixels = D3DFMT_A32B32G32R32F;
    image.format = D3DFMT_A32B32G32R32F;
    if (infoOnly) return S_OK;

    // Holds one row as interleaved RGBE bytes. Both branches below fill it completely before it is
    // converted, so nothing carries over from the previous row.
    std::vector<BYTE> scan(static_cast<size_t>(w) * 4);
    std::vector<BYTE> out(static_cast<size_t>(w) * h * 16);
    for (UINT y = 0; y < h; ++y) {
        // A run-length row starts with 2, 2 and the width, high byte first: 2 2 3 0 for a width of
        // 768. Rows without this marker, and widths outside 8 to 32767, are read as flat pixels.
        if (size - at >= 4 && data[at] == 2 && data[at + 1] == 2 && ((data[at + 2] << 8) | data[at + 3]) == static_cast<int>(w) &&
            w >= 8 && w < 32768) {
            at += 4;                                           // new-style run-length scan line
            // Each channel is stored for the whole row before the next one begins, hence the step
            // of four bytes in scan.
            for (UINT ch = 0; ch < 4; ++ch) {
                UINT x = 0;
                while (x < w) {
                    if (at >= size) return D3DXERR_INVALIDDATA;
                    UINT count = data[at++];
                    // A count byte of 133 repeats the next byte 5 times, and 5 copies the next
                    // five bytes. Zero is refused because x would not advance.
                    if (count > 128) {
                        count -= 128;
                        if (count > w - x || at >= size) return D3DXERR_INVALIDDATA;
                        const BYTE v = data[at++];
                        for (UINT k = 0; k < count; ++k) scan[(x++) * 4 + ch] = v;
                    } else {
                        if (count == 0 || count > w - x || size - at < count) return D3DXERR_INVALIDDATA;
                        for (UINT k = 0; k < count; ++k) scan[(x++) * 4 + ch] = data[at++];
                    }
                }
            }
        } else {
            if ((size - at) / 4 < w) return D3DXERR_INVALIDDATA;   // flat scan line
            std::memcpy(scan.data(), data + at, static_cast<size_t>(w) * 4);
            at += static_cast<size_t>(w) * 4;
        }
        for (UINT x = 0; x < w; ++x) {
            const BYTE* p = &scan[x * 4];
            // 136 is the exponent bias of 128 plus 8 for mantissas counted in 256ths. Exponent
            // byte 129 gives 2^-7, so a mantissa of 128 becomes 1.0; exponent byte 0 means black.
            const float f = p[3] ? std::ldexp(1.0f, p[3] - 136) : 0.0f;
            const float rgba[4] = {p[0] * f, p[1] * f, p[2] * f, 1.0f};
            std::memcpy(&out[(static_cast<size_t>(y) * w + x) * 16], rgba, 16);
        }
    }
    image.surfaces.assign(1, std::move(out));
    return S_OK;
}

// Writes flat pixels without run-length packing. pixels must hold width * height colours from the
// top row down, as the -Y in the resolution line declares.
HRESULT encodeHdr(const std::vector<Color4>& pixels, UINT width, UINT height, std::vector<BYTE>& out)
{
    const std::string header = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " +
                               std::to_string(width) + "\n";
    out.assign(header.begin(), header.end());
    for (const Color4& c : pixels) {
        const float r = std::max(c.r, 0.0f), g = std::max(c.g, 0.0f), b = std::max(c.b, 0.0f);
        const float largest = std::max(r, std::max(g, b));
        // Four zero bytes are read back as black, and leaving here also avoids a division by zero
        // below.
        if (largest < 1e-32f) {
            put32(out, 0);
            continue;
        }
        int exponent;
        // frexp returns a fraction from 0.5 up to 1, so the largest channel lands in 128 to 255.
        // For (1, 0.5, 0.25) the fraction is 0.5, the exponent 1 and the scale 128, giving bytes
        // 128 64 32 129.
        const float scale = std::frexp(largest, &exponent) * 256.0f / largest;
        out.push_back(static_cast<BYTE>(r * scale));
        out.push_back(static_cast<BYTE>(g * scale));
        out.push_back(static_cast<BYTE>(b * scale));
        out.push_back(static_cast<BYTE>(exponent + 128));
    }
    return S_OK;
}

} // namespace d3dx
