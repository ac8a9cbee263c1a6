// The Windows printing calls, answered from CUPS through the printer contexts of this layer.
#include "platform/print/WinPrint.h"

#include "platform/print/CupsServer.h"
#include "platform/print/PrinterContext.h"
#include "platform/win32/Errors.h"

#include <cstring>
#include <new>
#include <strings.h>

using bx::print::PrinterContext;

// Answers the Win32 printing calls by forwarding them. Printer queries go to CUPS and report
// failures through SetLastError; CreateDCA reads a queue's paper and registers a PrinterContext,
// and the document calls look up that handle each time before passing the work on. A job therefore
// runs CreateDCA, StartDocA, then StartPage, StretchDIBits and EndPage for each page, and ends
// with EndDoc or AbortDoc.
BOOL EnumPrintersA(DWORD flags, LPSTR name, DWORD level, LPBYTE printerEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned)
{
    if (!pcbNeeded || !pcReturned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcbNeeded = 0;
    *pcReturned = 0;
    if (level != 5) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (!(flags & (PRINTER_ENUM_NAME | PRINTER_ENUM_LOCAL)) || (name && *name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<bx::print::PrinterRecord> printers = bx::print::ListPrinters();
    // Records first, then their strings, as the spooler lays them out; sizes in 64 bits.
    uint64_t needed = uint64_t(printers.size()) * sizeof(PRINTER_INFO_5A);
    // Each string counts its terminator: a name of 5 and a port of 3 characters add 10 bytes.
    for (const auto& p : printers) needed += p.name.size() + 1 + p.port.size() + 1;
    // Beyond this limit the size could not be relied on to fit the DWORD handed back.
    if (needed > 0x7FFFFFFFu) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    *pcbNeeded = static_cast<DWORD>(needed);
    // The size is already stored, so a caller can ask with an empty buffer, allocate and call
    // again. With no printers nothing is needed, and even a null buffer succeeds with zero
    // records.
    if (cbBuf < needed || (needed && !printerEnum)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The buffer must be aligned for PRINTER_INFO_5A, as records are written straight into it.
    auto* records = reinterpret_cast<PRINTER_INFO_5A*>(printerEnum);
    char* strings = reinterpret_cast<char*>(printerEnum) + printers.size() * sizeof(PRINTER_INFO_5A);
    // Copies a string with its terminator to the next free spot and returns its address there. The
    // records thus point into the caller's buffer and hold good only as long as it does.
    auto place = [&strings](const std::string& text) {
        char* at = strings;
        std::memcpy(at, text.c_str(), text.size() + 1);
        strings += text.size() + 1;
        return at;
    };
    for (size_t i = 0; i < printers.size(); ++i) {
        PRINTER_INFO_5A& r = records[i];
        r.pPrinterName = place(printers[i].name);
        r.pPortName = place(printers[i].port);
        r.Attributes = printers[i].attributes;
        r.DeviceNotSelectedTimeout = 0;
        r.TransmissionRetryTimeout = 0;
    }
    *pcReturned = static_cast<DWORD>(printers.size());
    return TRUE;
}

BOOL GetDefaultPrinterA(LPSTR buffer, LPDWORD pcchBuffer)
{
    if (!pcchBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string name = bx::print::DefaultPrinter();
    if (name.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // The terminator is included on success as well as on failure: a three-letter name reports 4.
    const DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (!buffer || *pcchBuffer < needed) {
        *pcchBuffer = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), needed);
    *pcchBuffer = needed;
    return TRUE;
}

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR, const DEVMODEA*)
{
    // A null or empty driver passes and the comparison ignores case, but a device name is
    // required.
    if ((driver && *driver && strcasecmp(driver, "WINSPOOL") != 0) || !device || !*device) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bx::print::PaperInfo paper;
    if (!bx::print::QueryPaper(device, paper)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    auto* context = new (std::nothrow) PrinterContext(device, paper);
    if (!context) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The registry now owns the context, which lives until Unregister is called on its handle.
    return PrinterContext::Register(context);
}

int StartDocA(HDC hdc, const DOCINFOA* docInfo)
{
    PrinterContext* dc = PrinterContext::FromHandle(hdc);
    if (!dc || !docInfo) {
        SetLastError(ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    return dc->StartDoc(*docInfo);
}

// Unlike StartDocA, this and the calls below set no last error for an unknown handle; the return
// value alone tells.
int StartPage(HDC hdc)
{
    PrinterContext* dc = PrinterContext::FromHandle(hdc);
    return dc ? dc->StartPage() : SP_ERROR;
}

int EndPage(HDC hdc)
{
    PrinterContext* dc = PrinterContext::FromHandle(hdc);
    return dc ? dc->EndPage() : SP_ERROR;
}

int EndDoc(HDC hdc)
{
    PrinterContext* dc = PrinterContext::FromHandle(hdc);
    return dc ? dc->EndDoc() : SP_ERROR;
}

int AbortDoc(HDC hdc)
{
    PrinterContext* dc = PrinterContext::FromHandle(hdc);
    return dc ? dc->AbortDoc() : SP_ERROR;
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* bitmapInfo, UINT usage, DWORD rop)
{
    PrinterContext* dc = PrinterContext::FromHandle(hdc);
    // The context copies plain 24-bit colours, so palette indices and other raster operations are
    // refused here.
    if (!dc || !bitmapInfo || usage != DIB_RGB_COLORS || rop != SRCCOPY) return static_cast<int>(GDI_ERROR);
    return dc->StretchDIBits(xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, bits, *bitmapInfo);
}
