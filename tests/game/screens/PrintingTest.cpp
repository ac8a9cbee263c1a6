// Printing apart from the device: the page rectangle, the copy rectangles and the DIB conversion
// as tables worked out by hand; the printer list and default, the device context, the printer's
// log lines, jobs with copies and failing pages, leak warnings, over a spooler stand-in.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/screens/CPrintJob.h"
#include "game/screens/CPrintJobPage.h"
#include "game/screens/CPrinter.h"
#include "game/screens/CPrinterManager.h"
#include "game/screens/PrintPageGeometry.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/game/screens/FakeSpooler.h"

namespace bxtest {
namespace {

// Checks the printing code against exact expected values: rectangles and DIB bytes for the pure
// geometry, and return codes, reference counts and log text for printers and jobs. SameRect and
// Show supply the comparison and the printed form that the RECT checks use. The later tests steer
// a FakeSpooler through its fields, which set the printers and capabilities, make chosen calls
// fail and count what was called. A printer has to be prepared before it processes its jobs, and
// gives its context back through FinishPrinting.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string Show(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

TEST(PrintPageGeometry, PageRectFromCapabilitiesAndMargins)
{
    // Letter at 300 dpi: 2550 x 3300 paper, printable 2400 x 3150 from (75, 75).
    const PrinterPageCaps letter{300, 300, 2400, 3150, 2550, 3300, 75, 75};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The four margins are the left and right pair, then top, then bottom, in inches. An edge is
    // the margin times the dpi, less the 75 px hardware offset: 0.5 gives 150 - 75 = 75 on the
    // left and 2550 - 150 - 75 = 2325 on the right.
    struct Case {
        PageMargins margins;
        RECT expected;
    } cases[] = {
        {{0.5f, 0.5f, 0.5f, 0.5f}, {75, 75, 2325, 3075}},
        {{0, 0, 0, 0}, {0, 0, 2475, 3225}},                    // inside the hardware margins: 0
        {{0.125f, 0.125f, 0.125f, 0.125f}, {0, 0, 2437, 3187}},   // 37.5 px each
        {{0.333f, 0.333f, 1.0f, 2.0f}, {24, 225, 2375, 2625}}, // 24.9 and 2375.1 cut toward zero
        {{nan, nan, nan, nan}, {0, 0, 2475, 3225}},
        {{1e30f, 1e30f, 0, 0}, {std::numeric_limits<int32_t>::max(), 0, 0, 3225}},
    };
    // A NaN margin counts as 0, and a huge one saturates: the left edge stops at the largest
    // int32_t and the right edge at 0. With margins of 0 the right edge is 2550 - 75 = 2475, not
    // held to the printable width of 2400.
    for (const Case& c : cases) {
        const RECT r = ComputePageRect(letter, c.margins);
        EXPECT_TRUE(SameRect(r, c.expected)) << Show(r) << " expected " << Show(c.expected);
    }
    EXPECT_TRUE(SameRect(ComputePageRect(PrinterPageCaps{}, PageMargins{0.5f, 0.5f, 0.5f, 0.5f}), RECT{0, 0, 0, 0}));
}

TEST(PrintPageGeometry, CopyRectanglesForEveryModeCentredAndClipped)
{
    // A page of 100 x 200.
    struct Case {
        // Mode 0 keeps the source size, 2 stretches only the width, 4 only the height; 3 fits the
        // width and 5 the height in proportion, so 50 x 25 becomes 100 x 50 or 400 x 200. Centring
        // halves the space left: (100 - 40) / 2 = 30 and (200 - 30) / 2 = 85.
        int32_t sw, sh, mode;
        bool centre;
        RECT dest, source;
    } cases[] = {
        {40, 30, 0, false, {0, 0, 40, 30}, {0, 0, 40, 30}},
        {40, 30, 0, true, {30, 85, 70, 115}, {0, 0, 40, 30}},
        {40, 30, 2, true, {0, 85, 100, 115}, {0, 0, 40, 30}},
        {50, 25, 3, true, {0, 75, 100, 125}, {0, 0, 50, 25}},
        {50, 25, 3, false, {0, 0, 100, 50}, {0, 0, 50, 25}},
        {40, 30, 4, true, {30, 0, 70, 200}, {0, 0, 40, 30}},
        // 400 wide, centred at -150: 150 px cut each side, 18.75 source columns each.
        {50, 25, 5, true, {0, 0, 100, 200}, {18, 0, 32, 25}},
        {300, 50, 0, false, {0, 0, 100, 50}, {0, 0, 100, 50}},
        {1, 100000, 3, true, {0, 0, 100, 200}, {0, 49999, 1, 50001}},
    };
    // Clipped source edges round outward: mode 5 starts at column 18.75 and ends at 31.25, which
    // become 18 and 32. The last case scales to 10,000,000 rows, of which 4,999,900 are cut above;
    // at 100 page rows to a source row, that leaves source rows 49999 to 50001.
    for (const Case& c : cases) {
        PageCopyRects rects;
        ASSERT_EQ(ComputePageCopyRects(100, 200, c.sw, c.sh, c.mode, c.centre, &rects), S_OK);
        EXPECT_FALSE(rects.whole);
        EXPECT_FALSE(rects.empty);
        EXPECT_TRUE(SameRect(rects.dest, c.dest)) << c.mode << ": " << Show(rects.dest);
        EXPECT_TRUE(SameRect(rects.source, c.source)) << c.mode << ": " << Show(rects.source);
    }
    PageCopyRects rects;
    ASSERT_EQ(ComputePageCopyRects(100, 200, 40, 30, 1, true, &rects), S_OK);
    EXPECT_TRUE(rects.whole);
    // 1000 x 1 fitted to a width of 100 is 0.1 rows high; that is a success with nothing to copy,
    // not an error.
    ASSERT_EQ(ComputePageCopyRects(100, 200, 1000, 1, 3, true, &rects), S_OK);   // 0 rows high
    EXPECT_TRUE(rects.empty);
    EXPECT_EQ(ComputePageCopyRects(100, 200, 40, 30, 6, true, &rects), E_INVALIDARG);
    EXPECT_EQ(ComputePageCopyRects(100, 200, 0, 30, 0, true, &rects), E_INVALIDARG);
    EXPECT_EQ(ComputePageCopyRects(0, 200, 40, 30, 0, true, &rects), E_INVALIDARG);
}

// A 2 x 3 surface whose every pixel is distinct: B = 10x + y + 1, G = 100 + y, R = 200 + x.
std::vector<uint8_t> TwoByThree(int pitch)
{
    // The 0xEE filler marks the bytes between the pixels and the pitch: if a conversion took them
    // for pixels, they would show in the output.
    std::vector<uint8_t> bits(size_t(pitch) * 3, 0xEE);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) {
            uint8_t* p = &bits[size_t(y) * pitch + x * 4];
            // Pixel (1, 2), for example, is 13, 102, 201. The fourth byte, 0x7F, must not appear
            // in the 24-bit output.
            p[0] = uint8_t(10 * x + y + 1), p[1] = uint8_t(100 + y), p[2] = uint8_t(200 + x), p[3] = 0x7F;
        }
    return bits;
}

TEST(PrintPageGeometry, DibIsBottomUpPaddedAndTurnedForLandscape)
{
    const int pitch = 12;   // wider than 2 x 4: the pitch is honoured
    const std::vector<uint8_t> bits = TwoByThree(pitch);
    BITMAPINFOHEADER h{};
    // Portrait: 2 x 3, rows of 6 bytes padded to 8, last surface row first.
    std::vector<uint8_t> dib(8 * 3, 0);
    ASSERT_EQ(ConvertPixelsToDib(bits.data(), pitch, 2, 3, false, false, &h, dib.data(), dib.size()), S_OK);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 2);
    EXPECT_EQ(h.biHeight, 3);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biCompression, DWORD(BI_RGB));
    EXPECT_EQ(h.biSizeImage, 24u);
    const std::vector<uint8_t> portrait = {3, 102, 200, 13, 102, 201, 0, 0,   // surface row 2
                                           2, 101, 200, 12, 101, 201, 0, 0,   // row 1
                                           1, 100, 200, 11, 100, 201, 0, 0};  // row 0
    EXPECT_EQ(dib, portrait);

    // Landscape: 3 wide, 2 high; stored row c holds surface column c, its pixel r surface row r.
    std::vector<uint8_t> turned(12 * 2, 0);
    // The turned DIB swaps the sides, so a row is 3 x 3 = 9 bytes padded to 12. Surface column 0
    // is the first stored row and so the bottom one when seen upright: the picture is turned a
    // quarter anticlockwise.
    ASSERT_EQ(ConvertPixelsToDib(bits.data(), pitch, 2, 3, true, false, &h, turned.data(), turned.size()), S_OK);
    EXPECT_EQ(h.biWidth, 3);
    EXPECT_EQ(h.biHeight, 2);
    EXPECT_EQ(h.biSizeImage, 24u);
    const std::vector<uint8_t> landscape = {1, 100, 200, 2, 101, 200, 3, 102, 200, 0, 0, 0,
                                            11, 100, 201, 12, 101, 201, 13, 102, 201, 0, 0, 0};
    EXPECT_EQ(turned, landscape);

    // Never-drawn pixels print white with the flag, black without it.
    std::vector<uint8_t> blank(4 * 1, 0), out(4, 0);
    // Here such a pixel is four zero bytes. Only the three colour bytes turn white; the fourth
    // output byte is row padding and stays 0.
    ASSERT_EQ(ConvertPixelsToDib(blank.data(), 4, 1, 1, false, true, &h, out.data(), out.size()), S_OK);
    EXPECT_EQ(out, (std::vector<uint8_t>{255, 255, 255, 0}));
    ASSERT_EQ(ConvertPixelsToDib(blank.data(), 4, 1, 1, false, false, &h, out.data(), out.size()), S_OK);
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0, 0}));

    // Sizes that do not fit are refused.
    EXPECT_EQ(ConvertPixelsToDib(bits.data(), 7, 2, 3, false, false, &h, dib.data(), dib.size()), E_INVALIDARG);
    EXPECT_EQ(ConvertPixelsToDib(bits.data(), pitch, 2, 3, false, false, &h, dib.data(), dib.size() - 1), E_INVALIDARG);
    EXPECT_EQ(ConvertPixelsToDib(bits.data(), pitch, 0, 3, false, false, &h, dib.data(), dib.size()), E_INVALIDARG);
    EXPECT_EQ(DibStride(5), 16u);
    EXPECT_EQ(DibStride(4), 12u);
    EXPECT_FALSE(PageSizeAcceptable(kMaxPageSide + 1, 10));
    EXPECT_FALSE(PageSizeAcceptable(kMaxPageSide, kMaxPageSide));   // above the pixel budget
    EXPECT_TRUE(PageSizeAcceptable(5100, 6600));                     // Letter at 600 dpi
}

