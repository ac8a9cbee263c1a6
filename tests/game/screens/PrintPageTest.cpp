// Pages drawn on an offscreen device: the white page and its landscape shape, every copy mode
// centred and clipped, a window tree drawn onto the page, and the DIB a printer receives.
#include "tests/game/screens/PrintPageFixture.h"

#include "tests/engine/foundation/FoundationTestLog.h"

namespace bxtest {
namespace {

// The page rectangle stays in the paper's own orientation for both passes; the drawing surface
// alone swaps its sides for landscape.
TEST_F(PrintPageTest, InitializeFillsWhiteAndLandscapeSwapsTheSides)
{
    for (bool landscape : {false, true}) {
        CPrintJobPage* page = NewPage(landscape);
        page->SetMargins(1.0f, 2.0f, 0.5f, 1.5f);   // 10, 20, 5 and 15 pixels at 10 dpi
        RECT r{};
        // Right and bottom are the paper size less the margin: 100 - 20 = 80 and 150 - 15 = 135.
        page->GetPageRect(&r);
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.right, 80);
        EXPECT_EQ(r.top, 5);
        EXPECT_EQ(r.bottom, 135);
        ASSERT_EQ(page->Initialize(true), S_OK);
        int w = 0, h = 0;
        const std::vector<uint32_t> pixels = PagePixels(page, &w, &h);
        // The rectangle is 80 - 10 = 70 wide and 135 - 5 = 130 high, so a landscape surface is 130
        // x 70.
        EXPECT_EQ(w, landscape ? 130 : 70);
        EXPECT_EQ(h, landscape ? 70 : 130);
        // PagePixels returns an empty list when the surface cannot be read, and the loop below
        // would then pass without checking a pixel.
        ASSERT_EQ(pixels.size(), size_t(w) * h);
        for (uint32_t p : pixels) ASSERT_EQ(p, kPageWhite);
        page->Release();
    }
}

TEST_F(PrintPageTest, CopyModesCentreAndClipTheSourceOnThePage)
{
    // A 40 x 20 source, red then blue, on the 100 x 150 page. split: where red gives way to blue.
    struct Case {
        int mode;
        bool centre;
        RECT dest;
        // Expected boxes follow from the source size. Mode 0 keeps 40 x 20, centred at (100 - 40)
        // / 2 = 30 and (150 - 20) / 2 = 65. Mode 1 stretches to the whole page, 2 stretches the
        // width alone, 4 the height alone. Mode 3 fits the width in proportion, 100 x 50, and 5
        // fits the height in proportion, 300 x 150.
        int split;
    } cases[] = {
        {0, false, {0, 0, 40, 20}, 20},    {0, true, {30, 65, 70, 85}, 50},  {1, true, {0, 0, 100, 150}, 50},
        {2, true, {0, 65, 100, 85}, 50},   {3, true, {0, 50, 100, 100}, 50}, {4, true, {30, 0, 70, 150}, 50},
        {5, true, {0, 0, 100, 150}, 50},   // 300 wide: only its middle lands on the page
    };
    IGFXSurface* source = TwoColourSource(40, 20);
    ASSERT_NE(source, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CPrintJobPage* page = NewPage();
        ASSERT_EQ(page->CopySurfaceToPage(source, c.mode, c.centre), S_OK);
        int w = 0, h = 0;
        const std::vector<uint32_t> px = PagePixels(page, &w, &h);
        ASSERT_EQ(w, kPageWidth);
        ASSERT_EQ(h, kPageHeight);
        auto at = [&](int x, int y) { return px[size_t(y) * w + x]; };
        // Samples sit midway between the box's edge and the colour change, clear of blended
        // pixels. Uncentred mode 0 reads red at x = (0 + 20) / 2 = 10 and blue at x = 30, both in
        // row 10.
        const int cy = (c.dest.top + c.dest.bottom) / 2;
        EXPECT_TRUE(ColourNear(at((c.dest.left + c.split) / 2, cy), kPageRed)) << std::hex << at((c.dest.left + c.split) / 2, cy);
        EXPECT_TRUE(ColourNear(at((c.split + c.dest.right) / 2, cy), kPageBlue));
        // Each side is checked only where the box leaves paper beyond it. Right and bottom are
        // exclusive, so + 1 is the second pixel outside, matching - 2 on the left and top.
        if (c.dest.left >= 2) EXPECT_EQ(at(c.dest.left - 2, cy), kPageWhite);
        if (c.dest.right + 2 <= w) EXPECT_EQ(at(c.dest.right + 1, cy), kPageWhite);
        if (c.dest.top >= 2) EXPECT_EQ(at(c.split, c.dest.top - 2), kPageWhite);
        if (c.dest.bottom + 2 <= h) EXPECT_EQ(at(c.split, c.dest.bottom + 1), kPageWhite);
        page->Release();
    }
    source->Release();
    CPrintJobPage* page = NewPage();
    EXPECT_EQ(page->CopySurfaceToPage(nullptr, 0, true), E_INVALIDARG);
    EXPECT_EQ(page->CopyMWinToPage(nullptr, 0, true), E_INVALIDARG);
    page->Release();
}

TEST_F(PrintPageTest, WindowTreeDrawnOntoThePageAndPrintedAsADib)
{
    LogCapture log;
    MWin* windows = QuarterWindows();
    windows->Hide(0);   // drawn all the same, and hidden again afterwards
    CPrintJob* job = printer_->CreatePrintJob("Poster");
    CPrintJobPage* portrait = job->AddPage();
    portrait->SetBlankToWhite(false);
    // Mode 1 stretches 64 x 48 over 100 x 150, so each quarter covers 50 x 75 and the samples
    // below lie near the quarters' middles.
    ASSERT_EQ(portrait->CopyMWinToPage(windows, 1, true), S_OK);
    EXPECT_TRUE(windows->IsHiddenInTree());
    CPrintJobPage* landscape = job->AddPage();
    landscape->SetBlankToWhite(false);
    landscape->SetLandscape(true);
    ASSERT_EQ(landscape->CopyMWinToPage(windows, 1, true), S_OK);
    CPrintJobPage* blank = job->AddPage();   // never drawn on: prints nothing
    blank->Release();

    int w = 0, h = 0;
    std::vector<uint32_t> px = PagePixels(portrait, &w, &h);
    ASSERT_EQ(w, kPageWidth);
    auto at = [&](int x, int y) { return px[size_t(y) * w + x]; };
    EXPECT_TRUE(ColourNear(at(25, 37), kPageRed)) << std::hex << at(25, 37);
    EXPECT_TRUE(ColourNear(at(75, 37), kPageBlue));
    EXPECT_TRUE(ColourNear(at(25, 112), kPageBlue));
    EXPECT_TRUE(ColourNear(at(75, 112), kPageGreen));
    // These calls give up only the test's own references; the job must still reach
    // ProcessPrintJobs with its pages.
    portrait->Release();
    landscape->Release();
    job->Release();

    ASSERT_EQ(printer_->ProcessPrintJobs(), S_OK);
    // The undrawn page still counts as a page, and its bits stay empty.
    ASSERT_EQ(spooler_.pages.size(), 3u);
    // The DIB's pixel at (x, y) as seen upright (rows stored bottom-up).
    auto dib = [](const PrintedPage& p, int x, int y) {
        // Rows of three-byte pixels are padded to a multiple of four bytes; 100 pixels take 300,
        // which needs no padding. Upright row 0 is stored row 149.
        const size_t stride = (size_t(p.header.biWidth) * 3 + 3) & ~size_t(3);
        const uint8_t* q = &p.bits[(size_t(p.header.biHeight) - 1 - y) * stride + size_t(x) * 3];
        // Bytes lie in the order blue, green, red, so they are swapped round to compare with
        // 0xRRGGBB.
        return uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
    };
    const PrintedPage& up = spooler_.pages[0];
    EXPECT_EQ(up.header.biWidth, 100);
    EXPECT_EQ(up.header.biHeight, 150);
    EXPECT_EQ(up.dest.right - up.dest.left, 100);
    EXPECT_EQ(up.dest.bottom - up.dest.top, 150);
    EXPECT_TRUE(ColourNear(dib(up, 25, 37), kPageRed));
    EXPECT_TRUE(ColourNear(dib(up, 75, 112), kPageGreen));
    // Landscape: a 150 x 100 picture turned by a quarter onto the 100 x 150 page, its top to the
    // left: the red corner at the bottom left, the green one at the top right.
    const PrintedPage& turned = spooler_.pages[1];
    EXPECT_EQ(turned.header.biWidth, 100);
    EXPECT_EQ(turned.header.biHeight, 150);
    // A picture point (x, y) lands at (y, 149 - x): red's (37, 25) goes to (25, 112), green's
    // (112, 75) to (75, 37).
    EXPECT_TRUE(ColourNear(dib(turned, 25, 112), kPageRed)) << std::hex << dib(turned, 25, 112);
    EXPECT_TRUE(ColourNear(dib(turned, 75, 37), kPageGreen));
    EXPECT_TRUE(ColourNear(dib(turned, 25, 37), kPageBlue));
    EXPECT_TRUE(spooler_.pages[2].bits.empty());
    EXPECT_EQ(log.Read().find("dialog box mode"), std::string::npos) << log.Read();
}

} // namespace
} // namespace bxtest

