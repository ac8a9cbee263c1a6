// A print job's page: its rectangle, its surface, copies onto it and its printing as a DIB.
#include "game/screens/CPrintJobPage.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PathUtils.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/IRenderer.h"
#include "game/screens/CPrinter.h"
#include "game/screens/PrintDeviceWork.h"
#include "game/screens/PrintSpooler.h"

namespace {
// Holds a page's image in a lockable surface and prints it through the spooler. Initialize sizes
// the surface from the printer's page rectangle, and CopySurfaceToPage draws other surfaces onto
// it, creating it first if needed. Process then opens a spooler page, converts the surface to a
// DIB and stretches that over the rectangle. Work on surfaces goes through RunPrintDeviceWork,
// while the spooler calls are made directly, and Process expects the document to be started
// already.
constexpr int32_t kFormatX8R8G8B8 = 22;
constexpr int32_t kPoolSystemMemory = 2;   // lockable
constexpr uint32_t kFilterTriangle = 4;
} // namespace

CPrintJobPage::CPrintJobPage(CPrinter* printer) : m_printer(printer)
{
    // A caller's reference can keep the page alive after its job is gone, so the page holds the
    // printer itself instead of relying on the job's reference.
    if (m_printer) m_printer->AddRef();
}

CPrintJobPage::~CPrintJobPage()
{
    if (m_surface) m_surface->Release();
    if (m_printer) m_printer->Release();
}

// The rectangle is worked out afresh from the printer's current values and the margins on each
// call. Without a printer, the default caps are used; a null out does nothing.
void CPrintJobPage::GetPageRect(RECT* out) const
{
    if (!out) return;
    PrinterPageCaps caps;
    if (m_printer) {
        caps.dpiX = m_printer->GetDpiX();
        caps.dpiY = m_printer->GetDpiY();
        caps.horzRes = m_printer->GetPrintableWidth();
        caps.vertRes = m_printer->GetPrintableHeight();
        caps.physicalWidth = m_printer->GetPhysicalWidth();
        caps.physicalHeight = m_printer->GetPhysicalHeight();
        caps.offsetX = m_printer->GetPhysicalOffsetX();
        caps.offsetY = m_printer->GetPhysicalOffsetY();
    }
    *out = ComputePageRect(caps, m_margins);
}

bool CPrintJobPage::GetSurfaceSize(int32_t* width, int32_t* height) const
{
    if (!m_surface) return false;
    if (width) *width = m_surface->GetWidth();
    if (height) *height = m_surface->GetHeight();
    return true;
}

HRESULT CPrintJobPage::Initialize(bool fillWhite)
{
    if (!m_printer) {
        DebugMessage("CPrintJobPage::Initialize failed because printer owner was NULL");
        return E_FAIL;
    }
    if (!m_printer->GetDC()) {
        DebugMessage("CPrintJobPage::Initialize failed because printer owner device context was NULL");
        return E_FAIL;
    }
    if (!GetResourceManager()) {
        DebugMessage("CPrintJobPage::Initialize failed to get global resource manager.");
        return E_FAIL;
    }
    return RunPrintDeviceWork("Print page surface", [this, fillWhite] { return InitializeOnDevice(fillWhite); });
}

