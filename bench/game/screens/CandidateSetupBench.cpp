// The candidate set-up's list refreshes with the 28 stock and 200 custom candidates: the candidate
// list's rows built, sorted and filtered, and the statistics list's rows for a candidate with
// every issue and trait, and the ladder panel's list and ladder side; each should fit in one
// frame at 60 frames a second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/foundation/FileIndex.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/MWin.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CIssueStanceMap.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CCandidateStatsWnd.h"
#include "game/screens/CLadderSetupWnd.h"
#include "game/screens/LadderScreens.h"
#include "game/shell/CBXPopupManager.h"
#include "support/TempDir.h"
#include "game/screens/CSelectCandidateWnd.h"
#include "platform/win32/WinTypes.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/support/TestPaths.h"

namespace {

// Times list and ladder refreshes against one shared, populated world. The World constructor
// builds in dependency order: window host and root window, pack manager and indexed layout packs,
// campaign world and map, candidates, the two settings files, and finally the windows. TheWorld()
// creates that object on first use and hands the same instance to later callers. The benchmarks
// reach into the finished windows and repeat their refresh calls over the same candidates.
struct World {
    World()
    {
        MWin::SetWindowHost(&host);
        root = new MWin(nullptr);
        root->SetSize(1024, 768);
        CreatePackManager(&packs, false);
        SetGlobalPackManager(packs);
        GetGlobalFileIndex().findByFileName = true;
        for (const char* pack : {"SelectCandidateWnd", "SelectCandidateEntryWnd", "CandidateStatsWnd",
                                 "CandidateStatsEntry", "SelectIssueListEntry", "CandidateSetupWnd", "LadderSetupWnd"}) {
            const std::string path = (bxtest::contentDir() / "Screens" / (std::string(pack) + ".kvpack")).string();
            GetGlobalFileIndex().AddFile(GetGlobalFileIndex().MakeKey(path.c_str()).c_str(), path.c_str(), FILEINDEX_TAG_ALL, true);
        }
        InitializeWorld();
        auto* scenario = new CScenario;
        scenario->AddRef();
        GetWorld()->SetScenario(scenario);
        scenario->Release();
        auto* map = new TestStateMap();
        for (int s = 0; s < 50; ++s) map->AddState(new TestState(("State" + std::to_string(s)).c_str(), 100, 50, 50, 0, 3));
        for (int i = 0; i < 20; ++i) map->AddIssue(new TestIssue(("ISSUE" + std::to_string(i)).c_str(), false, 5, 0));
        for (int i = 0; i < 10; ++i) map->AddTrait(new TestIssue(("TRAIT" + std::to_string(i)).c_str(), true, 5, 0));
        GetWorld()->SetStateMap(map);
        CreateGame();
        CCandidateFileList* list = CCandidateFileList::Create();
        for (int i = 0; i < 228; ++i) {
            auto* c = new classCandidateFromFile;
            c->AddRef();
            const std::string key = (i < 28 ? "Stock" : "Custom") + std::to_string(i);
            c->SetKey(key.c_str());
            // Neither multiplier shares a factor with 228, so the remainders visit each number
            // from 0 to 227 once: names are unique but out of order, which gives a sort real work.
            // Candidate 1 becomes First167 Last77 and candidate 2 First106 Last154.
            c->SetFirstName(("First" + std::to_string(i * 7919 % 228)).c_str());
            c->SetLastName(("Last" + std::to_string(i * 104729 % 228)).c_str());
            c->SetPoliticalParty(i % 2);
            c->SetCustom(i >= 28);
            c->SetId(i);
            c->SetHomeState(i % 50, "TestMap");
            // The keys match the map's 20 issues and 10 traits, so no candidate lacks a record.
            // Stances run from -9.5 to 9.5 and trait values from 0.5 to 9.5, and none is zero.
            for (int k = 0; k < 20; ++k)
                c->SetIssueStance(("ISSUE" + std::to_string(k)).c_str(), CIssueStanceMap::MakeRecord(k - 9.5f));
            for (int k = 0; k < 10; ++k)
                c->SetIssueStance(("TRAIT" + std::to_string(k)).c_str(), CIssueStanceMap::MakeRecord(k + 0.5f));
            list->Register(c);
            c->Release();
        }
        std::string slots;
        // Place 1 yields Stock2 and Stock3, place 6 Stock12 and Stock13. Even numbers were given
        // party 0 above and odd ones party 1, so the two kinds of section stay split by party, and
        // the numbers stay inside the stock range.
        for (int place = 1; place <= 6; ++place)
            slots += "[DemSlot" + std::to_string(place) + "]\nCandidate=Stock" + std::to_string(place * 2) + "\n[RepSlot" +
                     std::to_string(place) + "]\nCandidate=Stock" + std::to_string(place * 2 + 1) + "\n";
        ladder = std::make_unique<PrefsFile>(home.write("CampaignLadder.Ladder", slots).string().c_str(), true);
        users = std::make_unique<PrefsFile>((home.path() / "CampaignUsers.Users").string().c_str(), false);
        // The unique_ptr members keep ownership; only raw pointers are handed over. Both files are
        // set before the ladder screens are installed, so they are available to that step.
        SetLadderSettingsFile(ladder.get());
        SetCampaignUsersFile(users.get());
        InstallLadderScreens(root, &popups);
        setup = new CCandidateSetupWnd(root);
        setup->SetLayoutName((bxtest::contentDir() / "Screens" / "CandidateSetupWnd.kvpack").string().c_str());
        setup->LoadLayout();
        setup->IsReady();
        setup->SetMode(0);
        setup->Show();
    }
    bxtest::TestHost host;
    MWin* root = nullptr;
    IKVPackManager* packs = nullptr;
    CCandidateSetupWnd* setup = nullptr;
    // Declared before the PrefsFile members because members are destroyed in reverse order: the
    // folder has to outlive the files that were given paths inside it.
    bxtest::TempDir home;
    std::unique_ptr<PrefsFile> ladder, users;
    CBXPopupManager popups;
};

// The function-local static runs the constructor on the first call only. Callers fetch it ahead of
// their timed loop, so set-up stays out of the figures, and repeated calls of a benchmark function
// while the library settles the iteration count reuse the same world.
World& TheWorld()
{
    static World world;
    return world;
}

void BM_SelectionListRefresh(benchmark::State& state)
{
    CSelectCandidateWnd* list = TheWorld().setup->GetSelectList();
    for (auto _ : state) {
        list->Refresh();
        benchmark::DoNotOptimize(list->GetList()->GetEntryCount());
    }
}
BENCHMARK(BM_SelectionListRefresh)->Unit(benchmark::kMillisecond);

void BM_StatisticsListRefresh(benchmark::State& state)
{
    CCandidateStatsWnd* stats = TheWorld().setup->GetStatsList();
    for (auto _ : state) {
        stats->Refresh();
        benchmark::DoNotOptimize(stats->GetList()->GetEntryCount());
    }
}
BENCHMARK(BM_StatisticsListRefresh)->Unit(benchmark::kMillisecond);

void BM_LadderRebuildAndRefresh(benchmark::State& state)
{
    // The panel is looked up globally and this body does not build the world itself, so a
    // benchmark that calls TheWorld() has to run first.
    CLadderSetupWnd* panel = FindLadderSetupWnd();
    if (!panel || !panel->GetList()) {
        state.SkipWithError("no ladder panel");
        return;
    }
    for (auto _ : state) {
        panel->RebuildList();
        panel->RefreshLadder();
        benchmark::DoNotOptimize(panel->GetList()->GetEntryCount());
    }
}
BENCHMARK(BM_LadderRebuildAndRefresh)->Unit(benchmark::kMillisecond);

}   // namespace

// The shell's main window, which this program has none of (the popup table asks for it).
HWND GetMainWindowHandle() { return nullptr; }
