// Fuzz target: the bytes of a candidate file (one made by hand, by a mod or by another player)
// loaded as the candidate set-up's current candidate, shown on the new-candidate page and the
// issue platform, saved and loaded again. Nothing may crash; every shown value is in range and
// the file written stays inside the candidates folder.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/foundation/FileIndex.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/MWin.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CScenario.h"
#include "game/content/ContentFactories.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CNewCandidateStatEntry.h"
#include "game/screens/CNewCandidateWnd.h"
#include "game/screens/CNewIssueListEntry.h"
#include "game/screens/CNewIssueListWnd.h"
#include "platform/win32/WinTypes.h"
#include "support/TempDir.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TestPaths.h"

namespace {

// Which rule broke, for the debugger and the log.
[[noreturn]] __attribute__((noinline)) void Fail(int line)
{
    // Each caller passes its own __LINE__, so the log names the exact check that failed. The abort
    // that follows is what makes the fuzzer record the input as a crash.
    std::fprintf(stderr, "fuzz_new_candidate_file: the rule at line %d broke\n", line);
    std::abort();
}

// Built once, as a static in the entry point, and shared by each input after that. The windows are
// handed a pointer to host, so it has to live as long as they do.
struct Screen {
    Screen()
    {
        MWin::SetWindowHost(&host);
        root = new MWin(nullptr);
        root->SetSize(1024, 768);
        CreatePackManager(&packs, false);
        SetGlobalPackManager(packs);
        GetGlobalFileIndex().findByFileName = true;
        for (const char* pack : {"SelectCandidateWnd", "SelectCandidateEntryWnd", "CandidateStatsWnd", "CandidateStatsEntry",
                                 "SelectIssueListEntry", "CandidateSetupWnd", "NewCandidateWnd", "NewCandidateStatEntry",
                                 "NewCoreCandidateStatEntry", "NewIssueListWnd", "NewIssueListEntry"}) {
            // Each layout is indexed by name instead of scanning the folder: "NewCandidateWnd"
            // becomes Screens/NewCandidateWnd.kvpack under the content folder.
            const std::string path = (bxtest::contentDir() / "Screens" / (std::string(pack) + ".kvpack")).string();
            GetGlobalFileIndex().AddFile(GetGlobalFileIndex().MakeKey(path.c_str()).c_str(), path.c_str(), FILEINDEX_TAG_ALL, true);
        }
        InstallContentFactories();
        contenttest::UseFolders(bxtest::contentDir().string(), user.str());
        // Read only after UseFolders has set the folders. The entry point compares written paths
        // against this copy.
        candidates = std::filesystem::path(contenttest::Folders().candidates);
        InitializeWorld();
        auto* scenario = new CScenario;
        // This reference keeps the scenario alive across the hand-over to the world. It is dropped
        // straight after, and the local pointer is not used again.
        scenario->AddRef();
        GetWorld()->SetScenario(scenario);
        scenario->Release();
        auto* map = new TestStateMap();
        for (const char* state : {"Ohio", "Iowa", "Utah"}) map->AddState(new TestState(state, 100, 50, 50, 0, 3));
        for (const char* issue : {"TAXES", "GUNS", "ENERGY"}) map->AddIssue(new TestIssue(issue, false, 5, 0));
        for (const char* trait : {"CHARISMA", "HONESTY", "HOME_ADVANTAGE", "__ADCOSTSCALE"})
            map->AddTrait(new TestIssue(trait, true, 5, 0));
        GetWorld()->SetStateMap(map);
        CreateGame();
        CCandidateFileList::Create();
        setup = new CCandidateSetupWnd(root);
        setup->SetLayoutName((bxtest::contentDir() / "Screens" / "CandidateSetupWnd.kvpack").string().c_str());
        setup->LoadLayout();
        setup->IsReady();
        setup->Initialize();
        setup->SetMode(0);
        setup->Show();
        // Looked up once the set-up window has been initialised and shown. Later code uses both
        // pointers without testing them, so a missing window has to stop the run here.
        page = FindNewCandidateWnd();
        issues = FindNewIssueListWnd();
        if (!page || !issues) Fail(__LINE__);
    }
    bxtest::TestHost host;
    bxtest::TempDir user;
    std::filesystem::path candidates;
    MWin* root = nullptr;
    IKVPackManager* packs = nullptr;
    CCandidateSetupWnd* setup = nullptr;
    CNewCandidateWnd* page = nullptr;
    CNewIssueListWnd* issues = nullptr;
};

// Tests ranges on both sides, the rows on display and the candidate behind them. The rows must be
// refreshed first, or they may still show the previous candidate. With no current candidate there
// is nothing to test.
void Check(Screen& screen)
{
    classCandidateFromFile* c = screen.setup->GetCurrentCandidate();
    if (!c) return;
    for (CCustomListBoxEntry* e : screen.page->GetTraitList()->GetEntries()) {
        auto* row = dynamic_cast<CNewCandidateStatEntry*>(e);
        // A row of another type fails just as a value outside 0 to 10 does. Both ends of the range
        // are allowed.
        if (!row || row->GetValue() < 0 || row->GetValue() > 10) Fail(__LINE__);
    }
    for (CCustomListBoxEntry* e : screen.issues->GetList()->GetEntries()) {
        auto* row = dynamic_cast<CNewIssueListEntry*>(e);
        if (!row || row->GetStance() < -50 || row->GetStance() > 50) Fail(__LINE__);
        // The row's label is the key for reading the same stance back from the candidate, so the
        // displayed integer and the stored float are both tested.
        const float stance = c->GetIssueStance(row->GetLabel().c_str(), -1);
        // The isfinite test is needed because a NaN compares false with everything and would slip
        // past the > 50 test alone. 50.0 passes, 50.5 fails.
        if (!std::isfinite(stance) || std::fabs(stance) > 50.0f) Fail(__LINE__);
    }
    for (int32_t v : {c->GetStamina(), c->GetMoneyRating(), c->GetFundRaisingAbility()})
        if (v < 0 || v > 10) Fail(__LINE__);
    if (c->GetPoliticalParty() < 0 || c->GetPoliticalParty() > 2) Fail(__LINE__);
    const int32_t home = c->GetHomeState("TestMap");
    // The home state is used as an index, so it must be below the state count, not equal to it.
    if (home < 0 || home >= GetWorld()->GetStateCount()) Fail(__LINE__);
    if (c->GetIssuePointsLeft() < 0 || c->GetIssuePointsLeft() > 100) Fail(__LINE__);
    if (c->GetFirstName().size() > 10 || c->GetLastName().size() > 10) Fail(__LINE__);
}

}   // namespace

