// Printing with the render thread running: the window copy, the page surface and its DIB are
// drawn and read on that thread between frames while this thread waits, and work the thread
// cannot take (paused) is withdrawn after the time-out instead of blocking the print.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/CThread.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CResourceManager.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXTexture.h"
#include "engine/render/IRenderer.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/ui/MWin.h"
#include "game/screens/CPrintJobPage.h"
#include "game/screens/CPrinter.h"
#include "game/screens/PrintDeviceWork.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/game/screens/FakeSpooler.h"
#include "tests/support/RenderThreadStart.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace bxtest {
namespace {

// Prints a small window tree through a running render thread and checks the colours that land on
// the page. WritePicture makes solid-colour picture files while the device is lent to this thread,
// PictureWindow builds the tree from them, and DibPixel reads the finished page back. The test
// copies the tree with the thread running, paused and ended. This thread touches the device only
// while the render thread is paused or stopped, and teardown unbinds the device before the objects
// behind it go.
void WritePicture(IRenderer* renderer, const std::filesystem::path& file, uint32_t argb)
{
    IGFXTexture* texture = nullptr;
    ASSERT_EQ(renderer->CreateTexture(&texture, 4, 4, 1, 21, 0), S_OK);
    GFXLockedRect locked{};
    ASSERT_EQ(texture->LockRect(GFXMAP_WRITE, 0, &locked, nullptr), S_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) std::memcpy(static_cast<char*>(locked.bits) + y * locked.pitch + 4 * x, &argb, 4);
    texture->UnlockRect(0);
    ASSERT_EQ(renderer->SaveTextureToFile(file.string().c_str(), texture, 3), S_OK);
    texture->Release();
}

MWin* PictureWindow(MWin* parent, int x, int y, int w, int h, const char* picture)
{
    auto* window = new MWin(parent);
    window->SetPosition(int16_t(x), int16_t(y));
    window->SetSize(int16_t(w), int16_t(h));
    auto* painter = new CTexturePainter;
    window->SetPainter(painter);
    painter->CreateStateTexture(picture, 1, 0);
    return window;
}

// The page's DIB pixel at (x, y) as seen upright, or 0xFFFFFFFF when it cannot be read.
uint32_t DibPixel(CPrintJobPage* page, int x, int y)
{
    int32_t w = 0, h = 0;
    // The failure value has its top byte set, which no pixel read below can have, so a failed read
    // never matches an expected colour.
    if (!page->GetSurfaceSize(&w, &h)) return 0xFFFFFFFFu;
    // Rows of 3-byte pixels are padded to a multiple of 4: a width of 5 gives 15 + 3 = 18, cut to
    // 16.
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> bits(stride * size_t(h));
    BITMAPINFOHEADER header{};
    if (FAILED(page->ConvertSurfaceToDIB(&header, bits.data(), bits.size()))) return 0xFFFFFFFFu;
    // The DIB is stored bottom row first, so upright row 0 is the last stored one; the bytes of a
    // pixel lie blue, green, red.
    const uint8_t* p = &bits[size_t(h - 1 - y) * stride + size_t(x) * 3];
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

TEST(PrintThread, WindowCopiedOnTheRenderThreadAndWorkItCannotTakeWithdrawn)
{
    HWND window = bx::d3d9::CreateSdlWindow("print thread", 128, 96, false);
    ASSERT_NE(window, nullptr);
    auto* manager = new CDrawManager;
    manager->SetThreaded(1);
    SetDrawManager(manager);
    auto* thread = new CThread(GfxThreadProc, new GfxThreadStart{window, 128, 96, 1, 0});
    SetGfxThread(thread);
    ASSERT_TRUE(PauseStartedGfxThread(thread));
    ASSERT_EQ(GetGfxThreadInitResult(), S_OK);
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "Gfx" / "UI");
    {
        // While paused the device is lent to this thread.
        IRenderer* renderer = manager->GetRenderer();
        WritePicture(renderer, dir.path() / "Gfx" / "UI" / "red.png", 0xFFFF0000u);
        WritePicture(renderer, dir.path() / "Gfx" / "UI" / "green.png", 0xFF00FF00u);
        WritePicture(renderer, dir.path() / "Gfx" / "UI" / "blue.png", 0xFF0000FFu);
        IGFXEffect* effect = nullptr;
        const std::string fx = (contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
        ASSERT_EQ(renderer->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0), S_OK);
        ASSERT_EQ(manager->InitializeScreenSpaceEffect(effect), S_OK);
        effect->Release();
        renderer->Release();
        // This thread gives the device up here, before Resume lets the render thread draw with it.
        bx::d3d9::ReleaseDeviceThread(manager->GetNativeDevice());
    }
    ASSERT_EQ(CreateResourceManager(), S_OK);
    ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
    ASSERT_EQ(AddResourceFolder((dir.path() / "Gfx").string().c_str(), "*.png"), S_OK);
    CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
    top->AddRef();
    manager->SetRootNode(top);
    top->Release();
    thread->Resume();

    FakeSpooler spooler;
    // Paper and printable area are the same 100 x 150, so there are no hardware margins to allow
    // for. RC_STRETCHDIB is needed, since PrepareToPrint refuses a printer without it.
    spooler.caps = {{LOGPIXELSX, 10}, {LOGPIXELSY, 10}, {HORZRES, 100}, {VERTRES, 150}, {PHYSICALWIDTH, 100},
                    {PHYSICALHEIGHT, 150}, {RASTERCAPS, RC_STRETCHDIB}};
    auto* printer = new CPrinter;
    printer->AddRef();
    ASSERT_EQ(printer->PrepareToPrint(), S_OK);

    // Red covers the upper left quarter of the 64 x 48 root and green the lower right, leaving
    // blue in the other two.
    MWin* root = PictureWindow(nullptr, 0, 0, 64, 48, "Gfx/UI/blue.png");
    PictureWindow(root, 0, 0, 32, 24, "Gfx/UI/red.png");
    PictureWindow(root, 32, 24, 32, 24, "Gfx/UI/green.png");
    // The pictures load on the render thread: copy until they show (a picture that never shows
    // is the test run's time-out).
    bool drawn = false;
    LogCapture copyLog;
    while (!drawn) {
        auto* page = new CPrintJobPage(printer);
        page->AddRef();
        ASSERT_EQ(page->CopyMWinToPage(root, 1, true), S_OK) << copyLog.Read();
        // The window is stretched over the whole page, so (25, 37), a quarter of the way in from
        // the top left, falls in the red child, (75, 112) in the green one and (75, 37) on the
        // blue root.
        const uint32_t topLeft = DibPixel(page, 25, 37), bottomRight = DibPixel(page, 75, 112);
        drawn = topLeft == 0xFF0000 && bottomRight == 0x00FF00 && DibPixel(page, 75, 37) == 0x0000FF;
        page->Release();
        if (!drawn) std::this_thread::yield();
    }

    {
        LogCapture log;
        const int saved = GetPrintDeviceWorkTimeout();
        // A short time-out keeps the wait on the paused thread brief; the saved value is put back
        // before the last copy, which has to really finish.
        SetPrintDeviceWorkTimeout(200);
        ASSERT_TRUE(thread->Pause());
        auto* page = new CPrintJobPage(printer);
        page->AddRef();
        EXPECT_EQ(page->CopyMWinToPage(root, 1, true), E_FAIL);
        EXPECT_NE(log.Read().find("Print window copy was withdrawn"), std::string::npos) << log.Read();
        // The next step of the same print, the pause still on: it fails at once, it does not
        // wait out a time-out of its own.
        EXPECT_EQ(page->CopyMWinToPage(root, 1, true), E_FAIL);
        // One withdrawal for two failed copies shows that the second did not run into the time-out
        // again.
        EXPECT_EQ(CountOf(log.Read(), "was withdrawn"), 1u) << log.Read();
        EXPECT_NE(log.Read().find("Print window copy cannot run: the render thread is still paused"), std::string::npos)
            << log.Read();
        thread->Resume();
        SetPrintDeviceWorkTimeout(saved);
        // The same page object is used after two failures, so a failed copy must leave it fit for
        // another try.
        EXPECT_EQ(page->CopyMWinToPage(root, 1, true), S_OK);   // the thread takes work again
        EXPECT_EQ(DibPixel(page, 25, 37), 0xFF0000u);
        page->Release();
    }

    {
        // The render thread gone: a step fails at once and says why (no time-out is waited).
        LogCapture log;
        ASSERT_TRUE(thread->Stop(1));
        auto* page = new CPrintJobPage(printer);
        page->AddRef();
        EXPECT_EQ(page->CopyMWinToPage(root, 1, true), E_FAIL);
        EXPECT_NE(log.Read().find("cannot run: the render thread has ended"), std::string::npos) << log.Read();
        EXPECT_EQ(log.Read().find("was withdrawn"), std::string::npos) << log.Read();
        page->Release();
    }
    printer->FinishPrinting();
    printer->Release();
    EXPECT_TRUE(thread->Stop(1));
    SetGfxThread(nullptr);
    delete thread;
    manager->ReleaseRootNodes();
    ReleaseTextureTileInputLayout();
    {
        IDirect3DDevice9* device = manager->GetNativeDevice();
        // A Direct3D 9 device holds references to what is bound to it, so the slots are emptied
        // before the owners of those resources are torn down.
        device->SetVertexDeclaration(nullptr);
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
        device->SetTexture(0, nullptr);
        device->SetRenderTarget(0, nullptr);
        bx::d3d9::ReleaseDeviceThread(device);
    }
    root->DeleteAllChildren();
    delete root;
    // With the delay at 0 the flush need not leave recently deleted windows waiting; 5 is set
    // afterwards for whatever runs next in this process.
    MWin::SetDeletionDelay(0);
    MWin::FlushPendingDeletions();
    MWin::SetDeletionDelay(5);
    manager->ReleaseAllTasks();
    // Release returns the references left, so this drops the resource manager whoever still holds
    // a count; the pointer is not touched again after 0.
    if (CResourceManager* m = GetResourceManager())
        while (m->Release() > 0) {
        }
    delete manager;
    bx::d3d9::DestroySdlWindow(window);
}

} // namespace
} // namespace bxtest