HRESULT CPrintJobPage::InitializeOnDevice(bool fillWhite)
{
    CResourceManager* resources = GetResourceManager();
    if (!resources) {
        DebugMessage("CPrintJobPage::Initialize failed to get global resource manager.");
        return E_FAIL;
    }
    RECT rect{};
    GetPageRect(&rect);
    // The edges are widened to 64 bits before subtracting, so an extreme rectangle cannot overflow
    // before PageSizeAcceptable has judged it. The later casts to int32_t rely on that check
    // having passed.
    int64_t width = int64_t(rect.right) - rect.left, height = int64_t(rect.bottom) - rect.top;
    // The surface is laid out as the picture is viewed, not as the paper is fed: a 2400 x 3200
    // rectangle gives a 3200 x 2400 landscape surface. RenderPrintJobPage swaps the sides back.
    if (m_landscape) std::swap(width, height);
    if (!PageSizeAcceptable(width, height)) {
        DebugMessage("CPrintJobPage::Initialize refused a page surface of %lld x %lld pixels", (long long)width,
                     (long long)height);
        return E_FAIL;
    }
    std::string name = "PrintJobPageSurface";
    // Surfaces are requested by name, and without the suffix every page would ask for the same
    // one.
    AppendUniqueSuffix(name);
    CSurfaceWrapper* surface = resources->GetSurface(name.c_str(), int32_t(width), int32_t(height), kFormatX8R8G8B8,
                                                     kPoolSystemMemory, true, false);
    if (!surface || !surface->IsLoaded()) {
        DebugMessage("CPrintJobPage::Initialize failed to get a page surface of %d x %d pixels", int(width),
                     int(height));
        if (surface) surface->Release();
        return E_FAIL;
    }
    // The old surface is given up only once the new one has loaded, so a failure before this point
    // leaves the page with its previous image.
    if (m_surface) m_surface->Release();
    m_surface = surface;
    if (!fillWhite) return S_OK;
    IGFXSurface* bits = m_surface->GetSurface(true);
    GFXLockedRect locked{};
    const HRESULT hr = bits ? bits->LockRect(&locked, nullptr, GFXMAP_WRITE) : E_FAIL;
    if (FAILED(hr) || !locked.bits) {
        DebugMessage("ERROR: ConvertSurfaceToDIB failed to lock the page surface bits");
        if (bits) bits->Release();
        return FAILED(hr) ? hr : E_FAIL;
    }
    // Rows are reached through the pitch, which may be larger than the visible row: 2400 pixels
    // fill 9600 bytes, and any padding after them is left alone. Setting every byte to 255 makes
    // each pixel white.
    for (int64_t row = 0; row < height; ++row)
        std::memset(static_cast<uint8_t*>(locked.bits) + row * locked.pitch, 255, size_t(width) * 4);
    bits->UnlockRect();
    bits->Release();
    return S_OK;
}

HRESULT CPrintJobPage::CopySurfaceToPage(IGFXSurface* source, int32_t mode, bool centre)
{
    if (!source) return E_INVALIDARG;
    if (!GetDrawManager()) return E_FAIL;
    // The first copy creates a white surface, so whatever the copies do not cover prints white.
    // Later copies draw onto the same surface and keep what is already there.
    if (!m_surface) {
        const HRESULT hr = Initialize(true);
        if (FAILED(hr)) return hr;
    }
    // The lambda refers to this call's own parameters, so the work must be finished by the time
    // RunPrintDeviceWork returns. ConvertSurfaceToDIB depends on the same rule.
    return RunPrintDeviceWork("Print page copy", [&] { return CopySurfaceOnDevice(source, mode, centre); });
}

HRESULT CPrintJobPage::CopySurfaceOnDevice(IGFXSurface* source, int32_t mode, bool centre)
{
    CDrawManager* manager = GetDrawManager();
    IGFXSurface* page = m_surface ? m_surface->GetSurface(true) : nullptr;
    if (!manager || !page) {
        if (page) page->Release();
        return E_FAIL;
    }
    GFXSurfaceDesc from{}, to{};
    HRESULT hr = source->GetDesc(&from);
    // Each step runs only if the one before succeeded, so every outcome reaches the single Release
    // of the page surface below.
    if (SUCCEEDED(hr)) hr = page->GetDesc(&to);
    PageCopyRects rects;
    if (SUCCEEDED(hr))
        hr = ComputePageCopyRects(int32_t(to.width), int32_t(to.height), int32_t(from.width), int32_t(from.height), mode,
                                  centre, &rects);
    // An empty result copies nothing and still counts as success. A whole copy passes null instead
    // of rectangles; otherwise only the computed source part goes to the computed destination.
    if (SUCCEEDED(hr) && !rects.empty)
        hr = rects.whole ? manager->LoadSurfaceFromSurface(page, nullptr, source, nullptr, kFilterTriangle, 0)
                         : manager->LoadSurfaceFromSurface(page, &rects.dest, source, &rects.source, kFilterTriangle, 0);
    page->Release();
    return hr;
}

