// The lobby's rows from a listing of 500 games (the rows made at the first listing and reused at
// the next) and a sort by each column, over the shipped packs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/LayoutPacks.h"
#include "game/online/CLobbyWnd.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/support/TestPaths.h"
#include "platform/win32/Windows.h"

// Times the lobby's handling of rows without drawing anything. Screen sets up a window host, the
// pack manager and one lobby that claims to be online, and TheScreen keeps them for all
// benchmarks. Listing makes the synthetic games, RefreshRows hands them to the lobby, and SortBy
// orders the rows that are in it. Since the lobby is shared, its rows carry over from one run to
// the next, which the refresh benchmark uses to compare new rows with reused ones.
HWND GetMainWindowHandle() { return nullptr; }

namespace {

class BenchLobby : public CLobbyWnd {
public:
    using CLobbyWnd::CLobbyWnd;

protected:
    bool IsOnline() override { return true; }
};

struct Screen {
    Screen()
    {
        // The host is a member declared before the windows, so it exists before any of them can
        // ask for it.
        MWin::SetWindowHost(&host);
        root = new MWin(nullptr);
        root->SetSize(1024, 768);
        CreatePackManager(&packs, false);
        SetGlobalPackManager(packs);
        RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), true);
        lobby = new BenchLobby(root);
        lobby->LoadLayout();
        lobby->IsReady();
        lobby->Show();
    }
    bxtest::TestHost host;
    MWin* root = nullptr;
    IKVPackManager* packs = nullptr;
    BenchLobby* lobby = nullptr;
};

Screen& TheScreen()
{
    static Screen screen;
    return screen;
}

std::vector<std::unique_ptr<CJoinGameDataHelper>> Listing(int count)
{
    std::vector<std::unique_ptr<CJoinGameDataHelper>> rows;
    for (int i = 0; i < count; ++i) {
        JoinGameData d;
        InitJoinGameData(d);
        // 7919 shares no factor with 500, so the names are all different but out of order: rows 0,
        // 1 and 2 become games 0, 419 and 338. The multiplier for the players works the same way,
        // with row 1 giving 229.
        std::snprintf(d.gameName, sizeof(d.gameName), "Game %d", (i * 7919) % count);
        std::snprintf(d.playerName, sizeof(d.playerName), "Player %d", (i * 104729) % count);
        // The last part runs from 1 to 250 before the third goes up, so row 251 is 10.0.1.2.
        std::snprintf(d.ipAddress, sizeof(d.ipAddress), "10.0.%d.%d", i / 250, i % 250 + 1);
        d.startingFunds = i % 4;
        d.numTurns = i % 4;
        d.gameSpeed = i % 5;
        rows.push_back(std::make_unique<CJoinGameDataHelper>(d));
        rows.back()->SetAddressText(d.ipAddress);
    }
    return rows;
}

void BM_RefreshRows500(benchmark::State& state)
{
    Screen& s = TheScreen();
    for (auto _ : state) {
        state.PauseTiming();
        // The listing is used up by each refresh, so a new one is made every time with the clock
        // stopped.
        auto rows = Listing(500);
        if (state.range(0) == 0) s.lobby->OnHide();   // rows made again
        state.ResumeTiming();
        s.lobby->RefreshRows(std::move(rows));
    }
}
BENCHMARK(BM_RefreshRows500)->Arg(0)->Arg(1)->ArgName("reused")->Unit(benchmark::kMillisecond);

void BM_Sort500(benchmark::State& state)
{
    Screen& s = TheScreen();
    // The rows are filled once, and each timed sort starts from the order the previous one left.
    s.lobby->RefreshRows(Listing(500));
    for (auto _ : state) s.lobby->SortBy(static_cast<int32_t>(state.range(0)));
}
BENCHMARK(BM_Sort500)->DenseRange(0, 6)->ArgName("column")->Unit(benchmark::kMicrosecond);

}   // namespace

BENCHMARK_MAIN();
