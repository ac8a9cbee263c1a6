// Entering a finished game into a full high-score table (read, sort, cut and the file written
// back), and the tutorial browser's rows rebuilt from 200 entries with their shipped row packs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/LayoutPacks.h"
#include "game/screens/CHighScoresWnd.h"
#include "game/screens/CTutorialEntry.h"
#include "game/screens/CTutorialWnd.h"
#include "game/screens/TutorialList.h"
#include "game/shell/CBXShell.h"
#include "tests/support/TestPaths.h"

namespace {

struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 1024; }
    int32_t GetScreenHeight() override { return 768; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

MWin* Root()
{
    static Host host;
    static MWin* root = [] {
        MWin::SetWindowHost(&host);
        auto* r = new MWin(nullptr);
        r->SetSize(1024, 768);
        IKVPackManager* packs = nullptr;
        CreatePackManager(&packs, false);
        SetGlobalPackManager(packs);
        RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), true);
        return r;
    }();
    return root;
}

void BM_HighScoreAddScore(benchmark::State& state)
{
    const auto dir = std::filesystem::temp_directory_path() / ("bx_bench_scores_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto* screen = new CHighScoresWnd(Root());
    screen->SetScoreFile((dir / "HighScores.BXScoreData").string());
    screen->LoadLayout();
    screen->IsReady();
    screen->LoadScores();   // the ten presets
    int64_t game = 0;
    for (auto _ : state) {
        // Good enough for third place each time: read, sorted in, the tenth dropped, all written.
        screen->AddScore(5500000, "Bench", "Corbeck / Ashworth vs. Dalby / Trask", 5,
                         ("BenchGame" + std::to_string(game++)).c_str());
    }
    delete screen;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HighScoreAddScore)->Unit(benchmark::kMicrosecond);

void BM_TutorialFillList200(benchmark::State& state)
{
    TutorialList::Clear();
    for (int i = 0; i < 200; ++i) {
        CTutorialEntry* entry = TutorialList::AddEntry(("Entry" + std::to_string(i)).c_str(), "");
        if (i % 10 == 0) entry->SetElement("Type", "1");
        entry->SetElement("Title", "A tutorial topic");
        entry->Release();
    }
    auto* screen = new CTutorialWnd(Root());
    screen->LoadLayout();
    screen->IsReady();
    for (auto _ : state) {
        screen->FillList();
        benchmark::DoNotOptimize(screen->GetList()->GetEntryCount());
    }
    delete screen;
    TutorialList::Clear();
}
BENCHMARK(BM_TutorialFillList200)->Unit(benchmark::kMillisecond);

}   // namespace

// The shell's side of the popup table, which this program never asks to show anything.
HWND GetMainWindowHandle() { return nullptr; }
void HideAllGameWindows() {}
