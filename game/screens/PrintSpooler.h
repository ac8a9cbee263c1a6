// The spooler and printer GDI calls printing makes, gathered in one table so that tests can stand
// in for a printer the platform cannot give them (two defaults, no RC_STRETCHDIB, a page that fails).
#pragma once

#include "platform/print/WinPrint.h"

struct PrintSpoolerCalls {
    BOOL (*enumPrinters)(DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                         LPDWORD returned);
    BOOL (*getDefaultPrinter)(LPSTR buffer, LPDWORD characters);
    HDC (*createDC)(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* mode);
    BOOL (*deleteDC)(HDC dc);
    int (*getDeviceCaps)(HDC dc, int index);
    int (*startDoc)(HDC dc, const DOCINFOA* info);
    int (*startPage)(HDC dc);
    int (*endPage)(HDC dc);
    int (*endDoc)(HDC dc);
    int (*stretchDIBits)(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                         int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
};

// The calls in use: the platform's unless a table was installed.
const PrintSpoolerCalls& PrintSpooler();
// Installs a table (copied); null puts the platform's back.
void SetPrintSpoolerCalls(const PrintSpoolerCalls* calls);
// The platform's own table, for a stand-in that changes only some calls.
const PrintSpoolerCalls& PlatformPrintSpooler();
