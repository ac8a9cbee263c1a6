// Printer device contexts: capabilities from the queue's default paper, pages drawn with cairo
// into a PDF, submission through CUPS.
#include "platform/print/PrinterContext.h"

#include "platform/win32/Debug.h"
#include "platform/win32/GdiContexts.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <unistd.h>
#include <vector>

namespace bx::print {
namespace {

// Turns GDI-style printing into a PDF job. A PrinterContext fixes its geometry from the queue's
// paper when built; StartDoc then opens a PDF surface in a fresh temporary folder, StretchDIBits
// paints bitmaps between StartPage and EndPage, and EndDoc closes the PDF before passing it to
// SubmitPdf. A handle is the context's own address, looked up in a set of live contexts. The mutex
// guards only that set, not the contexts in it.
std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

std::set<PrinterContext*>& registry()
{
    static std::set<PrinterContext*> all;
    return all;
}

// Converts hundredths of a millimetre, 2540 to the inch, to the nearest pixel: 21000 at 300 dpi is
// 2480.3, so 2480. The product is formed in double and cannot overflow int.
int hmmToPixels(int hmm, int dpi)
{
    return static_cast<int>(std::llround(static_cast<double>(hmm) * dpi / 2540.0));
}

// The largest source rectangle StretchDIBits converts (pixels): far above a page at PrintMaxDpi.
constexpr int64_t maxStretchPixels = int64_t(1) << 27;
// With both sides at most 65536, the largest 24-bit bitmap spans about 12.9 billion bytes, so the
// row offsets in StretchDIBits need 64 bits and fit them easily.
constexpr int64_t maxDibSide = 1 << 16;

std::string temporaryRoot()
{
    const char* tmp = std::getenv("TMPDIR");
    return (tmp && *tmp) ? tmp : "/tmp";
}

bool ownsPrinter(HDC hdc)
{
    return PrinterContext::FromHandle(hdc) != nullptr;
}

int printerCaps(HDC hdc, int index)
{
    PrinterContext* dc = PrinterContext::FromHandle(hdc);
    return dc ? dc->DeviceCaps(index) : 0;
}

BOOL deletePrinter(HDC hdc)
{
    return PrinterContext::Unregister(hdc) ? TRUE : FALSE;
}

const gdi::ContextKind printerKind{ownsPrinter, printerCaps, deletePrinter};

} // namespace

PrinterContext::PrinterContext(std::string queue, const PaperInfo& paper)
    : queue_(std::move(queue)), dpiX_(paper.dpiX), dpiY_(paper.dpiY)
{
    physicalWidth_ = hmmToPixels(paper.widthHmm, dpiX_);
    physicalHeight_ = hmmToPixels(paper.lengthHmm, dpiY_);
    offsetX_ = hmmToPixels(paper.leftHmm, dpiX_);
    offsetY_ = hmmToPixels(paper.topHmm, dpiY_);
    // What remains after both margins: a width of 2480 pixels with 50 at each side leaves 2380.
    horzRes_ = physicalWidth_ - offsetX_ - hmmToPixels(paper.rightHmm, dpiX_);
    vertRes_ = physicalHeight_ - offsetY_ - hmmToPixels(paper.bottomHmm, dpiY_);
    // Points come from the paper's own size, not the rounded pixels, so the PDF page does not vary
    // with the resolution: 21000 gives 595.28.
    paperWidthPt_ = paper.widthHmm * 72.0 / 2540.0;
    paperHeightPt_ = paper.lengthHmm * 72.0 / 2540.0;
}

PrinterContext::~PrinterContext()
{
    discardDocument();
}

int PrinterContext::DeviceCaps(int index) const
{
    switch (index) {
    case TECHNOLOGY: return DT_RASPRINTER;
    // Millimetres of the printable width, not of the sheet: 2380 pixels at 300 dpi are 201.5,
    // reported as 202.
    case HORZSIZE: return static_cast<int>(std::llround(horzRes_ * 25.4 / dpiX_));
    case VERTSIZE: return static_cast<int>(std::llround(vertRes_ * 25.4 / dpiY_));
    case HORZRES: return horzRes_;
    case VERTRES: return vertRes_;
    case BITSPIXEL: return 24;
    case LOGPIXELSX: return dpiX_;
    case LOGPIXELSY: return dpiY_;
    case PHYSICALWIDTH: return physicalWidth_;
    case PHYSICALHEIGHT: return physicalHeight_;
    case PHYSICALOFFSETX: return offsetX_;
    case PHYSICALOFFSETY: return offsetY_;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    default: return 0;
    }
}

int PrinterContext::StartDoc(const DOCINFOA& info)
{
    if (surface_) return SP_ERROR; // a document is already open
    std::string pattern = temporaryRoot() + "/bx-print-XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs a writable, terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return SP_ERROR; // mkdtemp makes the folder 0700
    folder_ = buffer.data();
    file_ = folder_ + "/document.pdf";
    surface_ = cairo_pdf_surface_create(file_.c_str(), paperWidthPt_, paperHeightPt_);
    // cairo reports failure through the surface's status, not a null pointer. The folder already
    // exists here, so discardDocument must remove it.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        discardDocument();
        return SP_ERROR;
    }
    cr_ = cairo_create(surface_);
    title_ = info.lpszDocName ? info.lpszDocName : "";
    pages_ = 0;
    inPage_ = false;
    // The job's number is known only once CUPS takes it; StartDoc's is ours, positive.
    static std::atomic<int> nextJob{0};
    // The mask keeps the number between 1 and 0x40000000 even after the counter wraps, so it can't
    // be mistaken for SP_ERROR.
    return (nextJob.fetch_add(1) & 0x3FFFFFFF) + 1;
}

