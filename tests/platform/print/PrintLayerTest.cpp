// The printing layer against a private cupsd: printer list and default, capabilities per paper,
// and documents drawn with StretchDIBits read back from the queue's PDF with poppler's tools.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "platform/print/CupsServer.h"
#include "platform/print/WinPrint.h"
#include "platform/win32/Errors.h"
#include "tests/platform/print/PrivateCups.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using bxtest::PrivateCups;
using bxtest::run;

namespace {

// Drives the Windows-style printing calls against a throwaway daemon and checks what comes out at
// the far end. The PrintLayer tests build a PrivateCups first, because its constructor sets the
// CUPS_SERVER that the layer's requests depend on, and then add queues before opening a device
// context. Pixels travel from quadrants through StretchDIBits into the queue's PDF, which
// renderPage turns back into an image for colourNear to sample. ScopedTmpDir makes the layer's
// temporary files visible, so a test can tell when a document exists and when it is gone. The
// PrintLayerInput tests need no daemon and call CheckPaper and JobTitle directly.
struct Printer {
    std::string name, port;
    DWORD attributes;
    // The sum of the record's two time-outs, so that one comparison with zero covers both.
    DWORD timeouts;
};

// Asks twice: the first call has no buffer and only learns the size, the second fills a buffer of
// that size. The names are copied into strings, so the result does not depend on the buffer, which
// dies on return.
std::vector<Printer> enumerate()
{
    DWORD needed = 0, count = 0;
    std::vector<Printer> out;
    // Succeeding without a buffer means that there was nothing to store, so the list is empty.
    if (EnumPrintersA(PRINTER_ENUM_NAME, nullptr, 5, nullptr, 0, &needed, &count)) return out;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(needed);
    // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void. After a
    // failure the loop still runs over whatever count holds.
    EXPECT_TRUE(EnumPrintersA(PRINTER_ENUM_NAME, nullptr, 5, buffer.data(), needed, &needed, &count));
    const auto* records = reinterpret_cast<const PRINTER_INFO_5A*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        out.push_back({records[i].pPrinterName, records[i].pPortName, records[i].Attributes,
                       records[i].DeviceNotSelectedTimeout + records[i].TransmissionRetryTimeout});
    return out;
}

// Returns an empty string when there is no default and "?" when a call answers against the
// protocol, so a comparison with a queue name or with "" fails visibly.
std::string defaultPrinter()
{
    DWORD size = 0;
    if (GetDefaultPrinterA(nullptr, &size)) return "?";
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return {};
    std::string name(size, '\0');
    if (!GetDefaultPrinterA(name.data(), &size)) return "?";
    // The size counts the terminating NUL: "Beta" is reported as 5 and cut back to 4 characters
    // here.
    name.resize(size - 1);
    return name;
}

// A 24-bit bottom-up DIB of w x h in four quadrants: red top-left, green top-right, blue
// bottom-left, black bottom-right (as seen upright).
struct Dib {
    BITMAPINFO info{};
    std::vector<BYTE> bits;
};

Dib quadrants(int w, int h)
{
    Dib dib;
    dib.info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    dib.info.bmiHeader.biWidth = w;
    dib.info.bmiHeader.biHeight = h;
    dib.info.bmiHeader.biPlanes = 1;
    dib.info.bmiHeader.biBitCount = 24;
    dib.info.bmiHeader.biCompression = BI_RGB;
    // Rows of a DIB are padded to a multiple of four bytes: 101 pixels take 303 bytes and get a
    // stride of 304, while 4 pixels take 12 and need no padding.
    const int stride = (w * 3 + 3) & ~3;
    dib.bits.assign(static_cast<size_t>(stride) * h, 0xAB); // padding bytes that must not show
    for (int row = 0; row < h; ++row) {
        const int y = h - 1 - row; // stored bottom-up
        for (int x = 0; x < w; ++x) {
            // With odd sizes the extra column and row go to the right and bottom: a width of 101
            // gives 50 columns on the left and 51 on the right. The bottom-right quadrant matches
            // none of the conditions below and stays black.
            const bool right = x >= w / 2, bottom = y >= h / 2;
            BYTE r = 0, g = 0, b = 0;
            if (!right && !bottom) r = 255;
            if (right && !bottom) g = 255;
            if (!right && bottom) b = 255;
            BYTE* px = &dib.bits[static_cast<size_t>(row) * stride + x * 3];
            // A 24-bit DIB stores a pixel as blue, green, red.
            px[0] = b, px[1] = g, px[2] = r;
        }
    }
    return dib;
}

// Three bytes a pixel, red first, top row first. An image that could not be read has zero width
// and height.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Does no range check; the caller has to keep x and y inside the image, as colourNear does.
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Page n of the PDF at 72 dpi (one pixel per point), through pdftoppm.
Image renderPage(const std::string& pdf, int page, const bxtest::TempDir& dir)
{
    // The page number in the name keeps the pages apart in a shared folder. With -singlefile
    // pdftoppm adds no number of its own, so the result is exactly prefix.ppm.
    const std::string prefix = (dir / ("page" + std::to_string(page))).string();
    run("pdftoppm -r 72 -f " + std::to_string(page) + " -l " + std::to_string(page) + " -singlefile '" + pdf + "' '" +
        prefix + "'");
    const std::string bytes = bxtest::readFile(prefix + ".ppm");
    Image img;
    int maxval = 0, consumed = 0;
    // %n stores how many characters were read and is not counted in the result, hence 3. For
    // "P6\n612 792\n255\n" consumed is 14, and one white space byte follows it, so the pixels
    // start at 15.
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &img.width, &img.height, &maxval, &consumed) != 3) return {};
    const size_t size = static_cast<size_t>(img.width) * img.height * 3;
    // A truncated file gives an empty image; without this test the copy below would read past the
    // end of bytes.
    if (bytes.size() < consumed + 1 + size) return {};
    img.rgb.assign(bytes.begin() + consumed + 1, bytes.begin() + consumed + 1 + size);
    return img;
}

