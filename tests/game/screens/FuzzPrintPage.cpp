// Any bytes as a printer's capabilities, page margins, a source size, a copy mode and page
// flags: the page rectangle, the copy rectangles (always inside page and source) and the DIB of
// a small page surface, without a crash or a write out of bounds.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/screens/PrintPageGeometry.h"

namespace {

template <typename T>
T Take(const uint8_t*& data, size_t& size)
{
    T v{};
    const size_t n = size < sizeof(v) ? size : sizeof(v);
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}

bool Inside(const RECT& r, int32_t w, int32_t h)
{
    return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.left <= r.right && r.top <= r.bottom;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrinterPageCaps caps;
    caps.dpiX = Take<int32_t>(data, size);
    caps.dpiY = Take<int32_t>(data, size);
    caps.horzRes = Take<int32_t>(data, size);
    caps.vertRes = Take<int32_t>(data, size);
    caps.physicalWidth = Take<int32_t>(data, size);
    caps.physicalHeight = Take<int32_t>(data, size);
    caps.offsetX = Take<int32_t>(data, size);
    caps.offsetY = Take<int32_t>(data, size);
    PageMargins margins;
    margins.left = Take<float>(data, size);
    margins.right = Take<float>(data, size);
    margins.top = Take<float>(data, size);
    margins.bottom = Take<float>(data, size);
    const int32_t sourceWidth = Take<int32_t>(data, size), sourceHeight = Take<int32_t>(data, size);
    const int32_t mode = Take<int8_t>(data, size);
    const uint8_t flags = Take<uint8_t>(data, size);
    const bool centre = flags & 1, landscape = flags & 2, blankToWhite = flags & 4;

    const RECT rect = ComputePageRect(caps, margins);
    if (rect.left < 0 || rect.top < 0 || rect.right < 0 || rect.bottom < 0) std::abort();
    int64_t pw = int64_t(rect.right) - rect.left, ph = int64_t(rect.bottom) - rect.top;
    if (landscape) std::swap(pw, ph);

    // The copy rectangles on the page (or on a small one when the page is not a page).
    const int32_t pageW = PageSizeAcceptable(pw, ph) ? int32_t(pw) : 1 + (flags >> 3);
    const int32_t pageH = PageSizeAcceptable(pw, ph) ? int32_t(ph) : 1 + (flags >> 4);
    PageCopyRects rects;
    if (ComputePageCopyRects(pageW, pageH, sourceWidth, sourceHeight, mode, centre, &rects) == S_OK && !rects.whole &&
        !rects.empty) {
        if (!Inside(rects.dest, pageW, pageH) || !Inside(rects.source, sourceWidth, sourceHeight)) std::abort();
    }

    // The DIB of a small surface filled from the rest of the bytes.
    if (PageSizeAcceptable(pw, ph) && pw * ph <= 4096) {
        const int32_t w = int32_t(pw), h = int32_t(ph);
        const int64_t pitch = int64_t(w) * 4 + (flags >> 5);
        std::vector<uint8_t> bits(size_t(pitch * h));
        for (size_t i = 0; i < bits.size(); ++i) bits[i] = size ? data[i % size] : uint8_t(i);
        const int32_t dibW = landscape ? h : w, dibH = landscape ? w : h;
        std::vector<uint8_t> dib(size_t(DibStride(dibW) * uint64_t(dibH)));
        BITMAPINFOHEADER header{};
        if (ConvertPixelsToDib(bits.data(), pitch, w, h, landscape, blankToWhite, &header, dib.data(), dib.size()) !=
            S_OK)
            std::abort();
        if (header.biWidth != dibW || header.biHeight != dibH) std::abort();
        // One byte short is refused, never overrun.
        if (!dib.empty() &&
            ConvertPixelsToDib(bits.data(), pitch, w, h, landscape, blankToWhite, &header, dib.data(), dib.size() - 1) !=
                E_INVALIDARG)
            std::abort();
    }
    return 0;
}
