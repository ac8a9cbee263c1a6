// The spooler stand-in of the printing tests.
#include "tests/game/screens/FakeSpooler.h"

#include <cstring>

#include "platform/win32/Errors.h"

namespace bxtest {
namespace {

// The fake now installed. The functions below reach the test's settings and counters through it
// and don't check it for null, so they may run only while a FakeSpooler exists.
FakeSpooler* g_fake = nullptr;
// Only its address matters: it gives kDC a distinct non-null value, by which Delete and Caps tell
// this handle from others.
int g_dcToken = 0;
HDC const kDC = reinterpret_cast<HDC>(&g_dcToken);
bool g_inPage = false;

// Follows the two-call pattern of EnumPrintersA: a call with too small a buffer fails but reports
// the bytes needed, and a second call with that size gets the records. An empty printer list needs
// 0 bytes and succeeds at once with 0 records.
BOOL Enum(DWORD, LPSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned)
{
    ++g_fake->enumCalls;
    *needed = 0;
    *returned = 0;
    if (g_fake->enumFails || level != 5) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto& list = g_fake->printers;
    // The buffer holds the fixed records first, then their strings. The 2 counts both terminators:
    // name "A" on port "LPT1:" adds 1 + 5 + 2 = 8 bytes to its record.
    size_t bytes = list.size() * sizeof(PRINTER_INFO_5A);
    for (const auto& p : list) bytes += p.name.size() + p.port.size() + 2;
    *needed = DWORD(bytes);
    if (size < bytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* records = reinterpret_cast<PRINTER_INFO_5A*>(buffer);
    char* strings = reinterpret_cast<char*>(buffer) + list.size() * sizeof(PRINTER_INFO_5A);
    for (size_t i = 0; i < list.size(); ++i) {
        records[i].pPrinterName = strings;
        std::memcpy(strings, list[i].name.c_str(), list[i].name.size() + 1);
        strings += list[i].name.size() + 1;
        records[i].pPortName = strings;
        std::memcpy(strings, list[i].port.c_str(), list[i].port.size() + 1);
        strings += list[i].port.size() + 1;
        records[i].Attributes = list[i].attributes;
        records[i].DeviceNotSelectedTimeout = list[i].timeoutA;
        records[i].TransmissionRetryTimeout = list[i].timeoutB;
    }
    *returned = DWORD(list.size());
    return TRUE;
}

// The count includes the terminator, so "Laser" needs 6. A null or short buffer gets that count
// back with the error.
BOOL Default(LPSTR buffer, LPDWORD chars)
{
    if (g_fake->defaultName.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const DWORD need = DWORD(g_fake->defaultName.size() + 1);
    if (!buffer || *chars < need) {
        *chars = need;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, g_fake->defaultName.c_str(), need);
    *chars = need;
    return TRUE;
}

HDC Create(LPCSTR, LPCSTR, LPCSTR, const DEVMODEA*)
{
    if (g_fake->createFails) return nullptr;
    ++g_fake->createdDCs;
    return kDC;
}

BOOL Delete(HDC dc)
{
    if (dc != kDC || g_fake->deleteFails) return FALSE;
    ++g_fake->deletedDCs;
    return TRUE;
}

int Caps(HDC dc, int index)
{
    if (dc != kDC) return 0;
    auto it = g_fake->caps.find(index);
    return it == g_fake->caps.end() ? 0 : it->second;
}

// Job numbers start at 1, since StartDoc reports failure with zero or less.
int StartDocFake(HDC, const DOCINFOA* info)
{
    g_fake->docs.push_back(info && info->lpszDocName ? info->lpszDocName : "");
    return int(g_fake->docs.size());
}

int StartPageFake(HDC)
{
    // The counter moves on failed calls too, so failStartPageAt = 1 fails just the second call,
    // and that call adds no page. The default of -1 matches no call.
    if (g_fake->startPages++ == g_fake->failStartPageAt) return SP_ERROR;
    g_inPage = true;
    g_fake->pages.push_back({});
    return 1;
}

int EndPageFake(HDC)
{
    if (!g_inPage) return SP_ERROR;
    g_inPage = false;
    return 1;
}

int EndDocFake(HDC)
{
    ++g_fake->endDocs;
    return 1;
}

int Stretch(HDC, int x, int y, int w, int h, int, int, int, int srcH, const void* bits, const BITMAPINFO* info, UINT,
            DWORD)
{
    // Drawing counts only between StartPageFake and EndPageFake, which also guarantees that pages
    // has a last element.
    if (!g_inPage || !bits || !info) return int(GDI_ERROR);
    PrintedPage& page = g_fake->pages.back();
    page.dest = RECT{x, y, x + w, y + h};
    page.header = info->bmiHeader;
    // Rows of a 24-bit bitmap are padded to four bytes: a width of 5 gives 15 bytes, stored as 16.
    // The copy relies on that depth and on a positive biHeight.
    const size_t stride = (size_t(info->bmiHeader.biWidth) * 3 + 3) & ~size_t(3);
    page.bits.assign(static_cast<const uint8_t*>(bits),
                     static_cast<const uint8_t*>(bits) + stride * size_t(info->bmiHeader.biHeight));
    return srcH;
}

} // namespace

FakeSpooler::FakeSpooler()
{
    g_fake = this;
    g_inPage = false;
    // The order must match the members of PrintSpoolerCalls.
    const PrintSpoolerCalls calls = {Enum, Default, Create, Delete, Caps, StartDocFake, StartPageFake, EndPageFake,
                                     EndDocFake, Stretch};
    SetPrintSpoolerCalls(&calls);
}

FakeSpooler::~FakeSpooler()
{
    // Uninstalled before g_fake is cleared, as the functions would dereference it.
    SetPrintSpoolerCalls(nullptr);
    g_fake = nullptr;
}

void FakeSpooler::SetLetter300()
{
    // The figures agree with each other: 2400 + 2 * 75 = 2550 across and 3150 + 2 * 75 = 3300
    // down, and 75 dots at 300 dpi is a quarter inch.
    caps = {{LOGPIXELSX, 300},     {LOGPIXELSY, 300},      {HORZRES, 2400},        {VERTRES, 3150},
            {PHYSICALWIDTH, 2550}, {PHYSICALHEIGHT, 3300}, {PHYSICALOFFSETX, 75},  {PHYSICALOFFSETY, 75},
            {RASTERCAPS, RC_STRETCHDIB | RC_BITBLT}};
}

} // namespace bxtest