::testing::AssertionResult colourNear(const Image& img, double xPt, double yPt, int r, int g, int b)
{
    const int x = static_cast<int>(xPt), y = static_cast<int>(yPt);
    // Has to come before img.at, which would index outside the pixel array.
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return ::testing::AssertionFailure() << "outside the page";
    const unsigned char* p = img.at(x, y);
    // The slack of 40 a channel tolerates small colour shifts. The colours the tests expect differ
    // from one another by 255 in at least one channel, so they cannot be confused.
    if (std::abs(p[0] - r) <= 40 && std::abs(p[1] - g) <= 40 && std::abs(p[2] - b) <= 40)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") rgb " << int(p[0]) << "," << int(p[1]) << ","
                                         << int(p[2]) << " expected " << r << "," << g << "," << b;
}

// Points TMPDIR at a folder of the test while it lives, so the layer's temporary documents show.
class ScopedTmpDir {
public:
    // dir_ is a member and so already exists when this body redirects TMPDIR. The old value is
    // copied before setenv, which may invalidate the pointer from getenv.
    ScopedTmpDir()
    {
        if (const char* old = std::getenv("TMPDIR")) saved_ = old, had_ = true;
        ::setenv("TMPDIR", dir_.str().c_str(), 1);
    }
    // Runs before the members are destroyed, so TMPDIR no longer names the folder when dir_ goes
    // away.
    ~ScopedTmpDir()
    {
        if (had_) ::setenv("TMPDIR", saved_.c_str(), 1);
        else ::unsetenv("TMPDIR");
    }
    bool empty() const { return fs::is_empty(dir_.path()); }

private:
    bxtest::TempDir dir_;
    std::string saved_;
    // Tells a TMPDIR that was unset from one that was set but empty, so that the destructor
    // restores the right one of the two.
    bool had_ = false;
};

