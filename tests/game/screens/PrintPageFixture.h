// Printed pages on an offscreen device: the window-drawing fixture, a spooler stand-in whose
// printer has a small page (100 x 150 device pixels at 10 dpi, no hardware margins), and page
// pixels read back.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/IGFXSurface.h"
#include "game/screens/CPrintJob.h"
#include "game/screens/CPrintJobPage.h"
#include "game/screens/CPrinter.h"
#include "tests/engine/ui/WindowDrawFixture.h"
#include "tests/game/screens/FakeSpooler.h"

namespace bxtest {

constexpr uint32_t kPageWhite = 0xFFFFFF, kPageRed = 0xFF0000, kPageGreen = 0x00FF00, kPageBlue = 0x0000FF;

inline bool ColourNear(uint32_t a, uint32_t b, int tolerance = 24)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

class PrintPageTest : public WindowDrawTest {
protected:
    static constexpr int kPageWidth = 100, kPageHeight = 150;

    void SetUp() override
    {
        WindowDrawTest::SetUp();
        spooler_.caps = {{LOGPIXELSX, 10},     {LOGPIXELSY, 10},       {HORZRES, kPageWidth}, {VERTRES, kPageHeight},
                         {PHYSICALWIDTH, kPageWidth}, {PHYSICALHEIGHT, kPageHeight}, {RASTERCAPS, RC_STRETCHDIB}};
        printer_ = new CPrinter;
        printer_->AddRef();
        printer_->SetInfo("Desk", "file:///dev/null", PRINTER_ATTRIBUTE_LOCAL, 0, 0);
        ASSERT_EQ(printer_->PrepareToPrint(), S_OK);
        // The fixed states the engine's frame sets, once, as a running game has them.
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        manager_->SetRootNode(top);
        top->Release();
        ASSERT_EQ(manager_->RenderFrame(), S_OK);
    }
    void TearDown() override
    {
        printer_->ReleaseJobs();
        printer_->FinishPrinting();
        printer_->Release();
        WindowDrawTest::TearDown();
    }

    // A page of its own (one reference for the test).
    CPrintJobPage* NewPage(bool landscape = false)
    {
        auto* page = new CPrintJobPage(printer_);
        page->AddRef();
        page->SetBlankToWhite(false);
        page->SetLandscape(landscape);
        return page;
    }

    // The page surface's pixels as 0xRRGGBB, row by row.
    std::vector<uint32_t> PagePixels(CPrintJobPage* page, int* width, int* height)
    {
        std::vector<uint32_t> out;
        CSurfaceWrapper* wrapper = page->GetSurfaceWrapper();
        IGFXSurface* surface = wrapper ? wrapper->GetSurface(true) : nullptr;
        if (!surface) return out;
        *width = wrapper->GetWidth();
        *height = wrapper->GetHeight();
        GFXLockedRect locked{};
        if (SUCCEEDED(surface->LockRect(&locked, nullptr, GFXMAP_READ))) {
            for (int y = 0; y < *height; ++y)
                for (int x = 0; x < *width; ++x) {
                    uint32_t p = 0;
                    std::memcpy(&p, static_cast<const char*>(locked.bits) + y * locked.pitch + x * 4, 4);
                    out.push_back(p & 0xFFFFFF);
                }
            surface->UnlockRect();
        }
        surface->Release();
        return out;
    }

    // A source surface of w x h: left half red, right half blue.
    IGFXSurface* TwoColourSource(int w, int h)
    {
        IGFXSurface* s = nullptr;
        EXPECT_EQ(renderer_->CreateOffscreenPlainSurface(&s, w, h, 21, 2), S_OK);
        if (!s) return nullptr;
        GFXLockedRect locked{};
        EXPECT_EQ(s->LockRect(&locked, nullptr, GFXMAP_WRITE), S_OK);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t c = x < w / 2 ? 0xFFFF0000u : 0xFF0000FFu;
                std::memcpy(static_cast<char*>(locked.bits) + y * locked.pitch + x * 4, &c, 4);
            }
        s->UnlockRect();
        return s;
    }

    // A window tree of 64 x 48 at the screen's corner: blue, a red top-left quarter and a
    // green bottom-right quarter.
    MWin* QuarterWindows()
    {
        MWin* root = Window(nullptr, 0, 0, 64, 48);
        Picture(root, "blue");
        Picture(Window(root, 0, 0, 32, 24), "red");
        Picture(Window(root, 32, 24, 32, 24), "green");
        return root;
    }

    FakeSpooler spooler_;
    CPrinter* printer_ = nullptr;
};

} // namespace bxtest