TEST(PrinterManager, PrintersAndTheDefaultByFlagOrByNameTheLastOneWinning)
{
    const uint32_t D = PRINTER_ATTRIBUTE_DEFAULT, L = PRINTER_ATTRIBUTE_LOCAL;
    std::vector<FakePrinterRecord> many;
    for (int i = 0; i < 40; ++i) many.push_back({"Printer number " + std::to_string(i) + std::string(30, 'x'), "lpt:", L});
    struct Case {
        const char* what;
        std::vector<FakePrinterRecord> printers;
        std::string defaultName;
        int expected;   // index of the default, -1 none
    } cases[] = {
        {"no printers", {}, "", -1},
        {"no printers but a default name", {}, "Ghost", -1},
        {"flag", {{"A", "a:", L}, {"B", "b:", L | D}}, "", 1},
        {"name in another letter case", {{"Office", "o:", L}, {"Lab", "l:", L}}, "OFFICE", 0},
        {"flag then name: the last wins", {{"A", "a:", D}, {"b", "b:", 0}}, "B", 1},
        {"name then flag: the last wins", {{"A", "a:", 0}, {"B", "b:", D}}, "a", 1},
        {"default name not listed", {{"A", "a:", L}}, "Z", -1},
        {"records beyond the first buffer", many, "printer number 39" + std::string(30, 'X'), 39},
    };
    // The flag and the name both count as a match while the records are taken in list order, and a
    // later match replaces an earlier one, whichever kind it is. Names match without regard to
    // letter case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSpooler spooler;
        spooler.printers = c.printers;
        spooler.defaultName = c.defaultName;
        CPrinterManager manager;
        ASSERT_EQ(manager.FindPrinters(), S_OK);
        ASSERT_EQ(manager.GetPrinterCount(), c.printers.size());
        for (size_t i = 0; i < c.printers.size(); ++i) {
            // GetPrinter lends the list's pointer without adding a count, which is why the count
            // below comes to 3 in spite of the calls made here. GetDefaultPrinter does add one, so
            // its caller must release it.
            CPrinter* p = manager.GetPrinter(i);
            EXPECT_EQ(p->GetName(), c.printers[i].name);
            EXPECT_EQ(p->GetPort(), c.printers[i].port);
            EXPECT_EQ(p->IsDefault(), int(i) == c.expected) << i;
        }
        CPrinter* chosen = manager.GetDefaultPrinter();
        if (c.expected < 0) {
            EXPECT_EQ(chosen, nullptr);
        } else {
            ASSERT_EQ(chosen, manager.GetPrinter(size_t(c.expected)));
            EXPECT_EQ(chosen->GetRefCount(), 3);   // list, default, caller
            chosen->Release();
        }
        // A second search gives the same list, not twice the list.
        ASSERT_EQ(manager.FindPrinters(), S_OK);
        EXPECT_EQ(manager.GetPrinterCount(), c.printers.size());
    }
}

