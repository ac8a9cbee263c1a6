// The printing layer's page against cairo alone, and a document's trip through a private cupsd.
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/print/CupsServer.h"
#include "platform/print/PrinterContext.h"
#include "platform/print/WinPrint.h"
#include "tests/platform/print/PrivateCups.h"
#include "tests/support/TempDir.h"

namespace {

// Letter at the layer's resolution, with the usual 0.25 in / 0.5 in hardware margins.
bx::print::PaperInfo letter()
{
    // Lengths are in hundredths of a millimetre: 21590 is 8.5 in, 27940 is 11 in, 635 is 0.25 in
    // and 1270 is 0.5 in.
    bx::print::PaperInfo paper{21590, 27940, 635, 635, 1270, 1270, PrintMaxDpi, PrintMaxDpi};
    bx::print::CheckPaper(paper);
    return paper;
}

// A full printable-area 24-bit bottom-up DIB with a gradient, as a page copy would give.
struct Dib {
    BITMAPINFO info{};
    std::vector<BYTE> bits;
    int stride = 0;
};

Dib pageImage(int w, int h)
{
    Dib dib;
    // A positive height marks the rows as bottom-up, and BI_RGB allows the image size to be 0.
    dib.info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // DIB rows are padded to a multiple of 4 bytes: w = 5 needs 15 and gets 16, while w = 600
    // needs 1800 and gets no padding.
    dib.stride = (w * 3 + 3) & ~3;
    dib.bits.resize(static_cast<size_t>(dib.stride) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* p = &dib.bits[static_cast<size_t>(y) * dib.stride + x * 3];
            // Bytes go in the DIB's blue, green, red order. Blue grows with x and green with y,
            // where y = 0 is the bottom row of the picture.
            p[0] = static_cast<BYTE>(x * 255 / w), p[1] = static_cast<BYTE>(y * 255 / h), p[2] = static_cast<BYTE>((x ^ y) & 0xFF);
        }
    return dib;
}

void BM_LayerStretchDIBitsPage(benchmark::State& state)
{
    bxtest::TempDir tmp;
    const char* old = std::getenv("TMPDIR");
    // Copied because a later setenv may invalidate the pointer from getenv; after that, old only
    // tells whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", tmp.str().c_str(), 1);
    bx::print::PrinterContext dc("bench", letter());
    // The image has the size of the printable area in device pixels, so the stretch below is 1:1.
    const int w = dc.DeviceCaps(HORZRES), h = dc.DeviceCaps(VERTRES);
    const Dib dib = pageImage(w, h);
    DOCINFOA doc{sizeof(DOCINFOA), "bench", nullptr, nullptr, 0};
    for (auto _ : state) {
        dc.StartDoc(doc);
        dc.StartPage();
        benchmark::DoNotOptimize(dc.StretchDIBits(0, 0, w, h, 0, 0, w, h, dib.bits.data(), dib.info));
        dc.EndPage();
        dc.AbortDoc(); // finishes the PDF file, then removes it
    }
    state.counters["pixels"] = static_cast<double>(w) * h;
    if (old) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
}
BENCHMARK(BM_LayerStretchDIBitsPage)->Unit(benchmark::kMillisecond);

void BM_CairoAlonePage(benchmark::State& state)
{
    bxtest::TempDir tmp;
    // Only asked for the page size, so that both page benchmarks use an image of the same
    // dimensions; no document is started on it.
    bx::print::PrinterContext probe("bench", letter());
    const int w = probe.DeviceCaps(HORZRES), h = probe.DeviceCaps(VERTRES);
    const Dib dib = pageImage(w, h);
    const std::string path = (tmp / "alone.pdf").string();
    for (auto _ : state) {
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int y = 0; y < h; ++y) {
            // Cairo rows run from the top and DIB rows from the bottom, so output row 0 reads DIB
            // row h - 1.
            const BYTE* in = &dib.bits[static_cast<size_t>(h - 1 - y) * dib.stride];
            auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < w; ++x) out[x] = 0xFF000000u | (uint32_t(in[3 * x + 2]) << 16) | (uint32_t(in[3 * x + 1]) << 8) | in[3 * x];
        }
        // Cairo must be told that the pixels were written directly, not through its drawing calls.
        cairo_surface_mark_dirty(image);
        // The size is in points, 72 to the inch: 8.5 x 11 in.
        cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), 612, 792);
        cairo_t* cr = cairo_create(pdf);
        cairo_scale(cr, 72.0 / PrintMaxDpi, 72.0 / PrintMaxDpi);
        // After the scale, units are device dots. At 300 dpi, 75 and 150 dots are the 0.25 in and
        // 0.5 in margins of letter().
        cairo_translate(cr, 75, 150);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_paint(cr);
        cairo_show_page(cr);
        cairo_destroy(cr);
        // Completes the PDF file inside the timed part; the layer's benchmark also times finishing
        // and removing its file.
        cairo_surface_finish(pdf);
        cairo_surface_destroy(pdf);
        cairo_surface_destroy(image);
        std::filesystem::remove(path);
    }
}
BENCHMARK(BM_CairoAlonePage)->Unit(benchmark::kMillisecond);

// StartDoc to the PDF written by the queue: one small page, through pdftopdf and the file device.
void BM_DocumentThroughPrivateCupsd(benchmark::State& state)
{
    bxtest::PrivateCups cups;
    if (!cups.running() || !cups.addQueue("Bench")) {
        state.SkipWithError("no private cupsd");
        return;
    }
    HDC dc = CreateDCA("WINSPOOL", "Bench", nullptr, nullptr);
    const Dib dib = pageImage(600, 400);
    DOCINFOA doc{sizeof(DOCINFOA), "bench", nullptr, nullptr, 0};
    for (auto _ : state) {
        // Removes the previous round's PDF, so that what the wait below finds comes from this job.
        std::filesystem::remove(cups.outputOf("Bench"));
        StartDocA(dc, &doc);
        StartPage(dc);
        StretchDIBits(dc, 0, 0, 1200, 800, 0, 0, 600, 400, dib.bits.data(), &dib.info, DIB_RGB_COLORS, SRCCOPY);
        EndPage(dc);
        // EndDoc returns zero or less on failure, and then the wait is not entered.
        if (EndDoc(dc) <= 0 || !cups.waitForOutput("Bench")) {
            state.SkipWithError("the job did not complete");
            break;
        }
    }
    DeleteDC(dc);
}
// A fixed count keeps the framework from raising the number of print jobs to fill its minimum
// time.
BENCHMARK(BM_DocumentThroughPrivateCupsd)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