int PrinterContext::StartPage()
{
    if (!cr_ || inPage_) return SP_ERROR;
    inPage_ = true;
    return 1;
}

int PrinterContext::EndPage()
{
    if (!cr_ || !inPage_) return SP_ERROR;
    cairo_show_page(cr_);
    inPage_ = false;
    ++pages_;
    // A cairo error stays with its context, so a drawing that failed earlier on the page also
    // makes this fail.
    return cairo_status(cr_) == CAIRO_STATUS_SUCCESS ? 1 : SP_ERROR;
}

int PrinterContext::EndDoc()
{
    if (!cr_) return SP_ERROR;
    // A page the caller left open is closed here and counts as a page.
    if (inPage_ && EndPage() <= 0) {
        discardDocument();
        return SP_ERROR;
    }
    cairo_destroy(cr_);
    cr_ = nullptr;
    // Finishing writes the rest of the PDF, so the status is read only afterwards and the file is
    // submitted only after that.
    cairo_surface_finish(surface_);
    const bool written = cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    bool ok = written;
    // A document without pages succeeds but sends no job. The file is deleted right after, so
    // SubmitPdf must be done with it when it returns.
    if (ok && pages_ > 0) ok = SubmitPdf(queue_, title_, file_);
    discardDocument();
    return ok ? 1 : SP_ERROR;
}

int PrinterContext::AbortDoc()
{
    if (!surface_) return SP_ERROR;
    discardDocument();
    return 1;
}

// Works from any state, half-opened or already closed, because each resource is tested and then
// reset. The file goes before the folder, since rmdir removes only empty folders.
void PrinterContext::discardDocument()
{
    if (cr_) cairo_destroy(cr_);
    cr_ = nullptr;
    if (surface_) {
        cairo_surface_finish(surface_);
        cairo_surface_destroy(surface_);
    }
    surface_ = nullptr;
    inPage_ = false;
    if (!file_.empty()) ::unlink(file_.c_str());
    if (!folder_.empty()) ::rmdir(folder_.c_str());
    file_.clear();
    folder_.clear();
}

