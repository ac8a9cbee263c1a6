// Whole prints: a window tree put on a page of the default printer of a private cupsd, printed
// to its file queue and read back with poppler's tools, upright on portrait paper and turned by
// a quarter for a landscape page, inside the page rectangle.
#include <chrono>
#include <cstdio>
#include <string>

#include "game/screens/CPrintJob.h"
#include "game/screens/CPrintJobPage.h"
#include "game/screens/CPrinter.h"
#include "game/screens/CPrinterManager.h"
#include "platform/print/CupsServer.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/ui/WindowDrawFixture.h"
#include "tests/platform/print/PrivateCups.h"

namespace bxtest {
namespace {

struct PaperImage {
    int width = 0, height = 0;
    std::string rgb;
    // 0xRRGGBB at (x, y) points; 0xFFFFFFFF outside.
    uint32_t At(double xPt, double yPt) const
    {
        const int x = int(xPt), y = int(yPt);
        if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(rgb.data()) + (size_t(y) * width + x) * 3;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

// The first page at 72 dpi (a pixel per point).
PaperImage RenderFirstPage(const std::string& pdf, const TempDir& dir)
{
    const std::string prefix = (dir / "page").string();
    run("pdftoppm -r 72 -f 1 -l 1 -singlefile '" + pdf + "' '" + prefix + "'");
    const std::string bytes = readFile(prefix + ".ppm");
    PaperImage pic;
    int maxval = 0, consumed = 0;
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &pic.width, &pic.height, &maxval, &consumed) != 3) return {};
    const size_t size = size_t(pic.width) * pic.height * 3;
    if (bytes.size() < size_t(consumed) + 1 + size) return {};
    pic.rgb = bytes.substr(size_t(consumed) + 1, size);
    return pic;
}

bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 40) return false;
    return true;
}

class PrintCupsTest : public WindowDrawTest {
protected:
    void SetUp() override
    {
        WindowDrawTest::SetUp();
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        manager_->SetRootNode(top);
        top->Release();
        ASSERT_EQ(manager_->RenderFrame(), S_OK);
    }
};

