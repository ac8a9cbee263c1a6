// The arithmetic of a printed page, apart from any device: the page rectangle from the printer's
// capabilities and the margins, the rectangles of a copy onto the page surface, and the page
// surface's pixels turned into a 24-bit bottom-up DIB. Capabilities come from the print server
// (for a network queue, from another machine): every size is computed in 64 bits and bounded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/print/WinPrint.h"

// The device capabilities the page rectangle reads (GetDeviceCaps indices in the comments).
struct PrinterPageCaps {
    int32_t dpiX = 0;            // LOGPIXELSX
    int32_t dpiY = 0;            // LOGPIXELSY
    int32_t horzRes = 0;         // HORZRES, the printable width
    int32_t vertRes = 0;         // VERTRES
    int32_t physicalWidth = 0;   // PHYSICALWIDTH, the paper
    int32_t physicalHeight = 0;  // PHYSICALHEIGHT
    int32_t offsetX = 0;         // PHYSICALOFFSETX, paper edge to printable area
    int32_t offsetY = 0;         // PHYSICALOFFSETY
};

// Margins in inches, measured from the paper's edges.
struct PageMargins {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Device pixels from the printable area's top-left corner; each value cut toward zero, then a
// negative one raised to 0 (margins inside the hardware's own give 0). Non-finite margins count 0.
RECT ComputePageRect(const PrinterPageCaps& caps, const PageMargins& margins);

// The largest page surface made: a side, and the pixels of the whole (a Letter page at 600 dpi
// fits; the layer reports at most 300).
inline constexpr int32_t kMaxPageSide = 16384;
inline constexpr int64_t kMaxPagePixels = int64_t(64) << 20;
bool PageSizeAcceptable(int64_t width, int64_t height);

// Copy modes of a surface onto the page.
enum PageCopyMode : int32_t {
    kCopyOwnSize = 0,      // the source at its own size
    kCopyStretchAll = 1,   // the whole source over the whole page (never centred)
    kCopyPageWidth = 2,    // page wide, source high
    kCopyFitWidth = 3,     // page wide, proportions kept
    kCopyPageHeight = 4,   // source wide, page high
    kCopyFitHeight = 5,    // page high, proportions kept
};

struct PageCopyRects {
    bool whole = false;    // no rectangles: whole source onto whole page
    bool empty = false;    // nothing of the source lands on the page
    RECT dest{};           // on the page
    RECT source{};         // the part of the source that lands there
};

// The destination for the mode, centred when asked (every mode but 1), then clipped to the page
// with the source cut to match along each axis. E_INVALIDARG for a size below 1 or an unknown mode.
HRESULT ComputePageCopyRects(int32_t pageWidth, int32_t pageHeight, int32_t sourceWidth, int32_t sourceHeight,
                             int32_t mode, bool centre, PageCopyRects* out);

// Bytes of one DIB row of 24-bit pixels: width x 3 rounded up to a multiple of 4.
uint64_t DibStride(int64_t width);

// The DIB of a page surface whose locked pixels are X8R8G8B8 rows (top row first, pitch bytes
// apart). Portrait: rows bottom-up as the format stores them. Landscape: surface row r becomes
// bitmap column r and surface column c stored row c, a quarter turn, so that a wide picture lies
// upright across portrait paper. With blankToWhite a pixel never drawn on (0, 0, 0) becomes
// white. The header gets size 40, the bitmap's width and height, 1 plane, 24 bits, BI_RGB and
// the image size (padded rows). E_INVALIDARG when a size or the buffer does not fit.
HRESULT ConvertPixelsToDib(const uint8_t* bits, int64_t pitch, int32_t width, int32_t height, bool landscape,
                           bool blankToWhite, BITMAPINFOHEADER* header, uint8_t* pixels, size_t pixelBytes);