int PrinterContext::StretchDIBits(int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO& info)
{
    const BITMAPINFOHEADER& h = info.bmiHeader;
    if (!cr_ || !inPage_ || !bits) return static_cast<int>(GDI_ERROR);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biBitCount != 24 || h.biCompression != BI_RGB) return static_cast<int>(GDI_ERROR);
    const int64_t width = h.biWidth;
    // Widened first, because the most negative 32-bit height has no positive 32-bit counterpart.
    const int64_t height = std::llabs(static_cast<long long>(h.biHeight));
    const bool bottomUp = h.biHeight > 0;
    if (width <= 0 || height <= 0 || width > maxDibSide || height > maxDibSide) return static_cast<int>(GDI_ERROR);
    if (srcWidth <= 0 || srcHeight <= 0 || destWidth == 0 || destHeight == 0) return static_cast<int>(GDI_ERROR);
    // The source rectangle, top-down, clipped to the bitmap. A bottom-up DIB's origin is its lower-left corner.
    int64_t left = xSrc;
    // For a bottom-up bitmap 100 rows high, ySrc 10 and srcHeight 30 give top 60 and bottom 90.
    int64_t top = bottomUp ? height - static_cast<int64_t>(ySrc) - srcHeight : ySrc;
    int64_t right = left + srcWidth;
    int64_t bottom = top + srcHeight;
    const int64_t cl = std::max<int64_t>(left, 0), ct = std::max<int64_t>(top, 0);
    const int64_t cr = std::min<int64_t>(right, width), cb = std::min<int64_t>(bottom, height);
    if (cl >= cr || ct >= cb) return 0; // nothing of the bitmap inside the source rectangle
    const int64_t w = cr - cl, hh = cb - ct;
    if (w * hh > maxStretchPixels) return static_cast<int>(GDI_ERROR);

    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(hh));
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return static_cast<int>(GDI_ERROR);
    }
    // DIB rows are padded to four bytes: 10 pixels take 30 bytes, stored as 32. The full bitmap
    // width counts here, not the clipped one.
    const int64_t srcStride = (width * 3 + 3) & ~int64_t(3);
    const int dstStride = cairo_image_surface_get_stride(image);
    unsigned char* dst = cairo_image_surface_get_data(image);
    const auto* src = static_cast<const unsigned char*>(bits);
    for (int64_t y = 0; y < hh; ++y) {
        const int64_t row = ct + y;
        // Top-down row 60 of a 100-row bottom-up bitmap is stored as row 39.
        const unsigned char* in = src + (bottomUp ? height - 1 - row : row) * srcStride + cl * 3;
        auto* out = reinterpret_cast<uint32_t*>(dst + y * dstStride);
        for (int64_t x = 0; x < w; ++x)
            out[x] = 0xFF000000u | (uint32_t(in[3 * x + 2]) << 16) | (uint32_t(in[3 * x + 1]) << 8) | in[3 * x];
    }
    // The pixels were written behind cairo's back, so it must be told before using them.
    cairo_surface_mark_dirty(image);

    // Device pixels of the printable area to points of the paper.
    const double sx = static_cast<double>(destWidth) / srcWidth, sy = static_cast<double>(destHeight) / srcHeight;
    cairo_save(cr_);
    // The last transform set is the first applied to the image. At 300 dpi, offset 50 plus xDest
    // 250 is pixel 300, which lands at 72 points.
    cairo_scale(cr_, 72.0 / dpiX_, 72.0 / dpiY_);
    cairo_translate(cr_, static_cast<double>(offsetX_) + xDest, static_cast<double>(offsetY_) + yDest);
    cairo_scale(cr_, sx, sy);
    // Shifts by the source pixels clipped away, inside the stretch, so the rest stays in place: 5
    // columns lost on the left at scale 2 start 10 device pixels further right.
    cairo_translate(cr_, static_cast<double>(cl - left), static_cast<double>(ct - top));
    cairo_set_source_surface(cr_, image, 0, 0);
    cairo_rectangle(cr_, 0, 0, static_cast<double>(w), static_cast<double>(hh));
    cairo_fill(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(image);
    return cairo_status(cr_) == CAIRO_STATUS_SUCCESS ? static_cast<int>(hh) : static_cast<int>(GDI_ERROR);
}

// Hands ownership to the registry; Unregister is what deletes the context.
HDC PrinterContext::Register(PrinterContext* context)
{
    gdi::RegisterContextKind(&printerKind);
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().insert(context);
    return reinterpret_cast<HDC>(context);
}

PrinterContext* PrinterContext::FromHandle(HDC hdc)
{
    auto* context = reinterpret_cast<PrinterContext*>(hdc);
    std::lock_guard<std::mutex> lock(registryMutex());
    // The handle is only compared, never dereferenced, until it is found in the set.
    return registry().count(context) ? context : nullptr;
}

bool PrinterContext::Unregister(HDC hdc)
{
    auto* context = reinterpret_cast<PrinterContext*>(hdc);
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        // Erasing under the lock lets just one caller reach the delete; a second call with the
        // same handle gets false.
        if (!registry().erase(context)) return false;
    }
    delete context; // an open document is discarded, its file removed
    return true;
}

} // namespace bx::print
