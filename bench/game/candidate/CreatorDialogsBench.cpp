// Refreshing the saved looks window over a folder of 500 looks, each with its thumbnail; opening
// the colour picker with a 40-entry palette (rows made and shown), as the editor opens it. Both
// windows from their shipped packs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/MWin.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateWnd.h"
#include "game/candidate/CColorSelectWnd.h"
#include "game/candidate/CSaveLoadConfigsWnd.h"
#include "game/shell/GameStrings.h"
#include "support/TempDir.h"
#include "tests/support/TestPaths.h"

// Runs three editor windows without the game around them. Each benchmark builds a Windows object,
// which installs a stub host, the layout packs and the string tables in global slots and makes a
// root window. It then creates one window under that root and repeats a user's action on it by
// calling its methods directly, since no message loop runs. The handle is null because there is no
// main window, and messages posted to it are dropped by the stub. When the benchmark ends, the
// Windows destructor destroys the remaining windows and clears the global slots.
HWND GetMainWindowHandle() { return nullptr; }

namespace {

// Fixed answers keep the input the same on each pass: mouse at the origin, no wheel, no modifier
// keys. The screen size matches the size given to the root window.
struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 1280; }
    int32_t GetScreenHeight() override { return 720; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

// The window tree, the shipped packs and the windows' texts for one benchmark.
struct Windows {
    Windows()
    {
        // The host, packs and texts are in place before the first window is made, so that a window
        // can use them from its constructor on.
        MWin::SetWindowHost(&host);
        CreatePackManager(&packs, false);
        SetGlobalPackManager(packs);
        RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), false);
        for (const char* table : {"ColorSelectWnd.str", "SaveLoadConfigsWnd.str", "CandidateWnd.str"})
            strings.LoadFile((bxtest::contentDir() / "Data" / "English" / table).string().c_str());
        SetStringTables(&strings);
        root = new MWin(nullptr);
        root->SetSize(1280, 720);
    }
    ~Windows()
    {
        root->DeleteAllChildren();
        delete root;
        // Deletion of windows is deferred. A delay of 0 lets the flush destroy the pending ones
        // now, while the texts, packs and host they may use are still installed; the delay of 5 is
        // then set again.
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        SetStringTables(nullptr);
        SetGlobalPackManager(nullptr);
        MWin::SetWindowHost(nullptr);
    }
    // The global slots point straight at this member and at strings, so both must live until the
    // destructor has cleared those slots.
    Host host;
    IKVPackManager* packs = nullptr;
    StringTableManager strings;
    MWin* root = nullptr;
};

void BM_RefreshFiveHundredLooks(benchmark::State& state)
{
    Windows windows;
    bxtest::TempDir user;
    const auto configs = user / "Candidates" / "Configs";
    const auto thumbnails = user / "Gfx" / "Candidates";
    std::filesystem::create_directories(configs);
    std::filesystem::create_directories(thumbnails);
    // Each thumbnail has the same stem as its look, which is how the two can be paired. The files
    // hold just the text "png", so there is no picture in them to decode.
    for (int i = 0; i < 500; ++i) {
        const std::string name = "Look " + std::to_string(i);
        std::ofstream(configs / (name + ".candidatecfgxml")) << "<CandidateConfig/>";
        std::ofstream(thumbnails / (name + ".png")) << "png";
    }
    // Not deleted here: the root owns it as a child and destroys it in the Windows destructor.
    auto* window = new CSaveLoadConfigsWnd(windows.root);
    window->SetFolders(configs.string().c_str(), user.str().c_str());
    window->Initialize();
    for (auto _ : state) {
        window->Refresh();
        benchmark::DoNotOptimize(window->GetList()->GetEntryCount());
    }
    state.counters["rows"] = window->GetList()->GetEntryCount();
}
BENCHMARK(BM_RefreshFiveHundredLooks)->Unit(benchmark::kMillisecond);

void BM_OpenThePickerWithFortySwatches(benchmark::State& state)
{
    Windows windows;
    auto* picker = new CColorSelectWnd(windows.root);
    // Hidden before the loop so that the first pass starts from the same state as the later ones,
    // which end with Hide.
    picker->Hide(0);
    for (auto _ : state) {
        picker->SetAcceptCallback([] {});
        picker->SetCancelCallback([] {});
        picker->SelectColor(0xFF204060u, 1);
        picker->SetPanelPosition(200, 100);
        // Without clearing, each pass would add another 40 rows to those of the pass before.
        picker->ClearEntries();
        // Gives 36 distinct opaque colours. The last, i = 35, is 0xFFD2AF8C; no channel passes
        // 255, so none carries into its neighbour or into the alpha byte.
        for (uint32_t i = 0; i < 36; ++i) picker->AddColorEntry(0xFF000000u | i * 0x060504u);
        for (int i = 0; i < 4; ++i) picker->AddTextureEntry(("gfx\\CandidateElements\\PaletteTextures\\T" + std::to_string(i) + ".png").c_str());
        picker->BringToFront(1);
        picker->Show();
        picker->Hide(0);
    }
    state.counters["rows"] = picker->GetPalette() ? picker->GetPalette()->GetEntryCount() : 0;
}
BENCHMARK(BM_OpenThePickerWithFortySwatches)->Unit(benchmark::kMicrosecond);

// The editor from its shipped pack: a size slider moved on a symmetric pair (both values stored,
// the panel's sliders and dials shown again as the next part is selected). The figure itself is
// measured by the scene's benchmarks.
void BM_EditorSliderChange(benchmark::State& state)
{
    Windows windows;
    CCandidateElement* eye = CreateCandidateElement("BenchEye");
    eye->SetMinSize(0.5f);
    eye->SetMaxSize(1.5f);
    CCandidateConfig* config = CreateCandidateConfig("BenchLook");
    // The same element goes into both eye slots, which makes them the symmetric pair the slider
    // acts on.
    config->SetPartElement(CCandidateConfig::kEyeLeft, eye);
    config->SetPartElement(CCandidateConfig::kEyeRight, eye);
    auto* editor = new CCandidateWnd(windows.root);
    editor->SetLayoutName((bxtest::contentDir() / "Screens" / "CandidateWnd.kvpack").string().c_str());
    editor->LoadLayout();
    editor->Initialize();
    editor->SetWorkingConfig(config);
    int32_t position = 0;
    for (auto _ : state) {
        editor->SelectPart(CCandidateConfig::kEyeLeft, CCandidateConfig::kEyeRight);
        // Stays within 0 to 100 and differs from the last position each time, so each pass is a
        // real change: 98 is followed by 105 % 101 = 4. All 101 positions come up before one
        // repeats.
        position = (position + 7) % 101;
        editor->SetControlPosition(CCandidateWnd::kSizeSlider, position);
        // Setting the position moves the control; the notification that a slider would send is
        // then delivered by hand, with its code and the control's number packed into one word.
        editor->HandleEvent(editor, MWinMsg::Word(0x8301, CCandidateWnd::kSizeSlider), position, 0);
    }
    // Read from the right eye although the left was selected first, so the counter shows the value
    // stored for the other half of the pair.
    state.counters["size"] = config->GetPartSize(CCandidateConfig::kEyeRight);
    // The editor works on the configuration, so it goes before the references to the configuration
    // and the element are given back. The registries are released last.
    delete editor;
    config->Release();
    eye->Release();
    ReleaseCandidateRegistries(1);
}
BENCHMARK(BM_EditorSliderChange)->Unit(benchmark::kMicrosecond);

}   // namespace

BENCHMARK_MAIN();