HRESULT CPrintJobPage::Process()
{
    if (!m_printer) {
        DebugMessage("CPrintJobPage::Process failed because printer owner was NULL");
        return E_FAIL;
    }
    HDC dc = m_printer->GetDC();
    if (!dc) {
        DebugMessage("CPrintJobPage::Process failed because printer owner device context was NULL");
        return E_FAIL;
    }
    // When the start fails no page is open, so this path returns without calling endPage.
    if (PrintSpooler().startPage(dc) <= 0) {
        DebugMessage("CPrintJobPage::Process failed to start the page.");
        return E_FAIL;
    }
    // A page left open would fail every page after it: it is ended on every path.
    CDrawManager* manager = GetDrawManager();
    IRenderer* renderer = manager ? manager->GetRenderer() : nullptr;
    if (!manager || !renderer) {
        DebugMessage(manager ? "CPrintJobPage::Process failed to get the Renderer from the Draw Manager."
                             : "CPrintJobPage::Process failed because Draw Manager is NULL.");
        PrintSpooler().endPage(dc);
        return E_FAIL;
    }
    // Only the renderer's presence matters here, so the reference from GetRenderer is handed back
    // at once.
    renderer->Release();
    RECT rect{};
    GetPageRect(&rect);
    RenderPrintJobPage(dc, rect);
    if (PrintSpooler().endPage(dc) <= 0) {
        DebugMessage("CPrintJobPage::Process failed to end the page.");
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CPrintJobPage::RenderPrintJobPage(HDC dc, const RECT& rect)
{
    int32_t width = 0, height = 0;
    // A page that never received a surface is not an error: Process still starts and ends it, and
    // it comes out blank.
    if (!GetSurfaceSize(&width, &height)) return S_OK;
    if (!PageSizeAcceptable(width, height)) return E_FAIL;
    // With landscape set, a 3200 x 2400 surface becomes a 2400 x 3200 DIB, matching the paper's
    // rectangle again. Changing m_landscape after the surface was made would break that match and
    // distort the picture.
    const int32_t dibWidth = m_landscape ? height : width, dibHeight = m_landscape ? width : height;
    const uint64_t bytes = DibStride(dibWidth) * uint64_t(dibHeight);
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[bytes]);
    if (!pixels) return E_OUTOFMEMORY;
    std::memset(pixels.get(), 0, bytes);
    BITMAPINFO info{};
    HRESULT hr = ConvertSurfaceToDIB(&info.bmiHeader, pixels.get(), size_t(bytes));
    if (FAILED(hr)) return hr;
    // The source size comes from the header that the conversion filled in, the target from the
    // rectangle computed at print time. If the margins changed after the surface was created, the
    // picture is scaled to the new rectangle.
    const int drawn = PrintSpooler().stretchDIBits(dc, rect.left, rect.top, rect.right - rect.left,
                                                   rect.bottom - rect.top, 0, 0, info.bmiHeader.biWidth,
                                                   info.bmiHeader.biHeight, pixels.get(), &info, DIB_RGB_COLORS,
                                                   SRCCOPY);
    if (drawn == static_cast<int>(GDI_ERROR)) {
        DebugMessage("ERROR: RenderPrintJobPage failed in call to StretchDIBBits.");
        return E_FAIL;
    }
    return S_OK;
}

// Locks the page surface for reading and has ConvertPixelsToDib fill both the header and the
// pixels. The caller owns the buffer, which must really hold pixelBytes bytes; RenderPrintJobPage
// sizes it with the sides already swapped for landscape.
HRESULT CPrintJobPage::ConvertSurfaceToDIB(BITMAPINFOHEADER* header, uint8_t* pixels, size_t pixelBytes)
{
    if (!header || !pixels) return E_INVALIDARG;
    if (!m_surface) return E_FAIL;
    return RunPrintDeviceWork("Print page conversion", [&]() -> HRESULT {
        IGFXSurface* surface = m_surface->GetSurface(true);
        GFXLockedRect locked{};
        const HRESULT lock = surface ? surface->LockRect(&locked, nullptr, GFXMAP_READ) : E_FAIL;
        if (FAILED(lock) || !locked.bits) {
            DebugMessage("ERROR: ConvertSurfaceToDIB failed to lock the page surface bits");
            if (surface) surface->Release();
            return FAILED(lock) ? lock : E_FAIL;
        }
        const HRESULT hr = ConvertPixelsToDib(static_cast<const uint8_t*>(locked.bits), locked.pitch,
                                              m_surface->GetWidth(), m_surface->GetHeight(), m_landscape,
                                              m_blankToWhite, header, pixels, pixelBytes);
        // The bits must stay locked until the conversion has read them, and are unlocked before
        // the reference is dropped, whether or not the conversion succeeded.
        surface->UnlockRect();
        surface->Release();
        return hr;
    });
}