std::string pdfinfo(const std::string& pdf)
{
    return run("pdfinfo '" + pdf + "'");
}

} // namespace

TEST(PrintLayer, NoQueuesGiveAnEmptyListAndNoDefault)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.running());
    EXPECT_TRUE(enumerate().empty());
    EXPECT_EQ(defaultPrinter(), "");
    // An unknown queue is refused when the context is created, not later when a document starts.
    EXPECT_EQ(CreateDCA("WINSPOOL", "missing", nullptr, nullptr), nullptr);
}

TEST(PrintLayer, TwoQueuesAndTheDefaultSetWithLpadmin)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.running());
    ASSERT_TRUE(cups.addQueue("Alpha"));
    ASSERT_TRUE(cups.addQueue("Beta"));
    ASSERT_TRUE(cups.setDefault("Beta"));
    const std::vector<Printer> printers = enumerate();
    ASSERT_EQ(printers.size(), 2u);
    EXPECT_EQ(printers[0].name, "Alpha");
    EXPECT_EQ(printers[1].name, "Beta");
    // The port is the device URI that addQueue gave to lpadmin.
    EXPECT_EQ(printers[0].port, "file://" + cups.outputOf("Alpha"));
    for (const Printer& p : printers) {
        EXPECT_TRUE(p.attributes & PRINTER_ATTRIBUTE_QUEUED);
        EXPECT_TRUE(p.attributes & PRINTER_ATTRIBUTE_LOCAL);
        EXPECT_FALSE(p.attributes & (PRINTER_ATTRIBUTE_NETWORK | PRINTER_ATTRIBUTE_FAX));
        EXPECT_EQ(p.timeouts, 0u);
    }
    EXPECT_FALSE(printers[0].attributes & PRINTER_ATTRIBUTE_DEFAULT);
    EXPECT_TRUE(printers[1].attributes & PRINTER_ATTRIBUTE_DEFAULT);
    EXPECT_EQ(defaultPrinter(), "Beta");

    // A buffer one byte short is refused with the size needed.
    DWORD needed = 0, count = 0;
    // The result is ignored because only needed matters. With two queues it is above zero, so
    // needed - 1 below does not wrap around.
    EnumPrintersA(PRINTER_ENUM_NAME, nullptr, 5, nullptr, 0, &needed, &count);
    std::vector<BYTE> small(needed - 1);
    EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_NAME, nullptr, 5, small.data(), needed - 1, &needed, &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The buffer is too short here as well, so this answer shows that the level is judged before
    // the size.
    EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_NAME, nullptr, 2, small.data(), needed - 1, &needed, &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

TEST(PrintLayer, CapabilitiesOfEachPaperInDevicePixels)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.running());
    ASSERT_TRUE(cups.addQueue("Letter600"));
    ASSERT_TRUE(cups.addQueue("A4", "-o media=iso_a4_210x297mm"));
    ASSERT_TRUE(cups.addQueue("Letter150", "-o Resolution=150dpi"));
    // Letter 612 x 792 pt, printable 18 36 594 756; A4 595 x 842 pt (20990 x 29704 hundredths of mm), printable 18 36 577 806.
    // 600 dpi is capped at 300.
    struct Case {
        const char* queue;
        // Pixels are points * dpi / 72. For Letter at 300 dpi, 612 gives 2550, the left margin of
        // 18 gives 75 and the printable width of 576 gives 2400. The top offset comes from the
        // upper margin, 792 - 756 = 36 points or 150 pixels. At 150 dpi the left margin is 37.5
        // and is expected as 38.
        int dpi, physW, physH, offX, offY, horz, vert;
    } cases[] = {
        {"Letter600", 300, 2550, 3300, 75, 150, 2400, 3000},
        {"A4", 300, 2479, 3508, 75, 150, 2329, 3208},
        {"Letter150", 150, 1275, 1650, 38, 75, 1200, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        HDC dc = CreateDCA("WINSPOOL", c.queue, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpi);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.dpi);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.physW);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.physH);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), c.offX);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), c.offY);
        // The printable size may be one pixel off because it need not be a whole number: on A4,
        // 559 points make 2329.17 pixels. The sheet and offsets above have to match exactly.
        EXPECT_NEAR(GetDeviceCaps(dc, HORZRES), c.horz, 1);
        EXPECT_NEAR(GetDeviceCaps(dc, VERTRES), c.vert, 1);
        EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB);
        EXPECT_TRUE(DeleteDC(dc));
        // A handle that was already deleted has to be recognised and refused.
        EXPECT_FALSE(DeleteDC(dc));
    }
}

