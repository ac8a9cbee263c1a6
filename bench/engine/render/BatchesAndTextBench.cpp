// Benchmarks: a frame of 10,000 lines and of 10,000 quads through the batches; wrapping a page
// of text with the width table against measuring every line through D3DX.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "engine/render/CDrawManager.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CLineEngine.h"
#include "engine/render/CQuadEngine.h"
#include "engine/render/CResourceManager.h"
#include "platform/d3d9/SdlWindow.h"

namespace {

// Times the line and quad batches on a windowed device, and two ways of breaking one page of text
// at a width of 300. World holds the window, draw manager, batches, font and page; its constructor
// installs the draw manager and initialises its device before it creates the resource manager, the
// batches and the font. TheWorld builds it on first use and shares it, so the setup stays out of
// the timed loops.
struct World {
    World()
    {
        window = bx::d3d9::CreateSdlWindow("batch bench", 640, 480, false);
        manager = new CDrawManager;
        SetDrawManager(manager);
        int32_t windowed = 1, multisample = 0;
        manager->InitializeDevice(window, 640, 480, &windowed, &multisample);
        CreateResourceManager();
        // Capacity for 10,000 lines of two vertices, just what the line benchmark adds between
        // Begin and End.
        lines.Init(20000, false);
        quads.Init(10000);
        fonts.AddPrivateFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", nullptr);
        fonts.FindOrCreateFont(&font, "DejaVu Sans", -14, false, false, true, true);
        manager->ExecuteTaskPass();
        // 40 sentences of 84 characters and 14 words: 3,360 characters and 560 words.
        for (int i = 0; i < 40; ++i)
            page += "The campaign crosses the country with rallies, debates and a long list of promises. ";
    }
    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    BX::CLineEngine lines;
    BX::CQuadEngine quads;
    CFontManager fonts;
    std::string font;
    std::string page;
};

World& TheWorld()
{
    static World world;
    return world;
}

void BM_TenThousandLines(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state) {
        w.lines.Begin(2, 0);
        for (int i = 0; i < 10000; ++i) {
            w.lines.AddVertex({float(i % 640), 0.0f, 0.0f});
            w.lines.AddVertex({float(i % 640), 480.0f, 0.0f});
        }
        benchmark::DoNotOptimize(w.lines.End(true));
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TenThousandLines)->Unit(benchmark::kMillisecond);

void BM_TenThousandQuads(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state) {
        w.quads.SetOrientation(nullptr, 0);
        // Rows of 640 quads, 8 units apart: i = 9999 lands at x 399, y 120. Neighbours stand 1
        // unit apart at 6 wide, so they overlap.
        for (int i = 0; i < 10000; ++i)
            w.quads.AddQuad({float(i % 640), float(i / 640 * 8), 0.0f}, 6, 6, 0xFFFFFFFFu, 0.3f, 0, 0, 1, 1);
        benchmark::DoNotOptimize(w.quads.End());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TenThousandQuads)->Unit(benchmark::kMillisecond);

void BM_WrapPageWithWidthTable(benchmark::State& state)
{
    World& w = TheWorld();
    std::string wrapped;
    for (auto _ : state) benchmark::DoNotOptimize(w.fonts.WrapText(w.font.c_str(), w.page.c_str(), 300, &wrapped));
}
BENCHMARK(BM_WrapPageWithWidthTable)->Unit(benchmark::kMicrosecond);

// The same page broken by measuring candidate lines through D3DX, word by word.
void BM_WrapPageMeasuringLines(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state) {
        std::string line, out;
        size_t start = 0;
        while (start < w.page.size()) {
            size_t end = w.page.find(' ', start);
            if (end == std::string::npos) end = w.page.size();
            // The whole line is measured again with the new word, one MeasureText call per word,
            // 560 for the page.
            const std::string candidate = line.empty() ? w.page.substr(start, end - start)
                                                       : line + " " + w.page.substr(start, end - start);
            RECT r{0, 0, 1, 1};
            w.fonts.MeasureText(w.font.c_str(), candidate.c_str(), &r, DT_SINGLELINE);
            // Without the empty test, a word wider than 300 would push out a blank line before
            // itself; it gets a line of its own instead.
            if (r.right - r.left > 300 && !line.empty()) {
                out += line + "\n";
                line = w.page.substr(start, end - start);
            } else {
                line = candidate;
            }
            start = end + 1;
        }
        // The loop writes a line out only when the next word overflows it, so the last one is
        // still pending here.
        out += line;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_WrapPageMeasuringLines)->Unit(benchmark::kMicrosecond);

} // namespace
