// The election results window from its shipped pack over a 51-state map: opening it on election
// night through its popup kind (shown and filled from the tallies), one refresh of the night after
// a state is decided, and one strategy-view refresh after a state is flipped; and the interview
// window's frame update during the answer's countdown. No frame is drawn.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/MWin.h"
#include "game/campaign/Election.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/content/CForum.h"
#include "game/content/CQRBase.h"
#include "game/screens/CElectionResultsWnd.h"
#include "game/screens/CInterviewWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/ElectionNightScreens.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TestPaths.h"

// Times window refreshes against a campaign that NightWorld builds afresh for each call of a
// benchmark function. Its constructor installs process-wide state (window host, pack manager,
// string table, game and world) and then creates the results window on top; its destructor takes
// the windows down first and that state afterwards. Open() sends a payload through the popup
// manager, and the benchmarks then alter tallies or allegiances and call the window's update
// methods. The free functions here are inert definitions of services the screens link against.
void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

namespace {

constexpr int kStates = 51;

// Fixed answers replace real input and display; the size equals the one given to the root window,
// and posted messages are dropped.
struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 1280; }
    int32_t GetScreenHeight() override { return 720; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

// The world (51 states, 538 votes), tables, packs and the window for one benchmark run.
class NightWorld {
public:
    NightWorld()
    {
        MWin::SetWindowHost(&m_host);
        IKVPackManager* packs = nullptr;
        CreatePackManager(&packs, false);
        SetGlobalPackManager(packs);
        RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), false);
        m_strings.LoadTables((bxtest::contentDir() / "Data" / "English" / "*.str").string().c_str());
        // The global points at a member, so the destructor clears it before the member itself is
        // destroyed.
        standins::g_strings = &m_strings;
        CreateGame();
        InitializeWorld();
        classWorld* world = GetWorld();
        world->ResetCampaign();
        auto* scenario = new CScenario();
        scenario->AddRef();
        world->SetScenario(scenario);
        scenario->Release();
        auto* map = new TestStateMap();
        for (int i = 0; i < kStates; ++i)   // 50 states of 10 and one of 38
            map->AddState(new TestState(("S" + std::to_string(i)).c_str(), 1000, 40, 45, 15, i == 0 ? 38 : 10));
        world->SetStateMap(map);
        for (int32_t side = 0; side < 2; ++side) {
            // The player is created from this definition's address. A deque leaves existing
            // elements in place when it grows at the end, so the first pointer stays valid after
            // the second emplace_back; a vector could move them.
            classCandidateFromFile& def = m_defs.emplace_back();
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetFirstName(side ? "Rita" : "Leo");
            def.SetLastName(side ? "Right" : "Left");
            def.SetPoliticalParty(side);
            world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0);
        }
        world->ResetElectionTallies();
        world->AssignStateAllegiance();
        m_root = new MWin(nullptr);
        m_root->SetSize(1280, 720);
        m_window = new CElectionResultsWnd(m_root);
        // Starts hidden so that Open() is what brings the window up.
        m_window->Hide(0);
        m_window->LoadLayout();
        RegisterElectionResults(&m_popups, m_window);
    }
    ~NightWorld()
    {
        // The popup table must let go of the window before the root's children, this window among
        // them, are deleted.
        m_popups.SetKindWindow(CElectionResultsWnd::kPopupKind, nullptr);
        m_root->DeleteAllChildren();
        delete m_root;
        // With no delay, the flush can finish deferred window deletions now, while the world,
        // strings and packs still exist. The delay then goes to 5 for whatever runs next.
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        classWorld* world = GetWorld();
        world->ResetCampaign();
        world->SetScenario(nullptr);
        world->SetStateMap(nullptr);
        DeleteWorld();
        DestroyGame();
        standins::g_strings = nullptr;
        SetGlobalPackManager(nullptr);
        MWin::SetWindowHost(nullptr);
    }
    // Queues the night's popup and shows it.
    void Open()
    {
        CElectionResultsMessageData* payload = CElectionResultsMessageData::ForElectionNight();
        // This local reference keeps the payload alive while it is passed on. Both the request's
        // hold and this one are dropped before the popup is shown, so from then on the queued
        // entry has to keep the payload alive.
        payload->AddRef();
        PopupRequest request = PopupRequest::InitWithKind(CElectionResultsWnd::kPopupKind);
        request.SetData(payload);
        m_popups.QueueRequest(request, 0);
        request.ReleaseData();
        payload->Release();
        m_popups.ShowRequest(0);
    }
    CElectionResultsWnd* Window() const { return m_window; }
    MWin* Root() const { return m_root; }