TEST(PrintLayer, TwoPageDocumentReachesTheQueueAsPdf)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.running());
    ASSERT_TRUE(cups.addQueue("Doc"));
    // Held by pointer so that TMPDIR can be restored in the middle of the test. It has to be in
    // place before StartDocA, since the test expects the document's file to appear in this folder.
    auto spoolTemp = std::make_unique<ScopedTmpDir>();
    HDC dc = CreateDCA("WINSPOOL", "Doc", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX), offX = GetDeviceCaps(dc, PHYSICALOFFSETX),
              offY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    // 5 x 3: rows of 15 bytes padded to 16.
    const Dib dib = quadrants(5 * 20 + 1, 3 * 20 + 1);
    const int w = dib.info.bmiHeader.biWidth, h = dib.info.bmiHeader.biHeight;

    DOCINFOA doc{sizeof(DOCINFOA), "Layer test document", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &doc), 0);
    struct Rect {
        // Device pixels counted from the corner of the printable area. The first rectangle lies
        // well inside it; the second fills the 2400 x 3000 area of a Letter sheet at 300 dpi.
        int x, y, w, h;
    } rects[] = {{300, 600, 1200, 900}, {0, 0, 2400, 3000}};
    for (const Rect& r : rects) {
        ASSERT_GT(StartPage(dc), 0);
        // The result is the number of source lines, 61, and not the height on the page.
        EXPECT_EQ(StretchDIBits(dc, r.x, r.y, r.w, r.h, 0, 0, w, h, dib.bits.data(), &dib.info, DIB_RGB_COLORS, SRCCOPY), h);
        ASSERT_GT(EndPage(dc), 0);
    }
    EXPECT_FALSE(spoolTemp->empty()); // the document is being written in a private folder
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(spoolTemp->empty()); // and removed once submitted
    spoolTemp.reset();
    EXPECT_TRUE(DeleteDC(dc));

    // EndDoc returns once the job is submitted, while the daemon writes the PDF in its own time,
    // so reading it has to wait.
    ASSERT_TRUE(cups.waitForOutput("Doc"));
    const std::string info = pdfinfo(cups.outputOf("Doc"));
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;

    bxtest::TempDir pages;
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const Image img = renderPage(cups.outputOf("Doc"), page, pages);
        // These two stop the test when the page could not be rendered, since the sampling below
        // would only repeat the failure. At 72 dpi one pixel is one point.
        ASSERT_EQ(img.width, 612);
        ASSERT_EQ(img.height, 792);
        const Rect& r = rects[page - 1];
        // Turns a fraction of the rectangle into a page pixel. The offsets are added because
        // device coordinates start at the printable area, while the image shows the whole sheet.
        // On page 1 the fractions 0.25, 0.25 give (75 + 300 + 300) * 72 / 300 = 162 and (150 + 600
        // + 225) * 72 / 300 = 234.
        auto pt = [&](double devX, double devY, double fx, double fy, int& x, int& y) {
            x = static_cast<int>((offX + devX + fx * r.w) * 72.0 / dpi);
            y = static_cast<int>((offY + devY + fy * r.h) * 72.0 / dpi);
        };
        int x, y;
        pt(r.x, r.y, 0.25, 0.25, x, y);
        EXPECT_TRUE(colourNear(img, x, y, 255, 0, 0));
        pt(r.x, r.y, 0.75, 0.25, x, y);
        EXPECT_TRUE(colourNear(img, x, y, 0, 255, 0));
        pt(r.x, r.y, 0.25, 0.75, x, y);
        EXPECT_TRUE(colourNear(img, x, y, 0, 0, 255));
        pt(r.x, r.y, 0.75, 0.75, x, y);
        EXPECT_TRUE(colourNear(img, x, y, 0, 0, 0));
        // Outside the destination rectangle the paper stays white.
        pt(r.x, r.y, -0.02, 0.5, x, y);
        // On page 1 x is 84, so the sample is taken at 82, left of the edge at 90. On page 2 it is
        // taken at 4, left of the edge at 18.
        if (x > 0) EXPECT_TRUE(colourNear(img, x - 2, y, 255, 255, 255));
        pt(r.x, r.y, 0.5, 1.0, x, y);
        // The bottom edge lies at 396 on page 1 and at 756 on page 2. Three pixels further down
        // keeps clear of a blended edge row.
        if (y + 3 < img.height) EXPECT_TRUE(colourNear(img, x, y + 3, 255, 255, 255));
    }
}

