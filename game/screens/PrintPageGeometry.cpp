// Page rectangle, copy rectangles and the DIB conversion of a printed page.
#include "game/screens/PrintPageGeometry.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Cut toward zero into 32 bits; out-of-range values stop at the ends.
int32_t Cut(double value)
{
    // NaN would fail both comparisons below and reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    // Converting a double outside the 32-bit range is undefined, so both ends are caught before
    // the cast.
    if (value >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

double Finite(float value) { return std::isfinite(value) ? double(value) : 0.0; }

int32_t Clamp32(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

RECT ComputePageRect(const PrinterPageCaps& c, const PageMargins& m)
{
    // Margins count from the paper's edge, the result from the printable area: at 300 dpi a margin
    // of 0.5 with offset 75 gives 150 - 75 = 75.
    const double left = double(c.dpiX) * Finite(m.left) - c.offsetX;
    // The last bracket is the unprintable strip on the far side. With horzRes 2400, physicalWidth
    // 2550, offset 75 and a 0.5 margin at 300 dpi, the edge is 2400 - 150 + 75 = 2325.
    const double right =
        double(c.horzRes) - double(c.dpiX) * Finite(m.right) + (double(c.physicalWidth) - c.horzRes - c.offsetX);
    const double top = double(c.dpiY) * Finite(m.top) - c.offsetY;
    const double bottom =
        double(c.vertRes) - double(c.dpiY) * Finite(m.bottom) + (double(c.physicalHeight) - c.vertRes - c.offsetY);
    RECT r{Cut(left), Cut(top), Cut(right), Cut(bottom)};
    // Only negative values are raised; wide margins can still leave right at or below left, a size
    // PageSizeAcceptable refuses.
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right < 0) r.right = 0;
    if (r.bottom < 0) r.bottom = 0;
    return r;
}

bool PageSizeAcceptable(int64_t width, int64_t height)
{
    // The sides are tested before the product, which therefore cannot overflow. Both limits count:
    // 8192 by 8192 just passes, 16384 by 16384 does not.
    return width >= 1 && height >= 1 && width <= kMaxPageSide && height <= kMaxPageSide &&
           width * height <= kMaxPagePixels;
}

HRESULT ComputePageCopyRects(int32_t pw, int32_t ph, int32_t sw, int32_t sh, int32_t mode, bool centre,
                             PageCopyRects* out)
{
    if (!out || pw < 1 || ph < 1 || sw < 1 || sh < 1 || mode < kCopyOwnSize || mode > kCopyFitHeight)
        return E_INVALIDARG;
    *out = PageCopyRects{};
    if (mode == kCopyStretchAll) {
        out->whole = true;
        out->dest = RECT{0, 0, pw, ph};
        out->source = RECT{0, 0, sw, sh};
        return S_OK;
    }
    int64_t w = sw, h = sh;
    switch (mode) {
    case kCopyPageWidth: w = pw; break;
    // A 400 by 300 source on a page 1000 wide becomes 1000 by 750. The division cuts, so a very
    // flat source can reach height 0, which ends up as empty.
    case kCopyFitWidth: w = pw, h = int64_t(pw) * sh / sw; break;
    case kCopyPageHeight: h = ph; break;
    case kCopyFitHeight: w = int64_t(ph) * sw / sh, h = ph; break;
    default: break;
    }
    int64_t left = 0, top = 0;
    if (centre) {
        // Negative when the picture is larger than the page; the clipping below then trims both
        // sides.
        left = (int64_t(pw) - w) / 2;
        top = (int64_t(ph) - h) / 2;
    }
    int64_t right = left + w, bottom = top + h;
    // part * full / whole, exact: the products can pass 64 bits.
    auto scale = [](int64_t part, int64_t full, int64_t whole) {
        return static_cast<int64_t>(static_cast<__int128>(part) * full / whole);
    };
    int64_t sl = 0, st = 0, sr = sw, sb = sh;
    // A part of the destination off the page takes the matching part of the source with it.
    if (w > 0) {
        // The source edge is worked out before left is reset, and against the unclipped w. With
        // page width 100, w 300 and source width 600, left is -100 and right 200, so sl becomes
        // 200 and sr 400: the middle third. The test on w keeps scale from dividing by zero.
        if (left < 0) sl = scale(-left, sw, w), left = 0;
        if (right > pw) sr = sw - scale(right - pw, sw, w), right = pw;
    }
    if (h > 0) {
        if (top < 0) st = scale(-top, sh, h), top = 0;
        if (bottom > ph) sb = sh - scale(bottom - ph, sh, h), bottom = ph;
    }
    out->dest = RECT{Clamp32(left), Clamp32(top), Clamp32(right), Clamp32(bottom)};
    out->source = RECT{Clamp32(sl), Clamp32(st), Clamp32(sr), Clamp32(sb)};
    // Judged on the 64-bit values after clipping, which also catches a picture lying wholly off
    // the page.
    out->empty = right <= left || bottom <= top || sr <= sl || sb <= st;
    return S_OK;
}

uint64_t DibStride(int64_t width)
{
    if (width < 0) return 0;
    // Width 5 needs 15 bytes and gets 16; width 4 needs 12 and stays at 12.
    return (uint64_t(width) * 3 + 3) & ~uint64_t(3);
}

HRESULT ConvertPixelsToDib(const uint8_t* bits, int64_t pitch, int32_t width, int32_t height, bool landscape,
                           bool blankToWhite, BITMAPINFOHEADER* header, uint8_t* pixels, size_t pixelBytes)
{
    // The size limit also bounds every product below, and a negative pitch is refused.
    if (!bits || !header || !pixels || !PageSizeAcceptable(width, height) || pitch < int64_t(width) * 4)
        return E_INVALIDARG;
    const int32_t dibWidth = landscape ? height : width;
    const int32_t dibHeight = landscape ? width : height;
    const uint64_t stride = DibStride(dibWidth);
    // Checked before anything is written, so a refused call leaves the header and pixels as they
    // were.
    if (uint64_t(pixelBytes) < stride * uint64_t(dibHeight)) return E_INVALIDARG;

    std::memset(header, 0, sizeof(*header));
    header->biSize = 40;
    header->biWidth = dibWidth;
    header->biHeight = dibHeight;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    header->biSizeImage = static_cast<DWORD>(stride * uint64_t(dibHeight));

    // Both formats store blue, green, red in that order, so the bytes are copied without swapping.
    // The blank test ignores the fourth byte.
    auto put = [blankToWhite](uint8_t* to, const uint8_t* from) {
        if (blankToWhite && from[0] == 0 && from[1] == 0 && from[2] == 0) {
            to[0] = to[1] = to[2] = 255;
            return;
        }
        to[0] = from[0], to[1] = from[1], to[2] = from[2];
    };
    if (!landscape) {
        for (int32_t row = 0; row < dibHeight; ++row) {
            // A positive biHeight means the bottom row is stored first: with height 3 the surface
            // rows are read 2, 1, 0.
            const uint8_t* from = bits + size_t(height - 1 - row) * size_t(pitch);
            uint8_t* to = pixels + size_t(row) * stride;
            for (int32_t x = 0; x < width; ++x) put(to + size_t(x) * 3, from + size_t(x) * 4);
        }
        return S_OK;
    }
    // A 4 by 2 surface gives a bitmap 2 wide and 4 high. Its top-right pixel lands in stored row
    // 3, column 0, the bitmap's top left, so the picture turns anticlockwise.
    for (int32_t c = 0; c < width; ++c) {
        // Padding bytes at the row's end are not written and keep what the caller's buffer held.
        uint8_t* to = pixels + size_t(c) * stride;
        for (int32_t r = 0; r < height; ++r) put(to + size_t(r) * 3, bits + size_t(r) * size_t(pitch) + size_t(c) * 4);
    }
    return S_OK;
}