TEST(PrinterManager, RecordsCopiedWholeAndEnumerationFailureLogged)
{
    LogCapture log;
    FakeSpooler spooler;
    spooler.printers = {{"Net", "ipp://far/queue", PRINTER_ATTRIBUTE_NETWORK | PRINTER_ATTRIBUTE_SHARED | 0x4000, 15, 45}};
    CPrinterManager manager;
    ASSERT_EQ(manager.FindPrinters(), S_OK);
    CPrinter* p = manager.GetPrinter(0);
    EXPECT_EQ(p->GetAttributes(), uint32_t(PRINTER_ATTRIBUTE_NETWORK | PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_FAX));
    EXPECT_EQ(p->GetDeviceNotSelectedTimeout(), 15u);
    EXPECT_EQ(p->GetTransmissionRetryTimeout(), 45u);

    // A failed search leaves an empty list, not the previous one, so p must not be used from here
    // on.
    spooler.enumFails = true;
    EXPECT_EQ(manager.FindPrinters(), E_FAIL);
    EXPECT_EQ(manager.GetPrinterCount(), 0u);
    EXPECT_NE(log.Read().find("DebugMessage:  CPrinterManager::FindPrinters failed to enumerate the available printers.\n"),
              std::string::npos)
        << log.Read();
}

