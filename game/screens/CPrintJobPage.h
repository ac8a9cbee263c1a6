// One page of a print job: a page surface sized for the printer's printable page at its
// resolution, drawn off screen, then handed to the printer as a 24-bit DIB.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/foundation/CCoreRefCount.h"
#include "game/screens/PrintPageGeometry.h"
#include "platform/print/WinPrint.h"

class CPrinter;
class CSurfaceWrapper;
class IGFXSurface;
class MWin;

class CPrintJobPage : public CCoreRefCount {
public:
    explicit CPrintJobPage(CPrinter* printer);   // keeps a reference to the printer (null allowed)
    ~CPrintJobPage() override;                   // releases the page surface and the printer

    // Margins in inches from the paper's edges.
    void SetMargins(float left, float right, float top, float bottom) { m_margins = PageMargins{left, right, top, bottom}; }
    const PageMargins& GetMargins() const { return m_margins; }
    // On when a page is made: pixels never drawn on print white.
    void SetBlankToWhite(bool on) { m_blankToWhite = on; }
    bool GetBlankToWhite() const { return m_blankToWhite; }
    // A landscape page is drawn upright on a surface of swapped sides and printed turned by a quarter.
    void SetLandscape(bool on) { m_landscape = on; }
    bool IsLandscape() const { return m_landscape; }
    CPrinter* GetPrinter() const { return m_printer; }   // no reference added

    // The page rectangle in the printer's device pixels (all 0 without a device context).
    void GetPageRect(RECT* out) const;
    // Makes the page surface (filled white when asked); 0 or a failure (logged).
    HRESULT Initialize(bool fillWhite);
    // Copies the surface onto the page in a copy mode (PageCopyMode), centred when asked.
    HRESULT CopySurfaceToPage(IGFXSurface* source, int32_t mode, bool centre);
    // Draws the window tree off screen and copies the picture onto the page.
    HRESULT CopyMWinToPage(MWin* window, int32_t mode, bool centre);
    // Prints the page on its printer's open document: StartPage, the DIB, EndPage.
    HRESULT Process();
    // Stretches the page's DIB over the rectangle of the device context; a page never drawn on
    // prints blank. 0, E_OUTOFMEMORY or E_FAIL.
    HRESULT RenderPrintJobPage(HDC dc, const RECT& rect);
    // The page surface as a 24-bit DIB into pixels (pixelBytes long; DibStride of the bitmap's
    // width times its height). E_INVALIDARG for a missing argument, E_FAIL without a surface.
    HRESULT ConvertSurfaceToDIB(BITMAPINFOHEADER* header, uint8_t* pixels, size_t pixelBytes);

    // The page surface (no reference added), null until it is needed.
    CSurfaceWrapper* GetSurfaceWrapper() const { return m_surface; }
    // The page surface's size; false without one.
    bool GetSurfaceSize(int32_t* width, int32_t* height) const;

    CPrintJobPage(const CPrintJobPage&) = delete;
    CPrintJobPage& operator=(const CPrintJobPage&) = delete;

private:
    HRESULT InitializeOnDevice(bool fillWhite);
    HRESULT CopySurfaceOnDevice(IGFXSurface* source, int32_t mode, bool centre);

    CSurfaceWrapper* m_surface = nullptr;   // one reference
    CPrinter* m_printer = nullptr;          // one reference
    PageMargins m_margins;
    bool m_blankToWhite = true;
    bool m_landscape = false;
};
