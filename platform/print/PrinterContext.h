// A printer device context: the queue's paper at the layer's resolution, and the document being
// drawn, a cairo PDF in a private temporary folder that EndDoc submits to the queue.
#pragma once

#include "platform/print/CupsServer.h"
#include "platform/print/WinPrint.h"

#include <string>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace bx::print {

class PrinterContext {
public:
    PrinterContext(std::string queue, const PaperInfo& paper);
    ~PrinterContext();
    PrinterContext(const PrinterContext&) = delete;
    PrinterContext& operator=(const PrinterContext&) = delete;

    int DeviceCaps(int index) const;

    int StartDoc(const DOCINFOA& info);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();
    int StretchDIBits(int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                      int srcHeight, const void* bits, const BITMAPINFO& info);

    // Registry of live contexts, so that handles from elsewhere are refused.
    static HDC Register(PrinterContext* context);
    static PrinterContext* FromHandle(HDC hdc);
    static bool Unregister(HDC hdc);

private:
    void discardDocument();

    std::string queue_;
    int dpiX_ = 0;
    int dpiY_ = 0;
    int physicalWidth_ = 0;
    int physicalHeight_ = 0;
    int offsetX_ = 0;
    int offsetY_ = 0;
    int horzRes_ = 0;
    int vertRes_ = 0;
    double paperWidthPt_ = 0;
    double paperHeightPt_ = 0;

    std::string title_;
    std::string folder_;
    std::string file_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    bool inPage_ = false;
    int pages_ = 0;
};

} // namespace bx::print