TEST(Printer, PrepareToPrintRefusesWithoutStretchDibAndLogsItsInformation)
{
    LogCapture log;
    FakeSpooler spooler;
    spooler.SetLetter300();
    CPrinter printer;
    printer.AddRef();
    printer.SetInfo("Desk", "usb://desk", PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DEFAULT, 0, 0);
    EXPECT_EQ(printer.GetDpiX(), 0);   // no device context yet

    // The refused creation does not show in createdDCs. The RC_BITBLT attempt does: its context is
    // made, found unfit and deleted again, which gives one deletion and, with the later success,
    // two creations.
    spooler.createFails = true;
    EXPECT_EQ(printer.PrepareToPrint(), E_FAIL);
    spooler.createFails = false;
    spooler.caps[RASTERCAPS] = RC_BITBLT;
    EXPECT_EQ(printer.PrepareToPrint(), E_FAIL);
    EXPECT_EQ(printer.GetDC(), nullptr);
    EXPECT_EQ(spooler.deletedDCs, 1);
    spooler.SetLetter300();
    ASSERT_EQ(printer.PrepareToPrint(), S_OK);
    ASSERT_EQ(printer.PrepareToPrint(), S_OK);   // kept
    EXPECT_EQ(spooler.createdDCs, 2);
    EXPECT_EQ(printer.GetUnprintableWidth(), 150);
    EXPECT_EQ(printer.GetUnprintableHeight(), 150);
    // Logged while the context is open, so the capability lines carry real numbers; the second
    // printer logs before it is prepared and shows zeros.
    printer.LogInfo();
    ASSERT_EQ(printer.FinishPrinting(), S_OK);
    EXPECT_EQ(printer.GetDC(), nullptr);
    EXPECT_EQ(printer.FinishPrinting(), S_OK);   // nothing left to delete

    CPrinter network;
    network.AddRef();
    network.SetInfo("Hall", "ipp://hall", PRINTER_ATTRIBUTE_NETWORK | PRINTER_ATTRIBUTE_FAX, 0, 0);
    network.LogInfo();
    ASSERT_EQ(network.PrepareToPrint(), S_OK);
    spooler.deleteFails = true;
    EXPECT_EQ(network.FinishPrinting(), E_FAIL);

    const std::string expected =
        "DebugMessage:  CPrinter::PrepareToPrint failed to create the DC for printer: Desk on port: usb://desk\n"
        "DebugMessage:  CPrinter::PrepareToPrint failed because the printer ( Desk ) does not support StretchDIBits\n"
        "DebugMessage:  Printer Name: Desk\n"
        "DebugMessage:  Printer Port: usb://desk\n"
        "DebugMessage:  DPI: 300 x 300\n"
        "DebugMessage:  Printable Area: 2400 x 3150\n"
        "DebugMessage:  Physical Offsets: 75, 75\n"
        "DebugMessage:  Default Printer: Yes\n"
        "DebugMessage:  Connection: Local Printer\n"
        "DebugMessage:  Fax Machine: No\n"
        "DebugMessage:  Printer Name: Hall\n"
        "DebugMessage:  Printer Port: ipp://hall\n"
        "DebugMessage:  DPI: 0 x 0\n"
        "DebugMessage:  Printable Area: 0 x 0\n"
        "DebugMessage:  Physical Offsets: 0, 0\n"
        "DebugMessage:  Default Printer: No\n"
        "DebugMessage:  Connection: Network Printer\n"
        "DebugMessage:  Fax Machine: Yes\n"
        "DebugMessage:  FinishPrinting FAILED to delete DC\n";
    // The whole log is compared, so the order counts and an extra line, such as one from a
    // successful PrepareToPrint, would fail the test.
    EXPECT_EQ(log.Read(), expected);
    spooler.deleteFails = false;
}

