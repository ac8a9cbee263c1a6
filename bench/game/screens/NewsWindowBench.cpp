// Opening the news window over a 41-week campaign's archive (six items a week): the popup's fill
// of every week, then of one week, from the shipped packs.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/MWin.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CNewsWnd.h"
#include "game/shell/CBXShell.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TestPaths.h"

// Times filling, showing and hiding the news window over 246 items; the four definitions here
// stand in for message box and shell functions the linked code refers to. OpenNews publishes a
// host, packs, strings, a game and a world through globals, builds the window and its items, runs
// the timed loop and takes it all down. The library may call it several times to settle the
// iteration count, so each call must leave the globals ready for the next.
void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

namespace {

constexpr int32_t kWeeks = 41;
constexpr int32_t kPerWeek = 6;

struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 1280; }
    int32_t GetScreenHeight() override { return 720; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

void OpenNews(benchmark::State& state, int32_t week)
{
    Host host;
    MWin::SetWindowHost(&host);
    IKVPackManager* packs = nullptr;
    CreatePackManager(&packs, false);
    SetGlobalPackManager(packs);
    RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), false);
    StringTableManager strings;
    strings.LoadFile((bxtest::contentDir() / "Data" / "English" / "NewsWnd.str").string().c_str());
    // The global points at a local table, so it is cleared before this function returns; the
    // window host is treated the same way.
    standins::g_strings = &strings;
    CreateGame();
    InitializeWorld();
    classWorld* world = GetWorld();
    world->ResetCampaign();
    auto* scenario = new CScenario();
    scenario->AddRef();
    world->SetScenario(scenario);
    scenario->Release();
    auto* map = new TestStateMap();
    map->AddState(new TestState("Ohio", 11500, 40, 45, 15, 18));
    world->SetStateMap(map);
    // A deque keeps its elements in place as it grows at the end, so the address given to
    // CreatePlayer for side 0 stays good when side 1 is added. A vector could move it.
    std::deque<classCandidateFromFile> defs;
    for (int32_t side = 0; side < 2; ++side) {
        classCandidateFromFile& def = defs.emplace_back();
        def.SetKey(side ? "Righty" : "Lefty");
        def.SetPoliticalParty(side);
        world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0);
    }
    // Week 42, one past the last week that gets news.
    world->SetCurrentWeek(kWeeks + 1);

    auto* root = new MWin(nullptr);
    root->SetSize(1280, 720);
    auto* news = new CNewsWnd(root);
    news->LoadLayout();
    if (!news->IsReady()) state.SkipWithError("the news pack did not load");
    for (int32_t w = 1; w <= kWeeks; ++w)
        for (int32_t i = 0; i < kPerWeek; ++i) {
            auto* item = new CNewsItem;
            item->SetTime(w, i);
            item->SetPlayer(i % 3);
            item->SetCaption("Week " + std::to_string(w) + " item " + std::to_string(i));
            item->SetSubject("Headline");
            item->SetStory("Story");
            news->AddNewsItem(item);
        }
    for (auto _ : state) {
        news->Fill(week);
        news->Show();
        benchmark::DoNotOptimize(news->GetList()->GetEntryCount());
        news->Hide(0);
    }
    // A failed load does not return early: the timed loop makes no pass, but this line and the
    // teardown still run, hence the null check.
    state.counters["rows"] = news->GetList() ? news->GetList()->GetEntryCount() : 0;
    root->DeleteAllChildren();
    delete root;
    // With the delay at 0 the flush can finish the window deletions now, while the world, strings,
    // packs and host still exist. The delay is then set to 5 for whatever runs next.
    MWin::SetDeletionDelay(0);
    MWin::FlushPendingDeletions();
    MWin::SetDeletionDelay(5);
    world->ResetCampaign();
    world->SetScenario(nullptr);
    world->SetStateMap(nullptr);
    DeleteWorld();
    DestroyGame();
    standins::g_strings = nullptr;
    SetGlobalPackManager(nullptr);
    MWin::SetWindowHost(nullptr);
}

void BM_OpenNewsEveryWeek(benchmark::State& state) { OpenNews(state, -1); }
void BM_OpenNewsOneWeek(benchmark::State& state) { OpenNews(state, kWeeks); }
BENCHMARK(BM_OpenNewsEveryWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenNewsOneWeek)->Unit(benchmark::kMillisecond);

} // namespace