namespace bxtest {
namespace {

// Dialog-box mode cannot be set over a multisampled back buffer: logged, and printing goes on.
TEST(PrintDialogBoxMode, RefusedOverAMultisampledBackBufferAndPrintingGoesOn)
{
    HWND window = bx::d3d9::CreateSdlWindow("print dialog mode", 64, 48, false);
    ASSERT_NE(window, nullptr);
    auto* manager = new CDrawManager;
    SetDrawManager(manager);
    int32_t windowed = 1, multisample = 4;
    ASSERT_EQ(manager->InitializeDevice(window, 64, 48, &windowed, &multisample), S_OK);
    GFXSurfaceDesc desc{};
    IGFXSurface* back = nullptr;
    if (SUCCEEDED(manager->GetBackBuffer(&back)) && back) {
        back->GetDesc(&desc);
        back->Release();
    }
    // The surface description, not the requested count of 4, decides whether the check runs. It
    // stays zero if no back buffer could be fetched.
    if (desc.multiSampleType != 0) {
        LogCapture log;
        FakeSpooler spooler;
        spooler.caps = {{LOGPIXELSX, 10}, {LOGPIXELSY, 10}, {HORZRES, 20}, {VERTRES, 30}, {PHYSICALWIDTH, 20},
                        {PHYSICALHEIGHT, 30}, {RASTERCAPS, RC_STRETCHDIB}};
        auto* printer = new CPrinter;
        printer->AddRef();
        ASSERT_EQ(printer->PrepareToPrint(), S_OK);
        CPrintJob* job = printer->CreatePrintJob("Multisampled");
        CPrintJobPage* page = job->AddPage();
        EXPECT_EQ(page->Initialize(true), S_OK);
        page->Release();
        job->Release();
        EXPECT_EQ(printer->ProcessPrintJobs(), S_OK);
        ASSERT_EQ(spooler.pages.size(), 1u);
        EXPECT_EQ(spooler.pages[0].header.biWidth, 20);
        EXPECT_EQ(spooler.pages[0].bits[0], 255);   // the white page
        const std::string text = log.Read();
        // The refusal shows up only in the log, since ProcessPrintJobs returned S_OK and the page
        // arrived.
        EXPECT_NE(text.find("ProcessPrintJobs FAILED to set dialog box mode.  If your default printer requires dialog "
                            "boxes, please try disabling multisampling."),
                  std::string::npos)
            << text;
        EXPECT_EQ(printer->FinishPrinting(), S_OK);
        printer->Release();
    }
    // Remaining references to the resource manager are dropped first, then the draw manager goes,
    // and last the window its device was set up on.
    if (CResourceManager* m = GetResourceManager())
        while (m->Release() > 0) {
        }
    delete manager;
    bx::d3d9::DestroySdlWindow(window);
    // GTEST_SKIP returns from the test, so it comes after the clean-up.
    if (desc.multiSampleType == 0) GTEST_SKIP() << "no multisampled back buffer on this device";
}

} // namespace
} // namespace bxtest