TEST(PrintJob, CopiesFailingPagesLeaksAndPrintingWithoutAContext)
{
    LogCapture log;
    FakeSpooler spooler;
    spooler.SetLetter300();
    spooler.printers = {{"Desk", "usb://desk", PRINTER_ATTRIBUTE_DEFAULT}};
    auto* manager = new CPrinterManager;
    manager->AddRef();
    ASSERT_EQ(manager->FindPrinters(), S_OK);
    CPrinter* printer = manager->GetDefaultPrinter();
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->ProcessPrintJobs(), E_FAIL);   // not prepared
    ASSERT_EQ(printer->PrepareToPrint(), S_OK);

    // CreatePrintJob and AddPage hand the caller a counted reference beside the owner's. Keeping
    // job and first while giving up second and other decides which objects are reported as leaked.
    CPrintJob* job = printer->CreatePrintJob("Two pages twice");
    ASSERT_NE(job, nullptr);
    job->SetCopies(2);
    CPrintJobPage* first = job->AddPage();
    CPrintJobPage* second = job->AddPage();
    second->Release();
    CPrintJob* other = printer->CreatePrintJob("Second job");
    other->AddPage()->Release();
    other->Release();
    // Starts are counted from 0. The first copy makes starts 0 and 1, the second 2 and 3, and the
    // other job 4: five starts, four of them successful.
    spooler.failStartPageAt = 1;   // the second page of the first copy
    // No draw manager in this test: pages are started and ended, but have nothing to draw.
    ASSERT_EQ(printer->ProcessPrintJobs(), S_OK);
    // Two copies are one document with the pages repeated, not two documents.
    EXPECT_EQ(spooler.docs, (std::vector<std::string>{"Two pages twice", "Second job"}));
    EXPECT_EQ(spooler.startPages, 5);
    EXPECT_EQ(spooler.pages.size(), 4u);
    EXPECT_EQ(spooler.endDocs, 2);
    EXPECT_EQ(printer->GetJobCount(), 0u);
    EXPECT_EQ(job->GetRefCount(), 1);   // only this test's now
    EXPECT_EQ(job->Process(), S_OK);    // the printer still has its context
    job->Release();                     // its pages go with it; the first is still held
    first->Release();
    printer->Release();

    CPrinter* held = manager->GetDefaultPrinter();   // still held when the manager goes
    // This is the manager's last reference. Its printer is still held here, which is reported as a
    // leak with 2 references, and the count then drops to the holder's own.
    manager->Release();
    EXPECT_EQ(held->GetRefCount(), 1);
    held->Release();

    CPrintJob orphan(nullptr, "Orphan");
    EXPECT_EQ(orphan.Process(), E_FAIL);
    CPrintJobPage loose(nullptr);
    EXPECT_EQ(loose.Process(), E_FAIL);

    const std::string text = log.Read();
    for (const char* line : {
             "CPrinter::ProcessPrintJobs failed because there is no printer device context.  If your default printer "
             "requires dialog boxes, please make sure PrepareToPrint is called before using ProcessPrintJobs.\n",
             "ProcessPrintJobs FAILED to set dialog box mode.  If your default printer requires dialog boxes, please "
             "try disabling multisampling.\n",
             "CPrintJobPage::Process failed to start the page.\n",
             "CPrintJobPage::Process failed because Draw Manager is NULL.\n",
             "WARNING: Print Job 'Two pages twice' Leaked.  2 Refs\n",
             "ProcessPrintJobs FAILED to set dialog box mode.  Please try disabling multisampling.\n",
             "WARNING: Print Job Page Leaked. 2 Refs\n",
             "WARNING: Printer 'Desk' leaked.  2 Refs\n",
             "CPrintJob::Process failed because printer owner was NULL\n",
             "CPrintJobPage::Process failed because printer owner was NULL\n",
         })
        EXPECT_NE(text.find(std::string("DebugMessage:  ") + line), std::string::npos) << line << "\n" << text;
    // The job and its held page make the two. The printer's warning has 'leaked' in lower case and
    // is not counted; a warning about the second job would make three.
    EXPECT_EQ(CountOf(text, "Leaked"), 2u) << text;   // the second job was nobody else's
}

} // namespace
} // namespace bxtest