TEST_F(PrintCupsTest, WindowPrintedPortraitAndLandscapeOnTheDefaultPrinter)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.running());
    MWin* root = Window(nullptr, 0, 0, 64, 48);
    Picture(root, "blue");
    Picture(Window(root, 0, 0, 32, 24), "red");
    Picture(Window(root, 32, 24, 32, 24), "green");

    for (bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        const std::string queue = landscape ? "Wide" : "Tall";   // one queue per print: each overwrites its file
        ASSERT_TRUE(cups.addQueue(queue));
        ASSERT_TRUE(cups.setDefault(queue));
        LogCapture log;
        auto* printers = new CPrinterManager;
        printers->AddRef();
        ASSERT_EQ(printers->FindPrinters(), S_OK);
        CPrinter* printer = printers->GetDefaultPrinter();
        ASSERT_NE(printer, nullptr);
        EXPECT_EQ(printer->GetName(), queue);
        ASSERT_EQ(printer->PrepareToPrint(), S_OK);
        printer->LogInfo();
        CPrintJob* job = printer->CreatePrintJob("Candidate Print Shop");
        job->SetCopies(1);
        CPrintJobPage* page = job->AddPage();
        page->SetMargins(0.5f, 0.5f, 0.5f, 0.5f);
        page->SetBlankToWhite(false);
        page->SetLandscape(landscape);
        ASSERT_EQ(page->CopyMWinToPage(root, 3, true), S_OK);
        RECT rect{};
        page->GetPageRect(&rect);
        const int dpi = printer->GetDpiX(), offX = printer->GetPhysicalOffsetX(), offY = printer->GetPhysicalOffsetY();
        page->Release();
        job->Release();
        ASSERT_EQ(printer->ProcessPrintJobs(), S_OK);
        ASSERT_EQ(printer->FinishPrinting(), S_OK);
        printer->Release();
        printers->Release();
        EXPECT_EQ(log.Read().find("FAILED"), std::string::npos) << log.Read();

        ASSERT_TRUE(cups.waitForOutput(queue));
        const std::string info = run("pdfinfo '" + cups.outputOf(queue) + "'");
        EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
        EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
        TempDir pages;
        const PaperImage paper = RenderFirstPage(cups.outputOf(queue), pages);
        ASSERT_EQ(paper.width, 612);
        ASSERT_EQ(paper.height, 792);
        // The picture's place on the paper: fractions of the page rectangle to points.
        const double rw = rect.right - rect.left, rh = rect.bottom - rect.top;
        // Portrait, fit to the width: 64 x 48 becomes rw x rw * 3 / 4, centred vertically.
        const double ph = landscape ? rh : rw * 48 / 64, top = landscape ? 0 : (rh - ph) / 2;
        auto at = [&](double fx, double fy) {
            return paper.At((offX + rect.left + fx * rw) * 72.0 / dpi, (offY + rect.top + top + fy * ph) * 72.0 / dpi);
        };
        if (!landscape) {
            EXPECT_TRUE(Near(at(0.25, 0.25), 0xFF0000)) << std::hex << at(0.25, 0.25);
            EXPECT_TRUE(Near(at(0.75, 0.25), 0x0000FF));
            EXPECT_TRUE(Near(at(0.25, 0.75), 0x0000FF));
            EXPECT_TRUE(Near(at(0.75, 0.75), 0x00FF00));
            EXPECT_TRUE(Near(at(0.5, -0.1), 0xFFFFFF));   // above the picture, inside the page
        } else {
            // The whole page, turned a quarter: the picture's top runs down the left side.
            EXPECT_TRUE(Near(at(0.25, 0.75), 0xFF0000)) << std::hex << at(0.25, 0.75);
            EXPECT_TRUE(Near(at(0.25, 0.25), 0x0000FF));
            EXPECT_TRUE(Near(at(0.75, 0.75), 0x0000FF));
            EXPECT_TRUE(Near(at(0.75, 0.25), 0x00FF00));
        }
        // Outside the page rectangle the paper stays white.
        EXPECT_TRUE(Near(paper.At((offX + rect.left) * 72.0 / dpi - 4, 396), 0xFFFFFF));
        EXPECT_TRUE(Near(paper.At((offX + rect.right) * 72.0 / dpi + 4, 396), 0xFFFFFF));
    }
}

TEST_F(PrintCupsTest, ServerThatStopsAnsweringFailsTheJobInBoundedTime)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.running());
    ASSERT_TRUE(cups.addQueue("Frozen"));
    MWin* root = Window(nullptr, 0, 0, 16, 16);
    Picture(root, "red");
    LogCapture log;
    auto* printers = new CPrinterManager;
    printers->AddRef();
    ASSERT_EQ(printers->FindPrinters(), S_OK);
    ASSERT_EQ(printers->GetPrinterCount(), 1u);
    CPrinter* printer = printers->GetPrinter(0);
    ASSERT_EQ(printer->PrepareToPrint(), S_OK);
    CPrintJob* job = printer->CreatePrintJob("Frozen poster");
    CPrintJobPage* page = job->AddPage();
    ASSERT_EQ(page->CopyMWinToPage(root, 0, true), S_OK);
    page->Release();
    job->Release();

    const int saved = bx::print::ServerTimeout();
    bx::print::SetServerTimeout(500);
    cups.freeze();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(printer->ProcessPrintJobs(), S_OK);   // a failed job does not fail the others' printing
    const auto took = std::chrono::steady_clock::now() - start;
    cups.thaw();
    bx::print::SetServerTimeout(saved);
    // The waits on the server are bounded by the time-out (the printing layer's own test holds
    // them to it); the rest is drawing the page, which a loaded machine stretches. A wait without
    // the bound would take libcups's minute a request.
    EXPECT_LT(took, std::chrono::seconds(60));
    EXPECT_NE(log.Read().find("CPrintJob::Process failed to end the document.  Print Job Name: Frozen poster"),
              std::string::npos)
        << log.Read();
    printers->Release();
}

} // namespace
} // namespace bxtest
