// Benchmarks: LoadWindowLayout of layouts of 50, 200 and 1,000 objects, cold (parse and build)
// and from the cache; CreateControls of a general window with 200 controls.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/ui/ControlFactory.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/MWin.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "engine/ui/classEditFieldWin.h"
#include "support/TempDir.h"

namespace {

// Generates layout files of a chosen size and times three stages: parsing records with an empty
// cache, loading a window from cached records, and creating controls from records already in hand.
// The window host returns constants, so the screen width used by the layout expressions is the
// same on every machine. A benchmark installs its host before it touches a layout, and clears the
// cache where it needs a known starting state.
struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 1280; }
    int32_t GetScreenHeight() override { return 720; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

// A screen with rows of frames in groups of ten, each sized or placed by an expression.
std::string MakeLayout(int objects)
{
    std::string text = "OBJECT\nOBJID Screen\nEXPANDEDW 1280\nEXPANDEDH 720\nObject.Width System.ScreenWidth\n!OBJECT\n";
    // Starts at 1 because the Screen object counts as the first, so the text holds exactly the
    // requested number of objects.
    for (int i = 1; i < objects; ++i) {
        const bool group = i % 10 == 1;
        // Objects 1, 11, 21 and so on are groups under Screen, and the nine after each belong to
        // it: for i = 14, 14 - 13 % 10 = 11, so the parent is G11. A parent is therefore written
        // before its children.
        const std::string parent = group ? "Screen" : "G" + std::to_string(i - (i - 1) % 10);
        text += "OBJECT\nOBJID " + std::string(group ? "G" : "C") + std::to_string(i) + "\nPARENTID " + parent +
                "\nTAG " + (group ? "Frame" : "PictureFrame") + "\nCHILD\nX " + std::to_string(i % 37) + "\nY " +
                std::to_string(i % 23) + "\nEXPANDEDW 40\nEXPANDEDH 20\n";
        // Every third object takes its width from its parent. G21 works out at 1280 / 10 = 128,
        // and its child C24 depends on that result in turn.
        if (i % 3 == 0) text += "Object.Width Object.Parent.Object.Width / 10\n";
        text += "EVENT Mouse away\nIMAGEFILE picture.png\n!EVENT\n!OBJECT\n";
    }
    return text;
}

struct Layouts {
    bxtest::TempDir dir;
    std::string Path(int objects)
    {
        const std::string name = "Layout" + std::to_string(objects) + ".ini";
        return dir.write(name, MakeLayout(objects)).string();
    }
};

// A static object keeps the temporary directory for the rest of the run, so paths returned earlier
// stay usable.
Layouts& Files()
{
    static Layouts layouts;
    return layouts;
}

void LoadCold(benchmark::State& state)
{
    // Static because MWin is given its address, which must remain valid after this function
    // returns.
    static Host host;
    MWin::SetWindowHost(&host);
    const std::string path = Files().Path(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Emptied before every acquire, so each iteration parses the file again.
        ClearLayoutCache();
        benchmark::DoNotOptimize(AcquireLayoutRecords(path.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LoadCold)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void LoadCached(benchmark::State& state)
{
    static Host host;
    MWin::SetWindowHost(&host);
    const std::string path = Files().Path(static_cast<int>(state.range(0)));
    ClearLayoutCache();
    // Fills the cache before timing starts, so the loop measures loading without the first parse.
    AcquireLayoutRecords(path.c_str());
    auto* window = new classEditFieldWin(nullptr);
    for (auto _ : state) LoadWindowLayout(path.c_str(), window);
    delete window;
}
BENCHMARK(LoadCached)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void CreateControls200(benchmark::State& state)
{
    static Host host;
    MWin::SetWindowHost(&host);
    // 201 objects are the Screen plus 200 others, which matches the 200 items counted per
    // iteration.
    const std::string path = Files().Path(201);
    ClearLayoutCache();
    UiObjectRecordListPtr records = AcquireLayoutRecords(path.c_str());
    for (auto _ : state) {
        auto* window = new classEditFieldWin(nullptr);
        window->SetControlName("C100", 0);
        window->SetUsesLayout(1);
        // All iterations use the same parsed records, so parsing stays out of the figure.
        window->SetLayoutRecords(records);
        benchmark::DoNotOptimize(window->CreateControls());
        // The clock stops while the window is deleted, leaving its construction, setup and control
        // creation in the measurement.
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(CreateControls200)->Unit(benchmark::kMicrosecond);

}   // namespace
