// A 1024 x 768 window tree copied onto a Letter page at 300 dpi (the printing layer's cap) with
// half-inch margins, fit to the page width; the page's DIB with its read-back, and without it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CResourceManager.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXTexture.h"
#include "engine/render/IRenderer.h"
#include "engine/ui/MWin.h"
#include "game/screens/CPrintJobPage.h"
#include "game/screens/CPrinter.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/game/screens/FakeSpooler.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

// One device, a window tree with pictures and a prepared Letter printer for the whole run.
struct Scene {
    bxtest::TempDir dir;
    bxtest::FakeSpooler spooler;
    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    CPrinter* printer = nullptr;
    MWin* root = nullptr;

    Scene()
    {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window = bx::d3d9::CreateSdlWindow("printing bench", 1024, 768, false);
        manager = new CDrawManager;
        SetDrawManager(manager);
        int32_t windowed = 1, multisample = 0;
        manager->InitializeDevice(window, 1024, 768, &windowed, &multisample);
        IRenderer* renderer = manager->GetRenderer();
        IGFXEffect* effect = nullptr;
        const std::string fx = (bxtest::contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
        renderer->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0);
        manager->InitializeScreenSpaceEffect(effect);
        effect->Release();
        // The pictures are made here rather than shipped: three files, p0.png to p2.png, written
        // before AddResourceFolder is given the folder. Picture later asks for them as
        // Gfx/UI/p0.png and so on.
        std::filesystem::create_directories(dir.path() / "Gfx" / "UI");
        const uint32_t colours[3] = {0xFF2060A0u, 0xFFE0C040u, 0xFF40A060u};
        for (int i = 0; i < 3; ++i) {
            IGFXTexture* texture = nullptr;
            renderer->CreateTexture(&texture, 64, 64, 1, 21, 0);
            GFXLockedRect locked{};
            texture->LockRect(GFXMAP_WRITE, 0, &locked, nullptr);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    // Draws a chequerboard of 8 x 8 pixel squares. At (0, 0) and (8, 8) the test
                    // is 0 and the base colour stays; at (8, 0) it is 8 and 0xFF2060A0 becomes
                    // 0xFF004080. The top byte is never changed.
                    const uint32_t c = colours[i] ^ uint32_t((x ^ y) & 8 ? 0x202020 : 0);
                    // Rows are stepped by the locked pitch, which may be larger than the 256 bytes
                    // that 64 pixels fill.
                    std::memcpy(static_cast<char*>(locked.bits) + y * locked.pitch + 4 * x, &c, 4);
                }
            texture->UnlockRect(0);
            const auto file = dir.path() / "Gfx" / "UI" / ("p" + std::to_string(i) + ".png");
            renderer->SaveTextureToFile(file.string().c_str(), texture, 3);
            texture->Release();
        }
        renderer->Release();
        CreateResourceManager();
        SetResourceBaseFolder("gfx");
        AddResourceFolder((dir.path() / "Gfx").string().c_str(), "*.png");
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        manager->SetRootNode(top);
        top->Release();
        manager->RenderFrame();

        root = Picture(nullptr, 0, 0, 1024, 768, 0);
        // Six columns by four rows, alternating p1 and p2 over the p0 background. The last, i =
        // 23, sits at (840, 550) and ends at (980, 700), so the whole grid lies inside the 1024 x
        // 768 root.
        for (int i = 0; i < 24; ++i) Picture(root, 40 + (i % 6) * 160, 40 + (i / 6) * 170, 140, 150, 1 + i % 2);
        // The paper and resolution are set before PrepareToPrint, so that the printer is prepared
        // with them in place.
        spooler.SetLetter300();
        printer = new CPrinter;
        printer->AddRef();
        printer->PrepareToPrint();
    }

    MWin* Picture(MWin* parent, int x, int y, int w, int h, int picture)
    {
        auto* window = new MWin(parent);
        window->SetPosition(int16_t(x), int16_t(y));
        window->SetSize(int16_t(w), int16_t(h));
        auto* painter = new CTexturePainter;
        window->SetPainter(painter);
        painter->CreateStateTexture(("Gfx/UI/p" + std::to_string(picture) + ".png").c_str(), 1, 0);
        return window;
    }

    // The page comes back with one reference taken for the caller, who must Release it. Half-inch
    // margins leave 7.5 x 10 inches of a Letter sheet, which is 2250 x 3000 pixels at 300 dpi.
    CPrintJobPage* NewPage()
    {
        auto* page = new CPrintJobPage(printer);
        page->AddRef();
        page->SetMargins(0.5f, 0.5f, 0.5f, 0.5f);
        page->SetBlankToWhite(false);
        return page;
    }
};

// Built at the first call; the benchmarks that use it call it ahead of their loops, so the device
// and window setup is not timed.
Scene& TheScene()
{
    static Scene* scene = new Scene;   // lives to the end of the run
    return *scene;
}

void BM_CopyMWinToPage(benchmark::State& state)
{
    Scene& scene = TheScene();
    // Each pass covers a page's whole life: creation, copy, release and the cache upkeep after it.
    for (auto _ : state) {
        CPrintJobPage* page = scene.NewPage();
        if (FAILED(page->CopyMWinToPage(scene.root, 3, true))) state.SkipWithError("copy failed");
        page->Release();
        // The per-print targets are kept by the resource manager's cache until its upkeep.
        if (CResourceManager* resources = GetResourceManager()) resources->DoMaintenance();
    }
}
BENCHMARK(BM_CopyMWinToPage)->Unit(benchmark::kMillisecond);

void BM_ConvertSurfaceToDIB(benchmark::State& state)
{
    Scene& scene = TheScene();
    CPrintJobPage* page = scene.NewPage();
    // The copy is made once, ahead of the loop, so only the conversion with its read-back is
    // timed. The surface size is asked for after it and sizes the buffer that every pass reuses.
    page->CopyMWinToPage(scene.root, 3, true);
    int32_t w = 0, h = 0;
    page->GetSurfaceSize(&w, &h);
    // DIB rows are padded to a multiple of four bytes, so the buffer is sized by stride and not by
    // width. The product is taken in 64 bits.
    std::vector<uint8_t> bits(DibStride(w) * uint64_t(h));
    BITMAPINFOHEADER header{};
    for (auto _ : state)
        if (FAILED(page->ConvertSurfaceToDIB(&header, bits.data(), bits.size()))) state.SkipWithError("convert failed");
    // The cast makes the product a double, so it cannot overflow 32 bits.
    state.counters["pixels"] = double(w) * h;
    page->Release();
}
BENCHMARK(BM_ConvertSurfaceToDIB)->Unit(benchmark::kMillisecond);

// The conversion alone, from pixels already in memory.
void BM_ConvertPixelsToDib(benchmark::State& state)
{
    // The same 7.5 x 10 inches at 300 dpi that NewPage's margins leave. The surface takes four
    // bytes a pixel, 27,000,000 in all, and no device or scene is needed.
    const int32_t w = 2250, h = 3000;
    std::vector<uint8_t> surface(size_t(w) * h * 4, 0x7F);
    std::vector<uint8_t> bits(DibStride(w) * uint64_t(h));
    BITMAPINFOHEADER header{};
    const bool landscape = state.range(0) != 0;
    for (auto _ : state)
        ConvertPixelsToDib(surface.data(), int64_t(w) * 4, w, h, landscape, false, &header, bits.data(), bits.size());
}
// Argument 0 converts with landscape off, 1 with it on.
BENCHMARK(BM_ConvertPixelsToDib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
