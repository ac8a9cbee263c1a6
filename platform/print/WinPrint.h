// The Windows printing subset on CUPS and cairo: the spooler's printer list (level 5) and
// default printer, printer device contexts and their capabilities, documents and pages, and
// 24-bit DIBs stretched onto the page. GetDeviceCaps and DeleteDC of a printer context are the
// GDI ones of platform/d3d9, which hand printer contexts over to this layer.
//
// A printer context's document is a PDF of the queue's default paper, written in a private
// temporary folder and submitted to the queue as application/pdf by EndDoc. Pages are rasters:
// the resolution reported is the queue's default, capped at PrintMaxDpi.
#pragma once

#include "platform/d3d9/D3DXGdi.h"
#include "platform/win32/WinTypes.h"

// EnumPrinters flags.
#define PRINTER_ENUM_DEFAULT 0x00000001
#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
#define PRINTER_ENUM_NAME 0x00000008

// PRINTER_INFO_5 attribute bits.
#define PRINTER_ATTRIBUTE_QUEUED 0x00000001
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_SHARED 0x00000008
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010
#define PRINTER_ATTRIBUTE_HIDDEN 0x00000020
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040
#define PRINTER_ATTRIBUTE_ENABLE_DEVQ 0x00000080
#define PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS 0x00000100
#define PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST 0x00000200
#define PRINTER_ATTRIBUTE_WORK_OFFLINE 0x00000400
#define PRINTER_ATTRIBUTE_ENABLE_BIDI 0x00000800
#define PRINTER_ATTRIBUTE_RAW_ONLY 0x00001000
#define PRINTER_ATTRIBUTE_PUBLISHED 0x00002000
#define PRINTER_ATTRIBUTE_FAX 0x00004000

// GetDeviceCaps indices beyond the screen's.
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define RASTERCAPS 38
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113

#define DT_RASPRINTER 2

// RASTERCAPS bits.
#define RC_BITBLT 0x0001
#define RC_BITMAP64 0x0008
#define RC_DI_BITMAP 0x0080
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

#ifndef ERROR_INVALID_LEVEL
#define ERROR_INVALID_LEVEL 124L
#endif
#ifndef ERROR_INVALID_PRINTER_NAME
#define ERROR_INVALID_PRINTER_NAME 1801L
#endif

#define GDI_ERROR 0xFFFFFFFFL
#define SP_ERROR (-1)

#define BI_RGB 0L
#define DIB_RGB_COLORS 0
#define SRCCOPY 0x00CC0020u

// Pages are rasterised: a queue's resolution above this is reported as this.
constexpr int PrintMaxDpi = 300;

struct PRINTER_INFO_5A {
    LPSTR pPrinterName;
    LPSTR pPortName;
    DWORD Attributes;
    DWORD DeviceNotSelectedTimeout;
    DWORD TransmissionRetryTimeout;
};

struct DEVMODEA;

struct DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
    LPCSTR lpszDatatype;
    DWORD fwType;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // > 0: rows stored bottom-up
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// Only PRINTER_ENUM_NAME / PRINTER_ENUM_LOCAL with an empty or null name at level 5: the CUPS
// destinations of the server libcups reaches (CUPS_SERVER). Records, then their strings, go into
// the buffer; too small: FALSE, ERROR_INSUFFICIENT_BUFFER and *pcbNeeded. No server: FALSE,
// ERROR_NOT_READY... reported as an empty list, as a spooler with no printers would.
BOOL EnumPrintersA(DWORD flags, LPSTR name, DWORD level, LPBYTE printerEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned);
// The CUPS default destination. *pcchBuffer counts characters with the terminator; no default:
// FALSE with ERROR_FILE_NOT_FOUND; too small: FALSE, ERROR_INSUFFICIENT_BUFFER and the size.
BOOL GetDefaultPrinterA(LPSTR buffer, LPDWORD pcchBuffer);

// driver must be "WINSPOOL" (or null), device a destination's name; output and devMode are
// ignored (the queue's default paper and resolution are used). Null when no such queue.
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* devMode);

// Results as GDI gives them: StartDoc the job's number (> 0), StartPage/EndPage/EndDoc > 0,
// SP_ERROR on failure; StretchDIBits the rows drawn or GDI_ERROR.
int StartDocA(HDC hdc, const DOCINFOA* docInfo);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
// Only 24-bit BI_RGB DIBs with SRCCOPY. Destination in device pixels of the printable area.
int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* bitmapInfo, UINT usage, DWORD rop);