TEST(PrintLayer, CallsOutOfOrderAndBadBitmapsAreRefused)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.running());
    ASSERT_TRUE(cups.addQueue("Order"));
    ScopedTmpDir temp;
    HDC dc = CreateDCA("WINSPOOL", "Order", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(CreateDCA("PSCRIPT", "Order", nullptr, nullptr), nullptr);
    Dib dib = quadrants(4, 4);
    // The source rectangle stays at 4 x 4 whatever the header claims, so a case differs only in
    // its header or its bits.
    auto stretch = [&](HDC target, const BITMAPINFO& info, const void* bits) {
        return StretchDIBits(target, 0, 0, 100, 100, 0, 0, 4, 4, bits, &info, DIB_RGB_COLORS, SRCCOPY);
    };
    // None of these refusals may harm the context, because StartDocA has to succeed on it
    // afterwards.
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    EXPECT_EQ(stretch(dc, dib.info, dib.bits.data()), static_cast<int>(GDI_ERROR));

    DOCINFOA doc{sizeof(DOCINFOA), "Order", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &doc), 0);
    // The second start is refused but leaves the first document open, as the successful StartPage
    // below shows.
    EXPECT_EQ(StartDocA(dc, &doc), SP_ERROR);
    EXPECT_EQ(stretch(dc, dib.info, dib.bits.data()), static_cast<int>(GDI_ERROR)); // no page yet
    ASSERT_GT(StartPage(dc), 0);
    // Likewise the open page survives a second StartPage, and the next call still draws on it.
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(stretch(dc, dib.info, dib.bits.data()), 4);
    EXPECT_EQ(stretch(dc, dib.info, nullptr), static_cast<int>(GDI_ERROR));
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 10, 10, 0, 0, 4, 4, dib.bits.data(), &dib.info, DIB_RGB_COLORS, 0x00EE0086),
              static_cast<int>(GDI_ERROR)); // only SRCCOPY
    // An empty source width is an error, while a source rectangle beyond the bitmap, tested next,
    // returns 0. Callers can tell a bad request from one that had nothing to draw.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 10, 10, 0, 0, 0, 4, dib.bits.data(), &dib.info, DIB_RGB_COLORS, SRCCOPY),
              static_cast<int>(GDI_ERROR));
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 10, 10, 10, 10, 4, 4, dib.bits.data(), &dib.info, DIB_RGB_COLORS, SRCCOPY), 0)
        << "a source rectangle outside the bitmap draws nothing";
    struct Bad {
        const char* what;
        // Lambdas without captures convert to a plain function pointer, which keeps the table
        // simple.
        void (*spoil)(BITMAPINFOHEADER&);
    } bad[] = {
        {"32 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 32; }},
        {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = 1; }},
        {"short header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
        {"no width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -4; }},
        {"huge", [](BITMAPINFOHEADER& h) { h.biWidth = 0x7FFFFFFF, h.biHeight = 0x7FFFFFFF; }},
        {"most negative height", [](BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; }},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        // Works on a copy, so one case's damage does not reach the next. The bits remain the 48
        // bytes of a 4 x 4 bitmap, so a header that claims more has to be refused before any pixel
        // is read.
        BITMAPINFO info = dib.info;
        b.spoil(info.bmiHeader);
        EXPECT_EQ(stretch(dc, info, dib.bits.data()), static_cast<int>(GDI_ERROR));
    }
    // The refused calls above must not have dropped the open document.
    EXPECT_FALSE(temp.empty());
    // Deleting the context with a document open drops the document and its file.
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(temp.empty());
    // A deleted context is answered with an error, like one with no document.
    EXPECT_EQ(StartPage(dc), SP_ERROR);
}

TEST(PrintLayer, ServerThatStopsAnsweringFailsTheDocumentInBoundedTime)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.running());
    ASSERT_TRUE(cups.addQueue("Frozen"));
    ScopedTmpDir temp;
    // The context, the document and its page are completed while the daemon still answers, so that
    // only the submission meets the frozen one.
    HDC dc = CreateDCA("WINSPOOL", "Frozen", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const Dib dib = quadrants(8, 8);
    DOCINFOA doc{sizeof(DOCINFOA), "Frozen", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_EQ(StretchDIBits(dc, 0, 0, 80, 80, 0, 0, 8, 8, dib.bits.data(), &dib.info, DIB_RGB_COLORS, SRCCOPY), 8);
    ASSERT_GT(EndPage(dc), 0);

    // Kept so that the tests that follow run with the previous time-out. Only EXPECT is used until
    // it is restored, because an ASSERT would leave the function before the thaw.
    const int saved = bx::print::ServerTimeout();
    bx::print::SetServerTimeout(500);
    cups.freeze();
    // A finished file's submission only waits on the server: a few waits of the time-out (and
    // libcups's own second for the server's go-ahead), not libcups's minute a request.
    const auto pdf = cups.dir().write("small.pdf", "%PDF-1.4\n%%EOF\n");
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(bx::print::SubmitPdf("Frozen", "Frozen", pdf.string()));
    const auto submitting = std::chrono::steady_clock::now() - start;
    // The whole document draws its PDF first, which a loaded machine stretches: the bound only
    // says that the call ends.
    start = std::chrono::steady_clock::now();
    // Runs against the same frozen daemon, but through the whole path of a document and not just
    // the submission.
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    const auto took = std::chrono::steady_clock::now() - start;
    cups.thaw();
    bx::print::SetServerTimeout(saved);
    EXPECT_LT(submitting, std::chrono::seconds(8));
    EXPECT_LT(took, std::chrono::seconds(60));
    // A failed submission has to remove the temporary document just as a successful one does.
    EXPECT_TRUE(temp.empty());
    EXPECT_TRUE(DeleteDC(dc));

    // A server that went away: the queue cannot be opened any more.
    cups.stop();
    EXPECT_EQ(CreateDCA("WINSPOOL", "Frozen", nullptr, nullptr), nullptr);
    // A server that is gone has to look like one without printers: any error other than a short
    // buffer would fail the expectation inside enumerate.
    EXPECT_TRUE(enumerate().empty());
}

TEST(PrintLayerInput, PaperFromTheServerIsCheckedAndBounded)
{
    using bx::print::PaperInfo;
    struct Case {
        const char* what;
        // Lengths are hundredths of a millimetre: 21590 is the 8.5 inches of Letter and 635 a
        // quarter inch. The size comes first, then left, right and the two vertical margins, then
        // the resolutions.
        PaperInfo in;
        bool ok;
        // What CheckPaper should leave behind: a resolution of zero or less becomes 300, anything
        // above 300 is capped there, 10 is raised to 72 and 150 is kept. A negative left margin
        // becomes 0.
        int dpiX, dpiY, left;
    } cases[] = {
        {"letter", {21590, 27940, 635, 635, 1270, 1270, 600, 600}, true, 300, 300, 635},
        {"no resolution", {21590, 27940, 0, 0, 0, 0, 0, 0}, true, 300, 300, 0},
        {"low resolution", {21590, 27940, 0, 0, 0, 0, 10, 150}, true, 72, 150, 0},
        {"negative resolution and margin", {21590, 27940, -5, 0, 0, 0, -300, INT32_MAX}, true, 300, 300, 0},
        {"missing media", {0, 0, 0, 0, 0, 0, 300, 300}, false, 0, 0, 0},
        {"negative size", {-21590, 27940, 0, 0, 0, 0, 300, 300}, false, 0, 0, 0},
        {"absurd size", {INT32_MAX, INT32_MAX, 0, 0, 0, 0, 300, 300}, false, 0, 0, 0},
        {"margins wider than the sheet", {21590, 27940, 20000, 1590, 0, 0, 300, 300}, false, 0, 0, 0},
        {"less than 1 cm printable", {20990, 29704, 0, 0, 17920, 11776, 256, 256}, false, 0, 0, 0},
        {"margins overflowing", {21590, 27940, INT32_MAX, INT32_MAX, 0, 0, 300, 300}, false, 0, 0, 0},
    };
    // Margins of 20000 + 1590 use up the whole width of 21590. In the 1 cm case 29704 - 17920 -
    // 11776 leaves 8, which is 0.08 mm. Two margins of INT32_MAX do not fit an int when added, so
    // the check has to survive the sum.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // CheckPaper corrects its argument in place, so it is given a copy.
        PaperInfo paper = c.in;
        ASSERT_EQ(bx::print::CheckPaper(paper), c.ok);
        // The expected numbers of a refused paper are only fillers and are not compared.
        if (!c.ok) continue;
        EXPECT_EQ(paper.dpiX, c.dpiX);
        EXPECT_EQ(paper.dpiY, c.dpiY);
        EXPECT_EQ(paper.leftHmm, c.left);
    }
}

