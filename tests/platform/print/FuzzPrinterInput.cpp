// Any bytes as what a print server says of a queue (media sizes, margins, resolutions, the
// document name) and as the header of a bitmap stretched onto a page: checked, bounded, no crash.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/print/CupsServer.h"
#include "platform/print/PrinterContext.h"

using bx::print::PaperInfo;
using bx::print::PrinterContext;

namespace {

int take(const uint8_t*& data, size_t& size)
{
    int32_t v = 0;
    const size_t n = size < sizeof(v) ? size : sizeof(v);
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PaperInfo paper;
    for (int* field : {&paper.widthHmm, &paper.lengthHmm, &paper.leftHmm, &paper.rightHmm, &paper.topHmm,
                       &paper.bottomHmm, &paper.dpiX, &paper.dpiY})
        *field = take(data, size);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = take(data, size);
    info.bmiHeader.biHeight = take(data, size);
    info.bmiHeader.biBitCount = static_cast<WORD>(take(data, size) & 0x3F);
    int rect[8];
    for (int& v : rect) v = take(data, size);
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string title = bx::print::JobTitle(name);
    if (title.empty() || title.size() > 255) abort();

    if (!bx::print::CheckPaper(paper)) return 0;
    PrinterContext dc("fuzz", paper);
    // A checked paper gives a printable area inside the sheet.
    if (dc.DeviceCaps(HORZRES) <= 0 || dc.DeviceCaps(VERTRES) <= 0 ||
        dc.DeviceCaps(HORZRES) > dc.DeviceCaps(PHYSICALWIDTH) || dc.DeviceCaps(VERTRES) > dc.DeviceCaps(PHYSICALHEIGHT))
        abort();

    // Bits exactly as large as the header says, for small bitmaps; larger ones must be refused
    // before their bits are read, so they get none.
    const int64_t w = info.bmiHeader.biWidth, h = std::llabs(static_cast<long long>(info.bmiHeader.biHeight));
    std::vector<uint8_t> bits;
    if (w > 0 && w <= 64 && h > 0 && h <= 64) bits.assign(static_cast<size_t>(((w * 3 + 3) & ~3) * h), 0x5A);
    else if (w > 0 && h > 0 && w <= 65536 && h <= 65536) return 0; // in range but too big to feed here
    else bits.assign(1, 0);
    DOCINFOA doc{sizeof(DOCINFOA), title.c_str(), nullptr, nullptr, 0};
    if (dc.StartDoc(doc) <= 0 || dc.StartPage() <= 0) abort();
    // Keep the destination and the source small enough that a page stays cheap to draw.
    auto small = [](int v) { return v % 4096; };
    dc.StretchDIBits(small(rect[0]), small(rect[1]), small(rect[2]), small(rect[3]), small(rect[4]), small(rect[5]),
                     small(rect[6]), small(rect[7]), bits.data(), info);
    dc.AbortDoc();
    return 0;
}
