// The save and load screen's refresh over a folder of 500 saves (listing, rows, sort) and the
// options screen's first build (its layout, fourteen rows from their packs, the settings read).
#include <benchmark/benchmark.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/foundation/FileIndex.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/MWin.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/screens/COptionsWnd.h"
#include "game/screens/CSaveLoadWnd.h"
#include "game/shell/GameStrings.h"
#include "game/shell/SaveGameManager.h"
#include "support/TempDir.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TestPaths.h"

// The popup table's main window: the benchmark has no shell.
HWND GetMainWindowHandle() { return nullptr; }

namespace {

// Fixed answers in place of a real main window; the screen size matches the 1024 x 768 given to
// the root window in Screens.
struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 1024; }
    int32_t GetScreenHeight() override { return 768; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

// The window root, the shipped packs and tables, and a preferences file.
struct Screens {
    // The host is published before the root window is made, and the packs, strings and preferences
    // before a benchmark builds its screen on that root.
    Screens()
    {
        MWin::SetWindowHost(&host);
        root = new MWin(nullptr);
        root->SetSize(1024, 768);
        CreatePackManager(&packs, false);
        SetGlobalPackManager(packs);
        const auto english = bxtest::contentDir() / "Data" / "English";
        for (const char* table : {"OptionsWnd.str", "SaveLoadWnd.str", "SaveLoadConfigsWnd.str", "SaveGame.str"})
            strings.LoadFile((english / table).string().c_str());
        SetStringTables(&strings);
        for (const char* pack : {"OptionsSectionEntry", "OptionsSliderEntry", "OptionsSpinnerEntry", "OptionsYesNoEntry",
                                 "SaveLoadConfigEntry"}) {
            std::string key = std::string("screens/") + pack + ".kvpack";
            // The index key is made upper case, for example SCREENS/OPTIONSSLIDERENTRY.KVPACK. The
            // cast to unsigned char matters because toupper is undefined for negative values other
            // than EOF.
            for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            GetGlobalFileIndex().AddFile(key.c_str(), Pack(pack).c_str(), 0, true);
        }
        const std::string prefsPath = (user / "Prefs.ini").string();
        // The unnamed stream is destroyed at the end of this statement, so the file is written and
        // closed before PrefsFile is given its path.
        std::ofstream(prefsPath) << "[Video]\n";
        prefs = std::make_unique<PrefsFile>(prefsPath.c_str(), false);
        contenttest::SetPreferences(prefs.get());
        InitializeWorld();
        CreateGame();
    }
    // Windows go first, while the game, world, strings and packs are still there. The globals that
    // point at members are cleared in this body because the members themselves are destroyed only
    // after it ends.
    ~Screens()
    {
        root->DeleteAllChildren();
        delete root;
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        DestroyGame();
        DeleteWorld();
        contenttest::SetPreferences(nullptr);
        SetStringTables(nullptr);
        SetGlobalPackManager(nullptr);
        ClearLayoutCache();
        MWin::SetWindowHost(nullptr);
    }
    static std::string Pack(const char* name)
    {
        return (bxtest::contentDir() / "Screens" / (std::string(name) + ".kvpack")).string();
    }

    Host host;
    MWin* root = nullptr;
    IKVPackManager* packs = nullptr;
    StringTableManager strings;
    // Declared before prefs, so it is destroyed after it: the folder outlives the PrefsFile whose
    // file lies in it.
    bxtest::TempDir user;
    std::unique_ptr<PrefsFile> prefs;
};

void BM_SaveLoadRefresh500(benchmark::State& state)
{
    Screens screens;
    SaveGameManager saves;
    std::filesystem::create_directories(screens.user / "Saves");
    saves.SetFolder((screens.user / "Saves").string().c_str());
    saves.SetExtension(".BX3Save");
    const auto now = std::filesystem::file_time_type::clock::now();
    for (int i = 0; i < 500; ++i) {
        const auto path = screens.user / "Saves" / ("Campaign " + std::to_string(i) + ".BX3Save");
        std::ofstream(path, std::ios::binary) << std::string(1200, 'x');
        // Scatters the file times so that name order is not time order and a sort by date has work
        // to do: save 12 is 95028 seconds old, save 13 only 102947 % 100000 = 2947. As 7919 shares
        // no factor with 100000, the 500 ages all differ.
        std::filesystem::last_write_time(path, now - std::chrono::seconds((i * 7919) % 100000));
    }
    SetSaveGameManager(&saves);
    auto* screen = new CSaveLoadWnd(screens.root);
    screen->SetLayoutName(Screens::Pack("SaveLoadWnd").c_str());
    screen->LoadLayout();
    // The answer is not used; the call is made here so that any building it sets off stays out of
    // the timed refreshes.
    screen->IsReady();
    for (auto _ : state) {
        screen->Refresh();
        benchmark::DoNotOptimize(screen->GetList()->GetEntryCount());
    }
    state.counters["rows"] = screen->GetList()->GetEntryCount();
    // The screen is deleted later, with the root in ~Screens, when the local manager is already
    // gone, so the global must not point at it by then.
    SetSaveGameManager(nullptr);
}
BENCHMARK(BM_SaveLoadRefresh500)->Unit(benchmark::kMillisecond);

void BM_OptionsFirstBuild(benchmark::State& state)
{
    Screens screens;
    for (auto _ : state) {
        auto* options = new COptionsWnd(screens.root);
        options->SetLayoutName(Screens::Pack("OptionsWnd").c_str());
        options->LoadLayout();
        options->IsReady();
        benchmark::DoNotOptimize(options->GetRow(COptionsWnd::kBobbling));
        state.PauseTiming();
        // Deleted on each pass, untimed, so that the next pass builds a new window and the root
        // does not gather one per iteration.
        delete options;
        MWin::FlushPendingDeletions();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OptionsFirstBuild)->Unit(benchmark::kMillisecond);

}   // namespace
