// The candidate set-up's editing pages on the shipped map: one trait slider moved on the
// new-candidate page (the stances stored, the points recounted and shown) and the issue
// platform rebuilt; each should fit in one frame at 60 frames a second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/foundation/FileIndex.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/MWin.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CNewCandidateStatEntry.h"
#include "game/screens/CNewCandidateWnd.h"
#include "game/screens/CNewIssueListWnd.h"
#include "platform/win32/WinTypes.h"
#include "support/TempDir.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TestPaths.h"

namespace {

// Builds the candidate set-up window once, over a real world and temporary user folder, and times
// two edits on its pages. The constructor prepares the packs, world and game before the window,
// then looks up the two pages that come with it. ThePages hands the same object to both
// benchmarks, so candidate changes made by one remain for the other. A missing map, page or slider
// row aborts the program instead of skipping a benchmark.
struct Pages {
    Pages()
    {
        MWin::SetWindowHost(&host);
        root = new MWin(nullptr);
        root->SetSize(1024, 768);
        CreatePackManager(&packs, false);
        SetGlobalPackManager(packs);
        GetGlobalFileIndex().findByFileName = true;
        // The packs are indexed one by one by full path. The set-up window is told its pack's path
        // below, while the rows and pages are given none here and depend on this index.
        for (const char* pack : {"SelectCandidateWnd", "SelectCandidateEntryWnd", "CandidateStatsWnd", "CandidateStatsEntry",
                                 "SelectIssueListEntry", "CandidateSetupWnd", "NewCandidateWnd", "NewCandidateStatEntry",
                                 "NewCoreCandidateStatEntry", "NewIssueListWnd", "NewIssueListEntry"}) {
            const std::string path = (bxtest::contentDir() / "Screens" / (std::string(pack) + ".kvpack")).string();
            GetGlobalFileIndex().AddFile(GetGlobalFileIndex().MakeKey(path.c_str()).c_str(), path.c_str(), FILEINDEX_TAG_ALL, true);
        }
        // The user folder is a TempDir member, so it exists for as long as the pages may use it.
        contenttest::UseFolders(bxtest::contentDir().string(), user.str());
        InitializeWorld();
        auto* scenario = new CScenario;
        scenario->AddRef();
        GetWorld()->SetScenario(scenario);
        scenario->Release();
        if (!GetWorld()->LoadStateMap()) std::abort();   // the shipped map
        CreateGame();
        CCandidateFileList::Create();
        setup = new CCandidateSetupWnd(root);
        setup->SetLayoutName((bxtest::contentDir() / "Screens" / "CandidateSetupWnd.kvpack").string().c_str());
        setup->LoadLayout();
        setup->IsReady();
        setup->Initialize();
        setup->SetMode(0);
        setup->Show();
        setup->SetCurrentCandidate(nullptr);
        // The pages are found through free functions, not made here, so the set-up window must
        // already be built and initialised.
        page = FindNewCandidateWnd();
        issues = FindNewIssueListWnd();
        if (!page || !issues) std::abort();
        // Both pages are shown now, so neither benchmark depends on the other having run first.
        page->Show();
        issues->Show();
    }
    bxtest::TestHost host;
    bxtest::TempDir user;
    MWin* root = nullptr;
    IKVPackManager* packs = nullptr;
    CCandidateSetupWnd* setup = nullptr;
    CNewCandidateWnd* page = nullptr;
    CNewIssueListWnd* issues = nullptr;
};

Pages& ThePages()
{
    static Pages pages;
    return pages;
}

void BM_TraitSliderChange(benchmark::State& state)
{
    Pages& pages = ThePages();
    // The list holds entries of a general type, so the cast confirms that the first one is a
    // slider row before it is driven as one.
    auto* row = dynamic_cast<CNewCandidateStatEntry*>(pages.page->GetTraitList()->GetEntries().front());
    if (!row) std::abort();
    // The value alternates 4, 5, 4 and so on, so no two passes in a row set the same position and
    // each one is a real change.
    int32_t value = 4;
    for (auto _ : state) {
        row->SetControlPosition(CNewCandidateStatEntry::kSlider, value);
        // The row is handed the slider's change notice directly, with the notice code and control
        // id packed into one word. The whole recount thus runs inside the timed pass, with no
        // message queue between.
        row->HandleEvent(row, MWinMsg::Word(CNewCandidateStatEntry::kChanged, CNewCandidateStatEntry::kSlider), 0, 0);
        value = value == 4 ? 5 : 4;
        // This needs a current candidate, as the result is used without a null check.
        benchmark::DoNotOptimize(pages.setup->GetCurrentCandidate()->GetTraitPointsLeft());
    }
}
// A frame at 60 a second lasts about 16,700 of these microseconds.
BENCHMARK(BM_TraitSliderChange)->Unit(benchmark::kMicrosecond);

void BM_IssueListRebuild(benchmark::State& state)
{
    Pages& pages = ThePages();
    for (auto _ : state) {
        // Refresh is called with no change to the candidate, so the passes repeat the same
        // rebuild.
        pages.issues->Refresh();
        benchmark::DoNotOptimize(pages.issues->GetList()->GetEntryCount());
    }
}
BENCHMARK(BM_IssueListRebuild)->Unit(benchmark::kMillisecond);

}   // namespace

// The shell's main window, which this program has none of (the popup table asks for it).
HWND GetMainWindowHandle() { return nullptr; }