private:
    Host m_host;
    StringTableManager m_strings;
    std::deque<classCandidateFromFile> m_defs;
    MWin* m_root = nullptr;
    CElectionResultsWnd* m_window = nullptr;
    CBXPopupManager m_popups;
};

void BM_OpenElectionNight(benchmark::State& state)
{
    NightWorld world;
    // An error set before the loop makes it run zero times, and the destructor still cleans up.
    if (!world.Window()->IsReady()) state.SkipWithError("the results window's pack did not load");
    for (auto _ : state) {
        world.Open();
        benchmark::DoNotOptimize(world.Window()->GetLeader());
        // Hiding is untimed, yet needed so that the next pass opens a closed window again.
        state.PauseTiming();
        world.Window()->Hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenElectionNight)->Unit(benchmark::kMicrosecond);

void BM_NightRefreshPerState(benchmark::State& state)
{
    NightWorld world;
    world.Open();
    int32_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // After state 50 no undecided state is left, so the tallies are cleared and a new night
        // begins. This happens with the clock stopped, as does the recording below.
        if (next == kStates) {
            GetWorld()->ResetElectionTallies();
            next = 0;
        }
        // Even states go to side 0 and odd ones to side 1. A full round gives side 0 the 38-vote
        // state plus 25 of 10, 288 votes, and side 1 25 of 10, 250 votes.
        RecordElectionStateResult(*GetWorld(), next, next % 2);
        ++next;
        state.ResumeTiming();
        world.Window()->UpdateElectionNight();
        benchmark::DoNotOptimize(world.Window()->GetLeader());
    }
}
BENCHMARK(BM_NightRefreshPerState)->Unit(benchmark::kMicrosecond);

void BM_StrategyRefreshAfterAFlip(benchmark::State& state)
{
    NightWorld world;
    world.Open();
    int32_t next = 0;
    for (auto _ : state) {
        GetWorld()->ToggleStateAllegiance(next);
        // Wraps from 50 to 0, so the flips can go on without a reset. Unlike the recording in the
        // benchmark above, the flip itself is timed.
        next = (next + 1) % kStates;
        world.Window()->UpdateStrategy();
        benchmark::DoNotOptimize(world.Window()->GetLeader());
    }
}
BENCHMARK(BM_StrategyRefreshAfterAFlip)->Unit(benchmark::kMicrosecond);

void BM_InterviewFrameDuringTheCountdown(benchmark::State& state)
{
    NightWorld world;
    CScenario* scenario = GetWorld()->GetScenario();
    auto* forum = new CForum();
    forum->AddRef();
    forum->SetTag("NightDesk");
    scenario->AddForum(forum);
    // The slot refers to the forum by tag, so the forum is added to the scenario first; the
    // returned index is what the interview is opened with.
    const int32_t slot = GetWorld()->AddForumSlot("NightDesk", "", -1);
    auto* question = new CQuestion();
    question->AddRef();
    question->SetTag("Q1");
    question->SetForum("NightDesk");
    question->SetMainQuestion(true);
    for (const char* tag : {"A", "B", "C", "D", "E"}) {
        auto* response = new CResponse();
        response->AddRef();
        response->SetTag(tag);
        response->SetForum("NightDesk");
        // The key is read after the tag and forum are set. The response goes into the scenario's
        // table, while the question lists it by tag.
        scenario->Responses()[response->GetKey()] = response;
        question->AddResponse(tag);
    }
    scenario->Questions()[question->GetKey()] = question;
    // A child of the fixture's root, so NightWorld's destructor deletes it along with the other
    // children.
    auto* interview = new CInterviewWnd(world.Root());
    interview->LoadLayout();
    if (!interview->IsReady() || !interview->Open(0, slot)) state.SkipWithError("the interview did not open");
    // Makes kAnswer - kLogo steps, which ends in the answer phase only when the interview starts
    // from kLogo.
    for (int phase = CInterviewWnd::kLogo; phase < CInterviewWnd::kAnswer; ++phase) interview->AdvancePhase();
    for (auto _ : state) {
        // Restarting below one second keeps the countdown from running out, which would end the
        // state being measured. One update takes off 0.016 seconds: 1.0 drops to 0.984, and the
        // next pass restarts the timer before updating.
        if (interview->GetCountdown() < 1.0f) interview->StartAnswerTimer(CInterviewWnd::kCountdownSeconds);
        interview->Update(0.016f);
        benchmark::DoNotOptimize(interview->GetCountdown());
    }
}
BENCHMARK(BM_InterviewFrameDuringTheCountdown)->Unit(benchmark::kMicrosecond);

}  // namespace