TEST(PrintLayerInput, JobTitlesAreBoundedUtf8WithoutControls)
{
    EXPECT_EQ(bx::print::JobTitle("Campaign poster"), "Campaign poster");
    EXPECT_EQ(bx::print::JobTitle(""), "Untitled");
    // Newline, tab and DEL are each replaced by one question mark, so the length does not change.
    EXPECT_EQ(bx::print::JobTitle("a\nb\tc\x7f"), "a?b?c?");
    EXPECT_EQ(bx::print::JobTitle("Caf\xe9"), "Caf\xc3\xa9");            // Latin-1 byte
    EXPECT_EQ(bx::print::JobTitle("Caf\xc3\xa9"), "Caf\xc3\xa9");        // already UTF-8
    // Two bytes of a three-byte sequence are not valid UTF-8, so the text is taken as Latin-1 and
    // each byte is encoded by itself: E2 becomes C3 A2 and 82 becomes C2 82.
    EXPECT_EQ(bx::print::JobTitle("\xe2\x82"), "\xc3\xa2\xc2\x82");   // a cut sequence
    const std::string longName(100000, 'x');
    EXPECT_EQ(bx::print::JobTitle(longName).size(), 255u);
    // 300 Latin-1 bytes grow to 600 bytes of two-byte sequences. The limit of 255 is odd, so a cut
    // exactly there would split a pair; an even size shows that the cut moved back.
    const std::string title = bx::print::JobTitle(std::string(300, '\xe9'));
    EXPECT_LE(title.size(), 255u);
    EXPECT_EQ(title.size() % 2, 0u); // no sequence cut at the bound
}