// The screen and the candidate list outlive a single input, so each run empties the list before
// loading its own file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Screen screen;
    CCandidateFileList* list = CCandidateFileList::Get();
    const std::filesystem::path input = screen.user.path() / "input.candidatexml";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the loader opens the file. Truncating drops the tail of a longer earlier input.
    std::ofstream(input, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Whatever the file defines joins the list; the first definition is edited.
    while (list->GetCount() > 0) list->Remove(*list->GetCandidateRange().first);
    list->LoadCandidateFile(input.string().c_str());
    // Bytes that define no candidate end the run here. The lines below dereference the first
    // entry.
    if (list->GetCount() == 0) return 0;
    classCandidateFromFile* loaded = *list->GetCandidateRange().first;
    loaded->Finish();
    screen.setup->SetCurrentCandidate(loaded);
    screen.page->Refresh();
    screen.issues->Refresh();
    Check(screen);
    // Resetting the points changes the candidate after loading, so the same ranges are tested a
    // second time.
    screen.page->ResetPoints();
    Check(screen);

    // Asked for again instead of reusing loaded, so the object written is the one the set-up holds
    // now.
    classCandidateFromFile* c = screen.setup->GetCurrentCandidate();
    screen.page->WriteCandidateFile(c);
    // A copy of its own, so changing the separators leaves the candidate's path alone and the text
    // outlives the emptying of the list below.
    std::string written = c->GetSourceFile();
    for (char& ch : written)
        if (ch == '\\') ch = '/';   // the game's separator
    // An empty path, or one still naming the input file, gives no new file to test.
    if (!written.empty() && written != input.string()) {
        // Inside the candidates folder, never beside or above it.
        const std::filesystem::path path = std::filesystem::path(written).lexically_normal();
        // Normalising resolves ".." by text alone: with candidates at /u/C, a path of /u/C/../x
        // becomes /u/x, whose parent /u fails. A file in a subfolder fails too, since the parent
        // must match exactly.
        if (path.parent_path() != screen.candidates.lexically_normal()) Fail(__LINE__);
        if (std::filesystem::exists(path)) {
            while (list->GetCount() > 0) list->Remove(*list->GetCandidateRange().first);
            // The list is emptied first so the saved file loads on its own. Its contents are not
            // compared; the load only has to survive.
            list->LoadCandidateFile(path.string().c_str());
            // Reached only for a path that passed the folder test, as Fail does not return.
            // Deleting the file keeps it from carrying over into the next input.
            std::filesystem::remove(path);
        }
    }
    return 0;
}

// The shell's main window, which this program has none of (the popup table asks for it).
HWND GetMainWindowHandle() { return nullptr; }
